#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

#include "cloud/backend/BackendConfig.h"
#include "cloud/backend/BackendResult.h"
#include "cloud/backend/SupabaseClientOptions.h"

class SupabaseClient;

// Use of the backend before the client was made.
class BackendNotInitializedError : public std::logic_error
{
public:
    BackendNotInitializedError();
};

// The process-wide backend client and the configuration it was made from. Empty until
// initBackendOnce has succeeded; every use before that raises BackendNotInitializedError.
class BackendClient
{
public:
    static bool isInitialized();
    // Throws BackendNotInitializedError when there is no client yet.
    static SupabaseClient& client();
    static std::shared_ptr<SupabaseClient> sharedClient();
    static BackendConfig config();

    // Tests start each case from an empty holder.
    static void resetForTests();

private:
    friend BackendStatus initBackendOnce(const BackendConfig& config, SupabaseClientOptions options);
    static std::shared_ptr<SupabaseClient>& slot();
    static std::optional<BackendConfig>& configSlot();
};

inline constexpr const char* kBackendNotInitializedMessage = "Supabase not initialized. Call init() first.";

// Makes the client once; later calls change nothing and succeed. Fails for an address or key the client
// refuses, and then leaves the holder empty.
BackendStatus initBackendOnce(const BackendConfig& config, SupabaseClientOptions options = {});
