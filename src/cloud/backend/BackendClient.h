#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "cloud/backend/BackendConfig.h"
#include "cloud/backend/BackendResult.h"
#include "cloud/backend/SupabaseClientOptions.h"

class SupabaseClient;

// The process-wide backend client and the configuration it was made from. Empty until
// initBackendOnce has succeeded; a use before that is answered, never thrown: a call that reports its
// failures gets a Usage error (kBackendNotInitializedMessage), a read of the holder gets none.
class BackendClient
{
public:
    static bool isInitialized();
    // The client, or the Usage error of a use before it was made.
    static BackendResult<std::shared_ptr<SupabaseClient>> current();
    // The client, none before it was made. Held by the caller for the whole of a call, so that a reset of
    // the holder cannot pull it away midway.
    static std::shared_ptr<SupabaseClient> sharedClient();
    static std::optional<BackendConfig> config();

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
