#include "support/BackendTestClient.h"

#include "support/BackendStandIn.h"

SupabaseClientOptions fastBackendOptions()
{
    SupabaseClientOptions options;
    options.requestTimeout = std::chrono::milliseconds(10000);
    options.realtime.pushTimeout = std::chrono::milliseconds(2000);
    options.realtime.reconnectDelays = {std::chrono::milliseconds(20), std::chrono::milliseconds(50)};
    return options;
}

std::shared_ptr<SupabaseClient> makeStandInClient(
    const BackendStandIn& standIn, SupabaseClientOptions options)
{
    auto created = SupabaseClient::create(
        BackendConfig{standIn.url().toString(), standIn.anonKey()}, std::move(options));
    // A failed creation becomes null and its error is dropped, so callers learn only that it
    // failed.
    return created ? std::move(created).value() : nullptr;
}
