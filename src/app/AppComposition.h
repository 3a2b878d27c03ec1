#pragma once

// Where the application puts its real platform pieces behind the providers that core declares with
// stand-ins: main() builds its container with these. A subsystem that builds a real service adds its
// one override line here.

#include <vector>

#include "core/providers/ProviderBase.h"

std::vector<ProviderOverride> applicationOverrides();
