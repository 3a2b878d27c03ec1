/*
 * Writes flood rows to the local database and queues the matching cloud change in the same
 * transaction, so that a row and its sync entry are committed together. Insert and update queue an
 * upsert, delete queues a remove, and each entry carries the project found by going from the pole
 * to its area. The database, the clock and the queue are all reached through the one SyncQueue
 * reference, which must outlive the repository.
 */
#include "core/repositories/PoleFloodRepository.h"

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/repositories/SyncQueue.h"
#include "model/PoleFlood.h"

namespace {

const QString kPoleFloods = QStringLiteral("pole_floods");

} // namespace

PoleFloodRepository::PoleFloodRepository(SyncQueue& queue)
    : m_queue(queue)
{ }

std::optional<QString> PoleFloodRepository::projectIdOfPole(DatabaseService& service, const QString& poleId)
{
    Statement stmt = service.database().prepare(QStringLiteral(
        "SELECT areas.projectId FROM poles JOIN areas ON areas.id = poles.areaId WHERE poles.id = ?"));
    stmt.bind(1, poleId);
    // The inner join gives no row when the pole is not stored and also when its area is not.
    if (!stmt.step())
        return std::nullopt;
    return stmt.optionalText(0);
}

void PoleFloodRepository::insertFlood(const PoleFlood& flood)
{
    DatabaseService& service = m_queue.databaseService();
    Database& db = service.database();
    Transaction transaction(db);
    DatabaseService::insertRow(db, kPoleFloods, flood.toMap());
    m_queue.enqueue(
        SyncTable::poleFloods, flood.id, SyncOperation::upsert, projectIdOfPole(service, flood.poleId));
    transaction.commit();
}

void PoleFloodRepository::updateFlood(const PoleFlood& flood)
{
    DatabaseService& service = m_queue.databaseService();
    Database& db = service.database();
    PoleFlood updated = flood;
    // The stamp goes on a copy, so the caller's object keeps its old updatedAt and differs from
    // the stored row afterwards.
    updated.updatedAt = m_queue.now();
    Transaction transaction(db);
    DatabaseService::updateRowById(db, kPoleFloods, updated.toMap(), flood.id);
    m_queue.enqueue(
        SyncTable::poleFloods, flood.id, SyncOperation::upsert, projectIdOfPole(service, flood.poleId));
    transaction.commit();
}

void PoleFloodRepository::deleteFlood(const QString& floodId)
{
    DatabaseService& service = m_queue.databaseService();
    Database& db = service.database();
    // Read before the delete: the flood's poleId is the way to its project and goes with the row.
    // An id that is not stored leaves the project empty.
    const std::optional<PoleFlood> flood = service.poleFloodById(floodId);
    const std::optional<QString> projectId = flood ? projectIdOfPole(service, flood->poleId) : std::nullopt;
    Transaction transaction(db);
    DatabaseService::deleteRowById(db, kPoleFloods, floodId);
    m_queue.enqueue(SyncTable::poleFloods, floodId, SyncOperation::remove, projectId);
    transaction.commit();
}
