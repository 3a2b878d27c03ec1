#include "cloud/live/LiveSyncCoordinator.h"

#include <QLoggingCategory>
#include <QTimer>

#include <utility>

#include "cloud/live/AreaDetailLiveSyncHandler.h"
#include "cloud/live/AreasLiveSyncHandler.h"
#include "cloud/live/CoalescedRefreshes.h"
#include "cloud/live/LiveChannels.h"
#include "cloud/live/ProjectLiveSyncHandler.h"
#include "cloud/live/TeamAuditsLiveSync.h"
#include "core/database/DatabaseService.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"
#include "model/EnumTable.h"
#include "model/Fixture.h"
#include "model/Pole.h"

Q_LOGGING_CATEGORY(lcLiveSyncCoordinator, "vorda.live.coordinator")

namespace {

std::optional<QString> textOf(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

// Held by a pass for as long as it runs; a pass not marked done when it ends (a refresh threw) failed.
class LiveSyncCoordinator::StatusPass
{
public:
    explicit StatusPass(LiveSyncCoordinator* coordinator)
        : m_coordinator(coordinator)
        , m_generation(coordinator->beginPass())
    {
    }
    ~StatusPass()
    {
        if (m_coordinator)
            m_coordinator->endPass(m_generation, m_done);
    }
    StatusPass(const StatusPass&) = delete;
    StatusPass& operator=(const StatusPass&) = delete;
    void done() { m_done = true; }

private:
    QPointer<LiveSyncCoordinator> m_coordinator;
    int m_generation;
    bool m_done = false;
};

LiveSyncCoordinator::LiveSyncCoordinator(std::shared_ptr<LiveChannels> channels,
    std::shared_ptr<AuditCloudClient> cloud, LiveSyncContext::DatabaseSource database, SettingsStore& settings,
    QObject* parent)
    : m_channels(std::move(channels))
    , m_settings(settings)
    , m_context(std::move(cloud), std::move(database))
    , m_projectSync(new ProjectLiveSyncHandler(m_context, this))
    , m_areasSync(new AreasLiveSyncHandler(m_context, this))
    , m_areaDetailSync(new AreaDetailLiveSyncHandler(m_context, this))
    , m_teamAuditsSync(new TeamAuditsLiveSync(m_context, this))
    , m_refreshes(
          std::make_unique<CoalescedRefreshes>(lcLiveSyncCoordinator, "[LiveSyncCoordinator] Refresh failed:"))
{
    setParent(parent);
    connect(m_teamAuditsSync, &TeamAuditsLiveSync::stream, this, &LiveSyncService::teamAuditsStream);
    connect(m_teamAuditsSync, &TeamAuditsLiveSync::rowsUnreadable, this, &LiveSyncService::rowsUnreadable);
    connect(m_areasSync, &AreasLiveSyncHandler::rowsUnreadable, this, &LiveSyncService::rowsUnreadable);
    connect(m_areaDetailSync, &AreaDetailLiveSyncHandler::rowsUnreadable, this, &LiveSyncService::rowsUnreadable);
    connect(m_channels.get(), &LiveChannels::events, this, &LiveSyncCoordinator::onEvent);
    m_context.writer.setKeptListener([this](const QString&, const QString&) {
        if (m_keptSinceNotice++ > 0)
            return;
        QTimer::singleShot(kKeptNoticeDelayMs, this, [this] {
            const int kept = std::exchange(m_keptSinceNotice, 0);
            Q_EMIT recordsKept(kept);
        });
    });
    // Changes made before a channel listened never arrive: read everything that is open again.
    connect(m_channels.get(), &LiveChannels::joined, this, [this] {
        runDetached(syncAll(), lcLiveSyncCoordinator, "[LiveSyncCoordinator] Sync after a join failed:");
    });
    connect(&m_settings, &SettingsStore::settingsChanged, this, &LiveSyncCoordinator::onSettingsChanged);
}

LiveSyncCoordinator::~LiveSyncCoordinator()
{
    dispose();
}

const ProjectLiveSync& LiveSyncCoordinator::projectSync() const
{
    return *m_projectSync;
}

const AreasLiveSync& LiveSyncCoordinator::areasSync() const
{
    return *m_areasSync;
}

const AreaDetailLiveSync& LiveSyncCoordinator::areaDetailSync() const
{
    return *m_areaDetailSync;
}

QList<CloudAudit> LiveSyncCoordinator::teamAudits() const
{
    return m_teamAuditsSync->currentAudits();
}

bool LiveSyncCoordinator::initialise()
{
    if (m_disposed)
        return false;
    if (m_initialised)
        return true;
    const AppSettings settings = m_settings.load();
    // The demo company is local only: it has no channels and no cloud rows to fetch.
    if (!settings.isConfigured() || settings.isDemoCompany()) {
        qCInfo(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Not configured, skipping init";
        return false;
    }
    if (!settings.companyId || !settings.companySchema)
        throw std::runtime_error("The company connection names no company id or schema");
    m_context.deviceTag = settings.deviceTag();
    m_context.companyUserId = settings.companyUserId;
    m_context.scope = CloudScope{*settings.companyId, *settings.companySchema};
    m_initialised = true;
    qCInfo(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Initialized";
    return true;
}

void LiveSyncCoordinator::onSettingsChanged(const AppSettings& settings)
{
    if (!m_initialised || m_disposed)
        return;
    const bool sameUser = settings.isConfigured() && m_context.scope
        && settings.companyId == m_context.scope->companyId && settings.companySchema == m_context.scope->schema
        && settings.companyUserId == m_context.companyUserId;
    if (sameUser) {
        // A new name of the same user (a login that found another device of theirs) is the same
        // device: its tag ends in the same device id, so the team list and the channels stay.
        m_context.deviceTag = settings.deviceTag();
        return;
    }
    // Nothing of the old company may stay on screen or keep arriving.
    qCInfo(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Company changed, resetting";
    m_channels->unsubscribeAll();
    resetHandlers();
    const bool hadAudits = !m_teamAuditsSync->currentAudits().isEmpty();
    m_teamAuditsSync->reset();
    m_context.scope.reset();
    m_context.deviceTag.reset();
    m_context.companyUserId.reset();
    m_initialised = false;
    ++m_passGeneration;
    m_runningPasses = 0;
    setStatus(LiveSyncStatus::idle);
    if (hadAudits)
        Q_EMIT teamAuditsStream({});
}

void LiveSyncCoordinator::resetHandlers()
{
    m_context.reset();
    m_projectSync->reset();
    m_areasSync->reset();
    m_areaDetailSync->reset();
}

QCoro::Task<void> LiveSyncCoordinator::enterProject(QString projectId)
{
    if (!initialise() || !m_context.scope)
        co_return;
    QPointer<LiveSyncCoordinator> self(this);
    m_context.projectId = projectId;
    m_context.areaId.reset();
    m_areaDetailSync->reset();
    auto subscribing = m_channels->subscribeProjectData(*m_context.scope, projectId);
    co_await subscribing;
    if (!self || m_disposed)
        co_return;
    StatusPass pass(this);
    auto project = m_projectSync->refresh();
    auto areas = m_areasSync->refresh();
    co_await areas;
    co_await project;
    pass.done();
}

QCoro::Task<void> LiveSyncCoordinator::enterArea(QString projectId, QString areaId)
{
    if (!initialise() || !m_context.scope)
        co_return;
    QPointer<LiveSyncCoordinator> self(this);
    m_context.projectId = projectId;
    m_context.areaId = areaId;
    auto subscribing = m_channels->subscribeProjectData(*m_context.scope, projectId);
    co_await subscribing;
    if (!self || m_disposed)
        co_return;
    StatusPass pass(this);
    auto refreshing = m_areaDetailSync->refresh();
    co_await refreshing;
    pass.done();
}

QCoro::Task<void> LiveSyncCoordinator::startTeamAudits()
{
    if (!initialise() || !m_context.scope)
        co_return;
    QPointer<LiveSyncCoordinator> self(this);
    auto subscribing = m_channels->subscribeProjectChanges(*m_context.scope);
    co_await subscribing;
    if (!self || m_disposed)
        co_return;
    auto refreshing = m_teamAuditsSync->refresh();
    co_await refreshing;
}

std::optional<QString> LiveSyncCoordinator::localAreaOf(const CollaborationEvent& event)
{
    // A delete arrives with the key alone; the local copy of the row still knows its area.
    const std::optional<QString> id = textOf(event.data, "id");
    if (!id)
        return std::nullopt;
    try {
        if (event.type == CollaborationEventType::poleChanged)
            if (const auto pole = m_context.database().poleById(*id))
                return pole->areaId;
        if (event.type == CollaborationEventType::fixtureChanged)
            if (const auto fixture = m_context.database().fixtureById(*id))
                return fixture->areaId;
    } catch (const std::exception& error) {
        qCWarning(lcLiveSyncCoordinator).noquote() << "[LiveSyncCoordinator] Local row unreadable:" << error.what();
    }
    return std::nullopt;
}

void LiveSyncCoordinator::onEvent(const CollaborationEvent& event)
{
    if (m_disposed)
        return;
    qCDebug(lcLiveSyncCoordinator).noquote()
        << "[LiveSyncCoordinator] Event:" << enumText(event.type) << "for" << event.projectId;
    if (m_context.projectId && event.projectId == *m_context.projectId) {
        std::optional<QString> areaId = textOf(event.data, "area_id");
        if (!areaId)
            areaId = localAreaOf(event);
        switch (event.type) {
        case CollaborationEventType::areaChanged:
            m_refreshes->request(QStringLiteral("areas.refresh"),
                [this] { return m_areasSync->refresh(); });
            if (m_context.areaId && textOf(event.data, "id") == m_context.areaId)
                m_refreshes->request(QStringLiteral("areaDetail.refresh"),
                    [this] { return m_areaDetailSync->refresh(); });
            break;
        case CollaborationEventType::fixtureChanged:
            if (!m_context.containsArea(areaId)) {
                qCDebug(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Ignoring fixture event from other project";
                break;
            }
            m_refreshes->request(QStringLiteral("areas.refreshFixtureCounts"),
                [this] { return m_areasSync->refreshFixtureCounts(); });
            if (areaId == m_context.areaId)
                m_refreshes->request(QStringLiteral("areaDetail.refreshFixtures"),
                    [this] { return m_areaDetailSync->refreshFixtures(); });
            break;
        case CollaborationEventType::poleChanged:
            if (!m_context.containsArea(areaId)) {
                qCDebug(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Ignoring pole event from other project";
                break;
            }
            m_refreshes->request(QStringLiteral("areas.refreshPoleCounts"),
                [this] { return m_areasSync->refreshPoleCounts(); });
            if (areaId == m_context.areaId)
                m_refreshes->request(QStringLiteral("areaDetail.refreshPoles"),
                    [this] { return m_areaDetailSync->refreshPoles(); });
            break;
        case CollaborationEventType::auditCreated:
        case CollaborationEventType::auditUpdated:
            m_refreshes->request(QStringLiteral("project.refresh"),
                [this] { return m_projectSync->refresh(); });
            break;
        case CollaborationEventType::auditDeleted:
        case CollaborationEventType::userJoined:
        case CollaborationEventType::userLeft:
            break;
        }
    }
    if (event.type == CollaborationEventType::auditCreated || event.type == CollaborationEventType::auditUpdated
        || event.type == CollaborationEventType::auditDeleted)
        m_refreshes->request(QStringLiteral("teamAudits.refresh"),
            [this] { return m_teamAuditsSync->refresh(); });
}

QCoro::Task<void> LiveSyncCoordinator::syncAll()
{
    if (m_disposed)
        co_return;
    QPointer<LiveSyncCoordinator> self(this);
    StatusPass pass(this);
    if (m_context.projectId) {
        auto project = m_projectSync->refresh();
        co_await project;
        if (!self)
            co_return;
        auto areas = m_areasSync->refresh();
        co_await areas;
        if (!self)
            co_return;
        if (m_context.areaId) {
            auto area = m_areaDetailSync->refresh();
            co_await area;
            if (!self)
                co_return;
        }
    }
    auto team = m_teamAuditsSync->refresh();
    co_await team;
    pass.done();
}

int LiveSyncCoordinator::beginPass()
{
    if (m_runningPasses++ == 0)
        m_passFailed = false;
    setStatus(LiveSyncStatus::syncing);
    return m_passGeneration;
}

void LiveSyncCoordinator::endPass(int generation, bool succeeded)
{
    if (generation != m_passGeneration)
        return;
    m_passFailed = m_passFailed || !succeeded;
    if (--m_runningPasses > 0 || m_disposed)
        return;
    setStatus(m_passFailed ? LiveSyncStatus::idle : LiveSyncStatus::synced);
}

void LiveSyncCoordinator::pause()
{
    if (m_disposed)
        return;
    m_context.paused = true;
    qCDebug(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Paused";
}

void LiveSyncCoordinator::resume()
{
    if (m_disposed)
        return;
    m_context.paused = false;
    qCDebug(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Resumed";
    if (!std::exchange(m_context.heldWhilePaused, false))
        return;
    // What arrived meanwhile was stored but reached no screen: the screens get the current values now,
    // or they would show the old ones until the next change.
    const std::optional<Project> project = m_projectSync->project();
    if (project)
        Q_EMIT m_projectSync->projectStream(project);
    // A handler that has read nothing holds nothing to show; an empty list would clear the screen.
    if (m_context.projectId && (project || !m_areasSync->areas().isEmpty())) {
        Q_EMIT m_areasSync->areasStream(m_areasSync->areas());
        Q_EMIT m_areasSync->fixtureCountsStream(m_areasSync->fixtureCounts());
        Q_EMIT m_areasSync->poleCountsStream(m_areasSync->poleCounts());
    }
    if (const std::optional<Area> area = m_areaDetailSync->area(); area && m_context.areaId) {
        Q_EMIT m_areaDetailSync->areaStream(area);
        Q_EMIT m_areaDetailSync->fixturesStream(m_areaDetailSync->fixtures());
        Q_EMIT m_areaDetailSync->polesStream(m_areaDetailSync->poles());
    }
    Q_EMIT teamAuditsStream(m_teamAuditsSync->currentAudits());
}

void LiveSyncCoordinator::leaveArea()
{
    if (m_disposed)
        return;
    m_context.clearArea();
    m_areaDetailSync->reset();
}

void LiveSyncCoordinator::leaveProject()
{
    if (m_disposed)
        return;
    resetHandlers();
    runDetached(m_channels->leaveProjectData(), lcLiveSyncCoordinator,
        "[LiveSyncCoordinator] Leaving the data channel failed:");
}

void LiveSyncCoordinator::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_channels.get(), nullptr, this, nullptr);
    resetHandlers();
    m_channels->unsubscribeAll();
    m_projectSync->dispose();
    m_areasSync->dispose();
    m_areaDetailSync->dispose();
    m_teamAuditsSync->dispose();
    m_initialised = false;
}
