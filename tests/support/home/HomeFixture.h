#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "core/controllers/ProjectsNotifier.h"
#include "core/database/DatabaseService.h"
#include "core/providers/ProviderContainer.h"
#include "core/services/LastOpenedAuditStore.h"
#include "core/settings/SettingsStore.h"
#include "model/CloudAudit.h"
#include "model/Project.h"
#include "support/AuditFixture.h"
#include "support/FakeAuditCloudClient.h"
#include "support/screens/ScreenHarness.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakePresenceService.h"
#include "ui/router/Navigator.h"

class ConnectivityMonitor;
class HomeScreen;
class SyncEngine;

// The home screen in the screen harness, signed out until a test saves its settings: a real database,
// settings store and preferences on a temporary folder, real repositories, and fakes of live sync,
// presence, the sync engine and the cloud tables. Every page but home is a plain page named "page " and
// its location.
class HomeFixture : public ScreenHarness
{
public:
    HomeFixture();

    // A signed-in auditor of the company "Acme Lighting"; changes apply on top.
    AppSettings signedIn(const AppSettingsChanges& changes = {}) const;
    void saveSettings(const AppSettings& settings);

    // An own audit of the signed-in auditor on this device, saved through the repository.
    Project addAudit(const QString& name, AuditStatus status, const ProjectChanges& changes = {});
    static CloudAudit teamAudit(const QString& id, const QString& name, const QString& creator,
        AuditStatus status = AuditStatus::inProgress);

    // Opens the navigator on "/" and runs the event loop until the home screen has loaded.
    HomeScreen* open(QSize size = {900, 1400});
    // A new run of the program: the preferences stay, the run's flags do not.
    void restartRun();
    void settle(int turns = 20);
    // The settings store of this fixture's preferences, as another part of the program would see it.
    QString preferencesFile() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }

    // The one local store of the tests: the temporary folder, database, preferences and repositories.
    AuditFixture& local = *fx;
    QTemporaryDir& m_dir = local.dir;
    DatabaseService* database = &local.database;
    SettingsStore* store = &local.settings;
    std::shared_ptr<FakeAuditCloudClient> cloud = local.cloud;
    // When set before open(), the screen reaches the cloud tables through this client instead of the fake.
    std::shared_ptr<AuditCloudClient> cloudClient;
    std::shared_ptr<LastOpenedAuditStore> lastOpened;
    // When set before open(), in place of the fake sync engine and the unconfigured connectivity.
    std::shared_ptr<SyncEngine> syncEngine;
    std::shared_ptr<ConnectivityMonitor> connectivity;
    // When set before open(), in place of the audit list's own waits.
    std::optional<ProjectsNotifier::Options> projectsOptions;
    HomeScreen* home = nullptr;

private:
    // What this fixture puts in place of the harness's services, made when the providers are.
    std::vector<ProviderOverride> homeProviders() const;
};
