/*
 * Keeps the open audit, its open area and the company's team audits in step with the cloud.
 * Entering an audit or area records it in the shared context, subscribes its channel and then
 * reads it once. After that, onEvent sends each change to the handler that holds such rows,
 * through queues that merge requests, and a channel's join reads again what is open. The handlers
 * share m_context, whose scope initialise must have set before a subscription. StatusPass objects
 * count the running reads and so decide the status shown. A change of user or company clears all
 * of it, and dispose ends it for good.
 */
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
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"
#include "model/EnumTable.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"

Q_LOGGING_CATEGORY(lcLiveSyncCoordinator, "vorda.live.coordinator")

namespace {

// A burst that names more rows than this reads their list once instead.
constexpr qsizetype kRowsReadOneByOne = 16;

// A missing key, a null and a value that is not text all give none; an empty text counts as given.
std::optional<QString> textOf(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The totals' reads log their own failures: their lane has none to tell.
QCoro::Task<BackendStatus> counted(QCoro::Task<> counting)
{
    co_await counting;
    co_return BackendStatus::success();
}

} // namespace

// Held by a pass for as long as it runs; a pass not marked done when it ends (a refresh failed) failed.
class LiveSyncCoordinator::StatusPass
{
public:
    // beginPass runs while the members are set up, so the status turns to syncing at once and the
    // pass keeps the generation it began in.
    explicit StatusPass(LiveSyncCoordinator* coordinator)
        : m_coordinator(coordinator)
        , m_generation(coordinator->beginPass())
    { }
    ~StatusPass()
    {
        if (m_coordinator)
            m_coordinator->endPass(m_generation, m_done);
    }
    // A copy would call endPass twice for a single beginPass and bring the count of running passes
    // too low.
    StatusPass(const StatusPass&) = delete;
    StatusPass& operator=(const StatusPass&) = delete;
    void done() { m_done = true; }

private:
    // The pass lives in a coroutine's frame, which may still be waiting when the coordinator is
    // deleted; its destructor then finds null and does nothing.
    QPointer<LiveSyncCoordinator> m_coordinator;
    int m_generation;
    bool m_done = false;
};

LiveSyncCoordinator::LiveSyncCoordinator(std::shared_ptr<LiveChannels> channels,
    std::shared_ptr<AuditCloudClient> cloud, LiveSyncContext::DatabaseSource database,
    SettingsStore& settings, const CurrentCompany& company, QObject* parent)
    : m_channels(std::move(channels))
    , m_settings(settings)
    , m_company(company)
    , m_context(std::move(cloud), std::move(database))
    , m_projectSync(new ProjectLiveSyncHandler(m_context, this))
    , m_areasSync(new AreasLiveSyncHandler(m_context, this))
    , m_areaDetailSync(new AreaDetailLiveSyncHandler(m_context, this))
    , m_teamAuditsSync(new TeamAuditsLiveSync(m_context, this))
    , m_refreshes(std::make_unique<CoalescedRefreshes>(
          lcLiveSyncCoordinator, "[LiveSyncCoordinator] Refresh failed:"))
    , m_rowReads(std::make_unique<CoalescedRefreshes>(lcLiveSyncCoordinator,
          "[LiveSyncCoordinator] Refresh failed:", CoalescedRefreshes::kDefaultGapMs,
          CoalescedRefreshes::Pace::idleAtOnce))
{
    setParent(parent);
    connect(m_teamAuditsSync, &TeamAuditsLiveSync::stream, this, &LiveSyncService::teamAuditsStream);
    connect(m_teamAuditsSync, &TeamAuditsLiveSync::rowsUnreadable, this, &LiveSyncService::rowsUnreadable);
    // Uses the same key as the audit events in onEvent, so a session start and an event close
    // together ask for the same refresh.
    connect(m_teamAuditsSync, &TeamAuditsLiveSync::sessionStarted, this, [this] {
        m_refreshes->request(
            QStringLiteral("teamAudits.refresh"), [this] { return m_teamAuditsSync->refresh(); });
    });
    connect(m_areasSync, &AreasLiveSyncHandler::rowsUnreadable, this, &LiveSyncService::rowsUnreadable);
    connect(
        m_areaDetailSync, &AreaDetailLiveSyncHandler::rowsUnreadable, this, &LiveSyncService::rowsUnreadable);
    connect(m_channels.get(), &LiveChannels::events, this, &LiveSyncCoordinator::onEvent);
    // Gathers the kept records into one notice. The first one starts the timer and later ones only
    // raise the count, so five records kept within the delay give a single recordsKept(5). The
    // timer is not restarted, so a steady flow cannot put the notice off.
    m_context.writer.setKeptListener([this](const QString&, const QString&) {
        if (m_keptSinceNotice++ > 0)
            return;
        QTimer::singleShot(kKeptNoticeDelayMs, this, [this] {
            // The count goes back to 0 before the signal, so a record kept while a slot runs
            // starts a notice of its own.
            const int kept = std::exchange(m_keptSinceNotice, 0);
            Q_EMIT recordsKept(kept);
        });
    });
    // Changes made before a channel listened never arrive: read everything that is open again. A read of
    // the pass that fails is logged by its handler.
    connect(m_channels.get(), &LiveChannels::joined, this, [this] {
        // Runs on the first join too, next to the read that entering an audit or area makes
        // itself. That read may be over before the channel listens, and a change made between the
        // two would otherwise be missed.
        runDetached(loggedItself(syncAll()), lcLiveSyncCoordinator,
            "[LiveSyncCoordinator] Sync after a join failed:");
    });
    // The user id comes from the settings and the scope from the company, so a change of either
    // leads to the same check, which compares both.
    connect(&m_settings, &SettingsStore::settingsChanged, this, &LiveSyncCoordinator::followSignedIn);
    connect(&m_company, &CurrentCompany::changed, this, &LiveSyncCoordinator::followSignedIn);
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

// False means there is nothing to sync with, and the callers answer it with success; an Error
// means the settings could not be loaded. In both cases m_initialised stays false, so the next
// enter call tries again. Once it is true, the values are kept current by followSignedIn, not
// here.
Result<bool> LiveSyncCoordinator::initialise()
{
    if (m_disposed)
        return false;
    if (m_initialised)
        return true;
    // The demo company is local only: it has no scope, no channels and no cloud rows to fetch.
    const std::optional<CloudScope> scope = m_company.scope();
    if (!scope) {
        qCInfo(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Not configured, skipping init";
        return false;
    }
    std::optional<AppSettings> loaded;
    try {
        loaded = m_settings.load();
    } catch (const std::exception& error) {
        return Error::fromException(error);
    }
    const AppSettings& settings = *loaded;
    // The context is filled only after the settings were read, so a failed load leaves no half-set
    // user behind.
    m_context.deviceTag = settings.deviceTag();
    m_context.companyUserId = settings.companyUserId;
    m_context.scope = scope;
    m_initialised = true;
    qCInfo(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Initialized";
    return true;
}

// Tells a mere change of settings from a change of user or company. The first only updates the
// device tag; the second drops what was read and leaves the next enter or start call to initialise
// again.
void LiveSyncCoordinator::followSignedIn()
{
    if (!m_initialised || m_disposed)
        return;
    std::optional<AppSettings> settings;
    try {
        settings = m_settings.load();
    } catch (const std::exception& error) {
        // Unreadable settings name no user: what was read for the last one goes.
        qCWarning(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Settings unreadable:" << error.what();
    }
    // Unreadable settings, a company without a scope, another scope or another user id each count
    // as a change. The device tag is left out of the comparison, since it may change for the same
    // user.
    const bool sameUser = settings && m_company.scope() && m_company.scope() == m_context.scope
        && settings->companyUserId == m_context.companyUserId;
    if (sameUser) {
        // A new name of the same user (a login that found another device of theirs) is the same
        // device: its tag ends in the same device id, so the team list and the channels stay.
        m_context.deviceTag = settings->deviceTag();
        return;
    }
    // Nothing of the old company may stay on screen or keep arriving.
    qCInfo(lcLiveSyncCoordinator) << "[LiveSyncCoordinator] Company changed, resetting";
    m_channels->unsubscribeAll();
    resetHandlers();
    // Asked before the reset, which empties the list; the screens are sent an empty list only if
    // they had audits to lose.
    const bool hadAudits = !m_teamAuditsSync->currentAudits().isEmpty();
    m_teamAuditsSync->reset();
    m_context.scope.reset();
    m_context.deviceTag.reset();
    m_context.companyUserId.reset();
    m_initialised = false;
    // Passes still running belong to the old generation, and endPass ignores them from here on.
    // Without the step, an old pass ending after the count was set to 0 would be taken off a new
    // pass's count and could report synced too early.
    ++m_passGeneration;
    m_runningPasses = 0;
    setStatus(LiveSyncStatus::idle);
    if (hadAudits)
        Q_EMIT teamAuditsStream({});
}

// The team list is left out because it belongs to the company, not to the open audit;
// followSignedIn resets it separately.
void LiveSyncCoordinator::resetHandlers()
{
    m_context.reset();
    m_projectSync->reset();
    m_areasSync->reset();
    m_areaDetailSync->reset();
}

// Opens an audit without an area: the channel is subscribed first, then the audit and its areas
// are read. A failed subscription returns before a StatusPass exists, so the status does not move,
// but the audit stays set in the context.
QCoro::Task<Result<std::monostate>> LiveSyncCoordinator::enterProject(QString projectId)
{
    const Result<bool> initialised = initialise();
    if (!initialised)
        co_return initialised.error();
    if (!*initialised || !m_context.scope)
        co_return BackendStatus::success();
    // The coordinator may be deleted during an await. After each one, `self` has to be tested
    // before a member is touched, and in that order, since m_disposed is a member too.
    QPointer<LiveSyncCoordinator> self(this);
    // Set before the subscription is awaited, because onEvent drops audit data whose project is
    // not the one in the context.
    m_context.projectId = projectId;
    m_context.areaId.reset();
    m_areaDetailSync->reset();
    auto subscribing = m_channels->subscribeProjectData(*m_context.scope, projectId);
    const BackendStatus subscribed = co_await subscribing;
    if (!subscribed)
        co_return subscribed;
    if (!self || m_disposed)
        co_return BackendStatus::success();
    StatusPass pass(this);
    // Both reads are started before either is awaited, so they overlap and the wait is about that
    // of the slower one.
    auto project = m_projectSync->refresh();
    auto areas = m_areasSync->refresh();
    const BackendStatus areasRead = co_await areas;
    const BackendStatus projectRead = co_await project;
    // The audit's failure first, as a pass that runs them in turn would find it.
    const BackendStatus status = projectRead ? areasRead : projectRead;
    if (status)
        pass.done();
    co_return status;
}

// Sets the audit as well as the area, so it also works without enterProject before it; a channel
// that already serves this audit is kept. Only the area's detail is read here, not the audit or
// its list of areas.
QCoro::Task<Result<std::monostate>> LiveSyncCoordinator::enterArea(QString projectId, QString areaId)
{
    const Result<bool> initialised = initialise();
    if (!initialised)
        co_return initialised.error();
    if (!*initialised || !m_context.scope)
        co_return BackendStatus::success();
    QPointer<LiveSyncCoordinator> self(this);
    m_context.projectId = projectId;
    m_context.areaId = areaId;
    auto subscribing = m_channels->subscribeProjectData(*m_context.scope, projectId);
    const BackendStatus subscribed = co_await subscribing;
    if (!subscribed)
        co_return subscribed;
    // Leaves before the StatusPass is made, since that would call into a coordinator that may be
    // gone.
    if (!self || m_disposed)
        co_return BackendStatus::success();
    StatusPass pass(this);
    auto refreshing = m_areaDetailSync->refresh();
    const BackendStatus status = co_await refreshing;
    if (status)
        pass.done();
    co_return status;
}

// Only a failed subscription is returned to the caller. This first read makes no StatusPass, so it
// does not move the status, unlike the team read inside syncAll.
QCoro::Task<Result<std::monostate>> LiveSyncCoordinator::startTeamAudits()
{
    const Result<bool> initialised = initialise();
    if (!initialised)
        co_return initialised.error();
    if (!*initialised || !m_context.scope)
        co_return BackendStatus::success();
    QPointer<LiveSyncCoordinator> self(this);
    auto subscribing = m_channels->subscribeProjectChanges(*m_context.scope);
    const BackendStatus subscribed = co_await subscribing;
    if (!subscribed)
        co_return subscribed;
    if (!self || m_disposed)
        co_return BackendStatus::success();
    // Logged by the list's handler; the feed is live, so the next audit event reads it again. Before the
    // backend has a session the list waits for one, and is read when it starts.
    auto refreshing = m_teamAuditsSync->refresh();
    co_await refreshing;
    co_return BackendStatus::success();
}

// Flood changes travel as pole events with a flood_id, and `id` is then the pole's. When that is
// missing, it is filled in from the local flood. An event without a flood_id, or one that already
// names its pole, goes through unchanged, and so does one whose flood is not stored here.
CollaborationEvent LiveSyncCoordinator::withFloodsPole(const CollaborationEvent& event)
{
    // A flood deleted elsewhere may arrive with its key alone: the local copy still knows its pole.
    const std::optional<QString> floodId = textOf(event.data, "flood_id");
    if (!floodId || textOf(event.data, "id"))
        return event;
    CollaborationEvent named = event;
    try {
        if (const auto flood = m_context.database().poleFloodById(*floodId))
            named.data.insert(QStringLiteral("id"), flood->poleId);
    } catch (const std::exception& error) {
        qCWarning(lcLiveSyncCoordinator).noquote()
            << "[LiveSyncCoordinator] Local row unreadable:" << error.what();
    }
    return named;
}

// Knows only poles and fixtures; another type, a missing id, an unknown row or a failed local read
// gives none. onEvent then treats the row as not belonging to the open audit.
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
        qCWarning(lcLiveSyncCoordinator).noquote()
            << "[LiveSyncCoordinator] Local row unreadable:" << error.what();
    }
    return std::nullopt;
}

void LiveSyncCoordinator::onEvent(const CollaborationEvent& change)
{
    if (m_disposed)
        return;
    // Has to come before the area is looked up, because localAreaOf finds a flood's area through
    // the pole id added here.
    const CollaborationEvent event = withFloodsPole(change);
    qCDebug(lcLiveSyncCoordinator).noquote()
        << "[LiveSyncCoordinator] Event:" << enumText(event.type) << "for" << event.projectId;
    // Events of other audits skip this block but still reach the team list below.
    if (m_context.projectId && event.projectId == *m_context.projectId) {
        std::optional<QString> areaId = textOf(event.data, "area_id");
        if (!areaId)
            areaId = localAreaOf(event);
        switch (event.type) {
        case CollaborationEventType::areaChanged:
            m_refreshes->request(QStringLiteral("areas.refresh"), [this] { return m_areasSync->refresh(); });
            // The detail is read again only when the changed row is the open area itself, not one
            // of its neighbours.
            if (m_context.areaId && textOf(event.data, "id") == m_context.areaId)
                m_refreshes->request(
                    QStringLiteral("areaDetail.refresh"), [this] { return m_areaDetailSync->refresh(); });
            break;
        case CollaborationEventType::fixtureChanged:
            // containsArea is false for no area at all, so this test is also what makes the
            // *areaId below valid.
            if (!m_context.containsArea(areaId)) {
                qCDebug(lcLiveSyncCoordinator)
                    << "[LiveSyncCoordinator] Ignoring fixture event from other project";
                break;
            }
            requestReadsOf(AreasLiveSyncHandler::Kind::fixtures, event, *areaId);
            break;
        case CollaborationEventType::poleChanged:
            if (!m_context.containsArea(areaId)) {
                qCDebug(lcLiveSyncCoordinator)
                    << "[LiveSyncCoordinator] Ignoring pole event from other project";
                break;
            }
            // Floods count nowhere: only the open area reads them.
            if (event.data.contains(QLatin1String("flood_id")) && areaId != m_context.areaId)
                break;
            // A flood of the open area goes on as a change of its pole, whose id withFloodsPole
            // has made sure of where it could.
            requestReadsOf(AreasLiveSyncHandler::Kind::poles, event, *areaId);
            break;
        case CollaborationEventType::auditCreated:
        case CollaborationEventType::auditUpdated:
            m_refreshes->request(
                QStringLiteral("project.refresh"), [this] { return m_projectSync->refresh(); });
            break;
        // Nothing is read for the open audit here; a deletion only refreshes the team list below.
        case CollaborationEventType::auditDeleted:
        case CollaborationEventType::userJoined:
        case CollaborationEventType::userLeft:
            break;
        }
    }
    if (event.type == CollaborationEventType::auditCreated
        || event.type == CollaborationEventType::auditUpdated
        || event.type == CollaborationEventType::auditDeleted)
        m_refreshes->request(
            QStringLiteral("teamAudits.refresh"), [this] { return m_teamAuditsSync->refresh(); });
}

// Notes what changed and asks for one merged read. The lambda empties the waiting set when it
// runs, not when it is requested, so messages for areas 1, 1 and 2 before that moment end in one
// count of areas 1 and 2. `waiting` refers to a member, so it is still valid when the lambda runs
// later.
void LiveSyncCoordinator::requestReadsOf(
    AreasLiveSyncHandler::Kind kind, const CollaborationEvent& event, const QString& areaId)
{
    const bool poles = kind == AreasLiveSyncHandler::Kind::poles;
    WaitingReads& waiting = poles ? m_waitingPoles : m_waitingFixtures;
    if (areaId != m_context.areaId) {
        // Only the total of the message's area can have changed.
        waiting.countedAreas.insert(areaId);
        m_refreshes->request(
            poles ? QStringLiteral("areas.refreshPoleCounts") : QStringLiteral("areas.refreshFixtureCounts"),
            [this, kind, &waiting] {
                return counted(m_areasSync->refreshCountsOf(kind, std::exchange(waiting.countedAreas, {})));
            });
        return;
    }
    // A message without an id leaves an empty entry, which readRowsOfOpenArea takes as a request
    // for the whole list.
    waiting.rows.insert(textOf(event.data, "id").value_or(QString()));
    m_rowReads->request(
        poles ? QStringLiteral("areaDetail.poleRows") : QStringLiteral("areaDetail.fixtureRows"),
        [this, kind, &waiting] { return readRowsOfOpenArea(kind, std::exchange(waiting.rows, {})); });
}

// Reads the changed rows of the open area, then brings that area's total in line. The total is
// touched only if the read succeeded and the same area is still open.
QCoro::Task<BackendStatus> LiveSyncCoordinator::readRowsOfOpenArea(
    AreasLiveSyncHandler::Kind kind, QSet<QString> ids)
{
    QPointer<LiveSyncCoordinator> self(this);
    // Remembered before the await, since the user may open another area meanwhile and the total
    // must not be booked there.
    const std::optional<QString> areaId = m_context.areaId;
    const bool poles = kind == AreasLiveSyncHandler::Kind::poles;
    // A message that names no row, or more rows than are worth reading one by one: the whole list.
    const bool wholeList = ids.contains(QString()) || ids.size() > kRowsReadOneByOne;
    // 16 named rows are still read one by one; 17, or a single unnamed one, read the list once.
    auto reading = wholeList
        ? (poles ? m_areaDetailSync->refreshPoles() : m_areaDetailSync->refreshFixtures())
        : (poles ? m_areaDetailSync->refreshPoleRows(ids) : m_areaDetailSync->refreshFixtureRows(ids));
    const BackendStatus read = co_await reading;
    if (!read || !self || m_disposed || !areaId || m_context.areaId != areaId)
        co_return read;
    // The open area's list, once read, is the cloud's: its total is summed from it, not read again.
    if (!m_areaDetailSync->area()) {
        // Without an area in the detail handler its lists cannot be trusted as complete, so the
        // total is counted by the areas handler instead.
        auto counting = m_areasSync->refreshCountsOf(kind, {*areaId});
        co_await counting;
        co_return read;
    }
    int total = 0;
    if (poles)
        for (const Pole& pole : m_areaDetailSync->poles())
            total += pole.quantity;
    else
        for (const Fixture& fixture : m_areaDetailSync->fixtures())
            total += fixture.quantity;
    m_areasSync->takeCount(kind, *areaId, total);
    co_return read;
}

// Reads in turn whatever is open, and the team list even when no audit is. A later read does not
// start until the earlier one has ended.
QCoro::Task<Result<std::monostate>> LiveSyncCoordinator::syncAll()
{
    if (m_disposed)
        co_return BackendStatus::success();
    QPointer<LiveSyncCoordinator> self(this);
    StatusPass pass(this);
    // A read that fails does not keep the others from theirs: the pass answers the first failure.
    BackendStatus status = BackendStatus::success();
    // If the audit is read but its areas and then the area's detail fail, the areas' error is the
    // one returned.
    const auto keepFirst = [&status](const BackendStatus& read) {
        if (status && !read)
            status = read;
    };
    if (m_context.projectId) {
        auto project = m_projectSync->refresh();
        const BackendStatus projectRead = co_await project;
        keepFirst(projectRead);
        // The next step uses members, so a deleted coordinator ends the pass here; `pass` then
        // finds its pointer null.
        if (!self)
            co_return status;
        auto areas = m_areasSync->refresh();
        const BackendStatus areasRead = co_await areas;
        keepFirst(areasRead);
        if (!self)
            co_return status;
        // Looked at only after the earlier awaits, so an area left in the meantime is not read.
        if (m_context.areaId) {
            auto area = m_areaDetailSync->refresh();
            const BackendStatus areaRead = co_await area;
            keepFirst(areaRead);
            if (!self)
                co_return status;
        }
    }
    auto team = m_teamAuditsSync->refresh();
    const BackendStatus teamRead = co_await team;
    keepFirst(teamRead);
    if (status)
        pass.done();
    co_return status;
}

// The failure flag is cleared only when no other pass is running, so a pass that joins others
// cannot wipe out a failure they have already had.
int LiveSyncCoordinator::beginPass()
{
    if (m_runningPasses++ == 0)
        m_passFailed = false;
    setStatus(LiveSyncStatus::syncing);
    return m_passGeneration;
}

// The last pass to end decides the status, for all that overlapped. If one of two fails and the
// other then succeeds, the count goes from 2 to 1 with no change and from 1 to 0 with idle, not
// synced.
void LiveSyncCoordinator::endPass(int generation, bool succeeded)
{
    if (generation != m_passGeneration)
        return;
    m_passFailed = m_passFailed || !succeeded;
    if (--m_runningPasses > 0 || m_disposed)
        return;
    setStatus(m_passFailed ? LiveSyncStatus::idle : LiveSyncStatus::synced);
}

// Stops no channel and no read. It only makes mayPublish answer false, which also notes that
// something was held back.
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
    // Takes the note and clears it in one step. If nothing was held back during the pause, the
    // screens are already current and nothing is sent.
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
    // Sent even when the list is empty, unlike the streams above, which need something read first.
    Q_EMIT teamAuditsStream(m_teamAuditsSync->currentAudits());
}

// The channel stays, since it serves the whole audit. A row read still under way finds another
// area in the context and leaves the totals alone.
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
    // Clears the context at once, so events that still arrive while the channel is being left no
    // longer match an open audit. The projects channel and the team list go on.
    resetHandlers();
    runDetached(m_channels->leaveProjectData(), lcLiveSyncCoordinator,
        "[LiveSyncCoordinator] Leaving the data channel failed:");
}

// May be called by the owner and again by the destructor; the second call does nothing.
void LiveSyncCoordinator::dispose()
{
    if (m_disposed)
        return;
    // Set before the rest, so a coroutine that resumes or a slot that is called during the
    // teardown sees it and stops.
    m_disposed = true;
    // The channels are shared and may outlive this object, so their signals are cut before they
    // are told to unsubscribe. The settings and company signals stay connected, but followSignedIn
    // returns once m_disposed is set.
    disconnect(m_channels.get(), nullptr, this, nullptr);
    resetHandlers();
    m_channels->unsubscribeAll();
    m_projectSync->dispose();
    m_areasSync->dispose();
    m_areaDetailSync->dispose();
    m_teamAuditsSync->dispose();
    m_initialised = false;
}
