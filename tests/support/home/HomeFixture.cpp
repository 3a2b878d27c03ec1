/*
 * Runs the home screen in the screen harness on the local database and settings of the audit
 * fixture. A test saves its settings, adds audits and sets the replacement services first, then
 * calls open(), because homeProviders() reads those fields when the providers are made.
 * restartRun() closes the screen and reads the preferences file through a new store, which leaves
 * the saved data in place.
 */
#include "support/home/HomeFixture.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include "core/repositories/ProjectRepository.h"
#include "core/repositories/SyncQueue.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "screens/home/HomeScreen.h"
#include "shell/AppRouteTable.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppFonts.h"

namespace {

QList<RouteDefinition> homeRoutes()
{
    QList<RouteDefinition> routes = AppRoutes::appRouteTable();
    // Pages other than home are plain pages here, so that tests see where the screen went.
    for (RouteDefinition& route : routes) {
        // Replaces just the builder, so the app's own patterns still decide which page a location
        // leads to.
        if (route.pattern != AppRoutes::home)
            route.build = ScreenHarness::stubRoute(route.pattern, QStringLiteral("page ")).build;
    }
    return routes;
}

} // namespace

// The harness is constructed before the members that homeProviders() reads, so the callback must
// not run until this constructor has finished.
HomeFixture::HomeFixture()
    : ScreenHarness({.routes = homeRoutes(),
        .moreProviders = [this](const ScreenHarness&) { return homeProviders(); },
        .signedOut = true,
        .openNow = false})
{
    // Sends QStandardPaths to test locations, away from the folders of the user who runs the
    // tests.
    QStandardPaths::setTestModeEnabled(true);
    lastOpened = std::make_shared<LastOpenedAuditStore>(
        std::make_unique<QSettings>(preferencesFile(), QSettings::IniFormat));
}

// Builds the settings without storing them; pass the result to saveSettings() to sign in. The
// device id comes from the store, so it agrees with what the program reads there.
AppSettings HomeFixture::signedIn(const AppSettingsChanges& changes) const
{
    AppSettings settings;
    settings.deviceId = store->deviceId();
    settings = settings.copyWith({.companyCode = "ACME",
        .companyId = "c-acme",
        .companySchema = "acme",
        .companyName = "Acme Lighting",
        .userName = "Ana Lopez",
        .userEmail = "ana@acme.test",
        .isConnected = true,
        .companyUserId = "u-ana"});
    // Applied last, so a test's changes win over the values above.
    return settings.copyWith(changes);
}

void HomeFixture::saveSettings(const AppSettings& settings)
{
    store->save(settings);
}

// Takes device and creator from the stored settings, so save the sign-in first. Otherwise the name
// falls back to "Ana Lopez" and the creator's user id stays unset.
Project HomeFixture::addAudit(const QString& name, AuditStatus status, const ProjectChanges& changes)
{
    const AppSettings settings = store->load();
    Project project;
    project.name = name;
    project.status = status;
    project.deviceId = settings.deviceTag();
    project.creatorName = settings.userName.value_or("Ana Lopez");
    project.creatorUserId = settings.companyUserId;
    project = project.copyWith(changes);
    SyncQueue queue(*database);
    // With no cloud client, the repository can't write the audit to the fake cloud tables from
    // here.
    ProjectRepository(queue, nullptr).createProject(project);
    return project;
}

CloudAudit HomeFixture::teamAudit(
    const QString& id, const QString& name, const QString& creator, AuditStatus status)
{
    CloudAudit audit;
    audit.id = id;
    audit.name = name;
    audit.creatorName = creator;
    audit.deviceId = creator + "_other";
    audit.status = status;
    audit.updatedAt = QDateTime::currentDateTimeUtc();
    return audit;
}

// Overrides a service when its field is set; the others stay as the harness provides them.
std::vector<ProviderOverride> HomeFixture::homeProviders() const
{
    std::vector<ProviderOverride> overrides{lastOpenedAuditStoreProvider.overrideWithValue(lastOpened)};
    if (cloudClient) {
        overrides.push_back(auditCloudClientProvider.overrideWithValue(cloudClient));
        // The team's audits are read through the audit repository: it reaches the same client.
        overrides.push_back(projectRepositoryProvider.overrideWithValue(
            std::make_shared<ProjectRepository>(local.queue, cloudClient.get())));
    }
    if (syncEngine)
        overrides.push_back(syncEngineProvider.overrideWithValue(syncEngine));
    if (connectivity)
        overrides.push_back(connectivityMonitorProvider.overrideWithValue(connectivity));
    if (projectsOptions)
        overrides.push_back(projectsOptionsProvider.overrideWithValue(*projectsOptions));
    return overrides;
}

HomeScreen* HomeFixture::open(QSize size)
{
    AppFonts::registerFonts();
    m_options.window = size;
    ScreenHarness::open();
    settle();
    // Null when the page that came up is not the home screen, so a test should check it before
    // use.
    home = qobject_cast<HomeScreen*>(navigator->currentPage());
    return home;
}

void HomeFixture::restartRun()
{
    // Closes the screen before its store is replaced, and clears the pointer so that it doesn't
    // outlive the page.
    close();
    home = nullptr;
    lastOpened = std::make_shared<LastOpenedAuditStore>(
        std::make_unique<QSettings>(preferencesFile(), QSettings::IniFormat));
}

// Runs a fixed number of turns and doesn't wait for time to pass, so work behind a longer timer
// may still be pending afterwards.
void HomeFixture::settle(int turns)
{
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents();
        // processEvents() leaves deleteLater() deletions alone, so they are delivered explicitly;
        // otherwise closed pages would linger.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
