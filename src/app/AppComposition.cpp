/*
 * Turns one set of settings, database and backend client into the list of overrides that fills
 * core's providers with the real services. The settings store, database, current company and
 * account deployment are made at once and captured by the lambdas; the services are made inside
 * the lambdas, which fetch what they depend on through ref. The list may therefore name the
 * providers in any order, but their reads must not form a circle. The helpers at the top are the
 * coroutines and the factory that those lambdas use.
 */
#include "app/AppComposition.h"

#include <QLoggingCategory>
#include <QPointer>

#include "cloud/analysis/ImageAnalysis.h"
#include "cloud/auth/KeychainSecureStore.h"
#include "cloud/auth/PortalAuthService.h"
#include "cloud/auth/SupabaseDeviceSessionService.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/connectivity/NetworkConnectivityMonitor.h"
#include "cloud/live/CloudPresenceService.h"
#include "cloud/live/LiveChannels.h"
#include "cloud/live/LiveSyncCoordinator.h"
#include "cloud/lookup/LookupProviders.h"
#include "cloud/photos/PhotoUrls.h"
#include "cloud/sync/CloudSyncEngine.h"
#include "cloud/sync/PhotoSync.h"
#include "cloud/sync/SupabaseAuditCloudClient.h"
#include "cloud/templates/RealtimeTemplateLibraryChannel.h"
#include "core/controllers/PeriodicCompanyValidation.h"
#include "core/database/DatabaseService.h"
#include "core/photos/PhotoFiles.h"
#include "core/providers/Provider.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/CompanyDirectory.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/AuthService.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/services/TemplateLibraryChannel.h"
#include "core/settings/AccountDeployment.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcComposition, "vorda.composition")

namespace {

// A free coroutine rather than a coroutine lambda: the frame then owns the service it awaits.
QCoro::Task<> refreshSession(std::shared_ptr<AuthService> auth)
{
    // Without a service this ends at once, with no error. The answer of a refresh is dropped as
    // well: the caller learns that the attempt is over, not whether it worked.
    if (!auth)
        co_return;
    auto refresh = auth->silentRefresh();
    co_await refresh;
}

// Holds the pass for as long as it runs, whatever happens to the container meanwhile.
QCoro::Task<int> runPhotoPass(std::shared_ptr<PhotoPass> pass)
{
    auto running = pass->processQueue();
    co_return co_await running;
}

// Takes the path by value so that the frame owns it while the signing is awaited. A path that gets
// no address gives an empty optional rather than an empty QUrl, so the caller can tell the two
// apart.
QCoro::Task<std::optional<QUrl>> signedPhotoUrl(QString storagePath)
{
    auto signing = createSignedPhotoUrl(storagePath);
    const std::optional<QString> address = co_await signing;
    if (!address)
        co_return std::nullopt;
    co_return QUrl(*address);
}

std::shared_ptr<ImageAnalysisService> makeImageAnalysis(Ref& ref)
{
    const std::shared_ptr<OutsideServices> services = ref.read(outsideServicesProvider);
    // Without an address and a key there is nobody to ask: the editors say reading is not set up.
    if (!services->settings.chatCompletions.isUsable())
        return std::make_shared<UnconfiguredImageAnalysis>();
    const std::shared_ptr<PhotoFiles> files = ref.read(photoFilesProvider);
    ImageAnalysis::Options options;
    options.ownedLocalPath = [files](const QString& reference) { return files->ownedLocalPath(reference); };
    options.signedUrl = signedPhotoUrl;
    // Given without ownership: the network object belongs to the outside services and has to
    // outlive the analysis.
    options.network = services->network.get();
    options.timeoutMs = services->settings.imageAnalysisTimeoutMs;
    return std::make_shared<ImageAnalysis>(
        ChatCompletionsClient(services->network.get(), services->settings.chatCompletions), options);
}

} // namespace

std::vector<ProviderOverride> applicationOverrides(CompositionParts parts)
{
    // Held by the overrides, so they outlive every value of the container that refers to them.
    auto store = parts.settings ? parts.settings : std::make_shared<SettingsStore>();
    auto database = parts.database ? parts.database
                                   : std::make_shared<DatabaseService>(DatabaseService::defaultOptions());
    auto company = std::make_shared<CurrentCompany>();
    // A source that is called for the client, not the client itself. It is only passed on here, so
    // the client need not exist yet when the list is built.
    const SupabaseAuditCloudClient::ClientSource backend
        = parts.backend ? parts.backend : SupabaseAuditCloudClient::processClient();
    auto deployment = std::make_shared<const AccountDeployment>(AccountDeployment::load());
    setDemoCompanyPrefix(deployment->demoCompanyPrefix);
    // After the prefix: whether the saved company is the demo one depends on it.
    company->follow(*store);
    // The store, database and company providers give out plain pointers whose owners are the
    // shared pointers captured here. A reader must not delete them or keep them past the
    // overrides.
    return {
        settingsStoreProvider.overrideWith([store](Ref&) { return store.get(); }),
        localDbProvider.overrideWith([database](Ref&) { return database.get(); }),
        currentCompanyProvider.overrideWith([company](Ref&) { return company.get(); }),
        accountDeploymentProvider.overrideWith([deployment](Ref&) { return deployment; }),
        authServiceProvider.overrideWith([](Ref& ref) -> std::shared_ptr<AuthService> {
            const auto deployed = ref.read(accountDeploymentProvider);
            PortalAuthService::Options options;
            options.portalBaseUrl = deployed->portalBaseUrl;
            options.echoUrl = deployed->echoUrl;
            options.reviewAccount = deployed->reviewAccount;
            return std::make_shared<PortalAuthService>(options, std::make_shared<KeychainSecureStore>());
        }),
        deviceSessionServiceProvider.overrideWith([](Ref&) -> std::shared_ptr<DeviceSessionService> {
            return std::make_shared<SupabaseDeviceSessionService>();
        }),
        companyValidationControllerProvider.overrideWith(
            [](Ref& ref) -> std::shared_ptr<CompanyValidationController> {
                auto cloud = ref.read(auditCloudClientProvider);
                auto directory = std::make_shared<CompanyDirectory>(cloud.get());
                // The directory is built on the plain pointer from cloud.get(), so the function
                // captures cloud too. Without that the audit client could go while the controller
                // still asks the directory.
                auto fetchActive = [cloud, directory](QString companyId) {
                    return directory->fetchCompanyActive(std::move(companyId));
                };
                return std::make_shared<PeriodicCompanyValidation>(
                    ref.read(settingsStoreProvider), ref.read(currentCompanyProvider), fetchActive);
            }),
        auditCloudClientProvider.overrideWith([backend](Ref& ref) -> std::shared_ptr<AuditCloudClient> {
            // The client gets the auth service wrapped in a function that starts a silent refresh
            // each time it is called. The auth override must therefore not read
            // auditCloudClientProvider, or each would need the other first.
            auto auth = ref.read(authServiceProvider);
            return std::make_shared<SupabaseAuditCloudClient>(
                [auth]() { return refreshSession(auth); }, backend);
        }),
        liveSyncProvider.overrideWith([backend](Ref& ref) -> std::shared_ptr<LiveSyncService> {
            // The coordinator takes the database as a function returning a reference, and the
            // settings and company as references. All three belong to the shared pointers captured
            // above, which therefore have to outlive it.
            DatabaseService* local = ref.read(localDbProvider);
            auto channels = std::make_shared<LiveChannels>(backend);
            return std::make_shared<LiveSyncCoordinator>(
                channels, ref.read(auditCloudClientProvider),
                [local]() -> DatabaseService& { return *local; }, *ref.read(settingsStoreProvider),
                *ref.read(currentCompanyProvider));
        }),
        presenceServiceProvider.overrideWith([backend](Ref& ref) -> std::shared_ptr<PresenceService> {
            return std::make_shared<CloudPresenceService>(backend, ref.read(auditCloudClientProvider),
                *ref.read(settingsStoreProvider), *ref.read(currentCompanyProvider),
                CloudPresenceService::Options{});
        }),
        imageAnalysisProvider.overrideWith(makeImageAnalysis),
        templateLibraryChannelFactoryProvider.overrideWithValue(
            [backend]() -> std::shared_ptr<TemplateLibraryChannel> {
                // The provider's value is itself a factory: each call makes a new channel, and all
                // of them are given the same backend source.
                return std::make_shared<RealtimeTemplateLibraryChannel>(backend);
            }),
        connectivityMonitorProvider.overrideWith([](Ref&) -> std::shared_ptr<ConnectivityMonitor> {
            return std::make_shared<NetworkConnectivityMonitor>();
        }),
        // A queued photo starts a pass at once; the pass itself skips an offline, signed-out or demo device.
        photoUploadQueueProvider.overrideWith([](Ref& ref) {
            // If the queue's callback fires after the container has gone, the QPointer is null and
            // no pass starts. A plain reference would dangle.
            QPointer<ProviderContainer> container(&ref.container());
            PhotoUploadQueue::Options options;
            // The pass is looked up when an upload starts, not when the queue is built:
            // photoPassProvider itself reads photoUploadQueueProvider, so an early read would run
            // in a circle.
            options.startBackgroundUpload = [container] {
                if (container)
                    runDetached(runPhotoPass(container->read(photoPassProvider)), lcComposition,
                        "[PhotoSync] Background upload failed:");
            };
            return std::make_shared<PhotoUploadQueue>(*ref.read(localDbProvider), std::move(options));
        }),
        photoPassProvider.overrideWith([](Ref& ref) -> std::shared_ptr<PhotoPass> {
            return std::make_shared<PhotoSync>(ref.read(photoUploadQueueProvider),
                ref.read(settingsStoreProvider), ref.read(currentCompanyProvider),
                ref.read(connectivityMonitorProvider), SupabaseAuditCloudClient::processClient());
        }),
        syncEngineProvider.overrideWith([](Ref& ref) -> std::shared_ptr<SyncEngine> {
            std::shared_ptr<PhotoPass> photos = ref.read(photoPassProvider);
            CloudSyncEngine::Options options;
            // The captured pointer keeps the pass alive for as long as the engine holds this
            // function; the detached upload has no such holder and goes through runPhotoPass.
            options.photoPass = [photos] { return photos->processQueue(); };
            return std::make_shared<CloudSyncEngine>(ref.read(syncQueueProvider),
                ref.read(settingsStoreProvider), ref.read(currentCompanyProvider),
                ref.read(auditCloudClientProvider), ref.read(connectivityMonitorProvider),
                std::move(options));
        }),
    };
}
