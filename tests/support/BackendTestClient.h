#pragma once

#include <memory>

#include "cloud/backend/SupabaseClient.h"
#include "cloud/backend/SupabaseClientOptions.h"

class BackendStandIn;

// Realtime waits short enough that reconnect and time-out cases take milliseconds.
SupabaseClientOptions fastBackendOptions();

// Our real client, pointed at the stand-in.
std::shared_ptr<SupabaseClient> makeStandInClient(
    const BackendStandIn& standIn, SupabaseClientOptions options = fastBackendOptions());
