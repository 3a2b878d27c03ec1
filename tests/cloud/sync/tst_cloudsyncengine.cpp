#include <QCoroTask>
#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/database/Database.h"
#include "core/database/FaultInjector.h"
#include "core/settings/AppSettings.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "support/BackendStandInTables.h"
#include "support/sync/SyncWorld.h"

namespace {

// An audit of Dana's with one exterior area and nothing else; the area's id.
QString bareArea(SyncWorld& world)
{
    Project project;
    project.id = QStringLiteral("audit-x");
    project.name = QStringLiteral("Lot");
    project.deviceId = world.local.settings.load().deviceTag();
    project.creatorName = QStringLiteral("Dana");
    world.local.projects->createProject(project);
    return world.local.addArea(project.id, QStringLiteral("Lot"), AreaType::exterior).id;
}

void compareWholeState(SyncWorld& world)
{
    const QStringList differences = world.differences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
}

QStringList recordIdsOf(const QList<SyncError>& errors)
{
    QStringList ids;
    for (const SyncError& error : errors)
        ids << error.recordId.value_or(QString());
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(BackendStandIn::Fault)

// The engine against the stand-in, over a real database file: what reaches the cloud, what stays queued.
class TestCloudSyncEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { setDemoCompanyPrefix(std::nullopt); }

    void wholeAuditOfflineThenOnline()
    {
        SyncWorld world;
        world.seedWholeAudit();
        const int queued = world.local.queue.pendingCount();
        world.network->online = false;
        world.engine->start();
        QVERIFY(!world.sync());
        QCOMPARE(world.engine->status(), SyncStatus::offline);
        QCOMPARE(world.standIn.requestCount("/rest/"), 0);
        QVERIFY(!world.engine->isTimerRunning());

        QSignalSpy statuses(world.engine.get(), &SyncEngine::statusStream);
        world.network->setOnline(true);
        QVERIFY(world.engine->isTimerRunning());
        QTRY_COMPARE(world.engine->status(), SyncStatus::success);
        QCOMPARE(statuses.first().first().value<SyncStatus>(), SyncStatus::syncing);
        QCOMPARE(world.local.queue.pendingCount(), 0);
        QVERIFY(queued >= 9);
        QVERIFY(world.local.settings.load().lastSyncAt.has_value());
        compareWholeState(world);

        const QHash<QString, int> columns{
            {"projects", 22}, {"areas", 21}, {"fixtures", 47}, {"poles", 72}, {"pole_floods", 12}};
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            const QList<QJsonObject> sent = world.sentRows(it.key());
            QVERIFY2(!sent.isEmpty(), qPrintable(it.key()));
            for (const QJsonObject& row : sent)
                QCOMPARE(row.size(), it.value());
        }
        for (const QJsonObject& row : world.sentRows("pole_floods"))
            QVERIFY(row.value("created_at").toString().endsWith(u'Z'));
        for (const QJsonObject& row : world.sentRows("poles"))
            QVERIFY(!row.value("created_at").toString().endsWith(u'Z'));
    }

    // Emptied by a run: the photo pass still runs, lastSyncAt is stored, and the status is idle.
    void emptyQueueEndsIdle()
    {
        int photoPasses = 0;
        CloudSyncEngine::Options options = SyncWorld::fastOptions();
        options.photoPass = [&photoPasses]() -> QCoro::Task<int> {
            ++photoPasses;
            co_return 0;
        };
        SyncWorld world(options);
        QVERIFY(world.sync());
        QCOMPARE(world.engine->status(), SyncStatus::idle);
        QCOMPARE(photoPasses, 1);
        QVERIFY(world.local.settings.load().lastSyncAt.has_value());
    }

    void twelveFailingEntriesKeepTheLastTenErrors()
    {
        SyncWorld world;
        const QString areaId = bareArea(world);
        for (int i = 0; i < 12; ++i) {
            Pole pole{.areaId = areaId, .spaceName = QStringLiteral("P%1").arg(i)};
            pole.id = QStringLiteral("pole-%1").arg(i);
            world.local.poles.insertPole(pole);
        }
        world.standIn.failNextRequests(12, 400,
            standin::restErrorBody("23502", "null value in column \"material\" violates not-null constraint"),
            "/rest/v1/acme_poles");
        QVERIFY(!world.sync());
        QCOMPARE(world.engine->status(), SyncStatus::error);
        QCOMPARE(world.engine->errors().size(), 10);
        QStringList expected;
        for (int i = 2; i < 12; ++i)
            expected << QStringLiteral("pole-%1").arg(i);
        QCOMPARE(recordIdsOf(world.engine->errors()), expected);
        const SyncError last = world.engine->errors().last();
        QCOMPARE(last.message, QStringLiteral("Failed to sync upsert"));
        QCOMPARE(last.tableName, QStringLiteral("poles"));
        QVERIFY(last.detail.contains("23502"));
        QCOMPARE(world.local.queue.pendingCount(), 12);
        QCOMPARE(world.standIn.rows("acme_areas").size(), 1);
        QVERIFY(!world.local.settings.load().lastSyncAt.has_value());

        QSignalSpy cleared(world.engine.get(), &SyncEngine::errorsChanged);
        world.engine->clearErrors();
        QCOMPARE(cleared.size(), 1);
        QVERIFY(world.engine->errors().isEmpty());
        QCOMPARE(world.engine->status(), SyncStatus::error);

        // Refusals are not forever: the next run pushes them and starts with a clean list.
        QVERIFY(world.sync());
        QCOMPARE(world.engine->errors().size(), 0);
        QCOMPARE(world.local.queue.pendingCount(), 0);
    }

    // An entry whose time cannot be read stays, with its error; the ones after it still go.
    void unreadableEntryDoesNotStopThePush()
    {
        SyncWorld world;
        const QString areaId = bareArea(world);
        world.local.database.database().exec(
            QStringLiteral("UPDATE sync_queue SET createdAt = 'later' WHERE recordId = '%1'").arg(areaId));
        world.local.addPoles(areaId, 2);
        QVERIFY(!world.sync());
        QCOMPARE(world.local.queue.pendingCount(), 1);
        QCOMPARE(recordIdsOf(world.engine->errors()), QStringList{areaId});
        QCOMPARE(world.standIn.rows("acme_projects").size(), 1);
        QCOMPARE(world.standIn.rows("acme_poles").size(), 1);
    }

    // The owner read answered with what does not read as owner rows: the audit's entry stays queued with
    // its error, the others go, and the next run pushes it.
    void unreadableOwnerAnswersKeepTheEntry_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("owner of the wrong type")
            << QByteArray("[{\"device_id\":7,\"creator_name\":\"Eve\",\"creator_user_id\":null}]");
        QTest::newRow("a row, not a list")
            << QByteArray("{\"device_id\":\"Eve_dev9\",\"creator_name\":\"Eve\"}");
        QTest::newRow("a list of numbers") << QByteArray("[1,2]");
        QTest::newRow("an HTML page") << QByteArray("<html><body>Bad gateway</body></html>");
        QTest::newRow("cut short") << QByteArray("[{\"device_id\":\"Eve_d");
        QTest::newRow("empty") << QByteArray();
    }

    void unreadableOwnerAnswersKeepTheEntry()
    {
        QFETCH(QByteArray, body);
        SyncWorld world;
        const QString areaId = bareArea(world);
        world.local.addPoles(areaId, 1);
        world.standIn.faultRequestAt(0, BackendStandIn::Fault::refuse, "/rest/v1/acme_projects", 200, body);
        QVERIFY(!world.sync());
        QCOMPARE(world.engine->status(), SyncStatus::error);
        QCOMPARE(recordIdsOf(world.engine->errors()), QStringList{"audit-x"});
        QCOMPARE(world.local.syncEntries(), QStringList{"projects:upsert:audit-x"});
        QVERIFY(!world.standIn.row("acme_projects", "audit-x"));
        QCOMPARE(world.standIn.rows("acme_areas").size(), 1);
        QCOMPARE(world.standIn.rows("acme_poles").size(), 1);

        QVERIFY(world.sync());
        compareWholeState(world);
    }

    void demoCompanySendsNothing()
    {
        SyncWorld world;
        world.seedWholeAudit();
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        AppSettings settings = world.local.settings.load();
        settings.companyId = QStringLiteral("demo-company");
        world.local.settings.save(settings);
        QSignalSpy statuses(world.engine.get(), &SyncEngine::statusStream);
        const int before = world.standIn.requests().size();
        QVERIFY(world.sync());
        QCOMPARE(statuses.size(), 0);
        QCOMPARE(world.standIn.requests().size(), before);
        QVERIFY(world.local.queue.pendingCount() > 0);
    }

    void unconfiguredDeviceDoesNotRun()
    {
        SyncWorld world;
        AppSettings settings = world.local.settings.load();
        settings.userEmail = QString();
        world.local.settings.save(settings);
        QVERIFY(!world.sync());
        QCOMPARE(world.engine->status(), SyncStatus::idle);
    }

    // A limited user's entries outside the allowed audits leave silently, except for the user's own new
    // audits: those are pushed.
    void limitedUser()
    {
        SyncWorld world;
        const Project own = world.local.seedAudit();
        Project other = own;
        other.id = QStringLiteral("audit-other");
        other.deviceId = QStringLiteral("Eve_dev9");
        other.creatorName = QStringLiteral("Eve");
        other.creatorUserId = QStringLiteral("cu-9");
        world.local.projects->createProject(other);
        const Area otherArea = world.local.addArea(other.id, "Eve's lot", AreaType::exterior);
        world.local.addPoles(otherArea.id, 1);
        // An orphan pole: its area is gone, so its audit cannot be found; it is pushed.
        Pole orphan{.areaId = QStringLiteral("gone"), .spaceName = QStringLiteral("Orphan")};
        world.local.database.database().exec("PRAGMA foreign_keys = OFF");
        world.local.poles.insertPole(orphan);
        AppSettings settings = world.local.settings.load();
        settings.accessType = AccessType::limited;
        settings.allowedProjectIds = {};
        world.local.settings.save(settings);

        QVERIFY(world.sync());
        QCOMPARE(world.engine->errors().size(), 0);
        QCOMPARE(world.local.queue.pendingCount(), 0);
        QVERIFY(world.standIn.row("acme_projects", own.id));
        QVERIFY(!world.standIn.row("acme_projects", other.id));
        QVERIFY(!world.standIn.row("acme_areas", otherArea.id));
        QVERIFY(world.standIn.row("acme_poles", orphan.id));
    }

    // A device whose backend session is gone (its re-login at start met no service) signs in again at the
    // first refusal and pushes, also when the first call is an audit's owner read.
    void lostSessionSignsInAgain()
    {
        SyncWorld world;
        bareArea(world);
        // The audit alone waits, as it does after a new audit: its owner read is the first call.
        world.local.database.database().exec("DELETE FROM sync_queue WHERE tableName != 'projects'");
        QCoro::waitFor(world.client->auth().signOut(AuthClient::SignOutScope::Local));
        QVERIFY(!world.client->auth().currentSession());
        QVERIFY(world.sync());
        QCOMPARE(*world.silentLogins, 1);
        QCOMPARE(world.local.queue.pendingCount(), 0);
        QVERIFY(world.standIn.row("acme_projects", "audit-x"));
    }

    void queuedUpsertOfADeletedRecordIsDropped()
    {
        SyncWorld world;
        world.local.queue.enqueue("poles", "never-saved", "upsert", std::nullopt);
        // Written by another version of the application: any operation but "delete" is an upsert.
        world.local.database.database().exec(
            "INSERT INTO sync_queue (id, tableName, recordId, operation, createdAt) "
            "VALUES ('1_also-gone', 'poles', 'also-gone', 'rename', '2026-12-01T10:00:00')");
        QVERIFY(world.sync());
        QCOMPARE(world.local.queue.pendingCount(), 0);
        QCOMPARE(world.standIn.requestCount("/rest/"), 0);
    }

    // The owner already in the cloud is kept when a local copy says otherwise.
    void pushKeepsCloudOwner()
    {
        SyncWorld world;
        const Project project = world.local.seedAudit();
        world.standIn.tables().insertRow("acme_projects",
            {{"id", project.id}, {"name", "Old"}, {"device_id", "Eve_dev9"}, {"creator_name", "Eve"},
                {"creator_user_id", QJsonValue()}});
        QVERIFY(world.sync());
        const QJsonObject row = *world.standIn.row("acme_projects", project.id);
        QCOMPARE(row.value("device_id").toString(), QStringLiteral("Eve_dev9"));
        QCOMPARE(row.value("creator_name").toString(), QStringLiteral("Eve"));
        QVERIFY(row.value("creator_user_id").isNull());
        QCOMPARE(row.value("name").toString(), project.name);
    }

    // Another run asked for during a run is not dropped: it runs after, and pushes what came meanwhile.
    void secondTriggerRunsAfterTheFirst()
    {
        SyncWorld world;
        const QString areaId = bareArea(world);
        world.standIn.setResponseDelay(50);
        QCoro::Task<bool> first = world.engine->syncNow();
        world.local.addPoles(areaId, 3);
        QCoro::Task<bool> second = world.engine->syncNow();
        QVERIFY(QCoro::waitFor(std::move(first)));
        QVERIFY(QCoro::waitFor(std::move(second)));
        QCOMPARE(world.local.queue.pendingCount(), 0);
        QCOMPARE(world.standIn.rows("acme_poles").size(), 1);
    }

    // Ticks that fall within a slow run are not saved up for after it: the run's outcome stands until the
    // next tick, where saved ticks would start the next run at once and the error would never show.
    void ticksDuringARunAreNotSavedUp()
    {
        CloudSyncEngine::Options options = SyncWorld::fastOptions();
        options.periodicInterval = std::chrono::milliseconds(20);
        SyncWorld world(options);
        bareArea(world);
        world.standIn.setResponseDelay(150);
        world.standIn.failNextRequests(100, 503);
        QSignalSpy finished(world.engine.get(), &CloudSyncEngine::runFinished);
        world.engine->start();
        QVERIFY(finished.wait(20000));
        QCOMPARE(world.engine->status(), SyncStatus::error);
        QCOMPARE(world.engine->errors().size(), 2);
    }

    // lastSyncAt lands on the settings as they are when the run ends, not on the copy it started with.
    void lastSyncAtKeepsSettingsSavedDuringTheRun()
    {
        SyncWorld world;
        bareArea(world);
        world.standIn.setResponseDelay(50);
        QCoro::Task<bool> run = world.engine->syncNow();
        AppSettings renamed = world.local.settings.load();
        renamed.companyName = QStringLiteral("Acme Renamed");
        world.local.settings.save(renamed);
        QVERIFY(QCoro::waitFor(std::move(run)));
        const AppSettings after = world.local.settings.load();
        QCOMPARE(after.companyName, QStringLiteral("Acme Renamed"));
        QVERIFY(after.lastSyncAt.has_value());
    }

    // An uploaded photo's storage path stands in for its local path, so a later upsert keeps the link.
    void laterUpsertKeepsPhotoLinks()
    {
        SyncWorld world;
        const QString areaId = bareArea(world);
        Pole pole{.areaId = areaId, .spaceName = QStringLiteral("North")};
        pole.polePhotoUrl = QStringLiteral("/home/dana/Documents/photos/p1.jpg");
        pole.photoUrls = {QStringLiteral("/home/dana/Documents/photos/p2.jpg"),
            QStringLiteral("/home/dana/Documents/photos/p3.jpg")};
        world.local.poles.insertPole(pole);
        Database& db = world.local.database.database();
        db.exec(QStringLiteral("INSERT INTO photo_upload_queue (localPath, projectId, areaId, assetId, assetType, "
                               "createdAt, cloudUrl, isLinked) VALUES "
                               "('/home/dana/Documents/photos/p1.jpg', 'audit-x', '%1', '%2', 'pole_photo', "
                               "'2026-12-01T10:00:00', 'acme/audit-x/%1/pole_photo/%2/p1.jpg', 1), "
                               "('/home/dana/Documents/photos/p2.jpg', 'audit-x', '%1', '%2', 'pole', "
                               "'2026-12-01T10:00:00', 'acme/audit-x/%1/pole/%2/p2.jpg', 1)")
                .arg(areaId, pole.id));
        QVERIFY(world.sync());
        const QJsonObject row = *world.standIn.row("acme_poles", pole.id);
        QCOMPARE(row.value("pole_photo_url").toString(), QStringLiteral("acme/audit-x/%1/pole_photo/%2/p1.jpg").arg(areaId, pole.id));
        // The photo not yet uploaded is left out, as any local path is.
        QCOMPARE(row.value("photo_urls").toString(), QStringLiteral("acme/audit-x/%1/pole/%2/p2.jpg").arg(areaId, pole.id));
    }

    // Online at start: the timer runs at once. Started offline: offline reports within the grace change
    // nothing, later ones set offline; the network's return then makes one run at once and starts the timer.
    void connectivityChanges()
    {
        SyncWorld online;
        online.engine->start();
        QTRY_VERIFY(online.engine->isTimerRunning());

        SyncWorld world;
        world.network->online = false;
        world.engine->start();
        world.network->setOnline(false);
        QCOMPARE(world.engine->status(), SyncStatus::idle);
        // Reported again and again until the grace has run out.
        QTRY_VERIFY((world.network->setOnline(false), world.engine->status() == SyncStatus::offline));
        QVERIFY(!world.engine->isTimerRunning());
        bareArea(world);
        world.network->setOnline(true);
        QVERIFY(world.engine->isTimerRunning());
        QTRY_COMPARE(world.engine->status(), SyncStatus::success);
        QCOMPARE(world.local.queue.pendingCount(), 0);
    }

    // A device that starts offline has no timer; the network's return starts one.
    void onlineEventStartsTheTimer()
    {
        SyncWorld world;
        world.network->online = false;
        world.engine->start();
        QTest::qWait(20);
        QVERIFY(!world.engine->isTimerRunning());
        QCOMPARE(world.engine->status(), SyncStatus::idle);
        world.network->setOnline(true);
        QVERIFY(world.engine->isTimerRunning());
    }

    void photoPassFailureIsListedButTheRunSucceeds()
    {
        CloudSyncEngine::Options options = SyncWorld::fastOptions();
        options.photoPass = []() -> QCoro::Task<int> {
            throw std::runtime_error("bucket unreachable");
            co_return 0;
        };
        SyncWorld world(options);
        bareArea(world);
        QVERIFY(world.sync());
        QCOMPARE(world.engine->status(), SyncStatus::success);
        QCOMPARE(world.engine->errors().size(), 1);
        QCOMPARE(world.engine->errors().first().message, QStringLiteral("Failed to sync photos"));
        QCOMPARE(world.engine->errors().first().tableName, QStringLiteral("photo_upload_queue"));
    }

    // The N-th statement of a run on the device's database fails as a failing disk would, the commit that
    // takes pushed entries out of the queue among them: nothing is lost, and later runs bring the cloud
    // to the local rows.
    void databaseFaultSweep()
    {
        for (int n = 0;; ++n) {
            SyncWorld world;
            world.seedWholeAudit();
            Database& db = world.local.database.database();
            FaultInjector faults(n);
            db.setFaultInjector(&faults);
            world.sync();
            db.setFaultInjector(nullptr);
            for (int recovery = 0; recovery < 3 && world.local.queue.pendingCount() > 0; ++recovery)
                world.sync();
            QCOMPARE(world.local.queue.pendingCount(), 0);
            compareWholeState(world);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("statement %1").arg(n)));
            if (!faults.hit())
                break;
        }
    }

    // The error details say what happened to the request in words the user can read.
    void errorDetailsSayWhatHappened_data()
    {
        QTest::addColumn<BackendStandIn::Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("detail");
        QTest::newRow("time-out") << BackendStandIn::Fault::hang << 0 << QByteArray()
                                  << "No answer within 0.4 s: the request timed out";
        QTest::newRow("HTML error page") << BackendStandIn::Fault::refuse << 502
                                         << QByteArray("<html><body>Bad gateway</body></html>") << "HTTP 502";
        QTest::newRow("refused row")
            << BackendStandIn::Fault::refuse << 400
            << standin::restErrorBody("23502", "null value in column \"material\" violates not-null constraint")
            << "null value in column \"material\" violates not-null constraint (23502)";
    }

    void errorDetailsSayWhatHappened()
    {
        QFETCH(BackendStandIn::Fault, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, detail);
        SyncWorld world(SyncWorld::fastOptions(), std::chrono::milliseconds(400));
        world.local.addPoles(bareArea(world), 1);
        world.local.database.database().exec("DELETE FROM sync_queue WHERE tableName != 'poles'");
        world.standIn.faultRequestAt(0, fault, "/rest/v1/acme_poles", status, body);
        QVERIFY(!world.sync());
        QCOMPARE(world.engine->errors().size(), 1);
        QCOMPARE(world.engine->errors().first().detail, detail);
    }

    // The N-th request of a whole audit's push fails; after one more run the cloud equals the local rows.
    void faultSweep_data()
    {
        QTest::addColumn<BackendStandIn::Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("5xx") << BackendStandIn::Fault::refuse << 503 << QByteArray();
        QTest::newRow("42501") << BackendStandIn::Fault::refuse << 403
                               << standin::restErrorBody("42501", "new row violates row-level security policy");
        QTest::newRow("html error page") << BackendStandIn::Fault::refuse << 502
                                         << QByteArray("<html><body>Bad gateway</body></html>");
        QTest::newRow("time-out") << BackendStandIn::Fault::hang << 0 << QByteArray();
        QTest::newRow("truncated body") << BackendStandIn::Fault::truncateAfterWrite << 0 << QByteArray();
        QTest::newRow("dropped after the write") << BackendStandIn::Fault::dropAfterWrite << 0 << QByteArray();
    }

    void faultSweep()
    {
        QFETCH(BackendStandIn::Fault, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        for (int n = 0;; ++n) {
            // Only the hung request should run into the time-out. A loaded machine may answer another one
            // later still: that one fails too, and the runs below push it again.
            const bool hang = fault == BackendStandIn::Fault::hang;
            SyncWorld world(SyncWorld::fastOptions(), std::chrono::milliseconds(hang ? 400 : 10000));
            world.seedWholeAudit();
            world.standIn.faultRequestAt(n, fault, "/rest/", status, body);
            const int before = world.standIn.requests().size();
            world.sync();
            const bool faultMet = world.standIn.requests().size() - before > n;
            for (int recovery = 0; recovery < 10 && world.local.queue.pendingCount() > 0; ++recovery)
                world.sync();
            QCOMPARE(world.local.queue.pendingCount(), 0);
            compareWholeState(world);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("request %1").arg(n)));
            if (!faultMet)
                break;
        }
    }
};

QTEST_GUILESS_MAIN(TestCloudSyncEngine)
#include "tst_cloudsyncengine.moc"
