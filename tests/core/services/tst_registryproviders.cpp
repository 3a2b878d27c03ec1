/*
 * Follows the device tag from a settings file through the store and the settings notifier to a
 * listener. Registry builds the chain on a temporary directory, and followDeviceTag copies each
 * published tag into a variable that the tests watch. The first load finishes later, through the
 * event loop, so the tests wait for it; a later save reaches the listeners before save returns.
 */
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/settings/SettingsStore.h"

// The settings state of the register on a real settings store: the device's tag as each container's
// settings notifier publishes it, from the first load and after every save.
namespace {

// Keeps the container's settings notifier alive and writes the device tag of each state it publishes.
ProviderSubscription followDeviceTag(ProviderContainer& providers, std::optional<QString>* latest)
{
    // The caller must keep the returned subscription, since it is what holds the notifier.
    ProviderSubscription held = providers.hold(settingsProvider, nullptr);
    auto& settings = providers.notifier(settingsProvider);
    *latest = settings.state().deviceTag();
    // The lambda writes through latest, so that variable has to live as long as the notifier can
    // still publish.
    QObject::connect(&settings, &NotifierBase::changed, &settings,
        [latest, &settings] { *latest = settings.state().deviceTag(); });
    return held;
}

// The member order matters: members are destroyed from last to first, so the container goes before
// the store it points to, and the store before the directory with its file.
struct Registry
{
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<ProviderContainer> providers;

    explicit Registry(const std::optional<AppSettings>& stored)
    {
        store = std::make_unique<SettingsStore>(
            std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat));
        // Saved before the container exists, so the first load already finds these settings.
        if (stored) {
            store->save(*stored);
        }
        providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            settingsStoreProvider.overrideWithValue(store.get()),
        });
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
    // Keeps anything that uses the standard paths away from the user's own directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void deviceIdIsTheTagOfTheLoadedSettings_data()
    {
        QTest::addColumn<std::optional<QString>>("userName");
        QTest::addColumn<QString>("tag");
        // The tag joins name and device id with an underscore; with an empty or missing name it is
        // the device id alone.
        QTest::newRow("named user") << std::optional<QString>("Dana") << QStringLiteral("Dana_dev-1");
        QTest::newRow("empty name") << std::optional<QString>("") << QStringLiteral("dev-1");
        QTest::newRow("no name") << std::optional<QString>() << QStringLiteral("dev-1");
    }
    void deviceIdIsTheTagOfTheLoadedSettings()
    {
        QFETCH(std::optional<QString>, userName);
        QFETCH(QString, tag);
        Registry registry(settingsOf(userName, QStringLiteral("dev-1")));
        // Starts with a value that is neither expected result, so the empty one seen next must
        // have been written by followDeviceTag.
        std::optional<QString> deviceId = QStringLiteral("unset");
        auto sub = followDeviceTag(*registry.providers, &deviceId);
        // None while the settings are still loading.
        QCOMPARE(deviceId, std::optional<QString>());
        QTRY_COMPARE(deviceId, std::optional<QString>(tag));
    }

    void deviceIdFollowsASaveOfTheSettings()
    {
        Registry registry(settingsOf(QStringLiteral("Dana"), QStringLiteral("dev-1")));
        std::optional<QString> deviceId;
        auto sub = followDeviceTag(*registry.providers, &deviceId);
        QTRY_COMPARE(deviceId, std::optional<QString>("Dana_dev-1"));
        registry.store->save(settingsOf(QStringLiteral("Sam"), QStringLiteral("dev-1")));
        // Compared without waiting, so the save has to publish the new tag directly.
        QCOMPARE(deviceId, std::optional<QString>("Sam_dev-1"));
    }

    void everyListenerOfTheStoreFollowsASave()
    {
        Registry registry(settingsOf(QStringLiteral("Dana"), QStringLiteral("dev-1")));
        // A second container on the same store has a notifier of its own, so a save must reach
        // both and not only the first.
        ProviderContainer other({settingsStoreProvider.overrideWithValue(registry.store.get())});
        std::optional<QString> first;
        std::optional<QString> second;
        auto sub = followDeviceTag(*registry.providers, &first);
        auto otherSub = followDeviceTag(other, &second);
        QTRY_COMPARE(first, std::optional<QString>("Dana_dev-1"));
        QTRY_COMPARE(second, std::optional<QString>("Dana_dev-1"));
        registry.store->save(settingsOf(QStringLiteral("Sam"), QStringLiteral("dev-1")));
        QCOMPARE(first, std::optional<QString>("Sam_dev-1"));
        QCOMPARE(second, std::optional<QString>("Sam_dev-1"));
    }
};

QTEST_MAIN(TestRegistryProviders)
#include "tst_registryproviders.moc"
