/*
 * Builds Error values, puts them into words and recognizes one kind of refusal.
 */
#include "model/Result.h"

QString Error::toString() const
{
    QString text = message.isEmpty() ? QStringLiteral("no answer") : message;
    // A code hides the status: "denied" with code 42501 and status 403 gives "denied (42501)". A
    // message that is already "HTTP 500" does not get its status twice.
    if (!code.isEmpty())
        text += QStringLiteral(" (%1)").arg(code);
    else if (httpStatus > 0 && text != QStringLiteral("HTTP %1").arg(httpStatus))
        text += QStringLiteral(" (HTTP %1)").arg(httpStatus);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

Error Error::usage(const QString& text)
{
    Error error;
    error.kind = Kind::Usage;
    error.message = text;
    return error;
}

Error Error::fromException(const std::exception& exception)
{
    // The kind stays Local and the status 0, from their initializers.
    return Error{{}, QString::fromUtf8(exception.what()), {}};
}

bool isRowLevelSecurityError(const Error& error)
{
    // Either sign is enough; the text match is case-sensitive.
    return error.code == QLatin1String("42501")
        || error.message.contains(QLatin1String("row-level security"));
}
