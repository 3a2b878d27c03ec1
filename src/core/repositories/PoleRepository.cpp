/*
 * Stores poles locally and queues their cloud changes, each row change sharing one transaction
 * with its entries. Insert and update go through the plain row writers, which neither open a
 * transaction nor queue anything themselves. Deleting a pole also touches its fixtures and floods,
 * so it first collects what it needs to know about them and only then starts to write.
 */
#include "core/repositories/PoleRepository.h"

#include <QList>
#include <QPair>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/repositories/RecordWrites.h"
#include "core/repositories/SyncQueue.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"

namespace {

const QString kPoles = QStringLiteral("poles");

} // namespace

PoleRepository::PoleRepository(SyncQueue& queue)
    : m_queue(queue)
{ }

void PoleRepository::insertPole(const Pole& pole)
{
    DatabaseService& service = m_queue.databaseService();
    Transaction transaction(service.database());
    insertPoleRow(pole);
    m_queue.enqueue(SyncTable::poles, pole.id, SyncOperation::upsert,
        RecordWrites::projectIdOfArea(service, pole.areaId));
    transaction.commit();
}

void PoleRepository::updatePole(const Pole& pole)
{
    DatabaseService& service = m_queue.databaseService();
    Transaction transaction(service.database());
    updatePoleRow(pole);
    m_queue.enqueue(SyncTable::poles, pole.id, SyncOperation::upsert,
        RecordWrites::projectIdOfArea(service, pole.areaId));
    transaction.commit();
}

// For callers that bring their own transaction and sync entry, as insertPole does; used alone, the
// cloud is not told of the row.
void PoleRepository::insertPoleRow(const Pole& pole)
{
    DatabaseService::insertRow(m_queue.databaseService().database(), kPoles, pole.toMap());
}

void PoleRepository::updatePoleRow(const Pole& pole)
{
    Pole updated = pole;
    // Replaces whatever updatedAt the caller passed in with the time of the queue's clock.
    updated.updatedAt = m_queue.now();
    DatabaseService::updateRowById(m_queue.databaseService().database(), kPoles, updated.toMap(), pole.id);
}

void PoleRepository::deletePole(const QString& poleId)
{
    DatabaseService& service = m_queue.databaseService();
    Database& db = service.database();
    // All lookups come before the writes, because the rows they read are deleted or lose their
    // poleId below.
    const std::optional<Pole> pole = service.poleById(poleId);
    const QStringList floodIds = RecordWrites::idsOf(service,
        QStringLiteral("SELECT id FROM pole_floods WHERE poleId = ? ORDER BY createdAt ASC"), poleId);
    const std::optional<QString> projectId
        = pole ? RecordWrites::projectIdOfArea(service, pole->areaId) : std::nullopt;
    QList<QPair<QString, std::optional<QString>>> unassigned;
    {
        // The left join keeps a fixture whose area is not stored, with an empty project; an inner
        // join would drop it and it would get no upsert entry. The enclosing block ends the
        // statement before the transaction begins.
        Statement stmt = db.prepare(QStringLiteral(
            "SELECT fixtures.id, areas.projectId FROM fixtures LEFT JOIN areas ON areas.id = fixtures.areaId "
            "WHERE fixtures.poleId = ?"));
        stmt.bind(1, poleId);
        while (stmt.step())
            unassigned.append({stmt.text(0), stmt.optionalText(1)});
    }

    Transaction transaction(db);
    // Matches the fixtures by poleId and sets that column to null, so it has to run while they
    // still point at the pole.
    DatabaseService::updateFixturesOfPole(db, {{QStringLiteral("poleId"), QVariant()}}, poleId);
    db.prepare(QStringLiteral("DELETE FROM pole_floods WHERE poleId = ?")).bind(1, poleId).run();
    DatabaseService::deleteRowById(db, kPoles, poleId);
    RecordWrites::dropQueuedPhotos(db, RecordWrites::QueuedPhotosOf::record, poleId);
    // The entries follow the order fixtures, floods, pole. A pole with two fixtures and one flood
    // queues four: two upserts, then two removes.
    for (const auto& [fixtureId, fixtureProjectId] : unassigned)
        m_queue.enqueue(SyncTable::fixtures, fixtureId, SyncOperation::upsert, fixtureProjectId);
    for (const QString& floodId : floodIds)
        m_queue.enqueue(SyncTable::poleFloods, floodId, SyncOperation::remove, projectId);
    m_queue.enqueue(SyncTable::poles, poleId, SyncOperation::remove, projectId);
    transaction.commit();
}
