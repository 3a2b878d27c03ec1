/*
 * Supplies the provider overrides for the running application, binding the connectivity monitor to
 * the implementation that watches the platform's network.
 */
#include "core/app/AppComposition.h"

#include "core/state/CoreProviders.h"
#include "platform/connectivity/NetworkConnectivityMonitor.h"
#include "platform/providers/Provider.h"

std::vector<ProviderOverride> applicationOverrides()
{
    return {
        connectivityMonitorProvider.overrideWith([](Ref&) -> std::shared_ptr<ConnectivityMonitor> {
            return std::make_shared<NetworkConnectivityMonitor>();
        }),
    };
}
