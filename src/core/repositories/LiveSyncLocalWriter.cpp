/*
 * Applies fetched rows to the local tables and holds back where a local change is still queued.
 * The single-row upserts and deletes pass a pending test and a write step to writeUnlessPending,
 * which runs both in one transaction; the deletes first ask ownAuditRecord whether the record must
 * stay. The list calls compare `updatedAt` texts, then writeDifferences calls those same
 * single-row methods inside one outer transaction. Floods go their own way: floodDifferences
 * compares and writeFloodDifferences writes one pole's set as a whole. Without setOwner the
 * ownership check keeps nothing.
 */
#include "core/repositories/LiveSyncLocalWriter.h"

#include <QHash>
#include <QLoggingCategory>

#include "core/database/Database.h"
#include "core/database/DatabaseError.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/records/AuditOwnership.h"
#include "core/repositories/RecordWrites.h"
#include "core/repositories/SyncBase.h"
#include "core/repositories/SyncQueue.h"
#include "core/repositories/WaitingPhotos.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"
#include "model/TimeText.h"

Q_LOGGING_CATEGORY(lcLiveWriter, "vorda.live.writer")

namespace {

// Whether the query finds at least one row. One bind is enough even where the SQL uses the value
// several times, provided each place is written ?1.
bool anyRow(Database& db, const QString& sql, const QString& value)
{
    Statement statement = db.prepare(sql);
    statement.bind(1, value);
    return statement.step();
}

void runWith(Database& db, const QString& sql, const QString& value)
{
    Statement statement = db.prepare(sql);
    statement.bind(1, value);
    statement.run();
}

// For writes that only the record's own queue entry can hold back.
const std::function<bool(Database&)> nothingBelow = [](Database&) { return false; };

} // namespace

LiveSyncLocalWriter::LiveSyncLocalWriter(DatabaseSource database)
    : m_database(std::move(database))
{ }

// The transaction opens before the tests, so test and write belong together. True means that write
// was committed; whether it touched a row is not looked at.
bool LiveSyncLocalWriter::writeUnlessPending(const QString& table, const QString& recordId,
    const std::function<bool(Database&)>& pendingBelow, const std::function<void(Database&)>& write)
{
    Database& db = m_database().database();
    Transaction transaction(db);
    if (hasPendingSyncEntry(db, table, recordId) || pendingBelow(db))
        return false;
    try {
        write(db);
    } catch (const DatabaseError& error) {
        // The row points to a parent that is not stored, such as a pole of an unknown area.
        // Returning without a commit drops what write did; in a list call only this row's
        // savepoint is lost and the other rows go on.
        if (error.extendedCode() == SQLITE_CONSTRAINT_FOREIGNKEY_CODE)
            return false;
        throw;
    }
    transaction.commit();
    return true;
}

// Follows the record up to its project, from pole or fixture to area to project, and compares the
// project's creator with the signed-in owner. If a link on that way is not stored, or no owner
// source is set, the answer is false and the delete goes on to its pending test.
bool LiveSyncLocalWriter::ownAuditRecord(const QString& table, const QString& recordId)
{
    if (!m_owner)
        return false;
    DatabaseService& database = m_database();
    std::optional<QString> areaId;
    std::optional<QString> projectId;
    if (table == SyncTable::projects) {
        projectId = recordId;
    } else if (table == SyncTable::areas) {
        areaId = recordId;
    } else if (table == SyncTable::poles) {
        if (const std::optional<Pole> pole = database.poleById(recordId))
            areaId = pole->areaId;
    } else if (table == SyncTable::fixtures) {
        if (const std::optional<Fixture> fixture = database.fixtureById(recordId))
            areaId = fixture->areaId;
    }
    if (areaId)
        if (const std::optional<Area> area = database.areaById(*areaId))
            projectId = area->projectId;
    const std::optional<Project> project = projectId ? database.projectById(*projectId) : std::nullopt;
    const Owner owner = m_owner();
    if (!project || !AuditOwnership::isCreatedBy(*project, owner.deviceTag, owner.companyUserId))
        return false;
    qCWarning(lcLiveWriter).noquote() << "[LiveSync] Not found in the cloud, kept on this device:" << table
                                      << recordId << "of the user's own audit" << project->id;
    // A record still waiting to be sent is not in the cloud yet, as expected. Every later read finds no
    // row either: the first keep is the one worth telling.
    const QString key = table + QLatin1Char('/') + recordId;
    // The key joins table and id, so equal ids in two tables stay apart. A record still in the
    // queue is not marked as told, which lets a later keep reach the listener once the entry is
    // gone.
    if (m_keptListener && !m_keptTold.contains(key)
        && !hasPendingSyncEntry(database.database(), table, recordId)) {
        m_keptTold.insert(key);
        m_keptListener(table, recordId);
    }
    return true;
}

// Stores the project as fetched and, unlike the area, pole and fixture upserts, writes no sync
// base.
bool LiveSyncLocalWriter::upsertProject(const Project& project)
{
    return writeUnlessPending(SyncTable::projects, project.id, nothingBelow,
        [&](Database& db) { DatabaseService::upsertRow(db, SyncTable::projects, project.toMap()); });
}

bool LiveSyncLocalWriter::deleteProjectIfNotPending(const QString& projectId)
{
    if (ownAuditRecord(SyncTable::projects, projectId))
        return false;
    return writeUnlessPending(
        SyncTable::projects, projectId,
        [&](Database& db) {
            // Queue rows carry the project id themselves, so one look covers the entries of every
            // table.
            return anyRow(
                db, QStringLiteral("SELECT 1 FROM sync_queue WHERE projectId = ? LIMIT 1"), projectId);
        },
        [&](Database& db) {
            DatabaseService::deleteRowById(db, SyncTable::projects, projectId);
            RecordWrites::dropQueuedPhotos(db, RecordWrites::QueuedPhotosOf::project, projectId);
        });
}

bool LiveSyncLocalWriter::upsertArea(const Area& area)
{
    return writeUnlessPending(SyncTable::areas, area.id, nothingBelow, [&](Database& db) {
        // The local row and the sync base get different data: the row takes `kept`, with the
        // photos still waiting for upload, and the base takes the area as fetched. Writing `kept`
        // into the base would record photos there that the fetched row does not have.
        const Area kept = WaitingPhotos(m_database()).keptIn(area);
        DatabaseService::upsertRow(db, SyncTable::areas, kept.toMap());
        SyncBase::write(db, SyncTable::areas, area.id, area.toCloudRow(QString()));
    });
}

bool LiveSyncLocalWriter::deleteAreaIfNotPending(const QString& areaId)
{
    if (ownAuditRecord(SyncTable::areas, areaId))
        return false;
    return writeUnlessPending(
        SyncTable::areas, areaId,
        [&](Database& db) {
            // The queue is matched through the local tables, so this has to run before the area is
            // deleted, while the subqueries still find its records. Floods are reached through
            // their pole; fixtures are matched by their own areaId, which also finds those without
            // a pole. The one bound value fills all three places.
            return anyRow(db,
                QStringLiteral(
                    "SELECT 1 FROM sync_queue WHERE "
                    "(tableName = 'poles' AND recordId IN (SELECT id FROM poles WHERE areaId = ?1)) "
                    "OR (tableName = 'fixtures' AND recordId IN (SELECT id FROM fixtures WHERE areaId = ?1)) "
                    "OR (tableName = 'pole_floods' AND recordId IN (SELECT pole_floods.id FROM pole_floods "
                    "JOIN poles ON poles.id = pole_floods.poleId WHERE poles.areaId = ?1)) LIMIT 1"),
                areaId);
        },
        [&](Database& db) {
            DatabaseService::deleteRowById(db, SyncTable::areas, areaId);
            RecordWrites::dropQueuedPhotos(db, RecordWrites::QueuedPhotosOf::area, areaId);
        });
}

bool LiveSyncLocalWriter::upsertPole(const Pole& pole)
{
    return writeUnlessPending(SyncTable::poles, pole.id, nothingBelow, [&](Database& db) {
        const Pole kept = WaitingPhotos(m_database()).keptIn(pole);
        DatabaseService::upsertRow(db, SyncTable::poles, kept.toMap());
        SyncBase::write(db, SyncTable::poles, pole.id, pole.toCloudRow(QString()));
    });
}

bool LiveSyncLocalWriter::removePoleIfNotPending(const QString& poleId)
{
    if (ownAuditRecord(SyncTable::poles, poleId))
        return false;
    return writeUnlessPending(SyncTable::poles, poleId, nothingBelow, [&](Database& db) {
        // The order matters: fixtures get a null poleId and floods are deleted first, so neither
        // still refers to the pole when its row goes.
        DatabaseService::updateFixturesOfPole(
            db, QVariantMap{{QStringLiteral("poleId"), QVariant()}}, poleId);
        runWith(db, QStringLiteral("DELETE FROM pole_floods WHERE poleId = ?"), poleId);
        DatabaseService::deleteRowById(db, SyncTable::poles, poleId);
        RecordWrites::dropQueuedPhotos(db, RecordWrites::QueuedPhotosOf::record, poleId);
    });
}

bool LiveSyncLocalWriter::upsertFixture(const Fixture& fixture)
{
    return writeUnlessPending(SyncTable::fixtures, fixture.id, nothingBelow, [&](Database& db) {
        const Fixture kept = WaitingPhotos(m_database()).keptIn(fixture);
        DatabaseService::upsertRow(db, SyncTable::fixtures, kept.toMap());
        SyncBase::write(db, SyncTable::fixtures, fixture.id, fixture.toCloudRow(QString()));
    });
}

bool LiveSyncLocalWriter::deleteFixtureIfNotPending(const QString& fixtureId)
{
    if (ownAuditRecord(SyncTable::fixtures, fixtureId))
        return false;
    return writeUnlessPending(SyncTable::fixtures, fixtureId, nothingBelow, [&](Database& db) {
        DatabaseService::deleteRowById(db, SyncTable::fixtures, fixtureId);
        RecordWrites::dropQueuedPhotos(db, RecordWrites::QueuedPhotosOf::record, fixtureId);
    });
}

// What the generic list methods need for one record type. storedSql takes an area id and must
// return id, then updatedAt; storedTimeSql takes a record id and must return updatedAt alone. The
// method pointers lead to the public single-row calls, so a row from a list passes the same
// pending and ownership tests as one written alone.
template <class Record> struct LiveSyncLocalWriter::ListTable
{
    const char* storedSql;
    const char* storedTimeSql;
    bool (LiveSyncLocalWriter::*upsert)(const Record&);
    bool (LiveSyncLocalWriter::*remove)(const QString&);
};

// Sorts the rows into changed and missing. With A at t1, B at t2 and C at t3 stored, and A at t1,
// B at t5 and D fetched, B and D are changed and C is missing. Times are compared as text for
// equality only, so a fetched row with an older time is written too.
template <class Record>
LiveSyncLocalWriter::ListWrite LiveSyncLocalWriter::writeListOfArea(const QString& areaId,
    const QList<Record>& fetched, bool upsertChanged, bool removeMissing, const QSet<QString>& unreadable,
    const ListTable<Record>& table)
{
    Database& db = m_database().database();
    QStringList missing;
    // These point into `fetched`, which must stay unaltered until the writes are done.
    QList<const Record*> changed;
    {
        // The block ends the read statement before any write starts. The list keeps the query's
        // order for the removals, which the hash would lose.
        QStringList storedIds;
        QHash<QString, QString> storedTimes;
        Statement stored = db.prepare(QString::fromLatin1(table.storedSql));
        stored.bind(1, areaId);
        while (stored.step()) {
            storedIds.append(stored.text(0));
            storedTimes.insert(storedIds.last(), stored.text(1));
        }
        for (const Record& record : fetched) {
            const auto it = storedTimes.constFind(record.id);
            if (it == storedTimes.cend() || *it != formatTime(record.updatedAt)) {
                if (upsertChanged)
                    changed.append(&record);
            }
            // Taken out even when upsertChanged is false, since whatever remains counts as absent
            // from the list. An id fetched twice finds no entry the second time and is treated as
            // new.
            if (it != storedTimes.cend())
                storedTimes.erase(it);
        }
        // An empty `fetched` makes every stored row of the area missing except the unreadable
        // ones, so removeMissing needs a complete list.
        if (removeMissing)
            for (const QString& id : std::as_const(storedIds))
                if (storedTimes.contains(id) && !unreadable.contains(id))
                    missing.append(id);
    }
    return writeDifferences(db, missing, changed, table);
}

// Removes first, then upserts. A row refused by its own tests is left out of the result while the
// rest go on; an error that is thrown skips the commit, so none of the rows is kept.
template <class Record>
LiveSyncLocalWriter::ListWrite LiveSyncLocalWriter::writeDifferences(Database& db, const QStringList& missing,
    const QList<const Record*>& changed, const ListTable<Record>& table)
{
    ListWrite result;
    // Nothing differs: no write lock is taken and nothing is committed.
    if (missing.isEmpty() && changed.isEmpty())
        return result;
    // The single-row calls below nest as savepoints, each with its pending-entry test: one commit for all.
    Transaction transaction(db);
    for (const QString& id : std::as_const(missing))
        if ((this->*table.remove)(id))
            result.removed.append(id);
    for (const Record* record : std::as_const(changed))
        if ((this->*table.upsert)(*record))
            result.written.append(record->id);
    transaction.commit();
    return result;
}

template <class Record>
LiveSyncLocalWriter::ListWrite LiveSyncLocalWriter::writeRows(
    const QList<Record>& fetched, const QStringList& gone, const ListTable<Record>& table)
{
    Database& db = m_database().database();
    const auto storedTime = [&](const QString& id) -> std::optional<QString> {
        Statement stored = db.prepare(QString::fromLatin1(table.storedTimeSql));
        stored.bind(1, id);
        return stored.step() ? std::optional<QString>(stored.text(0)) : std::nullopt;
    };
    QList<const Record*> changed;
    // A row not stored gives nullopt, which never equals a time text, so new and changed records
    // pass the same test.
    for (const Record& record : fetched)
        if (storedTime(record.id) != formatTime(record.updatedAt))
            changed.append(&record);
    QStringList missing;
    // Asks only whether the row exists. An id that is not stored is dropped here and so never
    // appears in `removed`.
    for (const QString& id : gone)
        if (storedTime(id))
            missing.append(id);
    return writeDifferences(db, missing, changed, table);
}

const LiveSyncLocalWriter::ListTable<Pole> LiveSyncLocalWriter::poleTable{
    "SELECT id, updatedAt FROM poles WHERE areaId = ?", "SELECT updatedAt FROM poles WHERE id = ?",
    &LiveSyncLocalWriter::upsertPole, &LiveSyncLocalWriter::removePoleIfNotPending};

const LiveSyncLocalWriter::ListTable<Fixture> LiveSyncLocalWriter::fixtureTable{
    "SELECT id, updatedAt FROM fixtures WHERE areaId = ?", "SELECT updatedAt FROM fixtures WHERE id = ?",
    &LiveSyncLocalWriter::upsertFixture, &LiveSyncLocalWriter::deleteFixtureIfNotPending};

LiveSyncLocalWriter::ListWrite LiveSyncLocalWriter::writePolesOfArea(const QString& areaId,
    const QList<Pole>& fetched, bool upsertChanged, bool removeMissing, const QSet<QString>& unreadable)
{
    return writeListOfArea(areaId, fetched, upsertChanged, removeMissing, unreadable, poleTable);
}

LiveSyncLocalWriter::ListWrite LiveSyncLocalWriter::writePoleRows(
    const QList<Pole>& fetched, const QStringList& gone)
{
    return writeRows(fetched, gone, poleTable);
}

LiveSyncLocalWriter::ListWrite LiveSyncLocalWriter::writeFixtureRows(
    const QList<Fixture>& fetched, const QStringList& gone)
{
    return writeRows(fetched, gone, fixtureTable);
}

LiveSyncLocalWriter::ListWrite LiveSyncLocalWriter::writeFixturesOfArea(const QString& areaId,
    const QList<Fixture>& fetched, bool upsertChanged, bool removeMissing, const QSet<QString>& unreadable)
{
    return writeListOfArea(areaId, fetched, upsertChanged, removeMissing, unreadable, fixtureTable);
}

struct LiveSyncLocalWriter::FloodDifferences
{
    QString poleId;
    QList<const PoleFlood*> changed;
    QStringList missing;
    bool isEmpty() const { return changed.isEmpty() && missing.isEmpty(); }
};

// Only reads. A fetched flood stored under another pole is not found by this query and so counts
// as changed. With nothing fetched, each stored flood outside `unreadable` is missing.
LiveSyncLocalWriter::FloodDifferences LiveSyncLocalWriter::floodDifferences(
    Database& db, const QString& poleId, const QList<PoleFlood>& fetched, const QSet<QString>& unreadable)
{
    FloodDifferences differences{poleId, {}, {}};
    QHash<QString, QString> storedTimes;
    {
        Statement stored
            = db.prepare(QStringLiteral("SELECT id, updatedAt FROM pole_floods WHERE poleId = ?"));
        stored.bind(1, poleId);
        while (stored.step())
            storedTimes.insert(stored.text(0), stored.text(1));
    }
    for (const PoleFlood& flood : fetched) {
        const auto it = storedTimes.constFind(flood.id);
        if (it == storedTimes.cend() || *it != formatTime(flood.updatedAt))
            differences.changed.append(&flood);
        if (it != storedTimes.cend())
            storedTimes.erase(it);
    }
    for (auto it = storedTimes.cbegin(); it != storedTimes.cend(); ++it)
        if (!unreadable.contains(it.key()))
            differences.missing.append(it.key());
    return differences;
}

bool LiveSyncLocalWriter::writeFloodDifferences(const FloodDifferences& differences)
{
    const QString& poleId = differences.poleId;
    const auto floodPending = [&](Database& inner) {
        if (anyRow(inner,
                QStringLiteral("SELECT 1 FROM sync_queue WHERE tableName = 'pole_floods' AND recordId IN "
                               "(SELECT id FROM pole_floods WHERE poleId = ?) LIMIT 1"),
                poleId))
            return true;
        // The query above sees only floods stored under this pole. A changed flood may be new here
        // or stored under another pole, so its own id is looked up as well.
        for (const PoleFlood* flood : std::as_const(differences.changed))
            if (hasPendingSyncEntry(inner, SyncTable::poleFloods, flood->id))
                return true;
        return false;
    };
    // Filed under the pole although only floods are written: a queued change of the pole holds
    // them back too.
    return writeUnlessPending(SyncTable::poles, poleId, floodPending, [&](Database& inner) {
        for (const QString& id : std::as_const(differences.missing))
            DatabaseService::deleteRowById(inner, SyncTable::poleFloods, id);
        for (const PoleFlood* flood : std::as_const(differences.changed))
            DatabaseService::upsertRow(inner, SyncTable::poleFloods, flood->toMap());
    });
}

bool LiveSyncLocalWriter::writeFloodsOfPole(
    const QString& poleId, const QList<PoleFlood>& fetched, const QSet<QString>& unreadable)
{
    const FloodDifferences differences
        = floodDifferences(m_database().database(), poleId, fetched, unreadable);
    return !differences.isEmpty() && writeFloodDifferences(differences);
}

QStringList LiveSyncLocalWriter::writeFloodsOfPoles(
    const QStringList& poleIds, const QList<PoleFlood>& fetched, const QSet<QString>& unreadable)
{
    QHash<QString, QList<PoleFlood>> byPole;
    for (const PoleFlood& flood : fetched)
        byPole[flood.poleId].append(flood);
    Database& db = m_database().database();
    // A named const list keeps both arms of the conditional below lvalues of one type, so
    // floodDifferences gets the list inside byPole and not a copy. The pointers it returns lead
    // into that list, and byPole must not change until the last write.
    const QList<PoleFlood> none;
    QList<FloodDifferences> differing;
    // Driven by poleIds: a pole without fetched floods is compared with the empty list, and floods
    // of a pole not named here are ignored.
    for (const QString& poleId : poleIds) {
        const auto floods = byPole.constFind(poleId);
        FloodDifferences differences
            = floodDifferences(db, poleId, floods != byPole.cend() ? *floods : none, unreadable);
        if (!differences.isEmpty())
            differing.append(std::move(differences));
    }
    QStringList changed;
    // Nothing differs: no write lock is taken and nothing is committed.
    if (differing.isEmpty())
        return changed;
    // Each pole's write nests as a savepoint with its own pending-entry test: one commit for all.
    Transaction transaction(db);
    // A pole that is held back is left out of the answer, and the others are still committed.
    for (const FloodDifferences& differences : std::as_const(differing))
        if (writeFloodDifferences(differences))
            changed.append(differences.poleId);
    transaction.commit();
    return changed;
}
