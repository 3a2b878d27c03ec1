#pragma once

// The providers of the local data layer: the settings store, the database, the sync queue, the cloud
// table client and the repositories, plus the derived values the screens share.
//   auto projects = providers.read(projectRepositoryProvider);        // std::shared_ptr<ProjectRepository>
//   CurrentCompany* company = providers.read(currentCompanyProvider);  // the one signed-in company
// Each repository value keeps alive the queue and client it was made with.

#include <memory>
#include <optional>

#include "core/providers/Provider.h"
#include "core/settings/CloudScope.h"

class AuditCloudClient;
class AreaRepository;
class ConnectivityMonitor;
class CurrentCompany;
class DatabaseService;
class FixtureRepository;
class PoleFloodRepository;
class PoleRepository;
class ProjectRepository;
class SettingsStore;
class SyncQueue;
class TemplateRepository;

// The one settings store, database service and current company of the application: the composition
// makes them and its overrides keep them for as long as the container lives; tests supply their own.
// Read without one, the store and the database throw std::logic_error. The company follows the store;
// without an override the container makes one that does.
extern const Provider<SettingsStore*> settingsStoreProvider;
extern const Provider<DatabaseService*> localDbProvider;
extern const Provider<CurrentCompany*> currentCompanyProvider;
extern const Provider<std::shared_ptr<SyncQueue>> syncQueueProvider;
// Empty until the application view supplies the client of the cloud layer.
extern const Provider<std::shared_ptr<AuditCloudClient>> auditCloudClientProvider;
extern const Provider<std::shared_ptr<ProjectRepository>> projectRepositoryProvider;
extern const Provider<std::shared_ptr<AreaRepository>> areaRepositoryProvider;
extern const Provider<std::shared_ptr<PoleRepository>> poleRepositoryProvider;
extern const Provider<std::shared_ptr<FixtureRepository>> fixtureRepositoryProvider;
extern const Provider<std::shared_ptr<PoleFloodRepository>> poleFloodRepositoryProvider;
extern const Provider<std::shared_ptr<TemplateRepository>> templateRepositoryProvider;

// The platform's connectivity monitor, made once per run; null until the application view supplies it.
extern const Provider<std::shared_ptr<ConnectivityMonitor>> connectivityMonitorProvider;
