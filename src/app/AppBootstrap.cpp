/*
 * Takes the application from a bare container to a bootstrap state of ready or error.
 * computeAppReady awaits the controller's run(), which does the local steps in order and lets
 * their exceptions through; the backend steps of a company go off detached in runCompanySteps. The
 * two paths share m_localStepsDone and m_companyFailure: a company failure that comes early is
 * found by computeAppReady after run(), a later one sets the error state from runCompanySteps
 * itself. The providers at the end tie these objects to the container.
 */
#include "app/AppBootstrap.h"

#include <QLoggingCategory>

#include "app/ClientBackendGateway.h"
#include "app/VersionService.h"
#include "core/services/AuthService.h"
#include "core/services/CompanyValidationController.h"
#include "core/services/CoreProviders.h"
#include "core/services/DeviceSessionService.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncEngine.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcBootstrap, "vorda.bootstrap")

namespace {

// Rethrows the stored exception to get at its type and text. The pointer must not be null; the
// callers pass std::current_exception() from inside a catch block, where it is set.
QString what(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

AppBootstrapState AppBootstrapStateNotifier::setReady()
{
    setState(AppBootstrapState::ready);
    return state();
}

AppBootstrapState AppBootstrapStateNotifier::setError()
{
    setState(AppBootstrapState::error);
    return state();
}

AppBootstrapController::AppBootstrapController(ProviderContainer& container, Clock clock)
    : m_container(container)
    , m_clock(std::move(clock))
{ }

QCoro::Task<void> AppBootstrapController::run()
{
    // Without configuration, client or settings nothing later can work: these end the sequence.
    QCoro::Task<AppConfig> loading = AppConfig::load(m_container.read(appConfigLocationsProvider));
    const AppConfig config = co_await loading;
    auto gateway = m_container.read(backendGatewayProvider);
    QCoro::Task<> initializing = gateway->initOnce(config);
    co_await initializing;
    SettingsStore* store = m_container.read(settingsStoreProvider);
    const AppSettings settings = store->load();

    // The company follows the saved settings: a schema only for a signed-in company outside demo mode.
    if (m_container.read(currentCompanyProvider)->schema()) {
        // These steps talk to the backend, which may refuse, hang or answer late: the first screen and
        // the device's writes never wait for them.
        runDetached(runCompanySteps(*store, settings), lcBootstrap, "[Bootstrap] Company start-up failed:");
    }

    m_container.read(syncEngineProvider)->start();
    QCoro::Task<> checkingVersion = VersionService::check();
    co_await checkingVersion;
    m_versionInfo = QString();
    // Stays false when a step above throws; computeAppReady then reports the error, and a later
    // company failure leaves the state alone.
    m_localStepsDone = true;
}

QCoro::Task<void> AppBootstrapController::runCompanySteps(SettingsStore& store, AppSettings settings)
{
    // Errors caught inside the two checks are logged there and do not reach this variable;
    // presence and validation below are what can fill it.
    std::optional<QString> failure;
    QCoro::Task<> checkingSession = checkBackendSession();
    co_await checkingSession;
    QCoro::Task<> checkingDevice = checkDeviceSession(store, settings);
    co_await checkingDevice;
    // Presence can fail in two ways, with an error in the Result or with an exception; both end up
    // as one text, so the single log line below covers them.
    try {
        auto presence = m_container.read(presenceServiceProvider);
        QCoro::Task<Result<std::monostate>> starting = presence->start();
        const Result<std::monostate> started = co_await starting;
        if (!started)
            failure = started.error().toString();
    } catch (...) {
        failure = what(std::current_exception());
    }
    if (failure)
        qCWarning(lcBootstrap).noquote() << "[Bootstrap] Presence start failed:" << *failure;
    try {
        m_container.read(companyValidationControllerProvider)->start();
    } catch (...) {
        const QString error = what(std::current_exception());
        // The first failure is kept: with "timeout" from presence and "no client" from here,
        // failure stays "timeout" while the log line shows "no client".
        failure = failure.value_or(error);
        qCWarning(lcBootstrap).noquote() << "[Bootstrap] Company validation start failed:" << error;
    }
    // Set before the signal, as the failure is, so that a slot on companyStepsFinished sees the
    // final values. Both happen whether or not presence and validation succeeded.
    m_companyStepsDone = true;
    if (failure) {
        m_companyFailure = failure;
        // Told once the start has been told; before that, the start tells it.
        if (m_localStepsDone)
            m_container.notifier(appBootstrapStateProvider).setError();
    }
    Q_EMIT companyStepsFinished();
}

QCoro::Task<void> AppBootstrapController::checkBackendSession()
{
    qCInfo(lcBootstrap).noquote() << "[Bootstrap] Checking Supabase session...";
    auto gateway = m_container.read(backendGatewayProvider);
    const std::optional<BackendSessionInfo> session = gateway->currentSession();
    // Expiring within 30 seconds counts as expired: the refresh would race the expiry.
    std::optional<bool> expired;
    if (session) {
        // With the clock at 12:00:00 the comparison uses 12:00:30: a session ending at 12:00:20 is
        // expired, one ending at exactly 12:00:30 is not. A session without an expiry time gives
        // false and so counts as valid.
        expired = session->expiresAt && m_clock().addSecs(30) > *session->expiresAt;
    }
    qCInfo(lcBootstrap).noquote() << "[Bootstrap] Current session: " + QString(session ? "exists" : "null")
            + ", expired: " + (expired ? (*expired ? "true" : "false") : "null");
    if (session && !*expired) {
        qCInfo(lcBootstrap).noquote() << "[Bootstrap] Session valid, skipping refresh";
        co_return;
    }
    try {
        qCInfo(lcBootstrap).noquote() << "[Bootstrap] No valid session, attempting silent refresh...";
        auto auth = m_container.read(authServiceProvider);
        QCoro::Task<std::optional<AuthResult>> refreshing = auth->silentRefresh();
        const std::optional<AuthResult> result = co_await refreshing;
        qCInfo(lcBootstrap).noquote() << "[Bootstrap] Silent refresh result: "
                + (result ? QString(result->success() ? "true" : "false") : QStringLiteral("null"));
        // No answer and an unsuccessful one are treated alike. An exception from silentRefresh
        // jumps past this to the catch, which only logs, so no local sign-out follows it.
        if (!result || !result->success()) {
            qCInfo(lcBootstrap).noquote() << "[Bootstrap] Silent refresh failed, signing out locally";
            QCoro::Task<> signingOut = gateway->signOutLocally();
            co_await signingOut;
        }
    } catch (...) {
        qCWarning(lcBootstrap).noquote()
            << "[Bootstrap] Silent refresh error: " + what(std::current_exception());
    }
}

QCoro::Task<void> AppBootstrapController::checkDeviceSession(SettingsStore& store, AppSettings settings)
{
    if (!settings.companyUserId) {
        co_return;
    }
    try {
        auto devices = m_container.read(deviceSessionServiceProvider);
        const QString platform = DeviceSessionService::platformName();
        QCoro::Task<> registering
            = devices->registerDevice(*settings.companyUserId, settings.deviceId, platform);
        co_await registering;
        QCoro::Task<int> counting = devices->countOtherDevices(*settings.companyUserId, settings.deviceId);
        const int others = co_await counting;
        auto auth = m_container.read(authServiceProvider);
        QCoro::Task<std::optional<UserSession>> reading = auth->readStoredSession();
        const std::optional<UserSession> session = co_await reading;
        // Built from the session's full name, not from the saved user name, so a suffix from an
        // earlier start is not added twice and goes away when no other device is left. For "Anna"
        // on platform "windows", others = 1 gives "Anna - windows" and others = 0 gives "Anna".
        QString name = session ? session->fullName : QString();
        if (!name.isEmpty()) {
            // The user name is part of the device tag and of presence: two devices of one user differ.
            if (others > 0) {
                name += QStringLiteral(" - ") + platform;
            }
            // Loaded again because the settings parameter dates from before the awaits; saving
            // that copy would undo whatever was changed meanwhile.
            const AppSettings current = store.load();
            if (current.userName != name) {
                AppSettingsChanges changes;
                changes.userName = name;
                store.save(current.copyWith(changes));
            }
        }
    } catch (...) {
        qCWarning(lcBootstrap).noquote()
            << "[Bootstrap] Device session check failed: " + what(std::current_exception());
    }
}

// run() initializes this gateway and checkBackendSession later asks it for the session, so both
// reads have to return the same object.
const Provider<std::shared_ptr<BackendGateway>> backendGatewayProvider("backendGatewayProvider",
    ProviderLifetime::Kept,
    [](Ref&) -> std::shared_ptr<BackendGateway> { return std::make_shared<ClientBackendGateway>(); });

const Provider<QStringList> appConfigLocationsProvider(
    "appConfigLocationsProvider", ProviderLifetime::Kept, [](Ref&) { return AppConfig::defaultLocations(); });

const NotifierProvider<AppBootstrapStateNotifier> appBootstrapStateProvider(
    "appBootstrapStateProvider", ProviderLifetime::AutoDispose);

// The detached company steps may still work on the controller after computeAppReady has released
// its own pointer, so the container has to keep it alive.
const Provider<std::shared_ptr<AppBootstrapController>> appBootstrapControllerProvider(
    "appBootstrapControllerProvider", ProviderLifetime::Kept,
    [](Ref& ref) { return std::make_shared<AppBootstrapController>(ref.container()); });

const Provider<std::shared_ptr<AppReadiness>> appReadyProvider(
    "appReadyProvider", ProviderLifetime::Kept, [](Ref& ref) {
        ProviderContainer& container = ref.container();
        // Holds the container by reference, so the container must outlive the computation.
        return std::make_shared<AppReadiness>([&container] { return computeAppReady(container); });
    });

QCoro::Task<bool> computeAppReady(ProviderContainer& container)
{
    auto controller = container.read(appBootstrapControllerProvider);
    try {
        QCoro::Task<> running = controller->run();
        co_await running;
    } catch (...) {
        qCWarning(lcBootstrap).noquote() << "[Bootstrap] Start-up failed: " + what(std::current_exception());
        container.notifier(appBootstrapStateProvider).setError();
        co_return false;
    }
    // Ready for the first screen; a company step that fails later marks the state, not the start.
    if (controller->companyFailure())
        container.notifier(appBootstrapStateProvider).setError();
    else
        container.notifier(appBootstrapStateProvider).setReady();
    co_return true;
}
