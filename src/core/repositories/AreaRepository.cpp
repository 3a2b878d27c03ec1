/*
 * Writes areas to the local database together with the sync entries that report the change.
 * createArea, saveArea and deleteArea each open a transaction, write, enqueue and commit last, so
 * the rows and their entries take effect together. writeAreaRow is the bare row write that
 * saveArea builds on; it opens no transaction and queues nothing.
 */
#include "core/repositories/AreaRepository.h"

#include <QStringList>

#include "core/database/Database.h"
#include "core/database/DatabaseError.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/repositories/RecordWrites.h"
#include "core/repositories/SyncQueue.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"

namespace {

const QString kAreas = QStringLiteral("areas");

} // namespace

AreaRepository::AreaRepository(SyncQueue& queue)
    : m_queue(queue)
{ }

void AreaRepository::createArea(const Area& area)
{
    DatabaseService& service = m_queue.databaseService();
    Database& db = service.database();
    Transaction transaction(db);
    // Must come before the update below, which finds the audit through this new row.
    DatabaseService::insertRow(db, kAreas, area.toMap());
    // The first area of a draft audit means work has started on it.
    db.prepare(QStringLiteral("UPDATE projects SET status = 1, updatedAt = ? "
                              "WHERE id = (SELECT projectId FROM areas WHERE id = ?) AND status = 0"))
        .bind(1, RecordWrites::timeText(m_queue.now()))
        .bind(2, area.id)
        .run();
    m_queue.enqueue(SyncTable::areas, area.id, SyncOperation::upsert, area.projectId);
    // Queued even when the audit was past draft and the update above matched no row.
    m_queue.enqueue(SyncTable::projects, area.projectId, SyncOperation::upsert, area.projectId);
    transaction.commit();
}

void AreaRepository::saveArea(const Area& area)
{
    Transaction transaction(m_queue.databaseService().database());
    writeAreaRow(area);
    m_queue.enqueue(SyncTable::areas, area.id, SyncOperation::upsert, area.projectId);
    transaction.commit();
}

bool AreaRepository::writeAreaRow(const Area& area)
{
    try {
        DatabaseService::upsertRow(m_queue.databaseService().database(), kAreas, area.toMap());
        return true;
    } catch (const DatabaseError& error) {
        // Only a broken foreign key becomes false; other database errors go on to the caller.
        if (error.extendedCode() == SQLITE_CONSTRAINT_FOREIGNKEY_CODE)
            return false;
        throw;
    }
}

void AreaRepository::deleteArea(const QString& areaId)
{
    DatabaseService& service = m_queue.databaseService();
    const std::optional<Area> area = service.areaById(areaId);
    // An unknown area changes and queues nothing; its row is also the source of the audit id used
    // below.
    if (!area)
        return;
    const QString projectId = area->projectId;
    // The ids are collected before the delete, because the foreign keys then remove these rows and
    // nothing would be left to list for the removal entries.
    const QStringList poleIds = RecordWrites::idsOf(
        service, QStringLiteral("SELECT id FROM poles WHERE areaId = ? ORDER BY createdAt DESC"), areaId);
    // Floods are found through their pole, which holds the area id.
    const QStringList floodIds = RecordWrites::idsOf(service,
        QStringLiteral("SELECT pole_floods.id FROM pole_floods JOIN poles ON poles.id = pole_floods.poleId "
                       "WHERE poles.areaId = ? ORDER BY poles.createdAt DESC, pole_floods.createdAt ASC"),
        areaId);
    const QStringList fixtureIds = RecordWrites::idsOf(
        service, QStringLiteral("SELECT id FROM fixtures WHERE areaId = ? ORDER BY createdAt DESC"), areaId);

    Database& db = service.database();
    Transaction transaction(db);
    // The foreign keys take the area's poles, their floods and its fixtures with it.
    DatabaseService::deleteRowById(db, kAreas, areaId);
    RecordWrites::dropQueuedPhotos(db, RecordWrites::QueuedPhotosOf::area, areaId);
    // Losing an area counts as a change of the audit, so its time moves on and its row is queued
    // below.
    db.prepare(QStringLiteral("UPDATE projects SET updatedAt = ? WHERE id = ?"))
        .bind(1, RecordWrites::timeText(m_queue.now()))
        .bind(2, projectId)
        .run();
    // Children are queued before their parents. An area with one pole and two floods queues the
    // two floods, then the pole, the area and the audit.
    m_queue.enqueueEach(SyncTable::poleFloods, floodIds, SyncOperation::remove, projectId);
    m_queue.enqueueEach(SyncTable::poles, poleIds, SyncOperation::remove, projectId);
    m_queue.enqueueEach(SyncTable::fixtures, fixtureIds, SyncOperation::remove, projectId);
    m_queue.enqueue(SyncTable::areas, areaId, SyncOperation::remove, projectId);
    m_queue.enqueue(SyncTable::projects, projectId, SyncOperation::upsert, projectId);
    transaction.commit();
}
