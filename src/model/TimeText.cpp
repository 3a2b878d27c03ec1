#include "model/TimeText.h"

QString formatTime(const QDateTime& time)
{
    static const QString pattern = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    switch (time.timeSpec()) {
    case Qt::LocalTime:
        return time.toString(pattern);
    case Qt::UTC:
        return time.toString(pattern) + QLatin1Char('Z');
    default:
        return time.toUTC().toString(pattern) + QLatin1Char('Z');
    }
}

std::optional<QDateTime> parseTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    if (time.timeSpec() != Qt::LocalTime && time.timeSpec() != Qt::UTC)
        time = time.toUTC();
    return time;
}

bool sameTime(const QDateTime& a, const QDateTime& b)
{
    return a == b && (a.timeSpec() == Qt::UTC) == (b.timeSpec() == Qt::UTC);
}

bool sameTime(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameTime(*a, *b);
}
