#pragma once

#include "core/controllers/FixtureEditorController.h"
#include "core/controllers/PoleEditorController.h"

class ProviderContainer;

// The editors' services from the application's providers: what the pole and fixture editor screens hand
// their controllers.
PoleEditorController::Dependencies poleEditorDependencies(ProviderContainer& providers);
FixtureEditorController::Dependencies fixtureEditorDependencies(ProviderContainer& providers);
