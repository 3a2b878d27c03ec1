#include "app/AppComposition.h"

#include "cloud/sync/SupabaseAuditCloudClient.h"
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
    return {
        auditCloudClientProvider.overrideWith([](Ref& ref) -> std::shared_ptr<AuditCloudClient> {
            auto auth = ref.read(authServiceProvider);
            return std::make_shared<SupabaseAuditCloudClient>([auth]() { return refreshSession(auth); });
        }),
        connectivityMonitorProvider.overrideWith([](Ref&) -> std::shared_ptr<ConnectivityMonitor> {
            return std::make_shared<NetworkConnectivityMonitor>();
        }),
    };
}
