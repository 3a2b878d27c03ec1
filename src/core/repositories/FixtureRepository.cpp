/*
 * Stores, changes and removes fixtures in the local database and queues each change for sync.
 * insertFixture, updateFixture and deleteFixture open a transaction, call the matching row method,
 * enqueue and commit last, so the row and its entry take effect together. The row methods write
 * the row alone; a caller using them directly must see to any transaction and sync entry itself.
 */
#include "core/repositories/FixtureRepository.h"

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Transaction.h"
#include "core/repositories/RecordWrites.h"
#include "core/repositories/SyncQueue.h"
#include "model/Fixture.h"

namespace {

const QString kFixtures = QStringLiteral("fixtures");

} // namespace

FixtureRepository::FixtureRepository(SyncQueue& queue)
    : m_queue(queue)
{ }

void FixtureRepository::insertFixture(const Fixture& fixture)
{
    DatabaseService& service = m_queue.databaseService();
    Transaction transaction(service.database());
    insertFixtureRow(fixture);
    // A fixture names only its area, so the audit for the entry is looked up through that.
    m_queue.enqueue(SyncTable::fixtures, fixture.id, SyncOperation::upsert,
        RecordWrites::projectIdOfArea(service, fixture.areaId));
    transaction.commit();
}

void FixtureRepository::updateFixture(const Fixture& fixture)
{
    DatabaseService& service = m_queue.databaseService();
    Transaction transaction(service.database());
    updateFixtureRow(fixture);
    m_queue.enqueue(SyncTable::fixtures, fixture.id, SyncOperation::upsert,
        RecordWrites::projectIdOfArea(service, fixture.areaId));
    transaction.commit();
}

void FixtureRepository::deleteFixture(const QString& fixtureId)
{
    DatabaseService& service = m_queue.databaseService();
    // Read before the delete, while the row can still tell its area. If the fixture is not stored,
    // the removal is queued all the same, without an audit id.
    const std::optional<Fixture> fixture = service.fixtureById(fixtureId);
    const std::optional<QString> projectId
        = fixture ? RecordWrites::projectIdOfArea(service, fixture->areaId) : std::nullopt;
    Transaction transaction(service.database());
    deleteFixtureRow(fixtureId);
    RecordWrites::dropQueuedPhotos(service.database(), RecordWrites::QueuedPhotosOf::record, fixtureId);
    m_queue.enqueue(SyncTable::fixtures, fixtureId, SyncOperation::remove, projectId);
    transaction.commit();
}

void FixtureRepository::insertFixtureRow(const Fixture& fixture)
{
    DatabaseService::insertRow(m_queue.databaseService().database(), kFixtures, fixture.toMap());
}

void FixtureRepository::updateFixtureRow(const Fixture& fixture)
{
    // The copy gets the queue's current time in place of the given updatedAt; the caller's fixture
    // keeps its old one. An insert stores the time as given.
    Fixture updated = fixture;
    updated.updatedAt = m_queue.now();
    DatabaseService::updateRowById(
        m_queue.databaseService().database(), kFixtures, updated.toMap(), fixture.id);
}

void FixtureRepository::deleteFixtureRow(const QString& fixtureId)
{
    DatabaseService::deleteRowById(m_queue.databaseService().database(), kFixtures, fixtureId);
}
