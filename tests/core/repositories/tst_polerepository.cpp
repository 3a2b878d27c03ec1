/*
 * Drives the pole, flood and fixture repositories over one local database and compares the sync
 * entries their writes leave behind. All three are built on the same queue, so the entries show in
 * one list how writes to different tables are ordered and how a later write to a record replaces
 * its earlier entry. Short write sequences are given as data rows; deletes that spread to other
 * tables, failures, refused inserts and time stamps have tests of their own.
 */
#include <QTest>

#include <functional>

#include "core/database/DatabaseError.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/repositories/PoleRepository.h"
#include "core/repositories/RepositoryFixture.h"

// Hands the repositories to a step function. QTest collects the data rows before it calls init()
// for each of them, so a step cannot capture repositories that do not exist yet.
struct Repos
{
    PoleRepository& poles;
    PoleFloodRepository& floods;
    FixtureRepository& fixtures;
};
using Steps = std::function<void(Repos&)>;
// Makes the function type known to the meta-type system, through which QTest stores the values of
// its columns.
Q_DECLARE_METATYPE(Steps)

// Poles, their floods and fixtures: local rows and the sync entries each write leaves behind.
class TestPoleRepository : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RepositoryFixture> f;
    std::unique_ptr<PoleRepository> poles;
    std::unique_ptr<PoleFloodRepository> floods;
    std::unique_ptr<FixtureRepository> fixtures;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<RepositoryFixture>();
        poles = std::make_unique<PoleRepository>(f->queue);
        floods = std::make_unique<PoleFloodRepository>(f->queue);
        fixtures = std::make_unique<FixtureRepository>(f->queue);
        // Parent rows for the foreign keys. They are inserted directly rather than through a
        // repository, so no sync entry precedes those of the test.
        DatabaseService::insertRow(
            f->db(), QStringLiteral("projects"), RepositoryFixture::project(QStringLiteral("p1")).toMap());
        DatabaseService::insertRow(f->db(), QStringLiteral("areas"),
            RepositoryFixture::area(QStringLiteral("a1"), QStringLiteral("p1")).toMap());
    }

    // An expected entry reads table, operation, record and project. A dash stands for a project
    // that could not be found through the record's parents.
    void sequences_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("entries");
        using F = RepositoryFixture;
        // Captured by value below, because the steps run after this function has returned.
        const Pole pl1 = F::pole(QStringLiteral("pl1"), QStringLiteral("a1"));
        const Fixture f1 = F::fixture(QStringLiteral("f1"), QStringLiteral("a1"));
        const PoleFlood fl1 = F::flood(QStringLiteral("fl1"), QStringLiteral("pl1"));

        QTest::newRow("pole insert then update") << Steps([=](Repos& r) {
            r.poles.insertPole(pl1);
            r.poles.updatePole(pl1);
        }) << QStringList{"poles upsert pl1 p1"};
        QTest::newRow("pole of an unknown area") << Steps([=](Repos& r) {
            r.poles.updatePole(F::pole(QStringLiteral("pl9"), QStringLiteral("a9")));
        }) << QStringList{"poles upsert pl9 -"};
        // The upsert of the flood is gone and only its delete remains. Its project p1 is reached
        // through pole pl1 and area a1.
        QTest::newRow("flood insert, update, delete") << Steps([=](Repos& r) {
            r.poles.insertPole(pl1);
            r.floods.insertFlood(fl1);
            r.floods.updateFlood(fl1);
            r.floods.deleteFlood(fl1.id);
        }) << QStringList{"poles upsert pl1 p1", "pole_floods delete fl1 p1"};
        QTest::newRow("flood without a stored pole")
            << Steps([](Repos& r) { r.floods.deleteFlood(QStringLiteral("fl9")); })
            << QStringList{"pole_floods delete fl9 -"};
        QTest::newRow("fixture insert then delete") << Steps([=](Repos& r) {
            r.fixtures.insertFixture(f1);
            r.fixtures.deleteFixture(f1.id);
        }) << QStringList{"fixtures delete f1 p1"};
        // The second write of f1 also moves its entry to the end. Had it kept its first place, it
        // would stand before the pole.
        QTest::newRow("fixture update then pole") << Steps([=](Repos& r) {
            r.fixtures.insertFixture(f1);
            r.poles.insertPole(pl1);
            r.fixtures.updateFixture(f1);
        }) << QStringList{"poles upsert pl1 p1", "fixtures upsert f1 p1"};
        QTest::newRow("unknown fixture delete")
            << Steps([](Repos& r) { r.fixtures.deleteFixture(QStringLiteral("f9")); })
            << QStringList{"fixtures delete f9 -"};
    }

    void sequences()
    {
        QFETCH(Steps, steps);
        QFETCH(QStringList, entries);
        Repos repos{*poles, *floods, *fixtures};
        steps(repos);
        QCOMPARE(f->entries(), entries);
    }

    void deletingAPoleUnassignsItsFixtures()
    {
        using F = RepositoryFixture;
        Pole pl1 = F::pole(QStringLiteral("pl1"), QStringLiteral("a1"));
        poles->insertPole(pl1);
        PoleFlood fl1 = F::flood(QStringLiteral("fl1"), QStringLiteral("pl1"));
        PoleFlood fl2 = F::flood(QStringLiteral("fl2"), QStringLiteral("pl1"));
        // fl2 is the later flood but is inserted first, so the expected order fl1, fl2 can only
        // come from createdAt.
        fl2.createdAt = fl1.createdAt.addSecs(1);
        floods->insertFlood(fl2);
        floods->insertFlood(fl1);
        fixtures->insertFixture(
            F::fixture(QStringLiteral("f1"), QStringLiteral("a1"), QStringLiteral("pl1")));
        fixtures->insertFixture(F::fixture(QStringLiteral("f2"), QStringLiteral("a1")));
        // Drops the entries of the setup, leaving just those of the delete to compare.
        f->db().exec(QStringLiteral("DELETE FROM sync_queue"));

        poles->deletePole(QStringLiteral("pl1"));
        // The fixture is released first, then the floods go, and the pole comes last, so no entry
        // deletes a pole while something still hangs on it. f2 had no pole and gets no entry.
        QCOMPARE(f->entries(),
            (QStringList{"fixtures upsert f1 p1", "pole_floods delete fl1 p1", "pole_floods delete fl2 p1",
                "poles delete pl1 p1"}));
        QCOMPARE(f->count(QStringLiteral("poles")), 0);
        QCOMPARE(f->count(QStringLiteral("pole_floods")), 0);
        QCOMPARE(f->count(QStringLiteral("fixtures")), 2);
        QCOMPARE(f->service.fixtureById(QStringLiteral("f1"))->poleId, std::nullopt);
    }

    void failedPoleDeleteChangesNothing()
    {
        using F = RepositoryFixture;
        poles->insertPole(F::pole(QStringLiteral("pl1"), QStringLiteral("a1")));
        floods->insertFlood(F::flood(QStringLiteral("fl1"), QStringLiteral("pl1")));
        fixtures->insertFixture(
            F::fixture(QStringLiteral("f1"), QStringLiteral("a1"), QStringLiteral("pl1")));
        // Without this table no entry can be written, so the delete fails part way and has to be
        // undone in full: pole, flood and the fixture's assignment.
        f->db().exec(QStringLiteral("DROP TABLE sync_queue"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, poles->deletePole(QStringLiteral("pl1")));
        QCOMPARE(f->count(QStringLiteral("poles")), 1);
        QCOMPARE(f->count(QStringLiteral("pole_floods")), 1);
        QCOMPARE(f->service.fixtureById(QStringLiteral("f1"))->poleId, QStringLiteral("pl1"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, poles->insertPole(F::pole(QStringLiteral("pl2"), "a1")));
        QCOMPARE(f->count(QStringLiteral("poles")), 1);
    }

    void insertsRefuseExistingIdsAndUnknownParents()
    {
        using F = RepositoryFixture;
        poles->insertPole(F::pole(QStringLiteral("pl1"), QStringLiteral("a1")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, poles->insertPole(F::pole(QStringLiteral("pl1"), "a1")));
        // Written out as try and catch because the kind of constraint is checked too, which the
        // macro does not offer.
        try {
            fixtures->insertFixture(F::fixture(QStringLiteral("f1"), QStringLiteral("a9")));
            QFAIL("fixture of an unknown area accepted");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.extendedCode(), SQLITE_CONSTRAINT_FOREIGNKEY_CODE);
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, floods->insertFlood(F::flood(QStringLiteral("fl1"), "pl9")));
        QCOMPARE(f->entries(), QStringList{"poles upsert pl1 p1"});
    }

    void updatesStampTheirOwnTime()
    {
        Fixture f1 = RepositoryFixture::fixture(QStringLiteral("f1"), QStringLiteral("a1"));
        fixtures->insertFixture(f1);
        // A caller's old time must not reach the database; the update stamps its own.
        f1.updatedAt = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        f1.roomName = QStringLiteral("Lobby");
        fixtures->updateFixture(f1);
        const std::optional<Fixture> stored = f->service.fixtureById(QStringLiteral("f1"));
        QCOMPARE(stored->roomName, QStringLiteral("Lobby"));
        // The fixture's clock moves one millisecond per reading and keeps the last one. The row
        // takes the first reading and the sync entry the second, so the row is one behind.
        QCOMPARE(stored->updatedAt, f->clock.addMSecs(-1));
        QCOMPARE(stored->createdAt.toMSecsSinceEpoch(), f1.createdAt.toMSecsSinceEpoch());
    }
};

QTEST_GUILESS_MAIN(TestPoleRepository)
#include "tst_polerepository.moc"
