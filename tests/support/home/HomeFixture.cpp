#include "support/home/HomeFixture.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/repositories/ProjectRepository.h"
#include "core/repositories/SyncQueue.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "screens/home/HomeScreen.h"
#include "shell/AppRouteTable.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppFonts.h"

HomeFixture::HomeFixture()
{
    QStandardPaths::setTestModeEnabled(true);
    lastOpened = std::make_shared<LastOpenedAuditStore>(
        std::make_unique<QSettings>(preferencesFile(), QSettings::IniFormat));
}

HomeFixture::~HomeFixture()
{
    setModalResponder({});
    window.reset();
    providers.reset();
}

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
    return settings.copyWith(changes);
}

void HomeFixture::saveSettings(const AppSettings& settings)
{
    store->save(settings);
}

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

ProviderContainer& HomeFixture::makeProviders()
{
    std::vector<ProviderOverride> overrides{
        settingsStoreProvider.overrideWithValue(store),
        localDbProvider.overrideWithValue(database),
        auditCloudClientProvider.overrideWithValue(
            cloudClient ? cloudClient : std::shared_ptr<AuditCloudClient>(cloud)),
        liveSyncProvider.overrideWithValue(live),
        presenceServiceProvider.overrideWithValue(presence),
        lastOpenedAuditStoreProvider.overrideWithValue(lastOpened),
    };
    if (syncEngine)
        overrides.push_back(syncEngineProvider.overrideWithValue(syncEngine));
    if (connectivity)
        overrides.push_back(connectivityMonitorProvider.overrideWithValue(connectivity));
    providers = std::make_unique<ProviderContainer>(std::move(overrides));
    return *providers;
}

HomeScreen* HomeFixture::open(QSize size)
{
    AppFonts::registerFonts();
    makeProviders();
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QList<RouteDefinition> routes = AppRoutes::appRouteTable();
    // Pages other than home are plain pages here, so that tests see where the screen went.
    for (RouteDefinition& route : routes) {
        if (route.pattern != AppRoutes::home) {
            route.build = [](const ScreenContext& c) -> QWidget* {
                auto* page = new QWidget;
                page->setObjectName("page " + c.route.location);
                return page;
            };
        }
    }
    navigator = new Navigator(providers.get(), routes, NavigatorOptions{0, 0}, window.get());
    layout->addWidget(navigator);
    window->resize(size);
    navigator->pushPage(AppRoutes::home);
    window->show();
    settle();
    home = qobject_cast<HomeScreen*>(navigator->currentPage());
    return home;
}

void HomeFixture::restartRun()
{
    window.reset();
    providers.reset();
    home = nullptr;
    lastOpened = std::make_shared<LastOpenedAuditStore>(
        std::make_unique<QSettings>(preferencesFile(), QSettings::IniFormat));
}

void HomeFixture::settle(int turns)
{
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
