#include "model/TimeText.h"

#include <QHash>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// What the C library's local time depends on.
struct ZoneIdentity
{
    QByteArray tz;
    bool tzSet = false;
    bool fileFound = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modified = 0;

    bool operator==(const ZoneIdentity&) const = default;
};

ZoneIdentity currentZone()
{
    ZoneIdentity zone;
    zone.tzSet = qEnvironmentVariableIsSet("TZ");
    zone.tz = qgetenv("TZ");
#ifdef Q_OS_UNIX
    struct stat info
    {
    };
    if (::stat("/etc/localtime", &info) == 0) {
        zone.fileFound = true;
        zone.device = info.st_dev;
        zone.inode = info.st_ino;
        zone.modified = info.st_mtime;
    }
#endif
    return zone;
}

struct KeptTimes
{
    int scopes = 0;
    std::optional<ZoneIdentity> zone;
    QHash<QString, QDateTime> times;
};

thread_local KeptTimes kept;

// Enough for every time of a large audit; past it, starting again is cheaper than choosing.
constexpr qsizetype keptTimesLimit = 20000;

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

// A wall-clock time that the local zone skips (the hour lost when clocks go forward) is read as the
// platforms read it: with the offset in force before the change, so it lands that far past the gap
// (02:30 in a one-hour gap reads as 03:30). Any other local time is taken as it stands.
QDateTime localTime(const QDate& date, const QTime& time)
{
    QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    const qint64 asUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    // No zone changes its offset twice within a day, so a day earlier the old offset is in force.
    constexpr qint64 day = 24 * 3600 * 1000;
    const int before = QDateTime::fromMSecsSinceEpoch(asUtc - day, Qt::LocalTime).offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(asUtc - qint64(before) * 1000, Qt::LocalTime);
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
    const QTime time(hour, minute, second, msec);
    return size == 24 ? QDateTime(date, time, Qt::UTC) : localTime(date, time);
}

// Any other ISO-8601 date-time (a space for the T too, as other writers use it). The general parser
// alone also takes a bare date and offsets such as "+2", which are not date-times, so the shape is
// checked first.
std::optional<QDateTime> parseOtherForm(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}[Tt ][0-9]{2}(?::[0-9]{2}(?::[0-9]{2}(?:[.,][0-9]+)?)?)?"
                       "([Zz]|[+-][0-9]{2}(?::?[0-9]{2})?)?$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid() && match.capturedLength(1) == 0) {
        // Invalid as a local time only when the zone skips it: read the wall clock, then place it.
        const QDateTime wall = QDateTime::fromString(text + u'Z', Qt::ISODateWithMs);
        if (wall.isValid())
            time = localTime(wall.date(), wall.time());
    }
    if (!time.isValid())
        return std::nullopt;
    if (time.timeSpec() != Qt::LocalTime && time.timeSpec() != Qt::UTC)
        time = time.toUTC();
    return time;
}

} // namespace

void pinLocalTimeZone()
{
#ifdef Q_OS_UNIX
    struct stat info
    {
    };
    if (!qEnvironmentVariableIsSet("TZ") && ::stat("/etc/localtime", &info) == 0) {
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    }
#endif
}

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

LocalTimeReuse::LocalTimeReuse()
{
    if (kept.scopes++ > 0)
        return;
    const ZoneIdentity zone = currentZone();
    if (kept.zone != zone) {
        kept.times.clear();
        kept.zone = zone;
    }
}

LocalTimeReuse::~LocalTimeReuse()
{
    --kept.scopes;
}

void LocalTimeReuse::forget()
{
    kept.times.clear();
}

std::optional<QDateTime> parseTime(const QString& text)
{
    // Only local times are kept: a UTC time costs no zone look-up.
    const bool reuse = kept.scopes > 0 && text.size() == 23;
    if (reuse) {
        if (const auto it = kept.times.constFind(text); it != kept.times.constEnd())
            return *it;
    }
    if (std::optional<QDateTime> own = parseOwnForm(text); own && own->isValid()) {
        if (reuse && own->timeSpec() == Qt::LocalTime) {
            if (kept.times.size() >= keptTimesLimit)
                kept.times.clear();
            kept.times.insert(text, *own);
        }
        return own;
    }
    return parseOtherForm(text);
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
