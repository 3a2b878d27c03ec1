#include "cloud/backend/BackendClient.h"

#include "cloud/backend/SupabaseClient.h"

BackendNotInitializedError::BackendNotInitializedError()
    : std::logic_error(kBackendNotInitializedMessage)
{ }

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

SupabaseClient& BackendClient::client()
{
    if (!slot())
        throw BackendNotInitializedError();
    return *slot();
}

std::shared_ptr<SupabaseClient> BackendClient::sharedClient()
{
    if (!slot())
        throw BackendNotInitializedError();
    return slot();
}

BackendConfig BackendClient::config()
{
    if (!configSlot())
        throw BackendNotInitializedError();
    return *configSlot();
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
    BackendClient::slot() = std::move(created).value();
    BackendClient::configSlot() = config;
    return BackendStatus::success();
}
