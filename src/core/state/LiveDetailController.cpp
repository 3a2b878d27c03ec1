/*
 * Runs the life of a live detail view: load starts listening and then builds, pushAndRefresh sends
 * local changes before reading again, and dispose stops listening. A disposed controller ignores
 * further pushes until load revives it.
 */
#include "core/state/LiveDetailController.h"

#include "core/settings/SettingsStore.h"
#include "core/state/services/SyncEngine.h"

LiveDetailController::LiveDetailController(
    QString projectId, bool isCloud, SettingsStore* settings, std::shared_ptr<SyncEngine> syncEngine)
    : m_projectId(std::move(projectId))
    , m_isCloud(isCloud)
    , m_settings(settings)
    , m_syncEngine(std::move(syncEngine))
{
}

LiveDetailController::~LiveDetailController() = default;

QCoro::Task<> LiveDetailController::load()
{
    // Left and opened again before the controller went: loaded afresh.
    m_disposed = false;
    // Replacing the context destroys the previous one, and Qt drops any connection bound to it.
    m_liveContext = std::make_unique<QObject>();
    listenLiveSync(m_liveContext.get());
    QCoro::Task<> building = buildAndShow();
    co_await building;
}

QCoro::Task<> LiveDetailController::pushAndRefresh()
{
    if (m_disposed)
        co_return;
    if (isShared() && m_syncEngine) {
        QCoro::Task<bool> pushing = m_syncEngine->syncNow();
        // Awaited so the refresh starts after the push has finished; the result is not examined,
        // so the refresh follows either way.
        co_await pushing;
    }
    QCoro::Task<> refreshing = refresh();
    co_await refreshing;
}

void LiveDetailController::readUser(std::optional<QString>& deviceTag, std::optional<QString>& companyUserId) const
{
    // Without a store both outputs keep what the caller put in them.
    if (!m_settings)
        return;
    const AppSettings settings = m_settings->load();
    deviceTag = settings.deviceTag();
    companyUserId = settings.companyUserId;
}

void LiveDetailController::dispose()
{
    // Makes repeated calls harmless: leaveLiveSync runs once until the next load.
    if (m_disposed)
        return;
    m_disposed = true;
    m_liveContext.reset();
    leaveLiveSync();
}
