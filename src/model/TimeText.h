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

// Equal instants alone are not enough: a UTC time and a local time of the same instant are written
// differently, so two times are the same only when the UTC flag matches too.
bool sameTime(const QDateTime& a, const QDateTime& b);
bool sameTime(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b);
