#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class DatabaseService;

// Helpers the repositories share.
namespace RecordWrites {

// A time as the records' local rows write it.
QString timeText(const QDateTime& time);
// The audit of an area; none when the area is not stored.
std::optional<QString> projectIdOfArea(DatabaseService& service, const QString& areaId);

} // namespace RecordWrites
