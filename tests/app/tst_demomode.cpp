#include <QtTest>

#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/controllers/AreaDetailController.h"
#include "core/controllers/ProjectDetailController.h"
#include "core/controllers/TemplateLibraryController.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/SyncQueue.h"
#include "core/repositories/TemplateRepository.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CompanyValidationController.h"
#include "core/services/CoreProviders.h"
#include "core/services/LiveSyncService.h"
#include "core/services/PhotoPass.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncEngine.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsStore.h"
#include "model/Area.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "model/TemplateData.h"
#include "support/BackendStandIn.h"
#include "support/LiveDevice.h"

// A device in demo mode, composed as the application composes itself, next to a backend that would
// answer: whatever the cloud users of the device are asked to do, not one request reaches it.
class TestDemoMode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The prefix holds for the whole process, so it is cleared here, where a test that stopped
    // early is covered too.
    void cleanup() { setDemoCompanyPrefix(std::nullopt); }

    void nothingOfDemoModeReachesTheBackend()
    {
        BackendStandIn standIn;
        QVERIFY(standIn.start());
        const QString company = standIn.addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        const auto ann = standIn.addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), company);
        // The device starts with a real account of a company that the backend knows, so the
        // silence expected later cannot come from a missing account.
        LiveDevice device(
            standIn, LiveDevice::Account{ann.email, QStringLiteral("Ann"), company, ann.companyUserId});
        // As a review login leaves the settings.
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        // Loads and then overwrites the company's fields, so the device id and the other settings
        // stay as they were.
        AppSettings demo = device.settings().load();
        // Of the values set here, this is the one that begins with the prefix: "demo-company"
        // starts with "demo-", while the schema "demo" does not.
        demo.companyId = QStringLiteral("demo-company");
        demo.companySchema = QStringLiteral("demo");
        demo.companyCode = QStringLiteral("DEMO");
        demo.companyName = QStringLiteral("Demo Company");
        demo.isCompanyAdmin = true;
        device.settings().save(demo);
        Project audit;
        audit.name = QStringLiteral("Harbor View Hotel");
        audit.deviceId = device.deviceTag();
        audit.creatorName = QStringLiteral("Ann");
        audit.creatorUserId = ann.companyUserId;
        device.saveProject(audit);
        Area lot;
        lot.projectId = audit.id;
        lot.name = QStringLiteral("North lot");
        lot.areaType = AreaType::exterior;
        device.saveArea(lot);
        // The saved audit and area leave entries in the queue. Without them a sync that sends
        // nothing would prove nothing.
        SyncQueue queue(device.database());
        const int pending = queue.pendingCount();
        QVERIFY(pending > 0);
        // Noted after the set-up, so that requests made while preparing the device are not
        // counted.
        const qsizetype before = standIn.requests().size();

        ProviderContainer& providers = device.providers();
        // As the home screen hears who is online.
        std::optional<CollaborationState> heard;
        // Connected before the service starts, so that a state sent out during start() is heard as
        // well.
        QObject::connect(providers.read(presenceServiceProvider).get(), &PresenceService::collaborationStream,
            &standIn, [&heard](const CollaborationState& state) { heard = state; });
        // The run must report success even though it sends nothing and the entries stay in the
        // queue.
        QVERIFY(QCoro::waitFor(providers.read(syncEngineProvider)->syncNow()));
        QCOMPARE(QCoro::waitFor(providers.read(photoPassProvider)->processQueue()), 0);
        QCoro::waitFor(providers.read(presenceServiceProvider)->start());
        QCoro::waitFor(providers.read(presenceServiceProvider)->subscribeAccessChanges(ann.companyUserId));
        QCoro::waitFor(device.live()->startTeamAudits());
        QCoro::waitFor(providers.notifier(cloudAuditsProvider).load());
        providers.read(companyValidationControllerProvider)->start();

        // The template library: opened, Make Global pressed, a global template deleted.
        Pole pole;
        pole.height = 25;
        providers.read(templateRepositoryProvider)
            ->insertLocalPoleTemplate(audit.id, QStringLiteral("Lot pole"), templateDataOf(pole));
        QObject screen;
        // Held to the end of the test, as an open screen holds its controller; the callback has
        // nothing to do.
        ProviderSubscription held = providers.listen(templateLibraryControllerProvider({audit.id}), &screen,
            [](const std::shared_ptr<TemplateLibraryController>&) {});
        const auto library = providers.read(templateLibraryControllerProvider({audit.id}));
        const TemplateLibraryState shown = QCoro::waitFor(library->loadLibrary()).value();
        // The library counts as cloud-enabled even in demo mode, so the upload below has to be
        // refused by the action itself.
        QVERIFY(shown.cloudEnabled);
        QCOMPARE(shown.localPoleTemplates.size(), 1);
        const TemplateActionResult madeGlobal
            = QCoro::waitFor(library->uploadPoleTemplate(shown.localPoleTemplates.first()));
        QCOMPARE(madeGlobal.outcome, TemplateActionResult::Outcome::refused);
        // The refused template must still be in the local list, neither moved nor lost.
        QCOMPARE(library->state().localPoleTemplates.size(), 1);
        QVERIFY(!QCoro::waitFor(library->deletePoleTemplate(QStringLiteral("some-global-id"), true)).acted());
        // Nothing is awaited here; the pause near the end gives a refresh that starts later time
        // to show up in the log.
        library->scheduleRefresh();

        // Then the audit and its area opened, and the area's template pickers read, as the screens do.
        ProviderSubscription auditHeld = providers.listen(projectDetailControllerProvider({false, audit.id}),
            &screen, [](const std::shared_ptr<ProjectDetailController>&) {});
        const auto opened = providers.read(projectDetailControllerProvider({false, audit.id}));
        QCoro::waitFor(opened->load());
        QCoro::waitFor(opened->refresh());
        QCOMPARE(opened->state().areas.size(), 1);
        const AreaDetailArgs areaArgs{lot.id, false, audit.id};
        ProviderSubscription areaHeld = providers.listen(areaDetailControllerProvider(areaArgs), &screen,
            [](const std::shared_ptr<AreaDetailController>&) {});
        const auto area = providers.read(areaDetailControllerProvider(areaArgs));
        QCoro::waitFor(area->load());
        // The area's pickers differ from the library: they offer no company templates, and the
        // local pole template inserted above is the single choice.
        QVERIFY(!area->offersCompanyTemplates());
        const TemplateChoices poles = QCoro::waitFor(area->poleTemplates());
        QCOMPARE(poles.local.size(), 1);
        QVERIFY(poles.global.isEmpty());
        QVERIFY(QCoro::waitFor(area->fixtureTemplates()).isEmpty());
        // A local change made in demo mode. It must work and add exactly one queue entry, which is
        // checked below against the earlier count.
        QCoro::waitFor(area->copyPole(Pole{.areaId = lot.id}));
        // Gives delayed and background work time to send something; without the pause the log
        // could be read too early.
        QTest::qWait(500);

        // Gathers the late requests as text, for example "GET /path", so that a failure names them
        // instead of giving a bare count.
        QStringList sent;
        for (qsizetype i = before; i < standIn.requests().size(); ++i)
            sent << standIn.requests().at(i).method + ' ' + standIn.requests().at(i).path;
        QCOMPARE(sent, QStringList());
        QVERIFY(device.client().realtime().channels().isEmpty());
        // The copy waits in the queue with the rest.
        QCOMPARE(queue.pendingCount(), pending + 1);
        QVERIFY(providers.read(liveSyncProvider)->teamAudits().isEmpty());
        // The sample team is shown online all the same.
        QVERIFY(heard.has_value());
        // The device's own id is passed so that its user is not counted: two others must remain.
        QCOMPARE(otherUsersOnlineCount(heard->onlineUsers, device.settings().load().deviceId), 2);
    }
};

QTEST_GUILESS_MAIN(TestDemoMode)
#include "tst_demomode.moc"
