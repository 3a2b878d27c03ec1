/*
 * Gathers the services of the editor controllers by reading them from the ProviderContainer. One
 * helper reads the set both editors share; the fixture editor takes it as it is, and the pole
 * editor adds two repositories.
 */
#include "ui/editor/EditorDependencies.h"

#include "core/photos/PhotoFiles.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/CoreProviders.h"
#include "core/services/ImageAnalysisService.h"
#include "core/services/ServiceProviders.h"

namespace {

EditorController::Dependencies editorDependencies(ProviderContainer& p)
{
    // Designated initialisers must follow the order in which the struct declares its members.
    return {.database = p.read(localDbProvider),
        .settings = p.read(settingsStoreProvider),
        .projects = p.read(projectRepositoryProvider),
        .areas = p.read(areaRepositoryProvider),
        .fixtures = p.read(fixtureRepositoryProvider),
        .templates = p.read(templateRepositoryProvider),
        .photos = p.read(photoUploadQueueProvider),
        .files = p.read(photoFilesProvider),
        .syncEngine = p.read(syncEngineProvider),
        .liveSync = p.read(liveSyncProvider),
        .analysis = p.read(imageAnalysisProvider)};
}

} // namespace

PoleEditorController::Dependencies poleEditorDependencies(ProviderContainer& p)
{
    // Filled by position: the shared set first, then the pole and the pole flood repository.
    return {editorDependencies(p), p.read(poleRepositoryProvider), p.read(poleFloodRepositoryProvider)};
}

FixtureEditorController::Dependencies fixtureEditorDependencies(ProviderContainer& p)
{
    return editorDependencies(p);
}
