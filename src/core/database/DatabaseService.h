#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "core/database/AreaTotals.h"
#include "core/database/AuditGroupCount.h"

class Database;
struct Area;
struct Fixture;
struct Pole;
struct PoleFlood;
struct Project;
struct ProjectListChange;

// Owns the application's one SQLite connection: where the file lives, the one-time move of an older
// file, opening with foreign keys on, creating or upgrading the layout, and the row helpers that the
// repositories share. Tests make their own instance on a temporary folder; the application's lives in
// its provider container.
class DatabaseService
{
public:
    struct Options
    {
        QString directory; // the "databases" folder
        QString legacyDirectory; // where older versions kept vorda.db
        int busyTimeoutMs = 5000; // how long a write waits for another process's lock
    };

    static Options defaultOptions();

    explicit DatabaseService(Options options);
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;
    ~DatabaseService();

    // The open connection; the first call opens it. Throws DatabaseError when the open fails, and the
    // next call then tries the whole sequence again.
    Database& database();
    QString databasePath() const;

    // Row helpers. Table and column names are checked against the schema; values are always bound.
    static void insertRow(Database& db, const QString& table, const QVariantMap& row);
    // Inserts, or overwrites the existing row's columns in place; never deletes the row, so the rows
    // that reference it through cascading foreign keys stay.
    static void upsertRow(Database& db, const QString& table, const QVariantMap& row);
    static int updateRowById(
        Database& db, const QString& table, const QVariantMap& values, const QString& id);
    static int deleteRowById(Database& db, const QString& table, const QString& id);
    static int updateFixturesOfPole(Database& db, const QVariantMap& values, const QString& poleId);
    // The id of the record's pending sync entry, if there is one.
    static std::optional<QString> pendingSyncEntryQuery(
        Database& db, const QString& tableName, const QString& recordId);

    // Typed reads. Rows become records through the records' strict local readers: a read of one record
    // throws RowError when its row cannot be read; a list read leaves such rows out, logs each one and,
    // when `unreadable` is given, adds their number to it.
    // The audits, with `leftOut` given, also say which rows they left out and in what group.
    // With `changeNumber` given, it is set to the change number (see projectChangeNumber) that the list
    // holds every write up to.
    QList<Project> allProjects(
        int* unreadable = nullptr, QList<LeftOutAudit>* leftOut = nullptr, qint64* changeNumber = nullptr);
    // Opens this connection and starts reading the audit list on threads and connections of their own,
    // so that the caller goes on meanwhile. The next allProjects() waits for that read and takes it when
    // this connection has changed no row since it began, and reads again otherwise. Does nothing when
    // there is no file yet; never throws (a failed opening is the list's own read's to report).
    void readProjectsAhead();
    // The same for the audits' group counts, on one thread, which the next projectGroupCounts() waits for
    // and takes for all audits (never for `onlyIds`). Never throws.
    void countProjectGroupsAhead();
    // The list read ahead is there and allProjects() takes it without waiting; false when none is pending.
    bool projectsAheadReady() const;
    bool projectsAheadPending() const { return m_projectsAhead != nullptr; }
    // Where a run of the audit list ends: its last row's place in the list's order.
    struct ProjectListKey
    {
        QString updatedAt;
        qint64 rowid = 0;
        bool operator==(const ProjectListKey&) const = default;
    };
    // The home's limited read: how many audits there are, a run of the list in its order (at most
    // `limit`, from the top or after the row `after`; `last` is set to the run's last row, read or not,
    // and to none past the end), and the audits counted by status group and creator from an index alone
    // (those among `onlyIds` when given). Rows that cannot be read are left out of the run and counted.
    // A run starts from its key in the index, so that reading the list in runs costs what one read does.
    qsizetype projectCount();
    QList<Project> projectsAfter(const std::optional<ProjectListKey>& after, qsizetype limit,
        int* unreadable = nullptr, std::optional<ProjectListKey>* last = nullptr,
        QList<LeftOutAudit>* leftOut = nullptr);
    // The audits after `after` in the list's order that the home search may find for `lowered` (a
    // lower-cased text) in their name, client, address or city: every one whose text does, and also
    // those with letters beyond ASCII, which SQL cannot lower as the search does; the caller's own match
    // sorts them out. Rows that cannot be read are left out.
    QList<Project> projectSearchCandidatesAfter(const ProjectListKey& after, const QString& lowered);
    QList<AuditGroupCount> projectGroupCounts(const std::optional<QSet<QString>>& onlyIds = std::nullopt);
    // The number of the last write to an audit row, by any connection; 0 before any. A list read after
    // it holds every write up to it.
    qint64 projectChangeNumber();
    // The audits written after change number `since`, each once, in the order of their last writes,
    // with `latest` set to the last number; none when more than `limit` were written or a row written
    // cannot be read (the list is then read whole, which counts it). Costs what was written, not what
    // the list holds.
    std::optional<QList<ProjectListChange>> projectChangesSince(
        qint64 since, qsizetype limit, qint64* latest);
    // Rows this connection has changed since it opened: runs read while it stays the same are of one list.
    qint64 changeCount();
    std::optional<Project> projectById(const QString& id);
    std::optional<Area> areaById(const QString& id);
    QList<Area> areasOfProject(const QString& projectId, int* unreadable = nullptr);
    QList<Pole> polesOfArea(const QString& areaId, int* unreadable = nullptr);
    QList<Fixture> fixturesOfArea(const QString& areaId, int* unreadable = nullptr);
    // Parts of fixturesOfArea, in its order, for editors that show a few of a large area's fixtures:
    // the newest `limit`; those on no pole or on the given one (on no pole alone without one); those on
    // the pole or among `ids`.
    QList<Fixture> recentFixturesOfArea(const QString& areaId, int limit);
    QList<Pole> recentPolesOfArea(const QString& areaId, int limit);
    // polesOfArea and fixturesOfArea in runs: at most `limit` records that follow the one with `afterId`
    // in the list's order (from its top without one). A record of the area must have that id.
    QList<Pole> polesOfAreaAfter(
        const QString& areaId, const std::optional<QString>& afterId, int limit, int* unreadable = nullptr);
    QList<Fixture> fixturesOfAreaAfter(
        const QString& areaId, const std::optional<QString>& afterId, int limit, int* unreadable = nullptr);
    AreaTotals areaTotals(const QString& areaId);
    QList<Fixture> assignableFixturesOfArea(const QString& areaId, const std::optional<QString>& poleId);
    QList<Fixture> fixturesOfPoleOrAmong(
        const QString& areaId, const QString& poleId, const QStringList& ids);
    std::optional<Pole> poleById(const QString& id);
    std::optional<Fixture> fixtureById(const QString& id);
    std::optional<PoleFlood> poleFloodById(const QString& id);
    QList<PoleFlood> floodsOfPole(const QString& poleId, int* unreadable = nullptr);
    qint64 poleQuantityOfArea(const QString& areaId);
    qint64 fixtureQuantityOfArea(const QString& areaId);
    std::optional<QString> lastRoomNameOfArea(const QString& areaId);
    std::optional<QString> lastSpaceNameOfArea(const QString& areaId);
    QStringList recentRoomNames(const QString& areaId);
    QStringList recentSpaceNames(const QString& areaId);
    QList<QVariantMap> fixtureTemplatesOfProject(const QString& projectId);
    QList<QVariantMap> poleTemplatesOfProject(const QString& projectId);
    std::optional<QVariantMap> smartDefaultsOfProject(const QString& projectId);

private:
    std::unique_ptr<Database> openDatabaseFile();
    void moveDatabaseToPrivateFolder(const QString& target);

    struct ProjectsAhead;
    struct GroupCountsAhead;

    Options m_options;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ProjectsAhead> m_projectsAhead;
    std::unique_ptr<GroupCountsAhead> m_groupCountsAhead;
};
