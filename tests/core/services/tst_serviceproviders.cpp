#include <QTest>

#include "core/services/CoreProviders.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncEngine.h"
#include "support/services/FakePresenceService.h"
#include "support/services/FakeSyncEngine.h"

namespace {

Collaborator online(const QString& name, std::optional<QString> device, std::optional<QString> project)
{
    return {name, std::move(device), std::move(project)};
}

} // namespace

Q_DECLARE_METATYPE(QList<Collaborator>)

class TestServiceProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void currentSyncStatusFollowsEventsAndFallsBackToTheEngine()
    {
        auto engine = std::make_shared<FakeSyncEngine>();
        engine->current = SyncStatus::offline;
        ProviderContainer providers({syncEngineProvider.overrideWithValue(engine)});
        QList<SyncStatus> seen;
        auto sub = providers.listen(
            currentSyncStatusProvider, nullptr, [&seen](const SyncStatus& s) { seen << s; },
            ListenMode::FireImmediately);
        Q_EMIT engine->statusStream(SyncStatus::syncing);
        Q_EMIT engine->statusStream(SyncStatus::success);
        QCOMPARE(seen, QList<SyncStatus>({SyncStatus::offline, SyncStatus::syncing, SyncStatus::success}));
    }

    void onlineCollaboratorsAreEmptyUntilPresenceSpeaks()
    {
        auto presence = std::make_shared<FakePresenceService>();
        ProviderContainer providers({presenceServiceProvider.overrideWithValue(presence)});
        QList<int> sizes;
        auto sub = providers.listen(
            onlineCollaboratorsProvider, nullptr,
            [&sizes](const QList<Collaborator>& c) { sizes << static_cast<int>(c.size()); },
            ListenMode::FireImmediately);
        CollaborationState state;
        state.onlineUsers = {online("Dana", "d1", "p1"), online("Sam", "d2", std::nullopt)};
        Q_EMIT presence->collaborationStream(state);
        QCOMPARE(sizes, QList<int>({0, 2}));
    }

    void collaboratorsAreGroupedByTheAuditTheyView()
    {
        const auto byAudit = collaboratorsByAudit({online("Dana", "d1", "p1"),
            online("Sam", "d2", std::nullopt), online("Lee", "d3", "p2"), online("Kim", "d4", "p1")});
        QCOMPARE(byAudit.size(), 2);
        QCOMPARE(byAudit.value("p1"),
            QList<Collaborator>({online("Dana", "d1", "p1"), online("Kim", "d4", "p1")}));
        QCOMPARE(byAudit.value("p2").size(), 1);
    }

    void otherUsersOnline_data()
    {
        QTest::addColumn<QList<Collaborator>>("collaborators");
        QTest::addColumn<int>("others");
        QTest::newRow("nobody") << QList<Collaborator>() << 0;
        QTest::newRow("only this device") << QList<Collaborator>({online("Me", "dev-1", std::nullopt)}) << 0;
        QTest::newRow("two others") << QList<Collaborator>(
            {online("Me", "dev-1", "p"), online("Dana", "dev-2", "p"), online("Sam", "dev-3", {})})
                                    << 2;
        QTest::newRow("without a device id") << QList<Collaborator>({online("Ghost", std::nullopt, {})}) << 1;
    }
    void otherUsersOnline()
    {
        QFETCH(QList<Collaborator>, collaborators);
        QFETCH(int, others);
        QCOMPARE(otherUsersOnlineCount(collaborators, QStringLiteral("dev-1")), others);
    }
};

QTEST_GUILESS_MAIN(TestServiceProviders)
#include "tst_serviceproviders.moc"
