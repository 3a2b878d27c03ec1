#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "cloud/backend/BackendClient.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/live/CloudPresenceService.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsStore.h"
#include "model/Project.h"
#include "support/BackendStandIn.h"
#include "support/LiveDevice.h"

namespace {

// Built anew on each call and compared by value, so the same function serves to publish the team
// and to check it. Both members are in the same audit.
QList<Collaborator> demoTeam()
{
    return {Collaborator{
                QStringLiteral("Maya"), QStringLiteral("demo_device_maya"), QStringLiteral("demo-audit")},
        Collaborator{
            QStringLiteral("Theo"), QStringLiteral("demo_device_theo"), QStringLiteral("demo-audit")}};
}

} // namespace

// Presence of one device of the company on the backend stand-in, as the application composes it: the
// events it keeps, and what it does for the local-only demo company.
class TestPresence : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackendStandIn> m_standIn;
    std::unique_ptr<LiveDevice> m_ann;
    QString m_company;

    // The service comes from the device's own container. Tests that need isStarted() cast it to
    // CloudPresenceService without a check, so the provider has to give that type here.
    std::shared_ptr<PresenceService> presence() { return m_ann->providers().read(presenceServiceProvider); }

    void becomeDemoCompany()
    {
        // The prefix is in place before the settings are saved, because a running service reacts
        // to the save. The id "demo-company-1" begins with it. Device and user stay as they were,
        // since the loaded settings are changed rather than replaced.
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        AppSettings demo = m_ann->settings().load();
        demo.companyId = QStringLiteral("demo-company-1");
        demo.companySchema = QStringLiteral("demo");
        m_ann->settings().save(demo);
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_standIn = std::make_unique<BackendStandIn>();
        QVERIFY(m_standIn->start());
        m_company = m_standIn->addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        // Each step needs the one before: the user is added to the company by its id, and the
        // device signs in with the account that results.
        const auto ann = m_standIn->addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), m_company);
        m_ann = std::make_unique<LiveDevice>(
            *m_standIn, LiveDevice::Account{ann.email, QStringLiteral("Ann"), m_company, ann.companyUserId});
    }

    void cleanup()
    {
        m_ann.reset();
        m_standIn.reset();
        setDemoCompanyPrefix(std::nullopt);
    }

    void keepsTheTwentyNewestEventsNewestFirst()
    {
        QCoro::waitFor(presence()->start());
        QStringList audits;
        // One audit more than the service keeps, so that exactly one event has to fall out.
        for (int i = 0; i < 21; ++i) {
            Project audit;
            audit.name = QStringLiteral("Site %1").arg(i);
            audit.deviceId = m_ann->deviceTag();
            audit.creatorName = QStringLiteral("Ann");
            audit.creatorUserId = m_ann->settings().load().companyUserId;
            m_ann->saveProject(audit);
            QVERIFY(m_ann->push());
            audits.prepend(audit.id);
            // Waits for each audit's event before saving the next, which fixes the order of the
            // events. Until the first one arrives there is no last event, and the empty one stands
            // in for it.
            QTRY_COMPARE(presence()->collaborationState().lastEvent.value_or(CollaborationEvent{}).projectId,
                audit.id);
        }
        const CollaborationState state = presence()->collaborationState();
        QStringList kept;
        for (const CollaborationEvent& event : state.recentEvents) {
            QCOMPARE(event.type, CollaborationEventType::auditCreated);
            kept << event.projectId;
        }
        // The ids were put in front one by one, so the list runs from Site 20 down to Site 0. Its
        // first 20 end with Site 1; the oldest, Site 0, is the one dropped.
        QCOMPARE(kept, audits.mid(0, 20));
    }

    // Signed out while presence joins: it is not started, and the next start, signed in again, joins.
    void signOutWhileJoiningLeavesItToTheNextStart()
    {
        auto service = std::static_pointer_cast<CloudPresenceService>(presence());
        const AppSettings signedIn = m_ann->settings().load();
        // The task is kept and not yet waited for, so that the settings can change while the join
        // is under way. Waiting for it here would sign out only after the join.
        auto starting = service->start();
        // Signed out means settings with nothing but the device id: it is still the same device,
        // with no company or user.
        AppSettings signedOut;
        signedOut.deviceId = signedIn.deviceId;
        m_ann->settings().save(signedOut);
        QCoro::waitFor(std::move(starting));
        QVERIFY(!service->isStarted());
        QTRY_VERIFY(m_ann->client().realtime().channels().isEmpty());

        m_ann->settings().save(signedIn);
        QCoro::waitFor(service->start());
        QVERIFY(service->isStarted());
        QTRY_COMPARE(service->collaborationState().onlineUsers.size(), 1);
        QCOMPARE(service->collaborationState().onlineUsers.first().userName, QStringLiteral("Ann"));
    }

    // Before the backend client exists: the start answers the refusal and keeps nothing, so that a start
    // once there is one joins.
    void startBeforeTheClientExistsIsRefusedAndTriedAgain()
    {
        // The service gets a function that reads this pointer anew, not the pointer itself, so the
        // assignment further down is enough to give it a client. Declared before the service, the
        // variable outlives it.
        std::shared_ptr<SupabaseClient> client;
        ProviderContainer& providers = m_ann->providers();
        CloudPresenceService service([&client]() { return client; }, providers.read(auditCloudClientProvider),
            *providers.read(settingsStoreProvider), *providers.read(currentCompanyProvider),
            CloudPresenceService::Options{});
        const Result<std::monostate> refused = QCoro::waitFor(service.start());
        QVERIFY(!refused);
        // The refusal has to come as an error value of this kind, and no channel may be left from
        // the attempt.
        QCOMPARE(refused.error().kind, Error::Kind::Usage);
        QVERIFY(!service.isStarted());
        QVERIFY(m_ann->client().realtime().channels().isEmpty());

        // The device's own client, not owned here.
        client = std::shared_ptr<SupabaseClient>(&m_ann->client(), [](SupabaseClient*) {});
        QVERIFY(QCoro::waitFor(service.start()).ok());
        QVERIFY(service.isStarted());
        QTRY_COMPARE(service.collaborationState().onlineUsers.size(), 1);
    }

    // Demo mode joins nothing: the sample team is what it shows, until demo mode ends.
    void demoCompanyJoinsNothingAndShowsItsTeam()
    {
        becomeDemoCompany();
        auto service = presence();
        // Attached before the start, because the number of publications is checked: one for each
        // start, the second even though the team is unchanged.
        QSignalSpy published(service.get(), &PresenceService::collaborationStream);
        QCoro::waitFor(service->start());
        QVERIFY(!std::static_pointer_cast<CloudPresenceService>(service)->isStarted());
        QVERIFY(m_ann->client().realtime().channels().isEmpty());
        QCOMPARE(m_standIn->webSocketConnectionCount(), 0);
        QCOMPARE(published.size(), 1);
        const QList<Collaborator> team = service->collaborationState().onlineUsers;
        QCOMPARE(team.size(), 2);
        for (const Collaborator& member : team) {
            // The device id follows from the name: a member called Maya has to be
            // demo_device_maya. All members share one audit, which must not be empty.
            QCOMPARE(member.deviceId, QStringLiteral("demo_device_") + member.userName.toLower());
            QCOMPARE(member.projectId, team.first().projectId);
        }
        QVERIFY(team.first().projectId && !team.first().projectId->isEmpty());

        // A second start tells the same team again, for a screen that listens only since; the review
        // login's seed replaces it.
        QCoro::waitFor(service->start());
        QCOMPARE(published.size(), 2);
        QCOMPARE(published.last().first().value<CollaborationState>().onlineUsers, team);
        service->publishOnlineUsers(demoTeam());
        QCOMPARE(service->collaborationState().onlineUsers, demoTeam());

        AppSettings signedOut;
        signedOut.deviceId = m_ann->settings().load().deviceId;
        m_ann->settings().save(signedOut);
        // Read without waiting: saving the signed-out settings must have emptied the team by the
        // time save() returns. A team published afterwards is not taken up either.
        QVERIFY(service->collaborationState().onlineUsers.isEmpty());
        service->publishOnlineUsers(demoTeam());
        QVERIFY(service->collaborationState().onlineUsers.isEmpty());
        QCOMPARE(m_standIn->webSocketConnectionCount(), 0);
    }

    // A presence started for a real company leaves it for the demo company, and then shows the team the
    // review login publishes.
    void realCompanyPresenceGivesWayToTheDemoTeam()
    {
        auto service = presence();
        QCoro::waitFor(service->start());
        // Publishing replaces the online users for a real company too, while the connection stays
        // up.
        service->publishOnlineUsers(demoTeam());
        QCOMPARE(service->collaborationState().onlineUsers, demoTeam());
        QVERIFY(service->collaborationState().isConnected);

        becomeDemoCompany();
        // The old team must be gone as soon as the settings are saved. Leaving the channel takes a
        // round of messages, so only that is waited for.
        QVERIFY(service->collaborationState().onlineUsers.isEmpty());
        QTRY_VERIFY(m_ann->client().realtime().channels().isEmpty());
        service->publishOnlineUsers(demoTeam());
        QCOMPARE(service->collaborationState().onlineUsers, demoTeam());
        // Publishing the demo team must not make the service join again.
        QVERIFY(m_ann->client().realtime().channels().isEmpty());
    }
};

QTEST_MAIN(TestPresence)
#include "tst_presence.moc"
