#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The one text form of times in rows: yyyy-MM-ddTHH:mm:ss.zzz, with "Z" for a UTC time and no suffix
// for a local time. A time with any other zone is written as the same instant in UTC.
QString formatTime(const QDateTime& time);

// Any ISO-8601 date-time ("Z", "+02:00", no zone, any number of fraction digits). A time with an
// explicit offset becomes the same instant in UTC, so a read time is either UTC or local.
// Precision is the millisecond; finer fractions are rounded. None when the text is not a time.
std::optional<QDateTime> parseTime(const QString& text);

// While one of these lives on a thread, local times that parseTime has converted there are kept and
// reused: each conversion asks the C library, which checks the zone file again on every call when TZ
// is not set, and the same rows are read again and again. Kept times are dropped when a scope begins
// and TZ or the zone file (device, inode, modification time: what the C library checks) is not what
// it was, so a kept time is always what a fresh conversion would give. Scopes nest.
class LocalTimeReuse
{
public:
    LocalTimeReuse();
    ~LocalTimeReuse();
    LocalTimeReuse(const LocalTimeReuse&) = delete;
    LocalTimeReuse& operator=(const LocalTimeReuse&) = delete;

    // Drops this thread's kept times, so that a benchmark can measure a first read.
    static void forget();
};

// Without TZ the C library checks the zone file on every local-time conversion, one system call per
// time read from a row. When TZ is not set and the system names its zone by /etc/localtime, this sets
// TZ to that file, so the zone is read once: a change of the system's zone then takes effect at the next
// start. Call it first thing in main(), before any thread or conversion.
void pinLocalTimeZone();

// Equal instants alone are not enough: a UTC time and a local time of the same instant are written
// differently, so two times are the same only when the UTC flag matches too.
bool sameTime(const QDateTime& a, const QDateTime& b);
bool sameTime(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b);
