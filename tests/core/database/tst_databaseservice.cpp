/*
 * Checks how the local SQLite file is created, opened, moved, upgraded, read and written through
 * DatabaseService. Each test works in its own temporary folder and, in most cases, lets a service
 * open the file, which happens at the first call that needs the connection and not at
 * construction. Upgrade tests first let the service make a current file, rewrite it into an older
 * layout with plain SQL, and open it again with a new service. The results are then read back by
 * small helpers that ask SQLite itself for columns, indexes, plans and sums. Connections that
 * prepare a file are closed by leaving their scope before the service under test opens it.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>
#include <tuple>

#include "core/database/AreaTotals.h"
#include "core/database/Database.h"
#include "core/database/DatabaseError.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "support/TestLog.h"

namespace {

// Columns each upgrade step adds, written out independently of the program's own tables, so that
// older files can be rebuilt by taking them away again.
const char* const kStepColumns[] = {
    "3 projects status completedAt",
    "4 projects deviceId creatorName",
    "6 projects city state postalCode buildingSqFt utilityCompany",
    "7 fixtures stripLightLength customStripLightLength customBaseType",
    "8 fixtures diameter",
    "9 poles hasOtherDamage otherDamageDescription",
    "10 poles shape diameter width",
    "10 fixtures customLampTechnology customMountingType customMountingSurface customControlType",
    "11 projects allowTeamEditing isCollaborationActive activeCollaborationId",
    "12 areas panelVoltage customPanelVoltage panelAmperage customPanelAmperage panelPhase "
    "hasSurgeProtection "
    "breakers panelIsInterior panelNotes photoUrls",
    "13 fixtures fixturePhotoUrl lampPhotoUrl",
    "13 poles polePhotoUrl lampPhotoUrl",
    "14 poles goosenecksPerPole gooseneckTechnology gooseneckVoltage customGooseneckVoltage gooseneckWattage",
    "15 fixtures fixturePartNumber lampPartNumber",
    "15 poles polePartNumber lampPartNumber",
    "16 areas panelPhotoUrls",
    "17 fixtures poleId",
    "17 poles headColorTemp customHeadColorTemp floodColorTemp customFloodColorTemp",
    "19 poles fixtureMountingHeight",
    "20 poles customShape",
    "21 fixtures trofferSubtypes customTrofferSubtype",
    "22 fixtures canOrientation",
    "24 poles headFixtureType customHeadFixtureType headLampType customHeadLampType headLampBase "
    "customHeadLampBase headLampsPerFixture customHeadLampsPerFixture headControlType customHeadControlType "
    "headSensors headConduitType customHeadConduitType headHasEmergency headFixtureFootprint "
    "headFixturePartNumber headFixturePhotoUrl poleMountingOptions customPoleMountingOption",
    "27 sync_queue projectId",
    "28 projects creatorUserId",
};

// Pairs a table with the version that first had it. downgradeFile drops the table when step is
// greater than the wanted version: for version 18, pole_floods (18) stays while sync_queue (25)
// and sync_base (32) go.
struct CreatedTable
{
    // The first version whose files hold the table, so a file of exactly this version keeps it.
    int step;
    const char* name;
};
// Tables an upgrade step creates; version-1 files had none of these nor the template tables.
const CreatedTable kCreatedTables[]
    = {{5, "photo_upload_queue"}, {18, "pole_floods"}, {25, "sync_queue"}, {32, "sync_base"}};

// The parent rows that child records need while foreign keys are enforced. The texts 'c' and 'u'
// stand in the time columns because the tests using this script never sort by them or read them as
// dates.
const char* const kProjectWithArea
    = "INSERT INTO projects (id, name, createdAt, updatedAt) VALUES ('p1', 'Mall', 'c', 'u');"
      "INSERT INTO areas (id, projectId, name, createdAt, updatedAt) VALUES ('a1', 'p1', 'Lot', 'c', 'u');";

QStringList columnsOf(Database& db, const QString& table)
{
    QStringList names;
    Statement stmt = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (stmt.step())
        names << stmt.text(1);
    return names;
}

// The indexes that the program creates (not SQLite's own for keys), as sqlite_master records them.
QStringList namedIndexes(Database& db)
{
    QStringList entries;
    Statement stmt = db.prepare(QStringLiteral(
        "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    while (stmt.step())
        entries << stmt.text(0) + u' ' + stmt.text(1) + u' ' + stmt.text(2);
    // sqlite_master lists indexes in the order they were made, which differs between a new file
    // and an upgraded one. Sorting lets the two lists be compared directly. The index name stays
    // first in each entry, and the test that drops all the indexes cuts it out from there.
    entries.sort();
    return entries;
}

// Takes the first column of the first row. A query without rows gives an invalid QVariant, which
// toInt() turns into 0 and toString() into an empty text.
QVariant scalar(Database& db, const QString& sql)
{
    Statement stmt = db.prepare(sql);
    return stmt.step() ? stmt.value(0) : QVariant();
}

// An area's counts and sums taken from its rows, as the kept ones must be.
AreaTotals summedFromRows(Database& db, const QString& areaId)
{
    AreaTotals totals;
    // SUM over no rows is NULL, so COALESCE makes an empty area count 0. Heads include floods and
    // are multiplied by the quantity: area a1 of kTwoAreasWithRecords gives (2 + 1) * 2 + (4 + 0)
    // * 1 = 10 heads for 2 rows and a pole quantity of 3.
    Statement poles = db.prepare(QStringLiteral(
        "SELECT COUNT(*), COALESCE(SUM(quantity), 0), "
        "COALESCE(SUM((headsPerPole + floodsPerPole) * quantity), 0) FROM poles WHERE areaId = ?"));
    poles.bind(1, areaId);
    // The result of step() needs no check, since an aggregate query without GROUP BY gives exactly
    // one row even when nothing matches.
    poles.step();
    totals.poles = poles.integer(0);
    totals.poleQuantity = poles.integer(1);
    totals.heads = poles.integer(2);
    // A fixture without wattage counts as 0 watts but still adds to the lamps. Area a1 gives 2 * 4
    // + 1 * 1 = 9 lamps and 40.5 * 4 + 0 = 162 watts. TOTAL is used for the watts because it
    // yields a floating-point 0.0, not NULL, for no rows.
    Statement fixtures = db.prepare(QStringLiteral(
        "SELECT COUNT(*), COALESCE(SUM(quantity), 0), COALESCE(SUM(lampsPerFixture * quantity), 0), "
        "TOTAL(COALESCE(wattage, 0) * quantity) FROM fixtures WHERE areaId = ?"));
    fixtures.bind(1, areaId);
    fixtures.step();
    totals.fixtures = fixtures.integer(0);
    totals.fixtureQuantity = fixtures.integer(1);
    totals.lamps = fixtures.integer(2);
    totals.watts = fixtures.real(3);
    return totals;
}

// Two areas of one audit, each with two poles and two fixtures.
const char* const kTwoAreasWithRecords
    = "INSERT INTO projects (id, name, createdAt, updatedAt) VALUES ('p1', 'Mall', 'c', 'u');"
      "INSERT INTO areas (id, projectId, name, createdAt, updatedAt) VALUES ('a1', 'p1', 'Lot', 'c', 'u');"
      "INSERT INTO areas (id, projectId, name, createdAt, updatedAt) VALUES ('a2', 'p1', 'Dock', 'c', 'u');"
      "INSERT INTO poles (id, areaId, spaceName, quantity, headsPerPole, floodsPerPole, createdAt, "
      "updatedAt) "
      "VALUES ('pl1', 'a1', 'P1', 2, 2, 1, 'c', 'u'), ('pl2', 'a1', 'P2', 1, 4, 0, 'c', 'u'),"
      " ('pl3', 'a2', 'P3', 3, 1, 2, 'c', 'u'), ('pl4', 'a2', 'P4', 1, 1, 0, 'c', 'u');"
      "INSERT INTO fixtures (id, areaId, roomName, fixtureType, quantity, lampsPerFixture, wattage, "
      "createdAt, "
      "updatedAt) VALUES ('f1', 'a1', 'R1', 0, 4, 2, 40.5, 'c', 'u'), ('f2', 'a1', 'R2', 0, 1, 1, NULL, 'c', "
      "'u'),"
      " ('f3', 'a2', 'R3', 0, 2, 3, 100, 'c', 'u'), ('f4', 'a2', 'R4', 0, 5, 1, 15.25, 'c', 'u');";

// Rewrites a current file into the layout of an older version, with one row in each audit table.
void downgradeFile(const QString& path, int version)
{
    auto db = Database::open(path);
    // SQLite ignores a change of foreign_keys inside a transaction, so it must come before BEGIN.
    // With enforcement on, dropping a table would first delete its rows and run the checks and
    // cascades that hang on them.
    db->exec(QStringLiteral("PRAGMA foreign_keys = OFF; BEGIN"));
    // Files before version 26 had none of the program's indexes, so all of them go, whatever their
    // names. This has to happen before the columns are removed, because SQLite refuses to drop a
    // column that an index uses, such as poleId of fixtures.
    if (version < 26) {
        QStringList indexes;
        Statement stmt = db->prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
        // The names are read to the end before the first DROP INDEX, so that the schema does not
        // change under a statement that is still walking sqlite_master.
        while (stmt.step())
            indexes << stmt.text(0);
        for (const QString& name : indexes)
            db->exec(QStringLiteral("DROP INDEX %1").arg(name));
    } else {
        // From version 26 on, the indexes are taken back one step at a time. Version 32 loses just
        // the status and creator index, version 30 also gets the areaId indexes back, and version
        // 29 loses the updatedAt index as well.
        if (version < 30)
            db->exec(QStringLiteral("DROP INDEX idx_projects_updatedAt"));
        if (version < 33)
            db->exec(QStringLiteral("DROP INDEX idx_projects_status_creator"));
        if (version < 31) {
            // Until then an area's records had an index of areaId alone.
            for (const char* table : {"poles", "fixtures"}) {
                // Swaps the two-column index for the single-column one, so that the upgrade meets
                // an index it has to replace and not merely a missing one.
                db->exec(QStringLiteral("DROP INDEX idx_%1_areaId_createdAt").arg(QLatin1String(table)));
                db->exec(
                    QStringLiteral("CREATE INDEX idx_%1_areaId ON %1 (areaId)").arg(QLatin1String(table)));
            }
        }
    }
    // A line reads as step, table, then the columns of that step. For "13 poles polePhotoUrl
    // lampPhotoUrl", the two takeFirst() calls remove 13 and poles, and what remains in parts is
    // the list of columns to drop.
    for (const char* line : kStepColumns) {
        QStringList parts = QString::fromLatin1(line).split(u' ');
        const int step = parts.takeFirst().toInt();
        const QString table = parts.takeFirst();
        // A step up to and including the wanted version had already run in such a file, so its
        // columns stay: for version 12 the panel columns of areas remain and the photo columns of
        // step 13 go.
        if (step <= version)
            continue;
        for (const QString& column : parts)
            db->exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
    }
    // Tables go after columns, because some column lines name a table that is itself dropped. For
    // version 22, the line of step 27 alters sync_queue, which must still be there at that moment
    // although step 25 removes it here.
    for (const CreatedTable& created : kCreatedTables) {
        if (created.step > version)
            db->exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(created.name)));
    }
    if (version == 1) {
        for (const char* name : {"fixture_templates", "pole_templates", "smart_defaults"})
            db->exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(name)));
    }
    // The rows are written after the layout has been cut back and name just columns that version 1
    // had, so one script fits every version. Whatever later columns hold after an upgrade
    // therefore comes from the upgrade or from a column default, not from this insert.
    db->exec(QStringLiteral(
        "INSERT INTO projects (id, name, createdAt, updatedAt) VALUES ('p1', 'Mall', '2026-01-01', "
        "'2026-01-01');"
        "INSERT INTO areas (id, projectId, name, createdAt, updatedAt) VALUES ('a1', 'p1', 'Lot', 'c', 'u');"
        "INSERT INTO poles (id, areaId, spaceName, createdAt, updatedAt) VALUES ('pl1', 'a1', 'P-1', 'c', "
        "'u');"
        "INSERT INTO fixtures (id, areaId, roomName, fixtureType, createdAt, updatedAt) "
        "VALUES ('f1', 'a1', 'Hall', 3, 'c', 'u');"));
    // The version number is part of the file and of the transaction, so the old layout and the old
    // number become visible together at COMMIT.
    db->setUserVersion(version);
    db->exec(QStringLiteral("COMMIT"));
}

} // namespace

// Creating, opening, moving and upgrading the local database file.
class TestDatabaseService : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() before every test function and every data row, which also removes the
    // previous folder with its files. No test can see a database left by another.
    std::unique_ptr<QTemporaryDir> m_dir;

    // The first path is the service's directory, the second its legacyDirectory. Neither folder
    // exists when a test starts, so a test that writes a file there before the service has opened
    // must create the folder itself.
    DatabaseService::Options options() const
    {
        return {
            m_dir->filePath(QStringLiteral("support/databases")), m_dir->filePath(QStringLiteral("legacy"))};
    }

    // How SQLite runs the query on a new file, one step a line.
    QString planOf(const QString& query)
    {
        // The file has no rows and no gathered statistics, so the plan follows from the tables,
        // the indexes and the wording of the query. Column 3 of EXPLAIN QUERY PLAN is the readable
        // description of a step.
        DatabaseService service(options());
        QString plan;
        Statement stmt = service.database().prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + query);
        while (stmt.step())
            plan += stmt.text(3) + u'\n';
        return plan;
    }

    // A current file made by the program itself, closed again.
    QString freshFile()
    {
        DatabaseService service(options());
        // Called for its effect: this opens the connection and creates the file, whereas
        // databasePath() alone just names it. The service is destroyed on return, so the caller
        // gets a path that this connection no longer holds open.
        service.database();
        return service.databasePath();
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void newDatabaseHasTheCurrentLayout_data()
    {
        // The counts are written by hand and not taken from DatabaseSchema, so a column added to
        // or lost from a table shows up here. A change of the layout needs its new count in this
        // list, and a new table also needs a row and a higher table total in the test below.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");
        QTest::newRow("projects") << "projects" << 21;
        QTest::newRow("areas") << "areas" << 19;
        QTest::newRow("fixtures") << "fixtures" << 45;
        QTest::newRow("poles") << "poles" << 75;
        QTest::newRow("pole_floods") << "pole_floods" << 11;
        QTest::newRow("fixture_templates") << "fixture_templates" << 5;
        QTest::newRow("pole_templates") << "pole_templates" << 5;
        QTest::newRow("smart_defaults") << "smart_defaults" << 7;
        QTest::newRow("photo_upload_queue") << "photo_upload_queue" << 10;
        QTest::newRow("sync_queue") << "sync_queue" << 6;
        QTest::newRow("sync_base") << "sync_base" << 3;
        QTest::newRow("project_changes") << "project_changes" << 2;
        QTest::newRow("area_totals") << "area_totals" << 8;
    }

    void newDatabaseHasTheCurrentLayout()
    {
        QFETCH(QString, table);
        QFETCH(int, columns);
        DatabaseService service(options());
        Database& db = service.database();
        // The current version number. A new upgrade step raises it here and in the upgrade test,
        // and the newer-file test needs a number that is still above it.
        QCOMPARE(db.userVersion(), 33);
        QCOMPARE(columnsOf(db, table).size(), columns);
        QCOMPARE(namedIndexes(db).size(), 12);
        // Tables whose names begin with sqlite_ belong to SQLite and are left out. The remaining
        // 13 match the 13 data rows, so a table that none of the rows names would be noticed.
        QCOMPARE(scalar(db,
                     QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT "
                                    "LIKE 'sqlite_%'"))
                     .toInt(),
            13);
        // Enforcement is a setting of the connection, not of the file, and SQLite's usual default
        // is off. The service has to switch it on at every open, or the cascades would silently
        // not run.
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    }

    void listsAreReadNewestFirstWithoutSortingTheTable_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("index");
        // An index entry ends with the rowid of its row, so walking the index backwards already
        // gives updatedAt DESC, rowid DESC. Asking for rowid in the other direction would bring a
        // sorting step back.
        QTest::newRow("audits") << "SELECT * FROM projects ORDER BY updatedAt DESC, rowid DESC"
                                << "idx_projects_updatedAt";
        QTest::newRow("poles of an area")
            << "SELECT * FROM poles WHERE areaId = 'a1' ORDER BY createdAt DESC, rowid DESC"
            << "idx_poles_areaId_createdAt";
        QTest::newRow("fixtures of an area")
            << "SELECT * FROM fixtures WHERE areaId = 'a1' ORDER BY createdAt DESC, rowid DESC"
            << "idx_fixtures_areaId_createdAt";
        QTest::newRow("an area's latest fixture name")
            << "SELECT roomName FROM fixtures WHERE areaId = 'a1' ORDER BY createdAt DESC, rowid DESC LIMIT 1"
            << "idx_fixtures_areaId_createdAt";
        // The home's group counts while only the newest audits are held: from the index, not the rows.
        QTest::newRow("audits by status and creator")
            << "SELECT status, creatorUserId, deviceId, COUNT(*) FROM projects GROUP BY status, "
               "creatorUserId, deviceId"
            << "COVERING INDEX idx_projects_status_creator";
    }

    void listsAreReadNewestFirstWithoutSortingTheTable()
    {
        QFETCH(QString, query);
        QFETCH(QString, index);
        const QString plan = planOf(query);
        // "TEMP B-TREE" in a plan marks a temporary structure built for sorting or grouping.
        // Naming the index is not enough, as SQLite may use an index to find the rows and still
        // sort them afterwards, so both conditions are checked.
        QVERIFY2(plan.contains(index) && !plan.contains(u"TEMP B-TREE"), qPrintable(plan));
    }

    // The editors' suggestions group an area's names within an index that holds them: no read of the
    // area's rows and no grouping table, whatever the area holds.
    void nameSuggestionsGroupWithinTheirIndex_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("index");
        // The index has to hold roomName for the grouping and createdAt for MAX. COVERING in the
        // plan says that SQLite answers from the index alone, so a query that asks for one more
        // column could lose that.
        QTest::newRow("room names")
            << "SELECT roomName FROM fixtures WHERE areaId = 'a1' AND roomName IS NOT NULL "
               "AND roomName != '' GROUP BY roomName ORDER BY MAX(createdAt) DESC LIMIT 200"
            << "COVERING INDEX idx_fixtures_areaId_roomName";
        QTest::newRow("space names")
            << "SELECT spaceName FROM poles WHERE areaId = 'a1' AND spaceName IS NOT NULL "
               "AND spaceName != '' GROUP BY spaceName ORDER BY MAX(createdAt) DESC LIMIT 200"
            << "COVERING INDEX idx_poles_areaId_spaceName";
    }

    void nameSuggestionsGroupWithinTheirIndex()
    {
        QFETCH(QString, query);
        QFETCH(QString, index);
        const QString plan = planOf(query);
        // Just the temporary table for grouping is ruled out here, not every one. The groups are
        // ordered by MAX(createdAt), which is known only once a group is complete, so a sort of
        // the finished groups is expected.
        QVERIFY2(plan.contains(index) && !plan.contains(u"FOR GROUP BY"), qPrintable(plan));
    }

    // A pole's fixtures, and those the auditor picked for it, are found through the pole's index and
    // the ids, not by walking every fixture of the area to keep these few.
    void aPolesFixturesAreFoundWithoutWalkingTheArea()
    {
        // The unary plus in +areaId keeps the condition but stops SQLite from using an index for
        // it. That leaves the index of poleId and the key of id for the two sides of the OR.
        // json_each turns one bound or written text into a list of ids of any length.
        const QString plan = planOf(
            QStringLiteral("SELECT * FROM fixtures WHERE +areaId = 'a1' AND (poleId = 'pl1' OR id IN "
                           "(SELECT value FROM json_each('[\"f1\"]'))) ORDER BY createdAt DESC, rowid DESC"));
        QVERIFY2(plan.contains(u"idx_fixtures_poleId") && !plan.contains(u"idx_fixtures_areaId"),
            qPrintable(plan));
    }

    void listsComeNewestFirst()
    {
        DatabaseService service(options());
        Database& db = service.database();
        // All three audits have the same createdAt and differ in updatedAt, and they are inserted
        // as old, new, mid. Neither the creation time nor the insertion order can therefore
        // produce the expected new, mid, old.
        db.exec(QStringLiteral("INSERT INTO projects (id, name, createdAt, updatedAt) VALUES ('old', 'A', "
                               "'2026-01-01T08:00:00.000', '2026-01-01T08:00:00.000');"
                               "INSERT INTO projects (id, name, createdAt, updatedAt) VALUES ('new', 'B', "
                               "'2026-01-01T08:00:00.000', '2026-03-01T08:00:00.000');"
                               "INSERT INTO projects (id, name, createdAt, updatedAt) VALUES ('mid', 'C', "
                               "'2026-01-01T08:00:00.000', '2026-02-01T08:00:00.000');"
                               "INSERT INTO areas (id, projectId, name, createdAt, updatedAt) VALUES ('a1', "
                               "'old', 'Lot', 'c', 'u');"
                               "INSERT INTO areas (id, projectId, name, createdAt, updatedAt) VALUES ('a2', "
                               "'old', 'Dock', 'c', 'u');"));
        // Inserted out of order, one of another area in between, and a twin made in the same millisecond
        // as the newest, which comes first, as the later one, on every read.
        for (const auto& [id, area, createdAt] : {std::tuple{"mid", "a1", "2026-02-01T08:00:00.000"},
                 std::tuple{"other", "a2", "2026-05-01T08:00:00.000"},
                 std::tuple{"old", "a1", "2026-01-01T08:00:00.000"},
                 std::tuple{"new", "a1", "2026-03-01T08:00:00.000"},
                 std::tuple{"twin", "a1", "2026-03-01T08:00:00.000"}}) {
            for (const auto& [table, sql] : {std::pair{"poles",
                                                 "INSERT INTO poles (id, areaId, spaceName, createdAt, "
                                                 "updatedAt) VALUES (?, ?, 'P', ?, ?)"},
                     std::pair{"fixtures",
                         "INSERT INTO fixtures (id, areaId, roomName, fixtureType, createdAt, "
                         "updatedAt) VALUES (?, ?, 'Hall', 3, ?, ?)"}}) {
                Statement insert = db.prepare(QString::fromLatin1(sql));
                // The table name is part of the id, as in "poles-mid", so a list filled from the
                // wrong table would not match.
                insert.bind(1, QStringLiteral("%1-%2").arg(QLatin1String(table), QLatin1String(id)));
                insert.bind(2, QString::fromLatin1(area));
                insert.bind(3, QString::fromLatin1(createdAt));
                insert.bind(4, QString::fromLatin1(createdAt));
                insert.step();
            }
        }
        QStringList audits;
        for (const Project& project : service.allProjects())
            audits << project.id;
        QCOMPARE(audits, QStringList({"new", "mid", "old"}));
        QStringList poles;
        for (const Pole& pole : service.polesOfArea(QStringLiteral("a1")))
            poles << pole.id;
        // The twin has the same createdAt as "new" but was inserted later and so has the higher
        // rowid, which puts it first. "poles-other" is the newest of all but belongs to a2, so it
        // must be missing.
        QCOMPARE(poles, QStringList({"poles-twin", "poles-new", "poles-mid", "poles-old"}));
        QStringList fixtures;
        for (const Fixture& fixture : service.fixturesOfArea(QStringLiteral("a1")))
            fixtures << fixture.id;
        QCOMPARE(fixtures, QStringList({"fixtures-twin", "fixtures-new", "fixtures-mid", "fixtures-old"}));
    }

    // The list read on another thread at start-up is taken only when nothing can have changed since it
    // began; whichever read gives it, the list is the one a plain read gives: rows, order, left-out rows.
    void readAheadGivesWhatAReadGives_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("takenAhead");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("unreadable");
        // The order by updatedAt: b is of March, c of February, a of January, and the added row of
        // April comes before them. The row 'bad' would stand between b and c, but its status 9 is
        // not readable, so it is left out and counted as 1 instead.
        const QStringList stored{"b", "c", "a"};
        const QStringList withNew{"new", "b", "c", "a"};
        const QString none = QStringLiteral("none");
        const QString current = QStringLiteral("current");
        QTest::newRow("current file") << current << none << true << stored << 1;
        QTest::newRow("written before the read began") << current << "before" << true << withNew << 1;
        QTest::newRow("written after it began") << current << "after" << false << withNew << 1;
        // The connection opens, and upgrades the file, before the threads read it.
        QTest::newRow("file that the opening upgrades") << "older" << none << true << QStringList{"p1"} << 0;
        // Without a file there is nothing to read ahead, so the list comes from the plain read,
        // which creates the file and finds it empty.
        QTest::newRow("no file yet") << none << none << false << QStringList{} << 0;
        // Equal times across the runs that the threads read: joined, they are in the order of one read.
        QTest::newRow("equal times") << "ties" << none << true << QStringList{"t5", "t4", "t3", "t2", "t1"}
                                     << 0;
    }

    void readAheadGivesWhatAReadGives()
    {
        QFETCH(QString, file);
        QFETCH(QString, written);
        QFETCH(bool, takenAhead);
        QFETCH(QStringList, expected);
        QFETCH(int, unreadable);
        if (file != u"none") {
            DatabaseService writer(options());
            writer.database().exec(
                QStringLiteral("INSERT INTO projects (id, name, createdAt, updatedAt) VALUES "
                               "('a', 'A', '2026-01-01T08:00:00.000', '2026-01-01T08:00:00.000'),"
                               "('b', 'B', '2026-01-01T08:00:00.000', '2026-03-01T08:00:00.000'),"
                               "('c', 'C', '2026-01-01T08:00:00.000', '2026-02-01T08:00:00.000'),"
                               "('bad', 'D', '2026-01-01T08:00:00.000', '2026-02-15T08:00:00.000');"
                               "UPDATE projects SET status = 9 WHERE id = 'bad'"));
            // The rows of the general case are replaced by five that share one updatedAt. They are
            // inserted as t1 to t5, so the rowid alone decides and the expected order is t5 down
            // to t1.
            if (file == u"ties") {
                writer.database().exec(QStringLiteral(
                    "DELETE FROM projects; INSERT INTO projects (id, name, createdAt, updatedAt) VALUES "
                    "('t1', 'A', '2026-01-01T08:00:00.000', '2026-01-01T08:00:00.000'),"
                    "('t2', 'A', '2026-01-01T08:00:00.000', '2026-01-01T08:00:00.000'),"
                    "('t3', 'A', '2026-01-01T08:00:00.000', '2026-01-01T08:00:00.000'),"
                    "('t4', 'A', '2026-01-01T08:00:00.000', '2026-01-01T08:00:00.000'),"
                    "('t5', 'A', '2026-01-01T08:00:00.000', '2026-01-01T08:00:00.000')"));
            }
            // The audits are deleted first, so that the 'p1' written by downgradeFile is the one
            // row in the list. At version 29 the file still lacks the updatedAt index, so the
            // opening has steps to run before the read ahead can begin.
            if (file == u"older") {
                writer.database().exec(QStringLiteral("DELETE FROM projects"));
                downgradeFile(writer.databasePath(), 29);
                Database::open(writer.databasePath())
                    ->exec(QStringLiteral("UPDATE projects SET createdAt = '2026-01-01T08:00:00.000', "
                                          "updatedAt = '2026-01-01T08:00:00.000'"));
            }
        }
        const QString newRow
            = QStringLiteral("INSERT INTO projects (id, name, createdAt, updatedAt) VALUES "
                             "('new', 'N', '2026-01-01T08:00:00.000', '2026-04-01T08:00:00.000')");
        // Both ways of reading give the same list, so the debug message is the sign of which one
        // was used. The category has to be switched on before the service does its work.
        QLoggingCategory::setFilterRules(QStringLiteral("vorda.database.debug=true"));
        LogCapture log;
        DatabaseService service(options());
        // A write that is finished before the read ahead starts is part of what the threads see,
        // so the early list may still be used and must contain the new row.
        if (written == u"before")
            service.database().exec(newRow);
        service.readProjectsAhead();
        if (written == u"after") {
            // Time for the other thread to have read the rows without the new one, which it then gives.
            QThread::msleep(300);
            // Written through the service's own connection after the read began. The early list
            // lacks this row, so the service has to drop that list and read again, which is what
            // takenAhead = false stands for.
            service.database().exec(newRow);
        }
        int left = 0;
        QStringList ids;
        for (const Project& project : service.allProjects(&left))
            ids << project.id;
        // Reset before the first check, because a failing QCOMPARE returns from the function at
        // once and would leave the debug rule on for the following tests.
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(ids, expected);
        QCOMPARE(left, unreadable);
        QCOMPARE(log.contains(QStringLiteral("The audits were read ahead")), takenAhead);
        QVERIFY(QFileInfo::exists(service.databasePath()));
        // Taken once: the next read is the connection's own.
        service.database().exec(QStringLiteral("DELETE FROM projects WHERE id = 'c'"));
        // If the early list were handed out twice, the deleted row would still be in it. For the
        // current file 3 expected rows minus one 'c' leave 2; the lists without a 'c', such as the
        // 5 equal times, keep their size.
        QCOMPARE(service.allProjects().size(), expected.size() - expected.count(QStringLiteral("c")));
    }

    // The group counts of start-up, counted on another thread, are taken only for all audits and only when
    // nothing can have changed since the count began; whichever way, they are what a plain count gives.
    void groupCountsAheadGiveWhatACountGives_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<bool>("takenAhead");
        const QString none = QStringLiteral("none");
        const QString current = QStringLiteral("current");
        QTest::newRow("current file") << current << none << false << true;
        QTest::newRow("written before the count began") << current << "before" << false << true;
        QTest::newRow("written after it began") << current << "after" << false << false;
        // The count made ahead covers all audits and cannot be narrowed to a set of ids
        // afterwards, so a limited count has to be made anew even though nothing was written.
        QTest::newRow("counted for some audits alone") << current << none << true << false;
        QTest::newRow("file that the opening upgrades") << "older" << none << false << true;
        QTest::newRow("no file yet") << none << none << false << false;
    }

    void groupCountsAheadGiveWhatACountGives()
    {
        QFETCH(QString, file);
        QFETCH(QString, written);
        QFETCH(bool, limited);
        QFETCH(bool, takenAhead);
        if (file != u"none") {
            DatabaseService writer(options());
            // The three readable audits fall into three groups by status and device: 2 with d1, 1
            // with d1, and 1 with d2. The fourth has status 9, which belongs to no group.
            writer.database().exec(QStringLiteral(
                "INSERT INTO projects (id, name, createdAt, updatedAt, status, deviceId) VALUES "
                "('a', 'A', '2026-01-01T08:00:00.000', '2026-01-01T08:00:00.000', 2, 'd1'),"
                "('b', 'B', '2026-01-01T08:00:00.000', '2026-03-01T08:00:00.000', 1, 'd1'),"
                "('c', 'C', '2026-01-01T08:00:00.000', '2026-02-01T08:00:00.000', 1, 'd2'),"
                "('bad', 'D', '2026-01-01T08:00:00.000', '2026-02-15T08:00:00.000', 9, 'd1')"));
            // The older layout holds one audit of its own.
            if (file == u"older") {
                writer.database().exec(QStringLiteral("DELETE FROM projects"));
                downgradeFile(writer.databasePath(), 29);
            }
        }
        const QString newRow
            = QStringLiteral("INSERT INTO projects (id, name, createdAt, updatedAt, status, deviceId) VALUES "
                             "('new', 'N', '2026-01-01T08:00:00.000', '2026-04-01T08:00:00.000', 2, 'd2')");
        // An empty optional means all audits, while a set means just the ids in it. Here the set
        // holds a and c, so b must not be counted.
        const std::optional<QSet<QString>> onlyIds
            = limited ? std::optional(QSet<QString>{QStringLiteral("a"), QStringLiteral("c")}) : std::nullopt;
        QLoggingCategory::setFilterRules(QStringLiteral("vorda.database.debug=true"));
        LogCapture log;
        DatabaseService service(options());
        if (written == u"before")
            service.database().exec(newRow);
        service.countProjectGroupsAhead();
        if (written == u"after") {
            // Time for the other thread to have counted without the new row, which it then gives.
            QThread::msleep(300);
            service.database().exec(newRow);
        }
        const QList<AuditGroupCount> counted = service.projectGroupCounts(onlyIds);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(log.contains(QStringLiteral("The audit groups were counted ahead")), takenAhead);
        // Taken once: the next count is the connection's own, and gives the same.
        QCOMPARE(counted, service.projectGroupCounts(onlyIds));
        int total = 0;
        for (const AuditGroupCount& group : counted)
            total += group.count;
        // The row of an unknown status is in no group.
        int expected = file == u"older" ? 1 : 0;
        // For the current file this gives 3 when nothing is added, 4 with the new row, whether it
        // came before or after the start, and 2 when limited to a and c. The older file has its
        // one audit, and a missing file has 0.
        if (file == u"current")
            expected = limited ? 2 : 3 + (written == u"none" ? 0 : 1);
        QCOMPARE(total, expected);
    }

    // Start-up asks for the read ahead before anything can report a damaged file: asking must not throw,
    // and the list's own read still says what happened.
    void readAheadOfADamagedFileLeavesTheErrorToTheRead()
    {
        DatabaseService service(options());
        // The service has not opened anything yet, so its folder does not exist. databasePath()
        // already gives the place where the damaged file has to lie.
        QDir().mkpath(options().directory);
        QFile file(service.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A page full of x lacks the header that every SQLite database begins with, so SQLite
        // refuses it when the content is first read.
        file.write(QByteArray(4096, 'x'));
        file.close();
        service.readProjectsAhead();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, service.allProjects());
    }

    void newFileIsPrivate()
    {
        const QString path = freshFile();
        // All rights of the group and of others together; the masked permissions must be empty.
        // The folder is checked too, since SQLite can put journal files beside the database while
        // it works.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QVERIFY(QFile::permissions(path).testFlags(QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
        QCOMPARE(QFile::permissions(options().directory) & others, QFile::Permissions());
    }

    void sameServiceKeepsOneConnection()
    {
        DatabaseService service(options());
        // Compares addresses, not contents: the second call must return the same object and not
        // open the file again. Other tests keep the returned reference across calls to the service
        // and rely on this.
        QCOMPARE(&service.database(), &service.database());
    }

    void upgradeKeepsRowsAndReachesTheCurrentLayout_data()
    {
        QTest::addColumn<int>("version");
        // The versions lie around changes that downgradeFile treats differently: 1 lacks even the
        // template tables, 25 is the last without indexes, 29 to 32 each lack a little less.
        // Version 32 differs from the current layout by a single index.
        for (int version : {1, 12, 22, 25, 26, 28, 29, 30, 31, 32})
            QTest::addRow("from %d", version) << version;
    }

    void upgradeKeepsRowsAndReachesTheCurrentLayout()
    {
        QFETCH(int, version);
        const QString path = freshFile();
        QMap<QString, QSet<QString>> current;
        QStringList currentIndexes;
        {
            auto db = Database::open(path);
            // Taken from the untouched file while it is still current, so it is the measure for
            // the upgraded one. The block ends before downgradeFile so that this connection is
            // closed when the layout is rewritten.
            currentIndexes = namedIndexes(*db);
            for (const QString& table : DatabaseSchema::tableNames()) {
                const QStringList columns = columnsOf(*db, table);
                current.insert(table, QSet<QString>(columns.begin(), columns.end()));
            }
        }
        downgradeFile(path, version);

        DatabaseService service(options());
        Database& db = service.database();
        QCOMPARE(db.userVersion(), 33);
        for (const QString& table : DatabaseSchema::tableNames()) {
            const QStringList columns = columnsOf(db, table);
            // Compared as sets because ALTER TABLE appends a column at the end, so an upgraded
            // table may hold the same columns in another order than a new one. Code that reads
            // rows must therefore not rely on the column positions of a table.
            QCOMPARE(QSet<QString>(columns.begin(), columns.end()), current.value(table));
        }
        // downgradeFile wrote one row into each of these tables, so a count of 1 shows that no
        // step lost or doubled a row, for instance while rebuilding a table.
        for (const char* table : {"projects", "areas", "poles", "fixtures"})
            QCOMPARE(
                scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 1);
        // A new file and an upgraded one have the same indexes, whether step 26 ran or the file was
        // made with them.
        QCOMPARE(namedIndexes(db), currentIndexes);
    }

    // The counts and sums an area's screen shows before its rows are kept by the file itself: after
    // every kind of write, by the program's own calls or plain SQL, they are what the rows add up to.
    void areaTotalsFollowEveryWrite_data()
    {
        QTest::addColumn<QString>("writes");
        QTest::newRow("as seeded") << "";
        // For a1 the new pole adds 3 to the pole quantity, from 3 to 6, and (2 + 2) * 3 = 12 to
        // the heads, from 10 to 22.
        QTest::newRow("a pole and a fixture added")
            << "INSERT INTO poles (id, areaId, spaceName, quantity, headsPerPole, floodsPerPole, createdAt, "
               "updatedAt) VALUES ('pl5', 'a1', 'P5', 3, 2, 2, 'c', 'u');"
               "INSERT INTO fixtures (id, areaId, roomName, fixtureType, quantity, lampsPerFixture, wattage, "
               "createdAt, updatedAt) VALUES ('f5', 'a1', 'R5', 0, 2, 2, 60, 'c', 'u');";
        // Covers several columns changed in one statement, and a wattage going from NULL to 30,
        // where the old value has to count as 0 when it is taken off.
        QTest::newRow("quantities, heads, lamps and watts changed")
            << "UPDATE poles SET quantity = 5, headsPerPole = 3, floodsPerPole = 2 WHERE id = 'pl1';"
               "UPDATE fixtures SET quantity = 7, lampsPerFixture = 4, wattage = 12 WHERE id = 'f1';"
               "UPDATE fixtures SET wattage = 30 WHERE id = 'f2';";
        QTest::newRow("a change of other columns")
            << "UPDATE poles SET spaceName = 'Renamed' WHERE id = 'pl1';"
               "UPDATE fixtures SET roomName = 'Renamed' WHERE id = 'f1';";
        // A move must take the old values from one area and add the new ones to the other. The
        // fixture changes its quantity in the same statement, so a1 loses 4 * 40.5 = 162 watts
        // while a2 gains 9 * 40.5 = 364.5.
        QTest::newRow("records moved to the other area")
            << "UPDATE poles SET areaId = 'a2' WHERE id = 'pl1';"
               "UPDATE fixtures SET areaId = 'a2', quantity = 9 WHERE id = 'f1';";
        QTest::newRow("records deleted")
            << "DELETE FROM poles WHERE id = 'pl2'; DELETE FROM fixtures WHERE id = 'f3';";
        QTest::newRow("every record of an area deleted")
            << "DELETE FROM poles WHERE areaId = 'a1'; DELETE FROM fixtures WHERE areaId = 'a1';";
        // The poles and fixtures are removed here by the cascade from areas, not by a DELETE of
        // their own, and the totals must follow that as well.
        QTest::newRow("an area deleted with its records") << "DELETE FROM areas WHERE id = 'a2';";
        // Sums of fractional watts added and taken away leave a rounding rest, which would show as "0W".
        QTest::newRow("fractional watts added, then every fixture deleted")
            << "INSERT INTO fixtures (id, areaId, roomName, fixtureType, quantity, lampsPerFixture, wattage, "
               "createdAt, updatedAt) VALUES ('f6', 'a1', 'R6', 0, 3, 1, 0.1, 'c', 'u'), "
               "('f7', 'a1', 'R7', 0, 3, 1, 0.2, 'c', 'u');"
               "DELETE FROM fixtures WHERE areaId = 'a1';";
        QTest::newRow("a record of a new area") << "INSERT INTO areas (id, projectId, name, createdAt, "
                                                   "updatedAt) VALUES ('a3', 'p1', 'New', 'c', "
                                                   "'u'); INSERT INTO poles (id, areaId, spaceName, "
                                                   "quantity, createdAt, updatedAt) VALUES ('pl6', "
                                                   "'a3', 'P6', 2, 'c', 'u');";
    }

    void areaTotalsFollowEveryWrite()
    {
        QFETCH(QString, writes);
        DatabaseService service(options());
        Database& db = service.database();
        db.exec(QString::fromLatin1(kTwoAreasWithRecords));
        if (!writes.isEmpty())
            db.exec(writes);
        // Area a3 exists in just one of the cases. In the others both sides must give zeros for
        // it, so an area without rows or totals is covered too.
        for (const char* area : {"a1", "a2", "a3"}) {
            const AreaTotals kept = service.areaTotals(QLatin1String(area));
            const AreaTotals summed = summedFromRows(db, QLatin1String(area));
            QCOMPARE(kept.poles, summed.poles);
            QCOMPARE(kept.poleQuantity, summed.poleQuantity);
            QCOMPARE(kept.heads, summed.heads);
            QCOMPARE(kept.fixtures, summed.fixtures);
            QCOMPARE(kept.fixtureQuantity, summed.fixtureQuantity);
            QCOMPARE(kept.lamps, summed.lamps);
            QCOMPARE(kept.watts, summed.watts);
            // QCOMPARE takes a rest of 1e-15 for none; the screen shows a unit for any watts above 0.
            if (summed.watts == 0.0)
                QVERIFY2(kept.watts == 0.0, qPrintable(QString::number(kept.watts)));
        }
    }

    // The program's own upsert, as a pull from the cloud writes a record it holds already.
    void areaTotalsFollowAnUpsert()
    {
        DatabaseService service(options());
        Database& db = service.database();
        db.exec(QString::fromLatin1(kTwoAreasWithRecords));
        // The id pl1 is already there, so the upsert has to count as a change and not as a further
        // pole: quantity goes from 2 to 6 and heads from 6 to (1 + 1) * 6 = 12.
        DatabaseService::upsertRow(db, QStringLiteral("poles"),
            {{QStringLiteral("id"), QStringLiteral("pl1")}, {QStringLiteral("areaId"), QStringLiteral("a1")},
                {QStringLiteral("spaceName"), QStringLiteral("P1")}, {QStringLiteral("quantity"), 6},
                {QStringLiteral("headsPerPole"), 1}, {QStringLiteral("floodsPerPole"), 1},
                {QStringLiteral("createdAt"), QStringLiteral("c")},
                {QStringLiteral("updatedAt"), QStringLiteral("u2")}});
        QCOMPARE(service.areaTotals(QStringLiteral("a1")), summedFromRows(db, QStringLiteral("a1")));
        // A fixed number beside the comparison: 6 of pl1 plus 1 of pl2. If the upsert had written
        // nothing, kept and summed totals would still agree with each other, but at 3.
        QCOMPARE(service.areaTotals(QStringLiteral("a1")).poleQuantity, 7);
    }

    // A file written before the totals were kept, or one where a table they watch was made again without
    // its triggers, gets them from its rows at its next open; an area never written to counts nothing.
    void areaTotalsAreTakenFromTheRowsOfAFileWithoutThem_data()
    {
        QTest::addColumn<QString>("removal");
        // The triggers are dropped along with the table because they belong to poles, fixtures and
        // areas and would outlive it. The inserts that follow would then fail on writing to a
        // table that is gone.
        QTest::newRow("no table")
            << "DROP TABLE area_totals;"
               "DROP TRIGGER area_totals_pole_insert; DROP TRIGGER area_totals_pole_delete;"
               "DROP TRIGGER area_totals_pole_update; DROP TRIGGER area_totals_fixture_insert;"
               "DROP TRIGGER area_totals_fixture_delete; DROP TRIGGER area_totals_fixture_update;"
               "DROP TRIGGER area_totals_area_delete;";
        // The table and the other triggers remain, so the poles are counted as they are inserted
        // while the fixtures are not. The next open has to notice the one missing trigger and take
        // the totals from the rows again.
        QTest::newRow("a trigger gone") << "DROP TRIGGER area_totals_fixture_insert;";
    }

    void areaTotalsAreTakenFromTheRowsOfAFileWithoutThem()
    {
        QFETCH(QString, removal);
        const QString path = freshFile();
        {
            auto db = Database::open(path);
            db->exec(removal);
            // Written through a bare connection after the removal, so these rows are not fully
            // counted when they go in. The block closes the connection, and the service below
            // meets the file as a later start would.
            db->exec(QString::fromLatin1(kTwoAreasWithRecords));
            db->exec(QStringLiteral(
                "INSERT INTO fixtures (id, areaId, roomName, fixtureType, quantity, createdAt, "
                "updatedAt) VALUES ('f9', 'a1', 'R9', 0, 3, 'c', 'u')"));
        }
        DatabaseService service(options());
        Database& db = service.database();
        for (const char* area : {"a1", "a2"})
            QCOMPARE(service.areaTotals(QLatin1String(area)), summedFromRows(db, QLatin1String(area)));
        // The three are f1, f2 and the added f9. The fixed number makes sure that the rows really
        // were there when both sides of the comparison above agreed.
        QCOMPARE(service.areaTotals(QStringLiteral("a1")).fixtures, 3);
        QCOMPARE(service.areaTotals(QStringLiteral("nowhere")), AreaTotals{});
        // And kept from then on.
        db.exec(QStringLiteral("DELETE FROM fixtures WHERE id = 'f9'"));
        QCOMPARE(service.areaTotals(QStringLiteral("a1")).fixtures, 2);
    }

    void aCurrentFileWithoutIndexesGetsThemOnOpen()
    {
        // Earlier builds made new files at the current version without the indexes.
        const QString path = freshFile();
        QStringList currentIndexes;
        {
            auto db = Database::open(path);
            currentIndexes = namedIndexes(*db);
            // An entry begins with the index name followed by a space, so section 0 is the name.
            // The list is complete before the first drop, and the version number is left alone, so
            // no upgrade step will run to bring the indexes back.
            for (const QString& entry : currentIndexes)
                db->exec(QStringLiteral("DROP INDEX %1").arg(entry.section(u' ', 0, 0)));
            QVERIFY(namedIndexes(*db).isEmpty());
        }
        DatabaseService service(options());
        // The entries contain the SQL text of each index, so the restored ones must have the same
        // definition and not just the same name.
        QCOMPARE(namedIndexes(service.database()), currentIndexes);
    }

    void upgradeGivesExistingRowsTheStepDefaults_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        const auto pole = [](const char* column) {
            return QStringLiteral("SELECT %1 FROM poles WHERE id = 'pl1'").arg(QLatin1String(column));
        };
        // The numbers are the stored values that existing rows must carry after the upgrade.
        // Changing a default in a step would give files upgraded later another value than files
        // upgraded before.
        QTest::newRow("headFixtureType") << pole("headFixtureType") << QVariant(0);
        QTest::newRow("headLampType") << pole("headLampType") << QVariant(2);
        QTest::newRow("headLampBase") << pole("headLampBase") << QVariant(15);
        QTest::newRow("headLampsPerFixture") << pole("headLampsPerFixture") << QVariant(1);
        QTest::newRow("headControlType") << pole("headControlType") << QVariant(4);
        QTest::newRow("headConduitType") << pole("headConduitType") << QVariant(7);
        QTest::newRow("headHasEmergency") << pole("headHasEmergency") << QVariant(0);
        QTest::newRow("headColorTemp") << pole("headColorTemp") << QVariant(4);
        QTest::newRow("gooseneckVoltage") << pole("gooseneckVoltage") << QVariant(3);
        // No upgrade step listed at the top adds lampBaseType, so this value is already given when
        // the old row is inserted and has to survive the upgrade. The other columns asked for here
        // are removed by downgradeFile and come back with their step.
        QTest::newRow("fixture lampBaseType") << "SELECT lampBaseType FROM fixtures" << QVariant(14);
        QTest::newRow("project status") << "SELECT status FROM projects" << QVariant(0);
        QTest::newRow("panelIsInterior") << "SELECT panelIsInterior FROM areas" << QVariant(1);
    }

    void upgradeGivesExistingRowsTheStepDefaults()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        const QString path = freshFile();
        downgradeFile(path, 1);
        DatabaseService service(options());
        QCOMPARE(scalar(service.database(), sql).toInt(), expected.toInt());
    }

    void upgradedColumnsKeepTheLooserStepDefinition()
    {
        const QString path = freshFile();
        // Version 16 is the last without headColorTemp, so step 17 adds the column here instead of
        // finding it.
        downgradeFile(path, 16);
        DatabaseService service(options());
        Statement stmt
            = service.database().prepare(QStringLiteral("SELECT \"notnull\", dflt_value FROM "
                                                        "pragma_table_info('poles') WHERE name = ?"));
        stmt.bind(1, QStringLiteral("headColorTemp"));
        QVERIFY(stmt.step());
        QCOMPARE(stmt.integer(0), 0);
        // dflt_value holds the default as it is written in the SQL, so it is compared as text. The
        // 0 above says that the upgraded column accepts NULL.
        QCOMPARE(stmt.text(1), QStringLiteral("4"));
    }

    void failedUpgradeRollsBackAndIsRetried()
    {
        const QString path = freshFile();
        downgradeFile(path, 10);
        {
            auto db = Database::open(path);
            // Leaves projects in place, so that step 11 can add its columns before step 12 fails.
            // This gives the rollback something to undo.
            db->exec(QStringLiteral("DROP TABLE poles; DROP TABLE fixtures; DROP TABLE areas"));
        }
        DatabaseService service(options());
        // Step 12 alters the missing areas table.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, service.database());
        // The second call must try again and fail again. A service that remembered the half-opened
        // connection would return it here without an error.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, service.database());
        auto db = Database::open(path);
        // Read through a separate connection, to see what is in the file. The version is still 10
        // and the columns of step 11 are gone again, so the steps of one upgrade are kept or
        // undone together.
        QCOMPARE(db->userVersion(), 10);
        QVERIFY(!columnsOf(*db, QStringLiteral("projects")).contains(QStringLiteral("allowTeamEditing")));
    }

    void newerFileIsOpenedAsItIs()
    {
        const QString path = freshFile();
        {
            auto db = Database::open(path);
            // A table is removed to show what opening still does to a file of a later version: the
            // missing table is created again, while the version number stays at 34 and is not set
            // back to 33.
            db->exec(QStringLiteral("DROP TABLE sync_base"));
            db->setUserVersion(34);
        }
        // Must stand before the service opens the file. It hides the expected warning and also
        // makes the test fail if no such warning comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[DatabaseService\\] .*34")));
        DatabaseService service(options());
        QCOMPARE(service.database().userVersion(), 34);
        QCOMPARE(columnsOf(service.database(), QStringLiteral("sync_queue")).size(), 6);
        QCOMPARE(columnsOf(service.database(), QStringLiteral("sync_base")).size(), 3);
    }

    void syncQueueGetsProjectIdOnEveryOpen()
    {
        const QString path = freshFile();
        {
            auto db = Database::open(path);
            // The version number stays current, so no upgrade step will run. The column can come
            // back only through a check that is made at opening, whatever the version.
            db->exec(QStringLiteral("ALTER TABLE sync_queue DROP COLUMN projectId"));
        }
        DatabaseService service(options());
        QVERIFY(columnsOf(service.database(), QStringLiteral("sync_queue"))
                    .contains(QStringLiteral("projectId")));
    }

    void oldFileIsMovedOnce()
    {
        QDir().mkpath(options().legacyDirectory);
        const QString old = QDir(options().legacyDirectory).filePath(QStringLiteral("vorda.db"));
        {
            // A service whose own directory is the old place makes a real database there. Its
            // legacy path leads nowhere, so it moves nothing itself, and the block closes the file
            // before the move.
            DatabaseService oldService({options().legacyDirectory, m_dir->filePath(QStringLiteral("none"))});
            oldService.database().exec(QStringLiteral(
                "INSERT INTO projects (id, name, createdAt, updatedAt) VALUES ('p1', 'Mall', 'c', 'u')"));
        }
        // Also a check: the test fails if the message about the move does not appear.
        QTest::ignoreMessage(QtInfoMsg, "[DatabaseService] Migrated database to private location");
        {
            DatabaseService service(options());
            QCOMPARE(scalar(service.database(), QStringLiteral("SELECT name FROM projects")).toString(),
                QStringLiteral("Mall"));
        }
        // The old file must be gone after its content was found at the new place, and nothing may
        // remain under the .partial name beside the new one.
        QVERIFY(!QFile::exists(old));
        QVERIFY(!QFile::exists(options().directory + QStringLiteral("/vorda.db.partial")));

        // With files at both places nothing moves and the old one stays.
        QFile::copy(QDir(options().directory).filePath(QStringLiteral("vorda.db")), old);
        DatabaseService again(options());
        again.database();
        QVERIFY(QFile::exists(old));
    }

    void addColumnIfMissing()
    {
        DatabaseService service(options());
        Database& db = service.database();
        const QString table = QStringLiteral("poles");
        const QString column = QStringLiteral("customShape");
        const QStringList before = columnsOf(db, table);
        DatabaseSchema::addColumnIfMissing(db, table, column, QStringLiteral("TEXT"));
        // The whole list is compared, so a call for a column that exists must neither add one nor
        // change the order.
        QCOMPARE(columnsOf(db, table), before);

        db.exec(QStringLiteral("ALTER TABLE poles DROP COLUMN customShape"));
        DatabaseSchema::addColumnIfMissing(db, table, column, QStringLiteral("TEXT"));
        // Called twice on purpose: the first call adds the column, the second must find it. ALTER
        // TABLE would fail on a duplicate name if the check were missing.
        DatabaseSchema::addColumnIfMissing(db, table, column, QStringLiteral("TEXT"));
        QCOMPARE(columnsOf(db, table).count(column), 1);

        // Names that are not the program's own never reach the statement text.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
            DatabaseSchema::addColumnIfMissing(
                db, table, QStringLiteral("x; DROP TABLE poles"), QStringLiteral("TEXT")));
    }

    void foreignKeysAndCascades()
    {
        DatabaseService service(options());
        Database& db = service.database();
        db.exec(QString::fromLatin1(kProjectWithArea));
        // The order matters, as foreign keys are enforced while the rows go in: the pole needs its
        // area and the flood needs its pole. The template rows give no column names, so their five
        // values follow the column order of the tables.
        db.exec(QStringLiteral(
            "INSERT INTO poles (id, areaId, spaceName, createdAt, updatedAt) VALUES ('pl1', 'a1', 'P', 'c', "
            "'u');"
            "INSERT INTO pole_floods (id, poleId, createdAt, updatedAt) VALUES ('fl1', 'pl1', 'c', 'u');"
            "INSERT INTO fixtures (id, areaId, poleId, roomName, fixtureType, createdAt, updatedAt) "
            "VALUES ('f1', 'a1', 'pl1', 'Hall', 0, 'c', 'u');"
            "INSERT INTO pole_templates VALUES ('t1', 'p1', 'T', '{}', 'c');"
            "INSERT INTO fixture_templates VALUES ('t2', 'p1', 'T', '{}', 'c');"
            "INSERT INTO smart_defaults (id, projectId) VALUES ('s1', 'p1');"
            "INSERT INTO sync_queue (id, tableName, recordId, operation, createdAt) VALUES ('1_p1', "
            "'projects', "
            "'p1', 'upsert', 'c');"
            "INSERT INTO photo_upload_queue (localPath, projectId, areaId, assetId, assetType, createdAt) "
            "VALUES ('/x.jpg', 'p1', 'a1', 'pl1', 'pole', 'c');"));

        // Written as try and catch because the code of the error matters: a failure for another
        // reason, such as a missing column, must not pass as the unique rule of one row per
        // project.
        try {
            db.exec(QStringLiteral("INSERT INTO smart_defaults (id, projectId) VALUES ('s2', 'p1')"));
            QFAIL("second smart defaults row accepted");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
        }
        try {
            db.exec(QStringLiteral("INSERT INTO areas (id, projectId, name, createdAt, updatedAt) "
                                   "VALUES ('a2', 'nope', 'X', 'c', 'u')"));
            QFAIL("area of an unknown project accepted");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.extendedCode(), 787);
        }
        // Still just a1, so the refused insert left nothing behind.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM areas")).toInt(), 1);

        db.exec(QStringLiteral("DELETE FROM poles WHERE id = 'pl1'"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM pole_floods")).toInt(), 0);
        // The floods went with their pole, but the fixture stays and keeps the id of the deleted
        // pole. Code that follows poleId has to expect that no such pole exists any more.
        QCOMPARE(scalar(db, QStringLiteral("SELECT poleId FROM fixtures")).toString(), QStringLiteral("pl1"));

        db.exec(QStringLiteral("DELETE FROM projects WHERE id = 'p1'"));
        for (const char* table :
            {"areas", "fixtures", "poles", "pole_templates", "fixture_templates", "smart_defaults"})
            QCOMPARE(
                scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0);
        // The two queues are not tied to the project by a cascade, so work that is still waiting,
        // including that for the deleted records themselves, outlives the rows it speaks of.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM sync_queue")).toInt(), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM photo_upload_queue")).toInt(), 1);
    }

    void upsertRowKeepsChildren()
    {
        DatabaseService service(options());
        Database& db = service.database();
        db.exec(QString::fromLatin1(kProjectWithArea));
        // Areas hang on the project with a cascade, so writing the row by deleting and inserting
        // it again would take them along. The area that is still there afterwards shows that the
        // existing row was changed in place.
        DatabaseService::upsertRow(db, QStringLiteral("projects"),
            {{QStringLiteral("id"), QStringLiteral("p1")}, {QStringLiteral("name"), QStringLiteral("Plaza")},
                {QStringLiteral("createdAt"), QStringLiteral("c")},
                {QStringLiteral("updatedAt"), QStringLiteral("u2")}});
        QCOMPARE(scalar(db, QStringLiteral("SELECT name FROM projects")).toString(), QStringLiteral("Plaza"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM areas")).toInt(), 1);
        // The keys of the map become column names in the statement text, where they cannot be
        // bound as values are. A key that is no column name must be refused before any SQL is
        // built from it.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
            DatabaseService::upsertRow(
                db, QStringLiteral("projects"), {{QStringLiteral("name) VALUES (1); --"), 1}}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file included after it
// is required because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseService)
#include "tst_databaseservice.moc"
