#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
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

// Which photos of the upload queue a delete takes with it.
enum class QueuedPhotosOf { record, area, project };
// Takes the queued photos of removed records out of the upload queue: left there, they would still be
// sent to the bucket and then wait on every photo pass for a cloud row to link into that is gone.
void dropQueuedPhotos(Database& db, QueuedPhotosOf owner, const QString& id);

} // namespace RecordWrites
