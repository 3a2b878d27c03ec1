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
#include "core/settings/ConnectionSaves.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "support/BackendStandInTables.h"
#include "support/sync/SyncWorld.h"

namespace {

// An audit of Dana's with one exterior area and nothing else; the area's id.
// Dana signed in to the company of this id and schema, as a login saves it.
CompanyConnection connectionTo(const QString& companyId, const QString& schema)
{
    CompanyConnection connection;
    connection.companyCode = schema.toUpper();
    connection.companyId = companyId;
    connection.companyName = schema;
    connection.companySchema = schema;
    connection.companyUserId = QStringLiteral("cu-9");
    connection.userEmail = QStringLiteral("dana@example.com");
    return connection;
}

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

// Ann's audit with one exterior area, as a team member's device holds it: the audit taken from the cloud,
// the area added here and queued. The cloud row says whether Ann lets the team edit and her session is open.
Area annsAuditWithALot(SyncWorld& world, bool teamEditing, bool sessionOpen)
{
    Project audit;
    audit.id = QStringLiteral("audit-ann");
    audit.name = QStringLiteral("Main Street");
    audit.deviceId = QStringLiteral("Ann_dev7");
    audit.creatorName = QStringLiteral("Ann");
    audit.creatorUserId = QStringLiteral("cu-ann");
    audit.allowTeamEditing = teamEditing;
    audit.isCollaborationActive = sessionOpen;
    world.standIn.tables().insertRow(
        "acme_projects", audit.toCloudRow(*audit.deviceId, *audit.creatorName, audit.creatorUserId));
    world.local.projects->insertOrReplaceProjectRow(audit);
    return world.local.addArea(audit.id, QStringLiteral("Lot"), AreaType::exterior);
}

QString poleOf(SyncWorld& world, const QString& areaId)
{
    const QList<Pole> poles = world.local.database.polesOfArea(areaId);
    return poles.isEmpty() ? QString() : poles.first().id;
}

// A pole of Dana's, pushed: the device knows the cloud row as it sent it.
Pole pushedPole(SyncWorld& world)
{
    Pole pole{.areaId = bareArea(world), .spaceName = QStringLiteral("P-1")};
    pole.quantity = 1;
    world.local.poles.insertPole(pole);
    [&] { QVERIFY(world.sync()); }();
    return pole;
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

    // An entry whose time cannot be read still names its record: the record's current row is pushed and
    // the entry goes, so neither it nor a later change of the record is held back for good.
    void unreadableEntryIsPushedAsItsRecordIsNow()
    {
        SyncWorld world;
        const QString areaId = bareArea(world);
        const auto spoilTime = [&world](const QString& recordId) {
            world.local.database.database().exec(
                QStringLiteral("UPDATE sync_queue SET createdAt = 'later' WHERE recordId = '%1'")
                    .arg(recordId));
        };
        spoilTime(areaId);
        world.local.addPoles(areaId, 2);
        QVERIFY(world.sync());
        QCOMPARE(world.local.queue.pendingCount(), 0);
        QVERIFY(world.engine->errors().isEmpty());
        QVERIFY(world.standIn.row("acme_areas", areaId));

        Area renamed = *world.local.database.areaById(areaId);
        renamed.name = QStringLiteral("North Lot");
        world.local.areas->saveArea(renamed);
        spoilTime(areaId);
        QVERIFY(world.sync());
        QCOMPARE(
            world.standIn.row("acme_areas", areaId)->value("name").toString(), QStringLiteral("North Lot"));
        compareWholeState(world);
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

    // The engine pushes to the company the one holder names when a run begins: after a sign-in to
    // another company, demo mode or a sign-out, nothing more goes to the company of before.
    void pushesOnlyToTheCompanyOfNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("pushedTo"); // the table prefix of the new pushes; empty: none
        QTest::newRow("sign-in to another company") << "another company"
                                                    << "beta_";
        QTest::newRow("demo mode") << "demo"
                                   << "";
        QTest::newRow("sign-out") << "sign-out"
                                  << "";
    }
    void pushesOnlyToTheCompanyOfNow()
    {
        QFETCH(QString, change);
        QFETCH(QString, pushedTo);
        SyncWorld world;
        bareArea(world);
        QVERIFY(world.sync());
        QVERIFY(world.standIn.requestCount(QStringLiteral("/rest/v1/acme_")) > 0);

        setDemoCompanyPrefix(QStringLiteral("demo-"));
        if (change == "another company") {
            const QString beta = world.standIn.addCompany(QStringLiteral("beta"), QStringLiteral("BETA"));
            saveCompanyConnection(world.local.settings, connectionTo(beta, QStringLiteral("beta")));
        } else if (change == "demo") {
            saveCompanyConnection(
                world.local.settings, connectionTo(QStringLiteral("demo-1"), QStringLiteral("demo")));
        } else {
            saveDisconnected(world.local.settings, QStringLiteral("Dana"));
        }
        world.local.addArea(QStringLiteral("audit-x"), QStringLiteral("Second lot"), AreaType::exterior);
        const int queued = world.local.queue.pendingCount();
        const qsizetype before = world.standIn.requests().size();
        world.sync();

        QStringList tables;
        for (qsizetype i = before; i < world.standIn.requests().size(); ++i) {
            const QString& path = world.standIn.requests().at(i).path;
            if (path.startsWith(QStringLiteral("/rest/v1/")))
                tables << path.mid(9);
        }
        QVERIFY2(!tables.join(u' ').contains(QStringLiteral("acme_")), qPrintable(tables.join(u' ')));
        if (pushedTo.isEmpty()) {
            QVERIFY2(tables.isEmpty(), qPrintable(tables.join(u' ')));
            QCOMPARE(world.local.queue.pendingCount(), queued);
        } else {
            QVERIFY2(tables.contains(pushedTo + QStringLiteral("areas")), qPrintable(tables.join(u' ')));
        }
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
        db.exec(QStringLiteral(
            "INSERT INTO photo_upload_queue (localPath, projectId, areaId, assetId, assetType, "
            "createdAt, cloudUrl, isLinked) VALUES "
            "('/home/dana/Documents/photos/p1.jpg', 'audit-x', '%1', '%2', 'pole_photo', "
            "'2026-12-01T10:00:00', 'acme/audit-x/%1/pole_photo/%2/p1.jpg', 1), "
            "('/home/dana/Documents/photos/p2.jpg', 'audit-x', '%1', '%2', 'pole', "
            "'2026-12-01T10:00:00', 'acme/audit-x/%1/pole/%2/p2.jpg', 1)")
                    .arg(areaId, pole.id));
        QVERIFY(world.sync());
        const QJsonObject row = *world.standIn.row("acme_poles", pole.id);
        QCOMPARE(row.value("pole_photo_url").toString(),
            QStringLiteral("acme/audit-x/%1/pole_photo/%2/p1.jpg").arg(areaId, pole.id));
        // The photo not yet uploaded is left out, as any local path is.
        QCOMPARE(row.value("photo_urls").toString(),
            QStringLiteral("acme/audit-x/%1/pole/%2/p2.jpg").arg(areaId, pole.id));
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
            << standin::restErrorBody(
                   "23502", "null value in column \"material\" violates not-null constraint")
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

    // A team member's edits of another owner's audit go only while the cloud row holds a session open to
    // the team: after it ended, the owner's copy (pulled when the session closed) would never hold them.
    // They stay queued and on this device, each with the refusal, and go in the owner's next session.
    void teamEditsWaitForTheOwnersSession_data()
    {
        QTest::addColumn<bool>("teamEditing");
        QTest::addColumn<bool>("sessionOpen");
        QTest::newRow("session open") << true << true;
        QTest::newRow("session ended") << true << false;
        QTest::newRow("team editing switched off") << false << true;
    }

    void teamEditsWaitForTheOwnersSession()
    {
        QFETCH(bool, teamEditing);
        QFETCH(bool, sessionOpen);
        SyncWorld world;
        const Area lot = annsAuditWithALot(world, teamEditing, sessionOpen);
        world.local.addPoles(lot.id, 1);
        // Dana's own audit, queued after, goes whatever Ann's session does.
        const QString ownArea = bareArea(world);
        const bool pushed = teamEditing && sessionOpen;
        QCOMPARE(world.sync(), pushed);
        QVERIFY(world.standIn.row("acme_areas", ownArea));
        QCOMPARE(world.standIn.row("acme_areas", lot.id).has_value(), pushed);
        if (pushed) {
            QCOMPARE(world.local.queue.pendingCount(), 0);
            return;
        }
        QStringList held = world.local.syncEntries();
        held.sort();
        QCOMPARE(held,
            (QStringList{"areas:upsert:" + lot.id, "poles:upsert:" + poleOf(world, lot.id),
                "projects:upsert:audit-ann"}));
        QCOMPARE(world.standIn.rows("acme_poles").size(), 0);
        QCOMPARE(world.engine->errors().size(), 3);
        for (const SyncError& error : world.engine->errors())
            QCOMPARE(error.detail,
                QStringLiteral(
                    "Collaboration must be active to make changes. Ask Ann to start a live session."));
        QVERIFY(world.local.database.areaById(lot.id));

        world.standIn.tables().setValue("acme_projects", "audit-ann", "allow_team_editing", true);
        world.standIn.tables().setValue("acme_projects", "audit-ann", "is_collaboration_active", true);
        QVERIFY(world.sync());
        QCOMPARE(world.local.queue.pendingCount(), 0);
        QVERIFY(world.standIn.row("acme_areas", lot.id));
        QCOMPARE(world.standIn.rows("acme_poles").size(), 1);
    }

    // Held edits move behind the rest of the queue: a run takes at most 50 entries, and 50 held ones
    // would otherwise keep every later change of the device from the cloud.
    void heldTeamEditsLetLaterChangesThrough()
    {
        SyncWorld world;
        const Area lot = annsAuditWithALot(world, true, false);
        for (int i = 0; i < CloudSyncEngine::kBatchSize; ++i)
            world.local.poles.insertPole(Pole{.areaId = lot.id, .spaceName = QStringLiteral("P-%1").arg(i)});
        const QString ownArea = bareArea(world);
        QVERIFY(!world.sync());
        QVERIFY(!world.sync());
        QVERIFY(world.standIn.row("acme_areas", ownArea));
        // Ann's audit, its area and its 50 poles.
        QCOMPARE(world.local.queue.pendingCount(), CloudSyncEngine::kBatchSize + 2);
    }

    // Another device changed another column of the pole since this device last pushed it; this device
    // renames it, and the push meets a fault or a slow answer on the row read or the column write. Only
    // the renamed column is sent, so both changes end in the cloud and on this device.
    void changesOfTwoDevicesToDifferentColumnsBothSurvive_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("request");
        for (const char* answer : {"refused", "hung", "slow"})
            for (int request : {0, 1})
                QTest::addRow("%s %s", answer, request == 0 ? "row read" : "column write")
                    << QString::fromLatin1(answer) << request;
        QTest::newRow("answered") << QStringLiteral("answered") << 0;
    }

    void changesOfTwoDevicesToDifferentColumnsBothSurvive()
    {
        QFETCH(QString, answer);
        QFETCH(int, request);
        SyncWorld world(SyncWorld::fastOptions(), std::chrono::milliseconds(answer == "hung" ? 400 : 10000));
        const Pole pole = pushedPole(world);
        world.standIn.tables().setValue("acme_poles", pole.id, "quantity", 4);
        Pole renamed = *world.local.database.poleById(pole.id);
        renamed.spaceName = QStringLiteral("P-1 North");
        world.local.poles.updatePole(renamed);

        if (answer == "refused")
            world.standIn.faultRequestAt(request, BackendStandIn::Fault::refuse, "/rest/v1/acme_poles");
        else if (answer == "hung")
            world.standIn.faultRequestAt(request, BackendStandIn::Fault::hang, "/rest/v1/acme_poles");
        else if (answer == "slow")
            world.standIn.setResponseDelay(300);
        QCOMPARE(world.sync(), answer == "slow" || answer == "answered");
        QCOMPARE(world.local.queue.pendingCount(), answer == "slow" || answer == "answered" ? 0 : 1);
        if (world.local.queue.pendingCount() > 0)
            QVERIFY(world.sync());

        const QJsonObject cloud = *world.standIn.row("acme_poles", pole.id);
        QCOMPARE(cloud.value("space_name").toString(), QStringLiteral("P-1 North"));
        QCOMPARE(cloud.value("quantity").toInt(), 4);
        const Pole local = *world.local.database.poleById(pole.id);
        QCOMPARE(local.spaceName, QStringLiteral("P-1 North"));
        QCOMPARE(local.quantity, 4);
        QVERIFY(!world.sentRows("poles").last().contains("quantity"));
        QVERIFY(world.engine->errors().isEmpty());
        compareWholeState(world);
    }

    // Both devices changed the same column: the value that reached the cloud first stays everywhere, and
    // the device whose change was not sent is told until its user clears the notice.
    void sameColumnChangedOnTwoDevicesKeepsTheFirstAndTells()
    {
        SyncWorld world;
        const Pole pole = pushedPole(world);
        world.standIn.tables().setValue("acme_poles", pole.id, "space_name", "Gate A");
        Pole renamed = *world.local.database.poleById(pole.id);
        renamed.spaceName = QStringLiteral("Gate B");
        renamed.notes = QStringLiteral("Leaning");
        world.local.poles.updatePole(renamed);
        QVERIFY(world.sync());
        QCOMPARE(world.engine->status(), SyncStatus::success);
        const QJsonObject cloud = *world.standIn.row("acme_poles", pole.id);
        QCOMPARE(cloud.value("space_name").toString(), QStringLiteral("Gate A"));
        QCOMPARE(cloud.value("notes").toString(), QStringLiteral("Leaning"));
        QCOMPARE(world.local.database.poleById(pole.id)->spaceName, QStringLiteral("Gate A"));
        compareWholeState(world);
        QCOMPARE(world.engine->errors().size(), 1);
        const SyncError notice = world.engine->errors().first();
        QCOMPARE(notice.message, QStringLiteral("Changed on another device"));
        QCOMPARE(notice.recordId, pole.id);
        QVERIFY2(notice.detail.contains("space_name") && !notice.detail.contains("notes"),
            qPrintable(notice.detail));

        QVERIFY(world.sync());
        QCOMPARE(world.engine->errors().size(), 1);
        world.engine->clearErrors();
        QVERIFY(world.engine->errors().isEmpty());
    }

    // The N-th request of a whole audit's push fails; after one more run the cloud equals the local rows.
    void faultSweep_data()
    {
        QTest::addColumn<BackendStandIn::Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("5xx") << BackendStandIn::Fault::refuse << 503 << QByteArray();
        QTest::newRow("42501") << BackendStandIn::Fault::refuse << 403
                               << standin::restErrorBody(
                                      "42501", "new row violates row-level security policy");
        QTest::newRow("html error page")
            << BackendStandIn::Fault::refuse << 502 << QByteArray("<html><body>Bad gateway</body></html>");
        QTest::newRow("time-out") << BackendStandIn::Fault::hang << 0 << QByteArray();
        QTest::newRow("truncated body") << BackendStandIn::Fault::truncateAfterWrite << 0 << QByteArray();
        QTest::newRow("dropped after the write")
            << BackendStandIn::Fault::dropAfterWrite << 0 << QByteArray();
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
