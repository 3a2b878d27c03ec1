#pragma once

// The start-up sequence that needs the configuration and the network. The root view watches
// appReadyProvider, which runs it once per process:
//   configuration -> backend client -> settings -> (signed-in company: backend session, device
//   session, presence, company validation) -> sync engine -> version.
// Once the backend client exists, a failure of the company steps is logged and the sequence still
// starts the sync engine, so offline-first writes keep flowing; readiness is then false.

#include <functional>

#include "app/BackendGateway.h"
#include "model/SessionEnums.h"
#include "core/providers/FutureProvider.h"
#include "core/providers/NotifierProvider.h"
#include "core/providers/Provider.h"

struct AppSettings;
class SettingsStore;

class AppBootstrapStateNotifier : public Notifier<AppBootstrapState>
{
public:
    AppBootstrapState build() override { return AppBootstrapState::initializing; }
    AppBootstrapState setReady();
    AppBootstrapState setError();
};

class AppBootstrapController
{
public:
    using Clock = std::function<QDateTime()>;

    explicit AppBootstrapController(
        ProviderContainer& container, Clock clock = &QDateTime::currentDateTimeUtc);

    // Throws the first failing step's error (after the sync engine has started, where it could).
    QCoro::Task<void> run();
    QCoro::Task<void> checkBackendSession();
    QCoro::Task<void> checkDeviceSession(SettingsStore& store, AppSettings settings);

    // The version check's result: always empty.
    QString versionInfo() const { return m_versionInfo; }

private:
    ProviderContainer& m_container;
    Clock m_clock;
    QString m_versionInfo;
};

// The backend client as the bootstrap sees it; the application view supplies the real one.
extern const Provider<std::shared_ptr<BackendGateway>> backendGatewayProvider;
// Where the configuration file is looked for, in order.
extern const Provider<QStringList> appConfigLocationsProvider;
extern const NotifierProvider<AppBootstrapStateNotifier> appBootstrapStateProvider;
extern const Provider<std::shared_ptr<AppBootstrapController>> appBootstrapControllerProvider;
extern const FutureProvider<bool> appReadyProvider;

QCoro::Task<bool> computeAppReady(Ref& ref);
