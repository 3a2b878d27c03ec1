#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseService;

// Helpers the repositories share.
namespace RecordWrites {

// A time as the records' local rows write it.
QString timeText(const QDateTime& time);
// The audit of an area; none when the area is not stored.
std::optional<QString> projectIdOfArea(DatabaseService& service, const QString& areaId);
// The first column of every row of a statement with one parameter. Deletes collect their children's
// ids this way: a row that cannot be read as a record still gets its sync entry, and a large area is
// not read record by record only to be removed.
QStringList idsOf(DatabaseService& service, const QString& sql, const QString& value);

} // namespace RecordWrites
