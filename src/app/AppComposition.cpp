#include "app/AppComposition.h"

#include "cloud/sync/SupabaseAuditCloudClient.h"
#include "core/database/DatabaseService.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/state/CoreProviders.h"
#include "core/state/services/AuthService.h"
#include "core/state/services/ServiceProviders.h"
#include "cloud/connectivity/NetworkConnectivityMonitor.h"
#include "core/providers/Provider.h"

namespace {

// A free coroutine rather than a coroutine lambda: the frame then owns the service it awaits.
QCoro::Task<> refreshSession(std::shared_ptr<AuthService> auth)
{
    if (!auth)
        co_return;
    auto refresh = auth->silentRefresh();
    co_await refresh;
}

} // namespace

std::vector<ProviderOverride> applicationOverrides()
{
    // Held by the overrides, so they outlive every value of the container that refers to them.
    auto store = std::make_shared<SettingsStore>();
    auto database = std::make_shared<DatabaseService>(DatabaseService::defaultOptions());
    auto company = std::make_shared<CurrentCompany>();
    return {
        settingsStoreProvider.overrideWith([store](Ref&) { return store.get(); }),
        localDbProvider.overrideWith([database](Ref&) { return database.get(); }),
        currentCompanyProvider.overrideWith([company](Ref&) { return company.get(); }),
        auditCloudClientProvider.overrideWith([](Ref& ref) -> std::shared_ptr<AuditCloudClient> {
            auto auth = ref.read(authServiceProvider);
            return std::make_shared<SupabaseAuditCloudClient>([auth]() { return refreshSession(auth); });
        }),
        connectivityMonitorProvider.overrideWith([](Ref&) -> std::shared_ptr<ConnectivityMonitor> {
            return std::make_shared<NetworkConnectivityMonitor>();
        }),
    };
}
