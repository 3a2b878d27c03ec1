#include "core/services/ServiceProviders.h"

#include "core/services/AuthService.h"
#include "core/services/CompanyValidationController.h"
#include "core/services/CoreProviders.h"
#include "core/services/DeviceSessionService.h"
#include "core/services/LiveSyncService.h"
#include "core/services/PhotoPass.h"
#include "core/services/PresenceService.h"
#include "core/services/SyncController.h"
#include "core/services/SyncEngine.h"
#include "core/settings/AccountDeployment.h"

namespace {

constexpr auto Kept = ProviderLifetime::Kept;
constexpr auto AD = ProviderLifetime::AutoDispose;

} // namespace

// A default-constructed deployment, not AccountDeployment::load(), so building it reads neither
// accounts.json nor the environment and leaves the demo prefix and review account unset.
const Provider<std::shared_ptr<const AccountDeployment>> accountDeploymentProvider(
    "accountDeploymentProvider", Kept, [](Ref&) { return std::make_shared<const AccountDeployment>(); });

const Provider<std::shared_ptr<AuthService>> authServiceProvider("authServiceProvider", Kept,
    [](Ref&) -> std::shared_ptr<AuthService> { return std::make_shared<UnconfiguredAuthService>(); });

const Provider<std::shared_ptr<DeviceSessionService>> deviceSessionServiceProvider(
    "deviceSessionServiceProvider", Kept, [](Ref&) -> std::shared_ptr<DeviceSessionService> {
        return std::make_shared<UnconfiguredDeviceSessionService>();
    });

const Provider<std::shared_ptr<PresenceService>> presenceServiceProvider("presenceServiceProvider", Kept,
    [](Ref&) -> std::shared_ptr<PresenceService> { return std::make_shared<UnconfiguredPresenceService>(); });

const Provider<std::shared_ptr<CompanyValidationController>> companyValidationControllerProvider(
    "companyValidationControllerProvider", Kept, [](Ref&) -> std::shared_ptr<CompanyValidationController> {
        return std::make_shared<UnconfiguredCompanyValidationController>();
    });

const Provider<std::shared_ptr<PhotoPass>> photoPassProvider("photoPassProvider", Kept,
    [](Ref&) -> std::shared_ptr<PhotoPass> { return std::make_shared<UnconfiguredPhotoPass>(); });

const Provider<std::shared_ptr<SyncEngine>> syncEngineProvider("syncEngineProvider", Kept,
    [](Ref&) -> std::shared_ptr<SyncEngine> { return std::make_shared<UnconfiguredSyncEngine>(); });

const Provider<std::shared_ptr<SyncController>> syncControllerProvider(
    "syncControllerProvider", AD, [](Ref& ref) {
        // The controller stores both shared pointers, so it goes on using the engine it was built
        // with and keeps that engine alive as long as it lives itself.
        return std::make_shared<SyncController>(ref.watch(syncQueueProvider), ref.read(syncEngineProvider));
    });

const Provider<std::shared_ptr<LiveSyncService>> liveSyncProvider("liveSyncProvider", Kept,
    [](Ref&) -> std::shared_ptr<LiveSyncService> { return std::make_shared<UnconfiguredLiveSyncService>(); });

QHash<QString, QList<Collaborator>> collaboratorsByAudit(const QList<Collaborator>& online)
{
    QHash<QString, QList<Collaborator>> byAudit;
    for (const Collaborator& c : online) {
        // operator[] creates the list on first use, so an audit nobody views has no key rather
        // than an empty list. Viewers of A, none, B, A give A two entries and B one; the order of
        // the keys is unspecified.
        if (c.projectId) {
            byAudit[*c.projectId].append(c);
        }
    }
    return byAudit;
}

int otherUsersOnlineCount(const QList<Collaborator>& online, const std::optional<QString>& ownDeviceId)
{
    int others = 0;
    for (const Collaborator& c : online) {
        // Entries are counted, not distinct people or devices: ids d1, d2, d2 with own id d1 give
        // 2. When the own id is unset, a collaborator with a device id always counts.
        if (c.deviceId != ownDeviceId) {
            ++others;
        }
    }
    return others;
}
