#pragma once

// The start-up sequence. The root view starts the readiness that appReadyProvider holds, which runs it
// once per process:
//   configuration -> backend client -> settings -> (signed-in company: its schema and id) -> sync
//   engine -> version; ready, and the first screen shows.
// The company steps that talk to the backend (backend session, device session, presence, company
// validation) run behind the first screen, in that order, so that a refused, hung or slow backend never
// holds the start back. A failure of them is logged and marks the bootstrap state as failed; the device
// works on either way.

#include <QObject>

#include <functional>
#include <optional>

#include "app/AppReadiness.h"
#include "app/BackendGateway.h"
#include "core/providers/NotifierProvider.h"
#include "core/providers/Provider.h"
#include "model/SessionEnums.h"

struct AppSettings;
class SettingsStore;

class AppBootstrapStateNotifier : public Notifier<AppBootstrapState>
{
public:
    AppBootstrapState build() override { return AppBootstrapState::initializing; }
    AppBootstrapState setReady();
    AppBootstrapState setError();
};

class AppBootstrapController : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit AppBootstrapController(
        ProviderContainer& container, Clock clock = &QDateTime::currentDateTimeUtc);

    // Throws when the configuration or the backend client fails; starts the company steps without
    // waiting for them.
    QCoro::Task<void> run();
    // The company steps that run behind the first screen.
    QCoro::Task<void> runCompanySteps(SettingsStore& store, AppSettings settings);
    bool companyStepsDone() const { return m_companyStepsDone; }
    // The first company step's failure, once they have run.
    const std::optional<QString>& companyFailure() const { return m_companyFailure; }
    QCoro::Task<void> checkBackendSession();
    QCoro::Task<void> checkDeviceSession(SettingsStore& store, AppSettings settings);

    // The version check's result: always empty.
    QString versionInfo() const { return m_versionInfo; }

Q_SIGNALS:
    void companyStepsFinished();

private:
    ProviderContainer& m_container;
    Clock m_clock;
    QString m_versionInfo;
    bool m_localStepsDone = false;
    bool m_companyStepsDone = false;
    std::optional<QString> m_companyFailure;
};

// The backend client as the bootstrap sees it; the application view supplies the real one.
extern const Provider<std::shared_ptr<BackendGateway>> backendGatewayProvider;
// Where the configuration file is looked for, in order.
extern const Provider<QStringList> appConfigLocationsProvider;
extern const NotifierProvider<AppBootstrapStateNotifier> appBootstrapStateProvider;
extern const Provider<std::shared_ptr<AppBootstrapController>> appBootstrapControllerProvider;
// The start-up's readiness, made and kept by the container; computeAppReady runs once it is started.
extern const Provider<std::shared_ptr<AppReadiness>> appReadyProvider;

QCoro::Task<bool> computeAppReady(ProviderContainer& container);
