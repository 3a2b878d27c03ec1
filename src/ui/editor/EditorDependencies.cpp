#include "ui/editor/EditorDependencies.h"

#include "core/photos/PhotoFiles.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/CoreProviders.h"
#include "core/services/ImageAnalysisService.h"
#include "core/services/ServiceProviders.h"

PoleEditorController::Dependencies poleEditorDependencies(ProviderContainer& p)
{
    return {.database = p.read(localDbProvider),
        .settings = p.read(settingsStoreProvider),
        .projects = p.read(projectRepositoryProvider),
        .areas = p.read(areaRepositoryProvider),
        .poles = p.read(poleRepositoryProvider),
        .floods = p.read(poleFloodRepositoryProvider),
        .fixtures = p.read(fixtureRepositoryProvider),
        .templates = p.read(templateRepositoryProvider),
        .photos = p.read(photoUploadQueueProvider),
        .files = p.read(photoFilesProvider),
        .analysis = p.read(imageAnalysisProvider),
        .syncEngine = p.read(syncEngineProvider),
        .liveSync = p.read(liveSyncProvider)};
}

FixtureEditorController::Dependencies fixtureEditorDependencies(ProviderContainer& p)
{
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
