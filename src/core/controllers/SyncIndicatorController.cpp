/*
 * Reduces the engine's status, the network state, the queue count and the last sync time to the
 * one value the indicator shows. Each source changes a copy of m_facts and hands it to update(),
 * which emits changed() only if something differs; shownFor() decides from the facts alone. The
 * queue is counted only once setSettings() has found a configured company.
 */
#include "core/controllers/SyncIndicatorController.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

#include "core/providers/ProviderContainer.h"
#include "core/services/ConnectivityMonitor.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncController.h"
#include "core/services/SyncEngine.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsState.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcSyncIndicator, "vorda.syncindicator")

SyncIndicatorController::Deps SyncIndicatorController::depsFrom(ProviderContainer& providers)
{
    // The returned function can outlive the container, so it holds a weak pointer and counts 0
    // once the container is gone.
    QPointer<ProviderContainer> container(&providers);
    const auto pendingCount = [container]() -> int {
        if (!container)
            return 0;
        // Throws while the container cannot build it (no database).
        return container->read(syncControllerProvider)->pendingCount();
    };
    return Deps{pendingCount, providers.read(syncEngineProvider), providers.read(connectivityMonitorProvider),
        providers.read(currentCompanyProvider)};
}

SyncIndicatorController::Shown SyncIndicatorController::shownFor(const Facts& facts)
{
    // The first match wins. Online with status success, 2 waiting entries give waiting, not
    // complete; with 0 waiting and no recorded sync it is neverSynced.
    switch (facts.status) {
    case SyncStatus::syncing:
        return Shown::syncing;
    case SyncStatus::error:
        return Shown::failed;
    case SyncStatus::offline:
        return Shown::offline;
    case SyncStatus::idle:
    case SyncStatus::success:
        break;
    }
    // An engine started offline stays idle: the platform's answer tells what it does not.
    if (!facts.online)
        return Shown::offline;
    if (facts.pendingCount > 0)
        return Shown::waiting;
    if (!facts.everSynced)
        return Shown::neverSynced;
    return facts.status == SyncStatus::success ? Shown::complete : Shown::synced;
}

SyncIndicatorController::SyncIndicatorController(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    if (m_deps.engine) {
        // The signal brings only statuses emitted after the connect, so the present one is read
        // here.
        m_facts.status = m_deps.engine->status();
        connect(m_deps.engine.get(), &SyncEngine::statusStream, this, [this](SyncStatus status) {
            Facts next = m_facts;
            next.status = status;
            update(next);
            // A run's end changes the queue.
            recount();
        });
    }
    if (m_deps.connectivity) {
        connect(m_deps.connectivity.get(), &ConnectivityMonitor::connectivityChanged, this,
            &SyncIndicatorController::takeConnectivity);
        // Both pointers are parameters, not captures: captures would go with the temporary lambda
        // while the coroutine still waits. Until the answer comes, the device counts as online.
        runDetached(
            [](QPointer<SyncIndicatorController> self,
                std::shared_ptr<ConnectivityMonitor> monitor) -> QCoro::Task<> {
                QCoro::Task<QList<ConnectivityResult>> check = monitor->checkConnectivity();
                const QList<ConnectivityResult> results = co_await check;
                if (self)
                    self->takeConnectivity(results);
            }(this, m_deps.connectivity),
            lcSyncIndicator, "[SyncIndicator] Connectivity check failed:");
    }
}

void SyncIndicatorController::update(const Facts& facts)
{
    const bool differs = facts != m_facts;
    // Stored before the signal, so a slot that calls shown() gets the new value.
    m_facts = facts;
    if (differs)
        Q_EMIT changed();
}

void SyncIndicatorController::recount()
{
    // Not signed in, the indicator is not shown, and a device without a database must not be asked.
    if (!m_deps.pendingCount || !m_configured)
        return;
    Facts next = m_facts;
    try {
        next.pendingCount = m_deps.pendingCount();
    } catch (const std::exception& error) {
        qCWarning(lcSyncIndicator).noquote() << "[SyncIndicator] Pending count unreadable:" << error.what();
        // The last count that could be read stays.
        return;
    }
    update(next);
}

void SyncIndicatorController::setSettings(const std::optional<UserSettings>& settings)
{
    Facts next = m_facts;
    // An invalid time counts as never synced.
    next.everSynced = settings && settings->lastSyncAt && settings->lastSyncAt->isValid();
    update(next);
    const bool configured = settings && m_deps.company && m_deps.company->isConfigured();
    if (configured != m_configured) {
        // Set before recount(), which returns at once while this is false.
        m_configured = configured;
        recount();
    }
}

void SyncIndicatorController::takeConnectivity(const QList<ConnectivityResult>& results)
{
    Facts next = m_facts;
    next.online = ::isOnline(results);
    update(next);
}
