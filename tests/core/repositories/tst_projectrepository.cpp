/*
 * Creates, changes and deletes audits and areas through their repositories and compares the local
 * rows and the sync queue afterwards. Deletes get the closest look: children have to be entered
 * before their parents, in a fixed order and with one clock reading per entry. Both repositories
 * write through the queue of one RepositoryFixture, whose clock advances by a millisecond per
 * reading, so exact times can be expected. The remaining tests cover the draft status, the owner
 * of an audit and the rollback when an entry cannot be written.
 */
#include <QTest>

#include <functional>

#include "core/database/DatabaseError.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/RepositoryFixture.h"
#include "model/TimeText.h"

using Steps = std::function<void(RepositoryFixture&, ProjectRepository&, AreaRepository&)>;
// Needed to carry the functions in a QTest column. They receive the fixture and both repositories
// as arguments because init() makes new ones for each data row.
Q_DECLARE_METATYPE(Steps)

// Audits and areas: local rows and the sync entries each write leaves behind.
class TestProjectRepository : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RepositoryFixture> f;
    std::unique_ptr<ProjectRepository> projects;
    std::unique_ptr<AreaRepository> areas;

    // An audit p1 with an exterior area a1 (poles pl1 and pl2, pl1 with floods fl1 and fl2) and an
    // interior area a2 (fixtures f1 to f3, f1 assigned to pl1), written without sync entries.
    void seedAudit()
    {
        using F = RepositoryFixture;
        DatabaseService::insertRow(
            f->db(), QStringLiteral("projects"), F::project(QStringLiteral("p1")).toMap());
        Area a1 = F::area(QStringLiteral("a1"), QStringLiteral("p1"));
        Area a2 = F::area(QStringLiteral("a2"), QStringLiteral("p1"), AreaType::interior);
        // One second after a1, so that the order of the two areas in a delete is settled.
        a2.createdAt = a1.createdAt.addSecs(1);
        DatabaseService::insertRow(f->db(), QStringLiteral("areas"), a1.toMap());
        DatabaseService::insertRow(f->db(), QStringLiteral("areas"), a2.toMap());
        const QDateTime t0 = QDateTime::currentDateTime();
        int step = 0;
        // Gives each child its own createdAt, one second after the one before. The order of the
        // expected delete entries rests on these steps; the starting time itself does not matter.
        const auto put = [&](const QString& table, QVariantMap row) {
            row.insert(QStringLiteral("createdAt"), formatTime(t0.addSecs(++step)));
            DatabaseService::insertRow(f->db(), table, row);
        };
        put(QStringLiteral("poles"), F::pole(QStringLiteral("pl1"), QStringLiteral("a1")).toMap());
        put(QStringLiteral("poles"), F::pole(QStringLiteral("pl2"), QStringLiteral("a1")).toMap());
        put(QStringLiteral("pole_floods"), F::flood(QStringLiteral("fl1"), QStringLiteral("pl1")).toMap());
        put(QStringLiteral("pole_floods"), F::flood(QStringLiteral("fl2"), QStringLiteral("pl1")).toMap());
        put(QStringLiteral("fixtures"),
            F::fixture(QStringLiteral("f1"), QStringLiteral("a2"), "pl1").toMap());
        put(QStringLiteral("fixtures"), F::fixture(QStringLiteral("f2"), QStringLiteral("a2")).toMap());
        put(QStringLiteral("fixtures"), F::fixture(QStringLiteral("f3"), QStringLiteral("a2")).toMap());
    }

    int status(const QString& id)
    {
        return f->value(QStringLiteral("SELECT status FROM projects WHERE id = ?"), id).toInt();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<RepositoryFixture>();
        // No cloud client: the methods used here touch only the local database and its queue.
        projects = std::make_unique<ProjectRepository>(f->queue, nullptr);
        areas = std::make_unique<AreaRepository>(f->queue);
    }

    void sequences_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("entries");
        using F = RepositoryFixture;
        const auto p1 = F::project(QStringLiteral("p1"));

        // The lambdas name only the repositories they use. The audit is captured by value, since
        // they run after this function has ended.
        QTest::newRow("create") << Steps([=](auto&, auto& p, auto&) { p.createProject(p1); })
                                << QStringList{"projects upsert p1 p1"};
        // Two writes of one record leave one entry.
        QTest::newRow("create then update") << Steps([=](auto&, auto& p, auto&) {
            p.createProject(p1);
            p.updateProject(p1.copyWith({.name = QStringLiteral("Plaza")}));
        }) << QStringList{"projects upsert p1 p1"};
        // No row p1 exists, so nothing is updated, but the change is still entered for sync.
        QTest::newRow("update of a missing audit still enqueues") << Steps(
            [=](auto&, auto& p, auto&) { p.updateProject(p1); }) << QStringList{"projects upsert p1 p1"};
        QTest::newRow("complete of a missing audit still enqueues")
            << Steps([](auto&, auto& p, auto&) { p.markComplete(QStringLiteral("p9")); })
            << QStringList{"projects upsert p9 p9"};
        // Creating an area also enters its audit again. That replaces the entry from
        // createProject(), so the audit now stands behind the area.
        QTest::newRow("create area") << Steps([=](auto&, auto& p, auto& a) {
            p.createProject(p1);
            a.createArea(F::area(QStringLiteral("a1"), QStringLiteral("p1")));
        }) << QStringList{"areas upsert a1 p1", "projects upsert p1 p1"};
        QTest::newRow("save area of a missing audit") << Steps([](auto&, auto&, auto& a) {
            a.saveArea(F::area(QStringLiteral("a1"), QStringLiteral("p9")));
        }) << QStringList{"areas upsert a1 p9"};
        // Unlike updateProject() and markComplete() above, deleting an area that is not there
        // enters nothing.
        QTest::newRow("delete unknown area")
            << Steps([](auto&, auto&, auto& a) { a.deleteArea(QStringLiteral("a9")); }) << QStringList{};
    }

    void sequences()
    {
        QFETCH(Steps, steps);
        QFETCH(QStringList, entries);
        steps(*f, *projects, *areas);
        QCOMPARE(f->entries(), entries);
    }

    void deletingAnAreaEnqueuesChildrenFirst()
    {
        seedAudit();
        areas->deleteArea(QStringLiteral("a1"));
        // The first clock reading of the coming delete, which becomes the audit's new updatedAt.
        const QDateTime secondDelete = f->clock.addMSecs(1);
        areas->deleteArea(QStringLiteral("a2"));
        // Floods go oldest first, poles and fixtures newest first, and the area follows its
        // children. Both deletes enter the audit, but the second replaces the first, so p1 appears
        // once and at the end.
        QCOMPARE(f->entries(),
            (QStringList{"pole_floods delete fl1 p1", "pole_floods delete fl2 p1", "poles delete pl2 p1",
                "poles delete pl1 p1", "areas delete a1 p1", "fixtures delete f3 p1", "fixtures delete f2 p1",
                "fixtures delete f1 p1", "areas delete a2 p1", "projects upsert p1 p1"}));
        for (const char* table : {"areas", "poles", "pole_floods", "fixtures"})
            QCOMPARE(f->count(QLatin1String(table)), 0);
        QCOMPARE(
            f->value(QStringLiteral("SELECT updatedAt FROM projects WHERE id = ?"), QStringLiteral("p1")),
            QVariant(formatTime(secondDelete)));
    }

    void deletingAnAuditRemovesEverything()
    {
        seedAudit();
        // A row that belongs to the audit but is not synced: it must vanish with it and leave no
        // entry.
        DatabaseService::insertRow(f->db(), QStringLiteral("smart_defaults"),
            {{QStringLiteral("id"), QStringLiteral("s1")},
                {QStringLiteral("projectId"), QStringLiteral("p1")}});
        projects->deleteProject(QStringLiteral("p1"));
        // Across both areas the order goes by table: floods, poles, fixtures, then the areas and
        // finally the audit. Deleting the areas one by one, as in the test before, would put a1
        // ahead of the fixtures.
        QCOMPARE(f->entries(),
            (QStringList{"pole_floods delete fl1 p1", "pole_floods delete fl2 p1", "poles delete pl2 p1",
                "poles delete pl1 p1", "fixtures delete f3 p1", "fixtures delete f2 p1",
                "fixtures delete f1 p1", "areas delete a1 p1", "areas delete a2 p1",
                "projects delete p1 p1"}));
        for (const char* table : {"projects", "areas", "poles", "pole_floods", "fixtures", "smart_defaults"})
            QCOMPARE(f->count(QLatin1String(table)), 0);
    }

    // A row that cannot be read as a record goes with its area or audit all the same, and the cloud
    // hears of it: its delete entry is never left out.
    void deletesReachRowsThatCannotBeRead()
    {
        seedAudit();
        // SQLite stores text in a numeric column when it cannot convert it, so these values get in
        // although no record can be built from them. One pole, one flood and one fixture are
        // spoiled.
        f->db().exec(QStringLiteral("UPDATE poles SET quantity = 'two' WHERE id = 'pl2';"
                                    "UPDATE pole_floods SET updatedAt = 'later' WHERE id = 'fl1';"
                                    "UPDATE fixtures SET fixtureType = 99 WHERE id = 'f2'"));
        areas->deleteArea(QStringLiteral("a1"));
        // Area a1 is gone by now, but its five entries stay ahead of the new ones. The audit's
        // upsert from that first delete gives way to the audit's own delete.
        projects->deleteProject(QStringLiteral("p1"));
        QCOMPARE(f->entries(),
            (QStringList{"pole_floods delete fl1 p1", "pole_floods delete fl2 p1", "poles delete pl2 p1",
                "poles delete pl1 p1", "areas delete a1 p1", "fixtures delete f3 p1", "fixtures delete f2 p1",
                "fixtures delete f1 p1", "areas delete a2 p1", "projects delete p1 p1"}));
        for (const char* table : {"areas", "poles", "pole_floods", "fixtures"})
            QCOMPARE(f->count(QLatin1String(table)), 0);
    }

    // A large delete writes its entries in one go; each must still be the one a single enqueue
    // would write (id, time, order), and an earlier entry of a removed record must go.
    void deletingALargeAreaWritesEveryEntryInOrder()
    {
        using F = RepositoryFixture;
        DatabaseService::insertRow(
            f->db(), QStringLiteral("projects"), F::project(QStringLiteral("p1")).toMap());
        DatabaseService::insertRow(
            f->db(), QStringLiteral("areas"), F::area(QStringLiteral("a1"), QStringLiteral("p1")).toMap());
        const QDateTime t0(QDate(2026, 12, 1), QTime(8, 0));
        // With 300 poles, 300 fixtures, two floods, the area and the audit, the delete has to
        // write 604 entries.
        constexpr int kRecords = 300;
        for (int i = 0; i < kRecords; ++i) {
            QVariantMap pole = F::pole(QStringLiteral("pl%1").arg(i), QStringLiteral("a1")).toMap();
            // Pole and fixture of the same number share a time, so the order between tables cannot
            // come from createdAt.
            pole.insert(QStringLiteral("createdAt"), formatTime(t0.addSecs(i)));
            DatabaseService::insertRow(f->db(), QStringLiteral("poles"), pole);
            QVariantMap fixture = F::fixture(QStringLiteral("f%1").arg(i), QStringLiteral("a1")).toMap();
            fixture.insert(QStringLiteral("createdAt"), formatTime(t0.addSecs(i)));
            DatabaseService::insertRow(f->db(), QStringLiteral("fixtures"), fixture);
        }
        for (int i = 0; i < 2; ++i) {
            QVariantMap flood = F::flood(QStringLiteral("fl%1").arg(i), QStringLiteral("pl7")).toMap();
            flood.insert(QStringLiteral("createdAt"), formatTime(t0.addSecs(i)));
            DatabaseService::insertRow(f->db(), QStringLiteral("pole_floods"), flood);
        }
        // Entries already waiting before the delete. Those of pl5 and f9 belong to records that
        // are about to go and must be replaced; that of a9 belongs to another audit and must
        // survive.
        f->queue.enqueue(
            SyncTable::poles, QStringLiteral("pl5"), SyncOperation::upsert, QStringLiteral("p1"));
        f->queue.enqueue(SyncTable::areas, QStringLiteral("a9"), SyncOperation::upsert, QStringLiteral("p2"));
        f->queue.enqueue(
            SyncTable::fixtures, QStringLiteral("f9"), SyncOperation::upsert, QStringLiteral("p1"));

        // Taken after the three enqueues, because they read the clock as well.
        const QDateTime start = f->clock;
        areas->deleteArea(QStringLiteral("a1"));

        QStringList expected;
        QDateTime time = start.addMSecs(1); // the audit's new time took the first reading
        // Builds the text of one expected entry and moves the expected time on by a millisecond.
        // The id is made of that time in milliseconds, an underscore and the record's id, so calls
        // have to follow the order in which entries are written.
        const auto entry = [&](const char* table, const QString& record, const char* operation) {
            time = time.addMSecs(1);
            expected << QStringList{QString::number(time.toMSecsSinceEpoch()) + u'_' + record,
                QLatin1String(table), record, QLatin1String(operation), QStringLiteral("p1"),
                formatTime(time)}
                            .join(u' ');
        };
        // Entered before the delete and therefore first in line. Only its record id is compared,
        // as its time lies outside the calculation.
        expected << QStringLiteral("a9");
        for (const char* id : {"fl0", "fl1"})
            entry("pole_floods", QLatin1String(id), "delete");
        // Counting down gives newest first: pole i was created i seconds after the start, so pl299
        // leads and pl0 closes.
        for (int i = kRecords - 1; i >= 0; --i)
            entry("poles", QStringLiteral("pl%1").arg(i), "delete");
        for (int i = kRecords - 1; i >= 0; --i)
            entry("fixtures", QStringLiteral("f%1").arg(i), "delete");
        entry("areas", QStringLiteral("a1"), "delete");
        entry("projects", QStringLiteral("p1"), "upsert");
        QCOMPARE(time, f->clock); // one reading per entry, none skipped or extra

        QStringList stored;
        // Reads the entries by time and, where times are equal, in the order they were inserted.
        Statement rows = f->db().prepare(
            QStringLiteral("SELECT id, tableName, recordId, operation, projectId, createdAt FROM sync_queue "
                           "ORDER BY createdAt ASC, rowid ASC"));
        while (rows.step()) {
            // Columns count from zero here, so 2 is recordId.
            if (rows.text(2) == QStringLiteral("a9")) {
                stored << rows.text(2);
                continue;
            }
            QStringList columns;
            for (int c = 0; c < 6; ++c)
                columns << rows.text(c);
            stored << columns.join(u' ');
        }
        QCOMPARE(stored.size(), expected.size());
        QCOMPARE(stored, expected);
    }

    // Only a draft, status 0, moves on to 1. An audit in progress stays as it is, and a completed
    // one is not reopened by a new area.
    void firstAreaStartsADraftAudit_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("draft") << 0 << 1;
        QTest::newRow("in progress") << 1 << 1;
        QTest::newRow("completed") << 2 << 2;
    }

    void firstAreaStartsADraftAudit()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        Project p = RepositoryFixture::project(QStringLiteral("p1"));
        p.status = AuditStatus(before);
        projects->insertProjectRow(p);
        const QVariant updatedBefore
            = f->value(QStringLiteral("SELECT updatedAt FROM projects WHERE id = ?"), QStringLiteral("p1"));
        areas->createArea(RepositoryFixture::area(QStringLiteral("a1"), QStringLiteral("p1")));
        QCOMPARE(status(QStringLiteral("p1")), after);
        const QVariant updatedAfter
            = f->value(QStringLiteral("SELECT updatedAt FROM projects WHERE id = ?"), QStringLiteral("p1"));
        // The audit's time changes only together with its status, so just the draft gets a new
        // one. The sync entry for the audit is expected in all three cases.
        QCOMPARE(updatedAfter != updatedBefore, before == 0);
        QCOMPARE(f->entries(), (QStringList{"areas upsert a1 p1", "projects upsert p1 p1"}));
    }

    void areaOfAnUnknownAuditIsRefusedWhole()
    {
        // Caught by hand to check that it was the foreign key that refused the row, not some other
        // database error.
        try {
            areas->createArea(RepositoryFixture::area(QStringLiteral("a1"), QStringLiteral("p9")));
            QFAIL("area of an unknown audit accepted");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.extendedCode(), SQLITE_CONSTRAINT_FOREIGNKEY_CODE);
        }
        QCOMPARE(f->count(QStringLiteral("areas")), 0);
        QCOMPARE(f->entries(), QStringList());
        // The plain row write reports an unknown audit by returning false, where createArea()
        // throws.
        QVERIFY(!areas->writeAreaRow(RepositoryFixture::area(QStringLiteral("a1"), QStringLiteral("p9"))));
    }

    // Writing over an existing row must not work by deleting it first, since that could take its
    // children along through the foreign keys. The counts have to match what seedAudit() put in.
    void takingOverRowsKeepsTheirChildren()
    {
        seedAudit();
        Area a1 = RepositoryFixture::area(QStringLiteral("a1"), QStringLiteral("p1"));
        a1.name = QStringLiteral("Renamed");
        QVERIFY(areas->writeAreaRow(a1));
        projects->insertOrReplaceProjectRow(
            RepositoryFixture::project(QStringLiteral("p1")).copyWith({.name = QStringLiteral("Plaza")}));
        QCOMPARE(
            f->value(QStringLiteral("SELECT name FROM areas WHERE id = ?"), QStringLiteral("a1")).toString(),
            QStringLiteral("Renamed"));
        QCOMPARE(f->value(QStringLiteral("SELECT name FROM projects WHERE id = ?"), QStringLiteral("p1"))
                     .toString(),
            QStringLiteral("Plaza"));
        QCOMPARE(f->count(QStringLiteral("areas")), 2);
        QCOMPARE(f->count(QStringLiteral("poles")), 2);
        QCOMPARE(f->count(QStringLiteral("pole_floods")), 2);
        QCOMPARE(f->count(QStringLiteral("fixtures")), 3);
        // Neither call enters anything for sync, unlike createArea() and updateProject().
        QCOMPARE(f->entries(), QStringList());
    }

    void ownerGuard()
    {
        Project ownerless = RepositoryFixture::project(QStringLiteral("p1"));
        // A name of blanks counts as no owner. The audit is refused before a row or an entry is
        // written.
        ownerless.creatorName = QStringLiteral("   ");
        QVERIFY_THROWS_EXCEPTION(std::logic_error, projects->createProject(ownerless));
        QCOMPARE(f->count(QStringLiteral("projects")), 0);
        QCOMPARE(f->entries(), QStringList());

        projects->createProject(RepositoryFixture::project(QStringLiteral("p1")));
        // An edit that arrives under another name and device. The update takes the new title but
        // keeps the creator and device stored when the audit was created.
        Project edit = RepositoryFixture::project(QStringLiteral("p1"));
        edit.creatorName = QStringLiteral("Bob");
        edit.deviceId = QStringLiteral("Bob_dev2");
        edit.name = QStringLiteral("Edited");
        projects->updateProject(edit);
        const std::optional<Project> stored = f->service.projectById(QStringLiteral("p1"));
        QCOMPARE(stored->creatorName, QStringLiteral("Ann"));
        QCOMPARE(stored->deviceId, QStringLiteral("Ann_dev1"));
        QCOMPARE(stored->name, QStringLiteral("Edited"));
        // The update reads the clock twice, first for the row and then for its entry, so the row
        // lies one millisecond behind.
        QCOMPARE(stored->updatedAt, f->clock.addMSecs(-1));

        // Creating an existing id fails instead of overwriting, and the entry from before stays
        // the only one.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, projects->createProject(RepositoryFixture::project("p1")));
        QCOMPARE(f->entries(), QStringList{"projects upsert p1 p1"});
    }

    void markCompleteWritesOneTime()
    {
        projects->insertProjectRow(RepositoryFixture::project(QStringLiteral("p1")));
        projects->markComplete(QStringLiteral("p1"));
        const std::optional<Project> stored = f->service.projectById(QStringLiteral("p1"));
        QCOMPARE(stored->status, AuditStatus::completed);
        // Both columns must come from a single clock reading. Two readings would differ by a
        // millisecond here.
        QCOMPARE(
            f->value(QStringLiteral("SELECT completedAt FROM projects WHERE id = ?"), QStringLiteral("p1")),
            f->value(QStringLiteral("SELECT updatedAt FROM projects WHERE id = ?"), QStringLiteral("p1")));
    }

    void failedEntryRollsBackTheWrite()
    {
        // Without its queue table every enqueue fails, and the write it records must go with it.
        projects->insertProjectRow(RepositoryFixture::project(QStringLiteral("p1")));
        f->db().exec(QStringLiteral("DROP TABLE sync_queue"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
            areas->createArea(RepositoryFixture::area(QStringLiteral("a1"), QStringLiteral("p1"))));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, projects->markComplete(QStringLiteral("p1")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, projects->deleteProject(QStringLiteral("p1")));
        QCOMPARE(f->count(QStringLiteral("areas")), 0);
        // Still a draft, so the status written by markComplete() was undone together with its
        // failed entry.
        QCOMPARE(status(QStringLiteral("p1")), 0);
        QCOMPARE(f->count(QStringLiteral("projects")), 1);
        // Each failed call has to close its own transaction. One left open would keep later writes
        // from being committed on their own.
        QVERIFY(!f->db().inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestProjectRepository)
#include "tst_projectrepository.moc"
