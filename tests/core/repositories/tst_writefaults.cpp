#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <sqlite3.h>

#include "core/database/DatabaseError.h"
#include "core/database/FaultInjector.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/repositories/PoleRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/RepositoryFixture.h"

namespace {

// The repositories over one fixture's queue. The clock stands still, so a write repeated after a failure
// leaves the same rows and entries as a write that never failed.
struct Writers
{
    explicit Writers(RepositoryFixture& f)
        : fixture(f)
    {
        // Hundreds of runs: the faults are the wrapper's, so waiting for the disk would only make them slow.
        fixture.db().exec(QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY"));
    }

    RepositoryFixture& fixture;
    SyncQueue queue{fixture.service, [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0)); }};
    ProjectRepository projects{queue, nullptr};
    AreaRepository areas{queue};
    PoleRepository poles{queue};
    PoleFloodRepository floods{queue};
    FixtureRepository fixtures{queue};
};

using Write = std::function<void(Writers&)>;

// Every row of every table, each as "table: values", sorted: two states compare whole.
QStringList tableStates(Database& db)
{
    QStringList tables;
    {
        Statement stmt = db.prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
        while (stmt.step())
            tables << stmt.text(0);
    }
    QStringList rows;
    for (const QString& table : std::as_const(tables)) {
        Statement stmt = db.prepare(QStringLiteral("SELECT * FROM %1").arg(table));
        while (stmt.step()) {
            QStringList values;
            for (int i = 0; i < stmt.columnCount(); ++i)
                values << (stmt.isNull(i) ? QStringLiteral("NULL") : stmt.value(i).toString());
            rows << table + QStringLiteral(": ") + values.join(u'|');
        }
    }
    rows.sort();
    return rows;
}

// An audit with two areas: a1 holds pole pl1 with flood fl1 and fixture f1 on it, and fixture f2 on no
// pole; a2 is empty. Written through the repositories, so the queue already holds entries to replace.
struct Seed
{
    using F = RepositoryFixture;
    Project p1 = F::project(QStringLiteral("p1"));
    Area a1 = F::area(QStringLiteral("a1"), QStringLiteral("p1"));
    Area a2 = F::area(QStringLiteral("a2"), QStringLiteral("p1"));
    Pole pl1 = F::pole(QStringLiteral("pl1"), QStringLiteral("a1"));
    PoleFlood fl1 = F::flood(QStringLiteral("fl1"), QStringLiteral("pl1"));
    Fixture f1 = F::fixture(QStringLiteral("f1"), QStringLiteral("a1"), QStringLiteral("pl1"));
    Fixture f2 = F::fixture(QStringLiteral("f2"), QStringLiteral("a1"));

    void write(Writers& w) const
    {
        w.projects.createProject(p1);
        w.areas.createArea(a1);
        w.areas.createArea(a2);
        w.poles.insertPole(pl1);
        w.floods.insertFlood(fl1);
        w.fixtures.insertFixture(f1);
        w.fixtures.insertFixture(f2);
    }
};

} // namespace

Q_DECLARE_METATYPE(Write)

// A failing disk, swept over every statement of a write and its sync entries: the write stands whole or
// not at all, and the same write succeeds on the same connection afterwards.
class TestWriteFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Writers w(m_seed);
        Seed().write(w);
    }

    void failureAtEveryStatement_data()
    {
        QTest::addColumn<Write>("write");
        // Records are made here, once, so every run writes the same times.
        using F = RepositoryFixture;
        const Project p2 = F::project(QStringLiteral("p2"));
        Project p1 = F::project(QStringLiteral("p1"));
        p1.name = QStringLiteral("Renamed");
        const Area a3 = F::area(QStringLiteral("a3"), QStringLiteral("p1"));
        Area a2 = F::area(QStringLiteral("a2"), QStringLiteral("p1"));
        a2.name = QStringLiteral("Renamed");
        const Pole pl2 = F::pole(QStringLiteral("pl2"), QStringLiteral("a2"));
        const Fixture f3 = F::fixture(QStringLiteral("f3"), QStringLiteral("a2"));

        QTest::newRow("create audit") << Write([p2](Writers& w) { w.projects.createProject(p2); });
        QTest::newRow("update audit") << Write([p1](Writers& w) { w.projects.updateProject(p1); });
        QTest::newRow("complete audit")
            << Write([](Writers& w) { w.projects.markComplete(QStringLiteral("p1")); });
        QTest::newRow("delete audit with everything in it")
            << Write([](Writers& w) { w.projects.deleteProject(QStringLiteral("p1")); });
        QTest::newRow("create area") << Write([a3](Writers& w) { w.areas.createArea(a3); });
        QTest::newRow("save area") << Write([a2](Writers& w) { w.areas.saveArea(a2); });
        QTest::newRow("delete area with its children")
            << Write([](Writers& w) { w.areas.deleteArea(QStringLiteral("a1")); });
        QTest::newRow("create pole") << Write([pl2](Writers& w) { w.poles.insertPole(pl2); });
        QTest::newRow("delete pole with flood and fixture")
            << Write([](Writers& w) { w.poles.deletePole(QStringLiteral("pl1")); });
        QTest::newRow("create fixture") << Write([f3](Writers& w) { w.fixtures.insertFixture(f3); });
        QTest::newRow("delete fixture")
            << Write([](Writers& w) { w.fixtures.deleteFixture(QStringLiteral("f1")); });
        QTest::newRow("delete flood")
            << Write([](Writers& w) { w.floods.deleteFlood(QStringLiteral("fl1")); });
    }

    void failureAtEveryStatement()
    {
        QFETCH(Write, write);

        RepositoryFixture f;
        Writers w(f);
        Database& db = f.db();
        restoreSeed(db);
        const QStringList before = tableStates(db);
        write(w);
        const QStringList written = tableStates(db);
        QVERIFY(written != before);

        for (int n = 0;; ++n) {
            restoreSeed(db);
            QCOMPARE(tableStates(db), before);

            const auto report = qScopeGuard([n] {
                if (QTest::currentTestFailed())
                    qWarning("with the failure at statement %d", n);
            });
            FaultInjector faults(n);
            db.setFaultInjector(&faults);
            bool failed = false;
            try {
                write(w);
            } catch (const DatabaseError& error) {
                failed = true;
                QCOMPARE(error.code(), SQLITE_IOERR);
            }
            db.setFaultInjector(nullptr);
            if (!faults.hit()) {
                QVERIFY2(n > 0, "the write ran no statement");
                QVERIFY(!failed);
                QCOMPARE(tableStates(db), written);
                break;
            }

            QVERIFY(!db.inTransaction());
            if (!failed) {
                // A failure the write chose to swallow must still leave it whole.
                QCOMPARE(tableStates(db), written);
                continue;
            }
            QCOMPARE(tableStates(db), before);
            write(w);
            QCOMPARE(tableStates(db), written);
        }
    }

private:
    // The seeded database, written once and copied over the fixture's before every run: one run per
    // statement of a write.
    RepositoryFixture m_seed;

    void restoreSeed(Database& db)
    {
        sqlite3_backup* backup = sqlite3_backup_init(db.handle(), "main", m_seed.db().handle(), "main");
        if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE
            || sqlite3_backup_finish(backup) != SQLITE_OK)
            qFatal("cannot copy the seeded database");
    }
};

QTEST_GUILESS_MAIN(TestWriteFaults)
#include "tst_writefaults.moc"
