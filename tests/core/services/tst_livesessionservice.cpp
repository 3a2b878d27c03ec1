/*
 * Runs LiveSessionService against a fixture with a local database, settings, a sync queue and a
 * fake cloud. A test first brings the audit into a starting state on the device and in the cloud,
 * then calls start or end, and looks at what became of the cloud row, the local audit, the queued
 * pushes and the sessionChanged signal. A refused start or a failed pull must leave the local
 * audit as it was. Set-up order matters: errors and faults are planted after the set-up writes, so
 * that they hit the service and not the preparation.
 */
#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

#include "core/database/Database.h"
#include "core/repositories/SyncQueue.h"
#include "core/services/LiveSessionService.h"
#include "support/AuditFixture.h"

using namespace std::chrono_literals;

namespace {
const QString kAudit = QStringLiteral("audit-1");
const QString kTable = QStringLiteral("acme_projects");
} // namespace

// Opening and closing a live session: the cloud row, the local audit and its queued upsert, for both
// screens that offer it.
class TestLiveSessionService : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuditFixture> m_fx;

    // The scope is fetched through a lambda when the service asks for it, not fixed here. The
    // lambda and the owner check use objects inside m_fx, so a service must not outlive the
    // fixture of its test.
    std::unique_ptr<LiveSessionService> service()
    {
        SettingsStore* store = &m_fx->settings;
        CurrentCompany* company = &m_fx->company;
        return std::make_unique<LiveSessionService>([company] { return company->scope(); }, m_fx->projects,
            m_fx->database, LiveSessionService::ownerCheckOf(*store));
    }

    // The audit as the team sees it in the cloud, with nothing left to push.
    void putAuditInTheCloud(const std::function<void(Project&)>& change = {})
    {
        m_fx->putAuditInTheCloud(change);
    }
    // Gives an empty object when the table has no row, so a flag that reads false does not by
    // itself prove that the row is there.
    QJsonObject cloudRow() const { return m_fx->cloud->tables.value(kTable).value(0); }
    // Needs the audit to be in the local database; startWithoutLocalAudit, which deletes it, asks
    // the database directly instead.
    Project stored() const { return *m_fx->database.projectById(kAudit); }

    // Puts an open session on the local row without going through the service. It uses
    // updateProjectRow, not the updateProject with which endKeepsQueuedLocalEdits makes an edit
    // that is still to be pushed.
    void markActive(const QString& sessionId)
    {
        Project local = stored();
        local.isCollaborationActive = true;
        local.activeCollaborationId = sessionId;
        m_fx->projects->updateProjectRow(local);
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so no planted error, trigger or changed
    // setting carries over to the next one.
    void init()
    {
        m_fx = std::make_unique<AuditFixture>();
        m_fx->signIn();
        m_fx->seedAudit();
    }

    // A device without a company scope opens nothing, also when a stale connected flag is still set.
    void start_data()
    {
        // The settings column holds a change applied to the signed-in settings, so a row states
        // only how it differs from a working device.
        QTest::addColumn<std::function<void(AppSettings&)>>("settings");
        QTest::addColumn<bool>("cloudRefuses");
        QTest::addColumn<bool>("started");
        const std::function<void(AppSettings&)> signedIn = [](AppSettings&) {};
        QTest::newRow("signed in") << signedIn << false << true;
        QTest::newRow("the cloud refuses") << signedIn << true << false;
        QTest::newRow("no company schema")
            << std::function<void(AppSettings&)>([](AppSettings& s) { s.companySchema.reset(); }) << false
            << false;
        QTest::newRow("connected without an e-mail")
            << std::function<void(AppSettings&)>([](AppSettings& s) { s.userEmail = QString(); }) << false
            << false;
    }
    void start()
    {
        QFETCH(std::function<void(AppSettings&)>, settings);
        QFETCH(bool, cloudRefuses);
        QFETCH(bool, started);
        AppSettings changed = m_fx->settings.load();
        settings(changed);
        m_fx->settings.save(changed);
        putAuditInTheCloud();
        // Queued after the cloud row is in place, so that start meets the error. There is only
        // one: a second attempt would succeed and open the session, so this row also shows that
        // such a refusal is not retried.
        if (cloudRefuses)
            m_fx->cloud->failures.push_back(
                Error{QStringLiteral("XX000"), QStringLiteral("boom"), {}, Error::Kind::Rest, 500});
        const auto sessions = service();
        // The spy has to be connected before start runs, or the signal would be missed.
        QSignalSpy changes(sessions.get(), &LiveSessionService::sessionChanged);

        const std::optional<QString> sessionId = QCoro::waitFor(sessions->start(kAudit));

        QCOMPARE(sessionId.has_value(), started);
        QCOMPARE(stored().isCollaborationActive, started);
        QCOMPARE(cloudRow().value(QStringLiteral("is_collaboration_active")).toBool(), started);
        // A refused start queues nothing and signals nothing. The return also keeps the empty
        // sessionId from being dereferenced below.
        if (!started) {
            QCOMPARE(m_fx->syncEntries(), QStringList());
            QCOMPARE(changes.size(), 0);
            return;
        }
        // The queued upsert carries the same session as the cloud row, so pushing it keeps the session.
        QCOMPARE(stored().activeCollaborationId, sessionId);
        QCOMPARE(cloudRow().value(QStringLiteral("active_collaboration_id")).toString(), *sessionId);
        QCOMPARE(m_fx->syncEntries(), QStringList{QStringLiteral("projects:upsert:audit-1")});
        QCOMPARE(changes.size(), 1);
        // The signal carries the audit's id and whether its session is now open.
        QCOMPARE(changes.first(), (QVariantList{kAudit, true}));
    }

    // The session opened by another device of the owner: the cloud row is marked, nothing local appears.
    void startWithoutLocalAudit()
    {
        putAuditInTheCloud();
        // Deleted once the cloud row stands, so the audit exists in the cloud only. The empty
        // queue checked below shows that start makes no push for an audit this device does not
        // hold.
        m_fx->projects->deleteProjectRow(kAudit);
        const auto sessions = service();
        QVERIFY(QCoro::waitFor(sessions->start(kAudit)));
        QVERIFY(!m_fx->database.projectById(kAudit));
        QCOMPARE(m_fx->syncEntries(), QStringList());
        QCOMPARE(cloudRow().value(QStringLiteral("is_collaboration_active")).toBool(), true);
    }

    void end()
    {
        // Device and cloud hold the same session but different names, so the new name found
        // afterwards can only have come from the pull that end makes.
        markActive(QStringLiteral("1765000000000"));
        // A teammate renamed the audit during the session.
        putAuditInTheCloud([](Project& p) {
            p.name = QStringLiteral("Main Street Plaza East");
            p.isCollaborationActive = true;
            p.activeCollaborationId = QStringLiteral("1765000000000");
        });
        const auto sessions = service();
        QSignalSpy changes(sessions.get(), &LiveSessionService::sessionChanged);

        QVERIFY(QCoro::waitFor(sessions->end(kAudit)).ended);

        QCOMPARE(stored().name, QStringLiteral("Main Street Plaza East"));
        QVERIFY(!stored().isCollaborationActive);
        // Without the session id, so that pushing the upsert does not bring the closed session back.
        QCOMPARE(stored().activeCollaborationId, std::optional<QString>());
        QCOMPARE(cloudRow().value(QStringLiteral("is_collaboration_active")).toBool(), false);
        // isNull is false for a missing key, so this demands an explicit null in the row: the id
        // was cleared, not just left out.
        QVERIFY(cloudRow().value(QStringLiteral("active_collaboration_id")).isNull());
        QCOMPARE(m_fx->syncEntries(), QStringList{QStringLiteral("projects:upsert:audit-1")});
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first(), (QVariantList{kAudit, false}));
    }

    // A local edit not yet pushed wins over the team's row, and the end still closes the session.
    void endKeepsQueuedLocalEdits()
    {
        markActive(QStringLiteral("1765000000000"));
        putAuditInTheCloud([](Project& p) { p.name = QStringLiteral("Cloud name"); });
        // updateProject leaves the edit waiting to be pushed. Without that the pull would be free
        // to replace the name with the cloud's.
        m_fx->projects->updateProject(stored().copyWith({.name = QStringLiteral("Local name")}));
        const auto sessions = service();
        QVERIFY(QCoro::waitFor(sessions->end(kAudit)).ended);
        QCOMPARE(stored().name, QStringLiteral("Local name"));
        QVERIFY(!stored().isCollaborationActive);
        QCOMPARE(cloudRow().value(QStringLiteral("is_collaboration_active")).toBool(), false);
    }

    // A pull that fails ends nothing: the session stays open everywhere, so the team's work is neither
    // shut out nor left out of the owner's audit, and the caller has the notice to show.
    void failedPullKeepsTheSessionOpen_data()
    {
        // Each fault breaks a different step of the pull, and said is the cause that must reach
        // the caller at the end of the notice.
        QTest::addColumn<std::function<void(AuditFixture&)>>("fault");
        QTest::addColumn<QString>("said");
        // The error is first in line, so the very first cloud call of end fails.
        QTest::newRow("the audit's read fails") << std::function<void(AuditFixture&)>([](AuditFixture& fx) {
            fx.cloud->failures.push_back(
                Error{{}, QStringLiteral("Connection refused"), {}, Error::Kind::Network});
        }) << "Connection refused";
        QTest::newRow("a read of an area's rows fails") << std::function<void(AuditFixture&)>(
            [](AuditFixture& fx) {
                // The cloud needs an area of this audit, or the pull would have no area whose rows
                // it could read.
                fx.cloud->tables[QStringLiteral("acme_areas")]
                    = {fx.database.areaById(fx.interiorId)->toCloudRow(QStringLiteral("Dana_dev1"))};
                // The two empty entries let two calls through and the error meets the third, so
                // the pull breaks halfway, after part of the data has arrived.
                fx.cloud->failures = {std::nullopt, std::nullopt,
                    Error{QStringLiteral("PGRST000"), QStringLiteral("Service unavailable"), {},
                        Error::Kind::Rest, 503}};
            }) << "Service unavailable";
        // The cloud answers normally here, but the trigger aborts every update of the projects
        // table, so what was pulled cannot be stored.
        QTest::newRow("a local write fails") << std::function<void(AuditFixture&)>([](AuditFixture& fx) {
            fx.database.database().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON projects "
                                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        }) << "disk full";
    }
    void failedPullKeepsTheSessionOpen()
    {
        QFETCH(std::function<void(AuditFixture&)>, fault);
        QFETCH(QString, said);
        markActive(QStringLiteral("1765000000000"));
        putAuditInTheCloud([](Project& p) {
            p.name = QStringLiteral("Renamed by the team");
            p.isCollaborationActive = true;
            p.activeCollaborationId = QStringLiteral("1765000000000");
        });
        // Planted last, because the trigger would also refuse the update made by markActive.
        fault(*m_fx);
        const auto sessions = service();
        QSignalSpy changes(sessions.get(), &LiveSessionService::sessionChanged);

        const LiveSessionService::EndResult result = QCoro::waitFor(sessions->end(kAudit));

        QVERIFY(!result.ended);
        QVERIFY(result.failure);
        // The fixed opening and the cause are checked separately, since only the cause differs
        // between the rows.
        QVERIFY2(result.failure->startsWith(QStringLiteral(
                     "The team's changes could not be pulled, so the live session stays open: ")),
            qPrintable(*result.failure));
        QVERIFY2(result.failure->endsWith(said), qPrintable(*result.failure));
        QVERIFY(stored().isCollaborationActive);
        // Still the seeded name: a pull that fails partway must not leave the team's rename behind
        // on the device.
        QCOMPARE(stored().name, QStringLiteral("Main Street Plaza"));
        QCOMPARE(cloudRow().value(QStringLiteral("is_collaboration_active")).toBool(), true);
        QCOMPARE(m_fx->syncEntries(), QStringList());
        QCOMPARE(changes.size(), 0);
    }

    // Only the owner opens or closes a session, whoever asks.
    void someoneElsesAuditIsRefused()
    {
        putAuditInTheCloud();
        AppSettings other = m_fx->settings.load();
        // The audit stays as seeded and only the signed-in user changes, so the owner check is
        // what refuses.
        other.companyUserId = QStringLiteral("cu-2");
        m_fx->settings.save(other);
        const auto sessions = service();
        QVERIFY(!QCoro::waitFor(sessions->start(kAudit)));
        // Opened only after start was refused, so that end has a session it could close.
        markActive(QStringLiteral("1765000000000"));
        QVERIFY(!QCoro::waitFor(sessions->end(kAudit)).ended);
        QVERIFY(stored().isCollaborationActive);
        // Both refusals come before the first cloud call, so the owner check needs nothing from
        // the cloud.
        QCOMPARE(m_fx->cloud->calls, QStringList());
    }

    void endWithoutCompany()
    {
        markActive(QStringLiteral("1765000000000"));
        putAuditInTheCloud();
        AppSettings settings = m_fx->settings.load();
        // The owner is still signed in and the session is open; the missing company id alone must
        // stop end, before it calls the cloud or queues a push.
        settings.companyId.reset();
        m_fx->settings.save(settings);
        const auto sessions = service();
        QVERIFY(!QCoro::waitFor(sessions->end(kAudit)).ended);
        QVERIFY(stored().isCollaborationActive);
        QCOMPARE(m_fx->cloud->calls, QStringList());
        QCOMPARE(m_fx->syncEntries(), QStringList());
    }

    // The screen that asked closes, and its service with it, while the cloud answers: the local audit
    // still follows the cloud row.
    void finishesAfterTheCallerHasGone_data()
    {
        QTest::addColumn<bool>("starting");
        QTest::newRow("start") << true;
        QTest::newRow("end") << false;
    }
    void finishesAfterTheCallerHasGone()
    {
        QFETCH(bool, starting);
        if (!starting)
            markActive(QStringLiteral("1765000000000"));
        putAuditInTheCloud();
        // Set after the set-up, and long enough that the service is destroyed while its request is
        // still waiting for the answer.
        m_fx->cloud->answerDelay = 20ms;
        auto sessions = service();
        bool finished = false;
        // The task and the flag are parameters and not captures, because a coroutine keeps its
        // parameters in its own frame, while captures live in the lambda object. The flag is a
        // reference and must outlast the task.
        auto flow = [](QCoro::Task<bool> task, bool& done) -> QCoro::Task<> {
            co_await task;
            done = true;
        };
        // Start and end return different types, so each is wrapped to yield one bool. These
        // lambdas are temporaries, gone before the coroutine resumes, so they must capture
        // nothing. A QCoro task starts running when it is called, which puts the request under way
        // before the service is reset.
        QCoro::Task<bool> running
            = starting ? [](QCoro::Task<std::optional<QString>> task) -> QCoro::Task<bool> {
            co_return (co_await task).has_value();
        }(sessions->start(kAudit))
            : [](QCoro::Task<LiveSessionService::EndResult> task) -> QCoro::Task<bool> {
                  co_return (co_await task).ended;
              }(sessions->end(kAudit));
        QCoro::Task<> watched = flow(std::move(running), finished);
        sessions.reset();
        // Runs the event loop until the delayed answer has been handled; nothing else here would
        // let the coroutine resume.
        QTRY_VERIFY(finished);
        QCOMPARE(stored().isCollaborationActive, starting);
        QCOMPARE(cloudRow().value(QStringLiteral("is_collaboration_active")).toBool(), starting);
    }
};

QTEST_GUILESS_MAIN(TestLiveSessionService)
#include "tst_livesessionservice.moc"
