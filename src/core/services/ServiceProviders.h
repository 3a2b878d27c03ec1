#pragma once

// The providers of the account, sync and live-collaboration services. Each holds a do-nothing
// stand-in (an unconfigured device) until the application view supplies the real service; the
// screens never know which one they got.
//   auto live = providers.read(liveSyncProvider);                      // std::shared_ptr<LiveSyncService>
//   connect(providers.read(syncEngineProvider).get(), &SyncEngine::statusStream, this, &X::showStatus);

#include <memory>

#include "core/providers/Provider.h"
#include "core/services/CollaborationState.h"
#include "model/SessionEnums.h"

struct AccountDeployment;
class AuthService;
class CompanyValidationController;
class DeviceSessionService;
class LiveSyncService;
class PhotoPass;
class PresenceService;
class SyncController;
class SyncEngine;

// The deployment's portal, demo prefix and review account; empty (no portal, no review account) unless
// the composition reads them.
extern const Provider<std::shared_ptr<const AccountDeployment>> accountDeploymentProvider;
extern const Provider<std::shared_ptr<AuthService>> authServiceProvider;
extern const Provider<std::shared_ptr<DeviceSessionService>> deviceSessionServiceProvider;
extern const Provider<std::shared_ptr<PresenceService>> presenceServiceProvider;
extern const Provider<std::shared_ptr<CompanyValidationController>> companyValidationControllerProvider;
extern const Provider<std::shared_ptr<PhotoPass>> photoPassProvider;
extern const Provider<std::shared_ptr<SyncEngine>> syncEngineProvider;
extern const Provider<std::shared_ptr<SyncController>> syncControllerProvider;
extern const Provider<std::shared_ptr<LiveSyncService>> liveSyncProvider;

// Per audit id, the online collaborators viewing it, in list order; those without an audit are left out.
QHash<QString, QList<Collaborator>> collaboratorsByAudit(const QList<Collaborator>& online);
// How many online collaborators report a device id other than this device's.
int otherUsersOnlineCount(const QList<Collaborator>& online, const std::optional<QString>& ownDeviceId);
