/*
 * Turns backend errors into text and recognises a row-level security refusal.
 */
#include "cloud/backend/BackendError.h"

// Code "42501", message "denied" and status 403 give "42501: denied (HTTP 403)"; an empty code or
// a zero status leaves its part out.
QString BackendError::toString() const
{
    QString text = message.isEmpty() ? QStringLiteral("backend error") : message;
    if (!code.isEmpty())
        text = code + QStringLiteral(": ") + text;
    if (httpStatus > 0)
        text += QStringLiteral(" (HTTP %1)").arg(httpStatus);
    return text;
}

BackendError BackendError::usage(const QString& text)
{
    BackendError error;
    error.kind = Kind::Usage;
    error.message = text;
    return error;
}

bool isRowLevelSecurityError(const BackendError& error)
{
    return error.code == QLatin1String("42501")
        || error.message.contains(QLatin1String("row-level security"));
}
