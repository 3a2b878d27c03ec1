/*
 * Small lookups and deletes shared by the repositories; they open no transaction, so their writes
 * belong to the one the caller holds.
 */
#include "core/repositories/RecordWrites.h"

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "model/TimeText.h"

namespace RecordWrites {

QString timeText(const QDateTime& time)
{
    // Converting first gives the same text for the same instant, whether the caller passes UTC or
    // local time.
    return formatTime(time.toLocalTime());
}

std::optional<QString> projectIdOfArea(DatabaseService& service, const QString& areaId)
{
    Statement stmt = service.database().prepare(QStringLiteral("SELECT projectId FROM areas WHERE id = ?"));
    stmt.bind(1, areaId);
    if (!stmt.step())
        return std::nullopt;
    return stmt.optionalText(0);
}

QStringList idsOf(DatabaseService& service, const QString& sql, const QString& value)
{
    Statement stmt = service.database().prepare(sql);
    stmt.bind(1, value);
    QStringList ids;
    while (stmt.step())
        ids << stmt.text(0);
    return ids;
}

void dropQueuedPhotos(Database& db, QueuedPhotosOf owner, const QString& id)
{
    const QString column = owner == QueuedPhotosOf::record ? QStringLiteral("assetId")
        : owner == QueuedPhotosOf::area                    ? QStringLiteral("areaId")
                                                           : QStringLiteral("projectId");
    // A column name cannot be bound as a parameter, so it is put into the text; it comes from the
    // three literals above, while the id is bound.
    db.prepare(QStringLiteral("DELETE FROM photo_upload_queue WHERE %1 = ?").arg(column)).bind(1, id).run();
}

} // namespace RecordWrites
