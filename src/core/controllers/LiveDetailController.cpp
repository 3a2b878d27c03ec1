/*
 * Carries a detail state through its life: load() connects live sync and then has the subclass
 * build and show the state, writes end in pushAndRefresh(), and dispose() disconnects. The
 * disposed flag ties these together. While it is set, pushes are skipped and a build that finishes
 * late is not shown; the next load() clears it.
 */
#include "core/controllers/LiveDetailController.h"

#include <QLoggingCategory>

#include "core/database/LocalStep.h"
#include "core/services/SyncEngine.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcLiveDetail, "vorda.livedetail")

LiveDetailController::LiveDetailController(
    QString projectId, bool isCloud, SettingsStore* settings, std::shared_ptr<SyncEngine> syncEngine)
    : m_projectId(std::move(projectId))
    , m_isCloud(isCloud)
    , m_settings(settings)
    , m_syncEngine(std::move(syncEngine))
{ }

// The subclass part is already destroyed here, so leaveLiveSync() can only be reached through
// dispose().
LiveDetailController::~LiveDetailController() = default;

QCoro::Task<Result<std::monostate>> LiveDetailController::load()
{
    // Left and opened again before the controller went: loaded afresh.
    m_disposed = false;
    // Replacing the context destroys an earlier load's one, so its connections do not double up.
    m_liveContext = std::make_unique<QObject>();
    // Connected before the build can suspend, so changes arriving during the first read are heard.
    listenLiveSync(m_liveContext.get());
    try {
        QCoro::Task<> building = buildAndShow();
        co_await building;
    } catch (const std::exception& error) {
        co_return localFailure("read", error);
    }
    co_return Result<std::monostate>::success();
}

QCoro::Task<> LiveDetailController::pushAndRefresh()
{
    if (m_disposed)
        co_return;
    // Comes before the push because isShared() judges by the shown project.
    showStored();
    pushQueued();
    co_return;
}

void LiveDetailController::pushQueued()
{
    // The write is on screen and in the queue; a hung or missing backend only delays the push.
    if (!m_disposed && isShared() && m_syncEngine)
        runDetached(m_syncEngine->syncNow(), lcLiveDetail, "[LiveDetail] Push failed:");
}

void LiveDetailController::readUser(
    std::optional<QString>& deviceTag, std::optional<QString>& companyUserId) const
{
    if (!m_settings)
        return;
    const AppSettings settings = m_settings->load();
    deviceTag = settings.deviceTag();
    companyUserId = settings.companyUserId;
}

void LiveDetailController::dispose()
{
    // Repeated calls stop here, so leaveLiveSync() runs once per load.
    if (m_disposed)
        return;
    m_disposed = true;
    m_liveContext.reset();
    leaveLiveSync();
}
