#pragma once

// Where the application puts its real platform pieces behind the providers that core declares with
// stand-ins: main() builds its container with these. A subsystem that builds a real service adds its
// one override line here.

#include <functional>
#include <memory>
#include <vector>

#include "core/providers/ProviderBase.h"

class DatabaseService;
class SettingsStore;
class SupabaseClient;

// What one running application owns. Left empty, each is the application's own: its preferences, its
// database file and the process-wide backend client. Tests run two devices in one process with a set each.
struct CompositionParts
{
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<DatabaseService> database;
    std::function<std::shared_ptr<SupabaseClient>()> backend;
};

std::vector<ProviderOverride> applicationOverrides(CompositionParts parts = {});
