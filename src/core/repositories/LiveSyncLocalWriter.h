#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;
class DatabaseService;
struct Area;
struct Fixture;
struct Pole;
struct PoleFlood;
struct Project;

// The one place where rows of other devices, fetched from the cloud, are written into the local
// database. Each write is one transaction with its pending-entry test, so a change of this device that
// still waits in the sync queue is never overwritten or removed: the entry either exists before the
// test or is queued after the write. Rows are upserted in place, never replaced, so a parent's children
// stay. A pole, fixture or area keeps its photos that still wait for their upload (WaitingPhotos). Each
// call answers whether it wrote; a row whose parent is not stored here is skipped. Any other database
// failure throws. A written pole, fixture or area becomes the record's sync base (SyncBase).
class LiveSyncLocalWriter
{
public:
    // Looked up before every write: the database that is open then.
    using DatabaseSource = std::function<DatabaseService&()>;

    explicit LiveSyncLocalWriter(DatabaseSource database);

    // Who is signed in here. The deletes below follow a cloud read that found no row, which may be a
    // read that went wrong: once set, they keep a record of an audit of this user, which only a delete
    // here removes, and log that they kept it.
    struct Owner
    {
        std::optional<QString> deviceTag;
        std::optional<QString> companyUserId;
    };
    void setOwner(std::function<Owner()> owner) { m_owner = std::move(owner); }
    // Told once for each record kept that way, so that the user can be told too.
    void setKeptListener(std::function<void(const QString& table, const QString& recordId)> listener)
    {
        m_keptListener = std::move(listener);
    }

    bool upsertProject(const Project& project);
    // Also kept while any record of the audit waits in the queue: removing it would take them along.
    bool deleteProjectIfNotPending(const QString& projectId);
    bool upsertArea(const Area& area);
    // Also kept while one of its poles, floods or fixtures waits in the queue, for the same reason.
    bool deleteAreaIfNotPending(const QString& areaId);
    bool upsertPole(const Pole& pole);
    // The pole's fixtures lose the assignment instead of going with it; its floods go.
    bool removePoleIfNotPending(const QString& poleId);
    bool upsertFixture(const Fixture& fixture);
    bool deleteFixtureIfNotPending(const QString& fixtureId);

    // One fetched list of an area against the rows stored for it, in one transaction: a row that is
    // new or whose `updatedAt` differs is upserted (only when `upsertChanged`), a stored row the list
    // lacks is removed as the calls above remove it (only when `removeMissing`), and each keeps its
    // pending-entry test. The rest is not touched, so a change costs what it changes. The ids of
    // `unreadable` are rows the cloud still holds but this version could not read: they are not missing.
    struct ListWrite
    {
        QStringList written;
        QStringList removed;
    };
    ListWrite writePolesOfArea(const QString& areaId, const QList<Pole>& fetched, bool upsertChanged,
        bool removeMissing, const QSet<QString>& unreadable = {});
    ListWrite writeFixturesOfArea(const QString& areaId, const QList<Fixture>& fetched, bool upsertChanged,
        bool removeMissing, const QSet<QString>& unreadable = {});

    // Rows fetched one by one (a change message names them) against their stored copies, in one
    // transaction as above: a fetched row that is new here or whose `updatedAt` differs is upserted, and
    // a stored row among `gone` (asked for and not found in the cloud) is removed.
    ListWrite writePoleRows(const QList<Pole>& fetched, const QStringList& gone);
    ListWrite writeFixtureRows(const QList<Fixture>& fetched, const QStringList& gone);

    // The floods of a stored pole as the cloud holds them, in one transaction: new or changed rows are
    // upserted and stored ones the cloud lacks go (none whose id is in `unreadable`). Nothing is written
    // while the pole or any of its floods waits in the queue, since the editor saves them together.
    // Answers whether anything changed.
    bool writeFloodsOfPole(
        const QString& poleId, const QList<PoleFlood>& fetched, const QSet<QString>& unreadable = {});
    // The same for many poles at once, one transaction for all: `fetched` holds the floods the cloud has
    // for every pole of `poleIds` (a pole without any has none left). Answers the poles whose floods changed.
    QStringList writeFloodsOfPoles(
        const QStringList& poleIds, const QList<PoleFlood>& fetched, const QSet<QString>& unreadable = {});

private:
    template <class Record> struct ListTable;
    static const ListTable<Pole> poleTable;
    static const ListTable<Fixture> fixtureTable;
    template <class Record>
    ListWrite writeRows(
        const QList<Record>& fetched, const QStringList& gone, const ListTable<Record>& table);
    template <class Record>
    ListWrite writeDifferences(Database& db, const QStringList& missing, const QList<const Record*>& changed,
        const ListTable<Record>& table);
    template <class Record>
    ListWrite writeListOfArea(const QString& areaId, const QList<Record>& fetched, bool upsertChanged,
        bool removeMissing, const QSet<QString>& unreadable, const ListTable<Record>& table);
    // What differs between a pole's stored floods and the fetched ones; its pointers are into `fetched`.
    struct FloodDifferences;
    static FloodDifferences floodDifferences(Database& db, const QString& poleId,
        const QList<PoleFlood>& fetched, const QSet<QString>& unreadable);
    bool writeFloodDifferences(const FloodDifferences& differences);
    bool writeUnlessPending(const QString& table, const QString& recordId,
        const std::function<bool(Database&)>& pendingBelow, const std::function<void(Database&)>& write);

    // Whether the record (a row of table) belongs to an audit of the signed-in user; logs a keep.
    bool ownAuditRecord(const QString& table, const QString& recordId);

    DatabaseSource m_database;
    std::function<Owner()> m_owner;
    std::function<void(const QString&, const QString&)> m_keptListener;
    QSet<QString> m_keptTold;
};
