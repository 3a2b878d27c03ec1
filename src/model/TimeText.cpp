#include "model/TimeText.h"

namespace {

int digits(const QChar* at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = at[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form this system writes itself, read without the general ISO parser: rows are read by the
// thousand and the general parser dominates the cost of a load. Anything else goes the long way.
std::optional<QDateTime> parseOwnForm(const QString& text)
{
    const qsizetype size = text.size();
    if (size != 23 && !(size == 24 && text.at(23) == QLatin1Char('Z')))
        return std::nullopt;
    const QChar* c = text.constData();
    if (c[4] != u'-' || c[7] != u'-' || c[10] != u'T' || c[13] != u':' || c[16] != u':' || c[19] != u'.')
        return std::nullopt;
    const int year = digits(c, 4);
    const int month = digits(c + 5, 2);
    const int day = digits(c + 8, 2);
    const int hour = digits(c + 11, 2);
    const int minute = digits(c + 14, 2);
    const int second = digits(c + 17, 2);
    const int msec = digits(c + 20, 3);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || msec < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    // 24:00 and leap seconds are left to the general parser, which knows its own rules for them.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return QDateTime(date, QTime(hour, minute, second, msec), size == 24 ? Qt::UTC : Qt::LocalTime);
}

} // namespace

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
    if (std::optional<QDateTime> own = parseOwnForm(text); own && own->isValid())
        return own;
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
