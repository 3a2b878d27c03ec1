/*
 * Holds one shared client and its configuration for the process. initBackendOnce fills both, and
 * the readers hand out copies of the pointer or an error.
 */
#include "cloud/backend/BackendClient.h"

#include "cloud/backend/SupabaseClient.h"

// The holder is created on first use, so it does not depend on the order in which static objects
// are initialised.
std::shared_ptr<SupabaseClient>& BackendClient::slot()
{
    static std::shared_ptr<SupabaseClient> client;
    return client;
}

std::optional<BackendConfig>& BackendClient::configSlot()
{
    static std::optional<BackendConfig> config;
    return config;
}

bool BackendClient::isInitialized()
{
    return slot() != nullptr;
}

BackendResult<std::shared_ptr<SupabaseClient>> BackendClient::current()
{
    if (!slot())
        return Error::usage(QString::fromUtf8(kBackendNotInitializedMessage));
    return slot();
}

std::shared_ptr<SupabaseClient> BackendClient::sharedClient()
{
    return slot();
}

std::optional<BackendConfig> BackendClient::config()
{
    return configSlot();
}

void BackendClient::resetForTests()
{
    slot().reset();
    configSlot().reset();
}

BackendStatus initBackendOnce(const BackendConfig& config, SupabaseClientOptions options)
{
    if (BackendClient::slot())
        return BackendStatus::success();
    auto created = SupabaseClient::create(config, std::move(options));
    if (!created)
        return created.error();
    // Both are written after creation succeeded, so a configuration is never held without its
    // client.
    BackendClient::slot() = std::move(created).value();
    BackendClient::configSlot() = config;
    return BackendStatus::success();
}
