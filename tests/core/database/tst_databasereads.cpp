/*
 * Checks what the database service's typed reads give back for rows stored through its insert and
 * upsert helpers or through plain SQL. init() makes a new database for each test, holding audit p1
 * with the empty areas a1 and a2, and the tests add records below these. The add() helpers draw on
 * one rising clock, so the order of the calls decides what newest first means. Plain SQL is used
 * where a test needs a stored value that the record types would not write, or a write that goes
 * around the service. The later tests read the audit list in runs and follow its change log, and
 * compare both with one read of the whole list.
 */
#include <QRegularExpression>
#include <QTest>

#include "core/database/Database.h"
#include "core/database/ProjectListChange.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/repositories/RepositoryFixture.h"
#include "model/RowError.h"
#include "model/TimeText.h"
#include "support/model/ModelSamples.h"

// The typed reads that screens and controllers use: orders, sums and the name suggestions.
class TestDatabaseReads : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RepositoryFixture> f;
    // Qt Test uses one object for all tests, so this clock runs on from test to test. The tests
    // depend on the order of the times, not on their values.
    QDateTime m_time{QDate(2026, 12, 1), QTime(8, 0)};

    void add(Pole pole)
    {
        // Replaces the record's own creation time with one a second after the last, so the record
        // added last is the newest. The record is taken by value and the caller's copy stays as it
        // was.
        pole.createdAt = m_time = m_time.addSecs(1);
        DatabaseService::insertRow(f->db(), QStringLiteral("poles"), pole.toMap());
    }
    void add(Fixture fixture)
    {
        // Poles and fixtures share the clock, so their times form one sequence across both tables.
        fixture.createdAt = m_time = m_time.addSecs(1);
        DatabaseService::insertRow(f->db(), QStringLiteral("fixtures"), fixture.toMap());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<RepositoryFixture>();
        DatabaseService::insertRow(
            f->db(), QStringLiteral("projects"), RepositoryFixture::project(QStringLiteral("p1")).toMap());
        // Both areas belong to p1. a2 serves as the empty area or as the neighbour whose rows must
        // not turn up in reads of a1.
        for (const char* id : {"a1", "a2"})
            DatabaseService::insertRow(f->db(), QStringLiteral("areas"),
                RepositoryFixture::area(QLatin1String(id), QStringLiteral("p1")).toMap());
    }

    void emptyArea()
    {
        const QString a2 = QStringLiteral("a2");
        QCOMPARE(f->service.poleQuantityOfArea(a2), 0);
        QCOMPARE(f->service.fixtureQuantityOfArea(a2), 0);
        // An area without records gives no name at all. That differs from an area whose last
        // record has a blank name, which gives an empty text.
        QCOMPARE(f->service.lastRoomNameOfArea(a2), std::nullopt);
        QCOMPARE(f->service.lastSpaceNameOfArea(a2), std::nullopt);
        QVERIFY(f->service.recentRoomNames(a2).isEmpty());
        QCOMPARE(f->service.poleById(QStringLiteral("nope")), std::nullopt);
        QCOMPARE(f->service.smartDefaultsOfProject(QStringLiteral("p1")), std::nullopt);
    }

    void sumsAndOrders()
    {
        add(RepositoryFixture::pole(QStringLiteral("pl1"), QStringLiteral("a1"), 2));
        add(RepositoryFixture::pole(QStringLiteral("pl2"), QStringLiteral("a1"), 3));
        // The 7 in the other area is there to be noticed: with it the sum for a1 would be 12 and
        // not 2 + 3 = 5.
        add(RepositoryFixture::pole(QStringLiteral("pl3"), QStringLiteral("a2"), 7));
        QCOMPARE(f->service.poleQuantityOfArea(QStringLiteral("a1")), 5);
        const QList<Pole> list = f->service.polesOfArea(QStringLiteral("a1"));
        QCOMPARE(list.size(), 2);
        // pl2 was added after pl1 and so leads the list; the last space name below comes from the
        // same record.
        QCOMPARE(list.first().id, QStringLiteral("pl2"));
        QCOMPARE(f->service.lastSpaceNameOfArea(QStringLiteral("a1")), QStringLiteral("P-pl2"));
        QCOMPARE(f->service.poleById(QStringLiteral("pl1"))->quantity, 2);
    }

    void recentNamesLeaveOutBlanksAndRepeats()
    {
        const auto fixture = [](const QString& id, const QString& room) {
            Fixture x = RepositoryFixture::fixture(id, QStringLiteral("a1"));
            x.roomName = room;
            return x;
        };
        add(fixture(QStringLiteral("f1"), QStringLiteral("Hall")));
        add(fixture(QStringLiteral("f2"), QString()));
        add(fixture(QStringLiteral("f3"), QStringLiteral("Office")));
        add(fixture(QStringLiteral("f4"), QStringLiteral("Hall")));
        add(fixture(QStringLiteral("f5"), QString()));
        // From the newest back the rooms are blank, Hall, Office, blank, Hall. Without the blanks
        // and the second Hall, Hall and Office are left, each at the place of its latest use.
        QCOMPARE(f->service.recentRoomNames(QStringLiteral("a1")), (QStringList{"Hall", "Office"}));
        // The newest fixture, f5, has a blank room. The last name is therefore an empty text and
        // not Office, the newest name that is filled in.
        QCOMPARE(f->service.lastRoomNameOfArea(QStringLiteral("a1")), QString());
        QCOMPARE(f->service.fixtureQuantityOfArea(QStringLiteral("a1")), 5);

        // An area of many names offers its latest 200, newest first.
        for (int i = 0; i < 250; ++i)
            add(fixture(QStringLiteral("many-%1").arg(i), QStringLiteral("Room %1").arg(i)));
        const QStringList offered = f->service.recentRoomNames(QStringLiteral("a1"));
        // Rooms 0 to 249 are 250 different names, so the latest 200 run from 249 down to 50. Hall
        // and Office are older still and fall out as well.
        QCOMPARE(offered.size(), 200);
        QCOMPARE(offered.first(), QStringLiteral("Room 249"));
        QCOMPARE(offered.last(), QStringLiteral("Room 50"));
    }

    // Names repeated through the newest records of a large area still leave room for the older ones,
    // each once at the place of its latest use: the newest few hundred rows alone hold only "Hall".
    void recentNamesReachPastTheRepeatsOfTheNewest()
    {
        const QString a1 = QStringLiteral("a1");
        int n = 0;
        // Writes each name as a pole's space and as a fixture's room, so that both suggestion
        // reads can be held against one expected list. The counter gives every record its own id.
        const auto both = [&](const QString& name) {
            ++n;
            Pole pole = RepositoryFixture::pole(QStringLiteral("pl%1").arg(n), a1, 1);
            pole.spaceName = name;
            add(pole);
            Fixture fixture = RepositoryFixture::fixture(QStringLiteral("f%1").arg(n), a1);
            fixture.roomName = name;
            add(fixture);
        };
        // One transaction for all of the roughly two thousand inserts; otherwise each would be
        // committed on its own, which is slow.
        Transaction transaction(f->db());
        both(QStringLiteral("Office"));
        both(QStringLiteral("Lobby"));
        both(QStringLiteral("Office"));
        // Odd steps write Hall and even ones a blank name, 500 of each, so that the older names
        // lie far behind the newest rows.
        for (int i = 0; i < 1000; ++i)
            both(i % 2 ? QStringLiteral("Hall") : QString());
        transaction.commit();
        // Office was used before and after Lobby. Its later use counts, which puts it ahead of
        // Lobby and behind Hall.
        const QStringList expected{"Hall", "Office", "Lobby"};
        QCOMPARE(f->service.recentRoomNames(a1), expected);
        QCOMPARE(f->service.recentSpaceNames(a1), expected);
    }

    // The editors' partial reads of an area's fixtures: each keeps the full list's order (newest first)
    // and takes only its own rows, never another area's.
    void partsOfTheFixturesOfAnArea()
    {
        // A pointer to a function does not carry default arguments, so each call here has to pass
        // the pole, std::nullopt where there is none.
        const auto fixture = &RepositoryFixture::fixture;
        add(RepositoryFixture::pole(QStringLiteral("pl1"), QStringLiteral("a1"), 1));
        add(RepositoryFixture::pole(QStringLiteral("pl2"), QStringLiteral("a1"), 1));
        add(fixture(QStringLiteral("f1"), QStringLiteral("a1"), QStringLiteral("pl1")));
        add(fixture(QStringLiteral("f2"), QStringLiteral("a1"), std::nullopt));
        add(fixture(QStringLiteral("f3"), QStringLiteral("a1"), QStringLiteral("pl2")));
        add(fixture(QStringLiteral("f4"), QStringLiteral("a2"), std::nullopt));
        add(fixture(QStringLiteral("f5"), QStringLiteral("a1"), QStringLiteral("pl1")));
        add(fixture(QStringLiteral("f6"), QStringLiteral("a1"), std::nullopt));
        const QString a1 = QStringLiteral("a1");
        const auto ids = [](const QList<Fixture>& list) {
            QStringList out;
            for (const Fixture& x : list)
                out << x.id;
            return out;
        };
        // f4 is newer than f3 but lies in the other area. It must neither appear nor use up one of
        // the three places.
        QCOMPARE(ids(f->service.recentFixturesOfArea(a1, 3)), (QStringList{"f6", "f5", "f3"}));
        // A limit above the number of fixtures gives the whole list in the same order.
        QCOMPARE(ids(f->service.recentFixturesOfArea(a1, 10)), ids(f->service.fixturesOfArea(a1)));
        // A pole can be given the fixtures it already has, f1 and f5, and the free ones, f2 and
        // f6. f3 hangs on another pole and stays out.
        QCOMPARE(ids(f->service.assignableFixturesOfArea(a1, QStringLiteral("pl1"))),
            (QStringList{"f6", "f5", "f2", "f1"}));
        // With no pole named, only the fixtures without a pole are left.
        QCOMPARE(ids(f->service.assignableFixturesOfArea(a1, std::nullopt)), (QStringList{"f6", "f2"}));
        // An empty list of further ids leaves the pole's own fixtures.
        QCOMPARE(
            ids(f->service.fixturesOfPoleOrAmong(a1, QStringLiteral("pl1"), {})), (QStringList{"f5", "f1"}));
        // An id that is not a fixture of the area, or a text meant to break out of the list, reads nothing.
        QCOMPARE(ids(f->service.fixturesOfPoleOrAmong(a1, QStringLiteral("pl1"),
                     {QStringLiteral("f3"), QStringLiteral("f4"), QStringLiteral("\"] OR 1=1 --")})),
            (QStringList{"f5", "f3", "f1"}));
    }

    // Records are read by column position; full records set every column away from its default, so a
    // value taken from the wrong position, or a NULL read as a value, shows.
    void recordsReadBackAsWritten()
    {
        Project project = samples::fullProject();
        // The samples get ids and parents that fit this database, where p1, a1 and a2 exist
        // already. Everything else in them stays as the samples set it.
        project.id = QStringLiteral("p2");
        Project bare = samples::minimalProject();
        bare.id = QStringLiteral("p3");
        Area area = samples::fullPanelArea();
        area.projectId = QStringLiteral("p2");
        Area bareArea = samples::minimalArea();
        bareArea.projectId = QStringLiteral("p2");
        // A second later, so that it comes second: areas are expected oldest first, while poles
        // and fixtures are listed newest first.
        bareArea.createdAt = bareArea.createdAt.addSecs(1);
        Pole pole = samples::fullPole();
        pole.areaId = QStringLiteral("a1");
        Pole barePole = samples::minimalPole();
        barePole.areaId = QStringLiteral("a1");
        // A second before the full pole, which puts it second in a list that starts with the
        // newest. The bare fixture below is set back in the same way.
        barePole.createdAt = pole.createdAt.addSecs(-1);
        PoleFlood flood = samples::fullPoleFlood();
        flood.poleId = pole.id;
        Fixture fixture = samples::fullFixture();
        fixture.areaId = QStringLiteral("a1");
        fixture.poleId = pole.id;
        Fixture bareFixture = samples::minimalFixture();
        bareFixture.areaId = QStringLiteral("a1");
        bareFixture.createdAt = fixture.createdAt.addSecs(-1);
        // Parents are inserted before their children, audits, areas, poles, then floods and
        // fixtures, so that each reference names a row that is already there.
        for (const Project& p : {project, bare})
            DatabaseService::insertRow(f->db(), QStringLiteral("projects"), p.toMap());
        for (const Area& a : {area, bareArea})
            DatabaseService::insertRow(f->db(), QStringLiteral("areas"), a.toMap());
        for (const Pole& p : {pole, barePole})
            DatabaseService::insertRow(f->db(), QStringLiteral("poles"), p.toMap());
        DatabaseService::insertRow(f->db(), QStringLiteral("pole_floods"), flood.toMap());
        for (const Fixture& x : {fixture, bareFixture})
            DatabaseService::insertRow(f->db(), QStringLiteral("fixtures"), x.toMap());

        QCOMPARE(f->service.projectById(QStringLiteral("p2")), project);
        QCOMPARE(f->service.projectById(QStringLiteral("p3")), bare);
        // p2 and p3 from this test and p1 from init().
        QCOMPARE(f->service.allProjects().size(), 3);
        QCOMPARE(f->service.areaById(area.id), area);
        // Whole records are compared here, so a single field read from the wrong column makes the
        // lists differ.
        QCOMPARE(f->service.areasOfProject(QStringLiteral("p2")), (QList<Area>{area, bareArea}));
        QCOMPARE(f->service.polesOfArea(QStringLiteral("a1")), (QList<Pole>{pole, barePole}));
        QCOMPARE(f->service.poleById(barePole.id), barePole);
        QCOMPARE(f->service.floodsOfPole(pole.id), QList<PoleFlood>{flood});
        QCOMPARE(f->service.poleFloodById(flood.id), flood);
        QCOMPARE(f->service.fixturesOfArea(QStringLiteral("a1")), (QList<Fixture>{fixture, bareFixture}));
        QCOMPARE(f->service.fixtureById(bareFixture.id), bareFixture);
    }

    // Stored times come back as each text read on its own gives them, also when a row's two texts are
    // equal (converted once) or differ only in the UTC suffix. The DST cases matter in a zone with DST
    // (CTest runs this file under TZ=America/New_York as well).
    void storedTimesReadLikeTheIsoParser_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("updated");
        QTest::newRow("same local text") << "2026-07-08T21:59:58.007"
                                         << "2026-07-08T21:59:58.007";
        QTest::newRow("same UTC text") << "2026-01-02T03:04:05.123Z"
                                       << "2026-01-02T03:04:05.123Z";
        QTest::newRow("local, then UTC of the same digits") << "2026-01-02T03:04:05.123"
                                                            << "2026-01-02T03:04:05.123Z";
        QTest::newRow("UTC, then local of the same digits") << "2026-01-02T03:04:05.123Z"
                                                            << "2026-01-02T03:04:05.123";
        // In New York the clocks go from 2:00 to 3:00 on this day, so 02:30 does not exist there.
        QTest::newRow("spring-forward gap, both") << "2026-03-08T02:30:00.000"
                                                  << "2026-03-08T02:30:00.000";
        // Here the hour from 1:00 to 2:00 comes twice, so 01:30 can stand for two instants an hour
        // apart.
        QTest::newRow("fall-back overlap, both") << "2026-11-01T01:30:00.000"
                                                 << "2026-11-01T01:30:00.000";
        QTest::newRow("overlap, then after it") << "2026-11-01T01:30:00.000"
                                                << "2026-11-01T02:30:00.000";
        // An offset instead of a Z, no milliseconds in the first text and one digit of a second's
        // fraction in the other: valid forms that differ in length from the texts above.
        QTest::newRow("other writer's offset") << "2026-01-02T03:04:05+02:00"
                                               << "2026-01-02T03:04:05.5";
    }

    void storedTimesReadLikeTheIsoParser()
    {
        QFETCH(QString, created);
        QFETCH(QString, updated);
        // The times are set in the row's map, because a QDateTime in the record would be written
        // in the record's own format and the text under test would be lost.
        QVariantMap row = RepositoryFixture::pole(QStringLiteral("pl1"), QStringLiteral("a1")).toMap();
        row[QStringLiteral("createdAt")] = created;
        row[QStringLiteral("updatedAt")] = updated;
        DatabaseService::insertRow(f->db(), QStringLiteral("poles"), row);
        // A local time inside a spring-forward gap reads too, on its own or in a row.
        const QList<Pole> read = f->service.polesOfArea(QStringLiteral("a1"));
        QCOMPARE(read.size(), 1);
        const auto check = [](const QDateTime& time, const QString& text) {
            // The result is used without a check, so each text in the table has to be one that
            // parseTime() accepts.
            const QDateTime alone = *parseTime(text);
            QVERIFY2(sameTime(time, alone),
                qPrintable(formatTime(time) + QLatin1String(" vs ") + formatTime(alone)));
            // Equal instants are not enough. A local time and a UTC time can mean the same moment,
            // and in the repeated hour the daylight flag tells which of the two passes is meant.
            QCOMPARE(time.timeSpec(), alone.timeSpec());
            QCOMPARE(time.isDaylightTime(), alone.isDaylightTime());
            // The general parser knows no time in a gap; everywhere else the instants agree.
            const QDateTime general = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (general.isValid())
                QCOMPARE(time.toMSecsSinceEpoch(), general.toMSecsSinceEpoch());
        };
        check(read.first().createdAt, created);
        // The second column is checked against its own text, since a conversion reused from the
        // first would show here when the two differ.
        check(read.first().updatedAt, updated);
    }

    // A stored value the reader cannot take fails the read of that record with the column's name; a
    // list leaves the row out, says so in the log with table, id and column, and keeps the others.
    void badStoredValueNamesItsColumn_data()
    {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("column");
        QTest::newRow("index out of range") << "material = 99"
                                            << "material";
        // SQLite keeps text that is no number as text even in an integer column, so such a value
        // can really be stored.
        QTest::newRow("text for an integer") << "quantity = 'two'"
                                             << "quantity";
        QTest::newRow("blob for a text") << "spaceName = X'01'"
                                         << "spaceName";
        QTest::newRow("time that does not parse") << "updatedAt = 'yesterday'"
                                                  << "updatedAt";
        QTest::newRow("required value NULL") << "isTapered = NULL"
                                             << "isTapered";
        QTest::newRow("list piece") << "headSensors = '1,x'"
                                    << "headSensors";
    }

    void badStoredValueNamesItsColumn()
    {
        QFETCH(QString, update);
        QFETCH(QString, column);
        add(RepositoryFixture::pole(QStringLiteral("pl1"), QStringLiteral("a1")));
        // The second pole stays intact; the list read has to return it although its neighbour
        // cannot be read.
        add(RepositoryFixture::pole(QStringLiteral("pl2"), QStringLiteral("a1")));
        f->db().exec(QStringLiteral("UPDATE poles SET %1 WHERE id = 'pl1'").arg(update));
        // A read by id has no other rows to fall back on, so it throws, and the error carries the
        // column at fault.
        try {
            f->service.poleById(QStringLiteral("pl1"));
            QFAIL("read a row it cannot take");
        } catch (const RowError& error) {
            QCOMPARE(error.column(), column);
        }
        // The expected message has to be announced before the read that logs it. Qt Test also
        // fails the test if it does not come, so this line checks the log entry and does not just
        // silence it.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^\\[DatabaseService\\] Left out a row that cannot be read: "
                                              "poles pl1, column %1: ")
                                   .arg(column)));
        int unreadable = 0;
        // The count is passed by pointer and may be left out, as other tests do.
        const QList<Pole> read = f->service.polesOfArea(QStringLiteral("a1"), &unreadable);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().id, QStringLiteral("pl2"));
        QCOMPARE(unreadable, 1);
    }

    // Every list read keeps what it can read and counts the rest, in one sum across reads.
    void listReadsCountWhatTheyLeaveOut()
    {
        add(RepositoryFixture::pole(QStringLiteral("pl1"), QStringLiteral("a1")));
        DatabaseService::insertRow(f->db(), QStringLiteral("pole_floods"),
            RepositoryFixture::flood(QStringLiteral("fl1"), QStringLiteral("pl1")).toMap());
        add(RepositoryFixture::fixture(QStringLiteral("f1"), QStringLiteral("a1")));
        // One row in each of four tables is spoilt. For the fixture a date without a time of day
        // is enough, as it is not a stored time the reader takes.
        f->db().exec(
            QStringLiteral("UPDATE projects SET status = 9; UPDATE areas SET areaType = 9 WHERE id = "
                           "'a2'; UPDATE pole_floods SET technology = 99; UPDATE fixtures SET "
                           "createdAt = '2024-03-05'"));
        // Each of the four warnings is expected once, as each table's list is read once below.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("projects p1, column status")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("areas a2, column areaType")));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("pole_floods fl1, column technology")));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("fixtures f1, column createdAt")));
        int unreadable = 0;
        QVERIFY(f->service.allProjects(&unreadable).isEmpty());
        // a2 is left out and a1 is kept, so one bad area does not cost the audit its others.
        QCOMPARE(f->service.areasOfProject(QStringLiteral("p1"), &unreadable).size(), 1);
        QVERIFY(f->service.floodsOfPole(QStringLiteral("pl1"), &unreadable).isEmpty());
        QVERIFY(f->service.fixturesOfArea(QStringLiteral("a1"), &unreadable).isEmpty());
        QCOMPARE(f->service.polesOfArea(QStringLiteral("a1"), &unreadable).size(), 1);
        // One each for the audit, the area, the flood and the fixture, and none for the intact
        // pole. The reads add to the number they are given and do not start it again at 0.
        QCOMPARE(unreadable, 4);
    }

    // The audit list read in runs, each from the last row of the one before, is the list one read gives:
    // audits of the same time split across runs, and a row left out ending a run, neither lost nor repeated.
    void auditRunsJoinIntoTheWholeList_data()
    {
        QTest::addColumn<int>("run");
        QTest::newRow("runs of one") << 1;
        QTest::newRow("runs of two") << 2;
        QTest::newRow("runs of three") << 3;
        QTest::newRow("one run longer than the list") << 10;
    }

    void auditRunsJoinIntoTheWholeList()
    {
        QFETCH(int, run);
        const QDateTime tied(QDate(2026, 12, 2), QTime(9, 0));
        // Inserted in this order; p2 to p5 share one time, p6 cannot be read (an unknown status).
        for (const char* id : {"p2", "p3", "p4", "p5", "p6", "p7"}) {
            Project project = RepositoryFixture::project(QLatin1String(id));
            // The string_view makes this a comparison of the characters; two char pointers would
            // be compared by address. p7 is a minute older and so comes behind the tied ones.
            project.updatedAt = id == std::string_view("p7") ? tied.addSecs(-60) : tied;
            DatabaseService::insertRow(f->db(), QStringLiteral("projects"), project.toMap());
        }
        f->db().exec(QStringLiteral("UPDATE projects SET status = 9 WHERE id = 'p6'"));
        // The row left out is logged by each pass over the list, so the warning is announced here
        // for the whole read and again before the runs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("projects p6, column status")));
        int unreadableOnce = 0;
        QStringList expected;
        for (const Project& project : f->service.allProjects(&unreadableOnce))
            expected << project.id;
        int unreadable = 0;
        QStringList ids;
        // Empty, it means from the top. Each call starts behind the key it is given and writes the
        // key of its own end into the same variable, which is empty again when the list is
        // finished.
        std::optional<DatabaseService::ProjectListKey> after;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("projects p6, column status")));
        // The loop goes by the key and not by whether ids came, since a run made up of a row left
        // out gives none and must not end the reading. The bound of 10 ends the test if the key
        // never becomes empty; even runs of one need fewer for seven audits.
        for (int runs = 0; runs < 10 && (runs == 0 || after); ++runs) {
            for (const Project& project : f->service.projectsAfter(after, run, &unreadable, &after))
                ids << project.id;
        }
        QCOMPARE(ids, expected);
        // p1 to p7 without p6. This keeps the comparison above from passing on two lists that are
        // short in the same way.
        QCOMPARE(expected.size(), 6);
        QCOMPARE(unreadable, unreadableOnce);
        // p6 is counted once over all runs, so no run reads it a second time.
        QCOMPARE(unreadable, 1);
    }

    // Every write to an audit row, whatever makes it, is read back from the change log once per audit,
    // with the audit's place in the list's order as one read of the list gives it.
    void auditWritesAreReadBackByChangeNumber_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("updated") << "UPDATE projects SET name = 'Depot' WHERE id = 'p2'" << QStringList{"p2"};
        QTest::newRow("saved, to the top")
            << "UPDATE projects SET updatedAt = '2027-01-01T08:00:00.000' WHERE id = 'p3'"
            << QStringList{"p3"};
        // Three writes touch two audits. p2 is given at its last write, after p3, so the answer is
        // p3, p2 and not p2 twice.
        QTest::newRow("written twice, read once") << "UPDATE projects SET name = 'A' WHERE id = 'p2'; UPDATE "
                                                     "projects SET name = 'B' WHERE id = 'p3'; "
                                                     "UPDATE projects SET name = 'C' WHERE id = 'p2'"
                                                  << QStringList{"p3", "p2"};
        QTest::newRow("deleted") << "DELETE FROM projects WHERE id = 'p2'" << QStringList{"p2"};
        QTest::newRow("upserted") << "upsert" << QStringList{"p2"};
        QTest::newRow("added") << "add" << QStringList{"p9"};
        // REPLACE deletes the old row and inserts a new one under the same id, which must still
        // come back as one change. A second connection makes it, so the log cannot depend on
        // writes going through this service.
        QTest::newRow("by another connection, replacing the row")
            << "other: INSERT OR REPLACE INTO projects SELECT * FROM projects WHERE id = 'p3'"
            << QStringList{"p3"};
    }

    void auditWritesAreReadBackByChangeNumber()
    {
        QFETCH(QString, write);
        QFETCH(QStringList, written);
        for (const char* id : {"p2", "p3"}) {
            Project project = RepositoryFixture::project(QLatin1String(id));
            // A minute apart, so each audit has a definite place in the list to compare with.
            project.updatedAt = m_time = m_time.addSecs(60);
            DatabaseService::insertRow(f->db(), QStringLiteral("projects"), project.toMap());
        }
        // Taken after the setup, so the inserts above are not among the changes read back.
        const qint64 since = f->service.projectChangeNumber();
        if (write == u"upsert") {
            Project project = RepositoryFixture::project(QStringLiteral("p2"));
            project.name = QStringLiteral("Depot");
            DatabaseService::upsertRow(f->db(), QStringLiteral("projects"), project.toMap());
        } else if (write == u"add") {
            DatabaseService::insertRow(f->db(), QStringLiteral("projects"),
                RepositoryFixture::project(QStringLiteral("p9")).toMap());
        } else if (write.startsWith(u"other: ")) {
            // The first 7 characters are the mark "other: " and are cut off. The connection is a
            // temporary that closes at the end of this statement.
            Database::open(f->service.databasePath())->exec(write.mid(7));
        } else {
            f->db().exec(write);
        }
        QStringList order;
        // The whole list, read after the write, is the measure for the places below.
        for (const Project& project : f->service.allProjects())
            order << project.id;
        qint64 latest = 0;
        const std::optional<QList<ProjectListChange>> changes
            = f->service.projectChangesSince(since, 10, &latest);
        QVERIFY(changes);
        QStringList ids;
        for (const ProjectListChange& change : *changes) {
            ids << change.id;
            // A deleted audit is not in the list, so indexOf() gives -1, and that is the place its
            // change must carry too.
            QCOMPARE(change.place, order.indexOf(change.id));
            // A change brings the audit's record along while the audit exists, and none when it
            // was deleted.
            QCOMPARE(change.project.has_value(), order.contains(change.id));
            if (change.project)
                QCOMPARE(change.project->id, change.id);
        }
        QCOMPARE(ids, written);
        // The number handed back is the point to go on from: asking again from there gives an
        // empty list, which is a valid answer and not the missing one that calls for a full read.
        QCOMPARE(latest, f->service.projectChangeNumber());
        QVERIFY(latest > since);
        QCOMPARE(f->service.projectChangesSince(latest, 10, &latest)->size(), 0);
    }

    // Past the limit, or with a written row that cannot be read, the list is to be read whole instead.
    void auditWritesPastTheLimitOrUnreadableAreNotGiven()
    {
        const qint64 since = f->service.projectChangeNumber();
        f->db().exec(QStringLiteral("UPDATE projects SET name = 'Depot'"));
        qint64 latest = 0;
        // Only p1 exists at this point, so the update is one change and a limit of 1 is just
        // enough.
        QVERIFY(f->service.projectChangesSince(since, 1, &latest));
        for (const char* id : {"p2", "p3"})
            DatabaseService::insertRow(
                f->db(), QStringLiteral("projects"), RepositoryFixture::project(QLatin1String(id)).toMap());
        // With p2 and p3 added there are three changed audits. A limit of 2 gives no answer at
        // all, not the first two; a limit of 3 gives all three.
        QVERIFY(!f->service.projectChangesSince(since, 2, &latest));
        QCOMPARE(f->service.projectChangesSince(since, 3, &latest)->size(), 3);
        f->db().exec(QStringLiteral("UPDATE projects SET status = 9 WHERE id = 'p3'"));
        // The limit of 10 is wide enough for three audits, so it is the unreadable p3 that
        // withholds the answer.
        QVERIFY(!f->service.projectChangesSince(since, 10, &latest));
    }

    void newerFileColumnsAreIgnored()
    {
        add(RepositoryFixture::pole(QStringLiteral("pl1"), QStringLiteral("a1")));
        // SQLite puts an added column behind the existing ones, so the positions the reader goes
        // by do not shift, and the default gives the stored pole a value there.
        f->db().exec(QStringLiteral("ALTER TABLE poles ADD COLUMN addedLater TEXT DEFAULT 'x'"));
        QCOMPARE(f->service.polesOfArea(QStringLiteral("a1")).size(), 1);
    }
};

// These reads need no window system, so a core application is enough. The moc file follows because
// the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestDatabaseReads)
#include "tst_databasereads.moc"
