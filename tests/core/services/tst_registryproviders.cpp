#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/SettingsStore.h"
#include "support/services/FakePresenceService.h"

// The derived providers of the register that combine the settings with presence and the team list,
// seen through a container on a real settings store.
namespace {

Collaborator online(const QString& name, const QString& device, std::optional<QString> project)
{
    return {name, device, std::move(project)};
}

CloudAudit audit(const QString& id, bool active, bool teamEditing)
{
    CloudAudit a;
    a.id = id;
    a.name = id;
    a.isCollaborationActive = active;
    a.allowTeamEditing = teamEditing;
    return a;
}

struct Registry
{
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<FakePresenceService> presence = std::make_shared<FakePresenceService>();
    std::unique_ptr<ProviderContainer> providers;

    explicit Registry(const std::optional<AppSettings>& stored)
    {
        store = std::make_unique<SettingsStore>(
            std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat));
        if (stored) {
            store->save(*stored);
        }
        providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            settingsStoreProvider.overrideWithValue(store.get()),
            presenceServiceProvider.overrideWithValue(presence),
        });
    }

    // Keeps the provider alive and returns its latest value through the pointer.
    template <typename P, typename V> ProviderSubscription follow(const P& provider, V* latest)
    {
        return providers->listen(
            provider, nullptr, [latest](const V& v) { *latest = v; }, ListenMode::FireImmediately);
    }
};

AppSettings settingsOf(std::optional<QString> userName, const QString& deviceId)
{
    AppSettings s;
    s.userName = std::move(userName);
    s.deviceId = deviceId;
    return s;
}

} // namespace

class TestRegistryProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void deviceIdIsTheTagOfTheLoadedSettings_data()
    {
        QTest::addColumn<std::optional<QString>>("userName");
        QTest::addColumn<QString>("tag");
        QTest::newRow("named user") << std::optional<QString>("Dana") << QStringLiteral("Dana_dev-1");
        QTest::newRow("empty name") << std::optional<QString>("") << QStringLiteral("dev-1");
        QTest::newRow("no name") << std::optional<QString>() << QStringLiteral("dev-1");
    }
    void deviceIdIsTheTagOfTheLoadedSettings()
    {
        QFETCH(std::optional<QString>, userName);
        QFETCH(QString, tag);
        Registry registry(settingsOf(userName, QStringLiteral("dev-1")));
        std::optional<QString> deviceId = QStringLiteral("unset");
        auto sub = registry.follow(deviceIdProvider, &deviceId);
        // None while the settings are still loading.
        QCOMPARE(deviceId, std::optional<QString>());
        QTRY_COMPARE(deviceId, std::optional<QString>(tag));
    }

    void deviceIdFollowsASaveOfTheSettings()
    {
        Registry registry(settingsOf(QStringLiteral("Dana"), QStringLiteral("dev-1")));
        std::optional<QString> deviceId;
        auto sub = registry.follow(deviceIdProvider, &deviceId);
        QTRY_COMPARE(deviceId, std::optional<QString>("Dana_dev-1"));
        registry.store->save(settingsOf(QStringLiteral("Sam"), QStringLiteral("dev-1")));
        QCOMPARE(deviceId, std::optional<QString>("Sam_dev-1"));
    }

    void everyListenerOfTheStoreFollowsASave()
    {
        Registry registry(settingsOf(QStringLiteral("Dana"), QStringLiteral("dev-1")));
        ProviderContainer other({settingsStoreProvider.overrideWithValue(registry.store.get()),
            presenceServiceProvider.overrideWithValue(registry.presence)});
        std::optional<QString> first;
        std::optional<QString> second;
        auto sub = registry.follow(deviceIdProvider, &first);
        auto otherSub = other.listen(
            deviceIdProvider, nullptr, [&second](const std::optional<QString>& v) { second = v; },
            ListenMode::FireImmediately);
        QTRY_COMPARE(first, std::optional<QString>("Dana_dev-1"));
        QTRY_COMPARE(second, std::optional<QString>("Dana_dev-1"));
        registry.store->save(settingsOf(QStringLiteral("Sam"), QStringLiteral("dev-1")));
        QCOMPARE(first, std::optional<QString>("Sam_dev-1"));
        QCOMPARE(second, std::optional<QString>("Sam_dev-1"));
    }

    void otherUsersAreCountedByDeviceIdWhileTheTagCarriesTheName()
    {
        // The user's name makes the tag differ from the device id that presence reports.
        Registry registry(settingsOf(QStringLiteral("Me"), QStringLiteral("dev-1")));
        int others = -1;
        QHash<QString, QList<Collaborator>> byAudit;
        auto othersSub = registry.follow(otherUsersOnlineProvider, &others);
        auto byAuditSub = registry.follow(collaboratorsByAuditProvider, &byAudit);
        std::optional<QString> deviceId;
        auto deviceSub = registry.follow(deviceIdProvider, &deviceId);
        QTRY_VERIFY(deviceId.has_value());

        CollaborationState alone;
        alone.onlineUsers = {online("Me", "dev-1", "p1")};
        Q_EMIT registry.presence->collaborationStream(alone);
        QCOMPARE(others, 0);
        QCOMPARE(byAudit.value("p1").size(), 1);

        CollaborationState team;
        team.onlineUsers = {
            online("Me", "dev-1", "p1"), online("Dana", "dev-2", "p1"), online("Sam", "dev-3", std::nullopt)};
        Q_EMIT registry.presence->collaborationStream(team);
        QCOMPARE(others, 2);
        QCOMPARE(byAudit.value("p1").size(), 2);
        QCOMPARE(byAudit.size(), 1);
    }

    void liveAuditsAreTheVisibleTeamAuditsInALiveSession()
    {
        AppSettings limited = settingsOf(QStringLiteral("Me"), QStringLiteral("dev-1"));
        limited.accessType = AccessType::limited;
        limited.allowedProjectIds = {QStringLiteral("live"), QStringLiteral("quiet"), QStringLiteral("solo")};
        Registry registry(limited);
        QList<CloudAudit> live;
        auto sub = registry.follow(liveAuditsProvider, &live);
        std::optional<QString> deviceId;
        auto deviceSub = registry.follow(deviceIdProvider, &deviceId);
        QTRY_VERIFY(deviceId.has_value());

        registry.providers->notifier(cloudAuditsProvider)
            .applyCloudAudits({audit("live", true, true), audit("hidden", true, true),
                audit("quiet", false, true), audit("solo", true, false)});
        QCOMPARE(live.size(), 1);
        QCOMPARE(live.first().id, QStringLiteral("live"));
    }
};

QTEST_MAIN(TestRegistryProviders)
#include "tst_registryproviders.moc"
