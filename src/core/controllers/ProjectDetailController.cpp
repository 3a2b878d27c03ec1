/*
 * Shows one audit from two sources, the local database and the rows live sync holds, and runs the
 * writes that change it. build() loads what is stored, afterFirstShown() starts readCloud() for a
 * shared audit, and storedState() picks the source whenever the state is rebuilt. Between rebuilds
 * the handlers in listenLiveSync() replace single fields of m_state. The writes go to a repository
 * first and then await pushAndRefresh(). m_cloudReads, m_cloudReading and the m_cloudWait timer
 * together decide which cloud read may still report its outcome.
 */
#include "core/controllers/ProjectDetailController.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include "core/database/DatabaseService.h"
#include "core/database/LocalStep.h"
#include "core/database/Transaction.h"
#include "core/records/UnsentChanges.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/SyncQueue.h"
#include "core/services/CoreProviders.h"
#include "core/services/LiveSessionService.h"
#include "core/services/LiveSyncService.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncEngine.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcProjectDetail, "vorda.projectdetail")

namespace {

// Live sync counts in int and the state in qint64. QHash does not convert between value types, so
// the entries are copied one by one.
QHash<QString, qint64> widened(const QHash<QString, int>& counts)
{
    QHash<QString, qint64> out;
    out.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace

QString ProjectDetailArgs::toString() const
{
    // The two-argument arg() fills both places in one pass, so an id that contains "%1" stays as
    // it is. A cloud audit "a1" gives "isCloud: true, projectId: a1".
    return QStringLiteral("isCloud: %1, projectId: %2")
        .arg(isCloud ? QStringLiteral("true") : QStringLiteral("false"), projectId);
}

const ProviderFamily<std::shared_ptr<ProjectDetailController>, ProjectDetailArgs>
    projectDetailControllerProvider(QStringLiteral("projectDetailControllerProvider"),
        ProviderLifetime::AutoDispose, [](Ref& ref, const ProjectDetailArgs& args) {
            ProjectDetailController::Dependencies deps;
            deps.database = ref.read(localDbProvider);
            deps.areas = ref.read(areaRepositoryProvider);
            deps.projects = ref.read(projectRepositoryProvider);
            deps.settings = ref.read(settingsStoreProvider);
            deps.liveSync = ref.read(liveSyncProvider);
            deps.presence = ref.read(presenceServiceProvider);
            deps.syncEngine = ref.read(syncEngineProvider);
            deps.photos = ref.read(photoUploadQueueProvider);
            deps.sessions = ref.read(liveSessionServiceProvider);
            auto controller
                = std::make_shared<ProjectDetailController>(args.projectId, args.isCloud, std::move(deps));
            // The callback holds its own shared_ptr, so the controller is still alive when
            // dispose() is called on it.
            ref.onDispose([controller] { controller->dispose(); });
            return controller;
        });

// The base class is initialised before m_deps, so it reads the settings and the sync engine while
// the parameter is still whole. The constructor body has to use m_deps, because the parameter has
// been moved from by then.
ProjectDetailController::ProjectDetailController(QString projectId, bool isCloud, Dependencies dependencies)
    : LiveDetailControllerOf(std::move(projectId), isCloud, dependencies.settings, dependencies.syncEngine)
    , m_deps(std::move(dependencies))
{
    // One timeout per start: a slow read is reported once, and the next readCloud() starts the
    // timer again.
    m_cloudWait.setSingleShot(true);
    m_cloudWait.setInterval(m_deps.cloudWait);
    connect(&m_cloudWait, &QTimer::timeout, this, &ProjectDetailController::onCloudWaitOver);
}

ProjectDetailController::~ProjectDetailController() = default;

// The rows are derived from the whole new state, so areaRows() and areaRow() need no updates of
// their own in the flows below.
void ProjectDetailController::stateReplaced()
{
    m_areaRows.setRows(areaRowsOf(state()));
}

QCoro::Task<ProjectDetailState> ProjectDetailController::build()
{
    // Only the database is read here, so the first view does not depend on the network. The load
    // clears isLoading, which is why the flag is set again afterwards for a cloud audit without a
    // stored row.
    ProjectDetailState state = loadFromDatabase(freshState());
    // A team audit never stored here: only the cloud has it, and the loading view waits for it.
    if (isCloud() && !state.project)
        state.isLoading = true;
    co_return state;
}

// Runs detached so the stored audit stays usable while the cloud is asked. The argument true
// enters the project in live sync instead of pulling again.
void ProjectDetailController::afterFirstShown()
{
    if (isShared())
        runDetached(readCloud(true), lcProjectDetail, "[ProjectDetail] Live sync failed:");
}

ProjectDetailState ProjectDetailController::loadFromDatabase(ProjectDetailState state) const
{
    const std::optional<Project> project = m_deps.database->projectById(projectId());
    // Filled by areasOfProject() and kept in the state as unreadableAreas. The live values never
    // touch that number, so it stays as the last database load left it.
    int unreadable = 0;
    const QList<Area> areas = m_deps.database->areasOfProject(projectId(), &unreadable);
    QHash<QString, qint64> fixtures;
    QHash<QString, qint64> poles;
    for (const Area& area : areas) {
        fixtures.insert(area.id, m_deps.database->fixtureQuantityOfArea(area.id));
        poles.insert(area.id, m_deps.database->poleQuantityOfArea(area.id));
    }
    // These values are matched by position, unlike the named fields used in the live handlers: a
    // change in the order of that struct's members has to be followed here. The last one ends the
    // loading view.
    ProjectDetailState loaded = state.copyWith({project, areas, fixtures, poles, false});
    loaded.unreadableAreas = unreadable;
    return loaded;
}

// The live sync service can hold no audit or a different one. Without the id check storedState()
// could show another audit's project and areas on this screen.
bool ProjectDetailController::liveHoldsThisAudit() const
{
    if (!m_deps.liveSync)
        return false;
    const std::optional<Project> live = m_deps.liveSync->projectSync().project();
    return live && live->id == projectId();
}

// Chooses between three outcomes: live rows when live sync holds this audit, the unchanged state
// while a cloud audit has no stored row, and a fresh database load otherwise. Changes to a shared
// audit therefore show up through the overlay of unsent changes, not through a plain reload.
ProjectDetailState ProjectDetailController::storedState(ProjectDetailState state) const
{
    // Under live sync the counts are those of the cloud rows, as the live handlers compute them, with
    // this device's unsent changes in place.
    if (isShared() && liveHoldsThisAudit()) {
        state = withLiveValues(std::move(state));
        state.isLoading = false;
        return state;
    }
    // A team audit not stored here keeps its loading view until the cloud answers.
    if (isCloud() && !m_deps.database->projectById(projectId()))
        return state;
    return loadFromDatabase(std::move(state));
}

void ProjectDetailController::showStored()
{
    if (!isDisposed())
        setState(storedState(m_state));
}

QCoro::Task<> ProjectDetailController::refresh()
{
    if (isDisposed())
        co_return;
    // The device's own data comes first, so a slow or failing cloud read leaves something current
    // on screen.
    showStored();
    if (!isShared())
        co_return;
    // Asked again after a failed first read of a team audit not stored here: the loading view again.
    if (!m_enteredLive && !m_state.project && !m_state.isLoading)
        setState(m_state.copyWith({.isLoading = true}));
    // Until one entering read has succeeded, each refresh tries to enter again. After that it only
    // pulls with syncAll().
    QCoro::Task<> reading = readCloud(!m_enteredLive);
    co_await reading;
}

QCoro::Task<> ProjectDetailController::readCloud(bool entering)
{
    if (!m_deps.liveSync || isDisposed())
        co_return;
    QPointer<ProjectDetailController> self(this);
    // Numbers the reads so that only the newest one reports. If read 1 is still waiting when a
    // refresh starts read 2, the counter is 2 when read 1 resumes, and it returns without touching
    // the timer or the state.
    const int read = ++m_cloudReads;
    m_cloudReading = true;
    // Starting a running QTimer restarts it, so a newer read gets the full waiting time.
    m_cloudWait.start();
    if (entering) {
        // Shown to the team as viewing this audit; not awaited.
        setViewedProject(projectId());
    }
    // Gathers both kinds of failure, an error result and a thrown exception, so one branch below
    // handles them.
    std::optional<QString> failure;
    try {
        QCoro::Task<Result<std::monostate>> reading
            = entering ? m_deps.liveSync->enterProject(projectId()) : m_deps.liveSync->syncAll();
        const Result<std::monostate> answer = co_await reading;
        if (!answer)
            failure = answer.error().toString();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The pointer is tested first, because the other two conditions read members that are gone
    // once the controller is destroyed.
    if (!self || isDisposed() || read != m_cloudReads)
        co_return;
    m_cloudReading = false;
    m_cloudWait.stop();
    // Copied after the wait, not before it, so live updates that arrived meanwhile are kept. On a
    // failure the audit on screen stays and only the read's outcome and the loading flag change.
    ProjectDetailState next = m_state;
    if (failure) {
        qCWarning(lcProjectDetail).noquote() << "[ProjectDetail] Reading the cloud failed:" << *failure;
        next.cloudRead = ProjectDetailState::CloudRead::failed;
    } else {
        // Stays true once set: a later syncAll() passes entering as false and must not undo it.
        // leaveLiveSync() resets it.
        m_enteredLive = m_enteredLive || entering;
        next = storedState(std::move(next));
        next.cloudRead = ProjectDetailState::CloudRead::answered;
    }
    // Answered without the audit, or failed: a loading view says so now.
    next.isLoading = false;
    setState(std::move(next));
}

// Reports the silence without cancelling the read. m_cloudReads is left alone, so an answer that
// comes late still passes the check in readCloud() and replaces notAnswering.
void ProjectDetailController::onCloudWaitOver()
{
    if (isDisposed() || !m_cloudReading)
        return;
    ProjectDetailState next = m_state;
    next.cloudRead = ProjectDetailState::CloudRead::notAnswering;
    next.isLoading = false;
    setState(std::move(next));
}

// Replaces the project, the areas and both counts together, each with unsent local changes laid
// over it. The other fields, such as cloudRead, are left to the caller.
ProjectDetailState ProjectDetailController::withLiveValues(ProjectDetailState state) const
{
    if (!m_deps.liveSync)
        return state;
    const std::optional<Project> project = m_deps.liveSync->projectSync().project();
    state.project = project ? shownProject(*project) : project;
    state.areas = shownAreas(m_deps.liveSync->areasSync().areas());
    state.fixtureCounts = shownCounts(m_deps.liveSync->areasSync().fixtureCounts(), SyncTable::fixtures);
    state.poleCounts = shownCounts(m_deps.liveSync->areasSync().poleCounts(), SyncTable::poles);
    return state;
}

// Starts from the cloud's totals and replaces those of areas with unsent changes by totals
// recounted from the database. If the cloud says 12 fixtures and the device holds 15 with one
// record unsent, 15 is shown. Adding differences instead would need the old quantity of each
// edited record.
QHash<QString, qint64> ProjectDetailController::shownCounts(
    const QHash<QString, int>& fetched, const QString& table) const
{
    QHash<QString, qint64> counts = widened(fetched);
    const bool poles = table == SyncTable::poles;
    // A set, so several unsent records in one area lead to a single recount.
    QSet<QString> changedAreas;
    for (const QString& id : unsentRecordIds(m_deps.database->database(), table)) {
        std::optional<QString> areaId;
        if (poles) {
            if (const std::optional<Pole> pole = m_deps.database->poleById(id))
                areaId = pole->areaId;
        } else if (const std::optional<Fixture> fixture = m_deps.database->fixtureById(id)) {
            areaId = fixture->areaId;
        }
        // A record no longer in the database gives no area here; the check for unsent removals
        // below covers it.
        if (areaId)
            changedAreas.insert(*areaId);
    }
    // A record deleted here no longer names its area: while such a delete is unsent, every area's total
    // is the device's.
    if (hasUnsentRemoval(m_deps.database->database(), table, projectId()))
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            changedAreas.insert(it.key());
    // insert() overwrites the cloud's total, and it also adds an entry for an area the cloud has
    // sent no count for, such as one created on this device.
    for (const QString& areaId : changedAreas)
        counts.insert(areaId,
            poles ? m_deps.database->poleQuantityOfArea(areaId)
                  : m_deps.database->fixtureQuantityOfArea(areaId));
    return counts;
}

// An empty id takes the mark away, as leaveLiveSync() does.
void ProjectDetailController::setViewedProject(std::optional<QString> projectId)
{
    if (!m_deps.presence)
        return;
    // A failure of presence never reaches the screen.
    runDetached(m_deps.presence->setCurrentProject(std::move(projectId)), lcProjectDetail,
        "[ProjectDetail] Presence update failed:");
}

// The result tells of the local write alone. A refused write returns before anything is pushed,
// and the outcome of the push is not part of the answer.
QCoro::Task<Result<std::monostate>> ProjectDetailController::addArea(Area area)
{
    const Result<std::monostate> written = writeNewArea(area);
    if (!written)
        co_return written;
    QCoro::Task<> pushing = pushAndRefresh();
    co_await pushing;
    co_return written;
}

Result<std::monostate> ProjectDetailController::writeNewArea(const Area& area)
{
    return localStep("write", [&] {
        // The area and its photos' upload rows together: a photo stored without its row never uploads.
        Transaction transaction(m_deps.database->database());
        m_deps.areas->createArea(area);
        // Only the panel photos of a new area are queued here; its other photos belong to its editors.
        if (m_deps.photos) {
            for (const QString& path : area.panelPhotoUrls)
                m_deps.photos->enqueue(area.id, area.id, QStringLiteral("panel"), path, projectId());
        }
        // Comes last on purpose: an exception from createArea() or enqueue() leaves the block
        // before it, so neither the area nor its upload rows are kept.
        transaction.commit();
    });
}

// There is no Result here, unlike in addArea(). An exception from the repository reaches whoever
// awaits the task, and the push is then not started. complete() behaves the same way.
QCoro::Task<> ProjectDetailController::deleteArea(QString areaId)
{
    m_deps.areas->deleteArea(areaId);
    QCoro::Task<> pushing = pushAndRefresh();
    co_await pushing;
}

QCoro::Task<> ProjectDetailController::complete()
{
    m_deps.projects->markComplete(projectId());
    QCoro::Task<> pushing = pushAndRefresh();
    co_await pushing;
}

// Follows the same order as addArea(): local write, early return on failure, then the push.
QCoro::Task<Result<std::monostate>> ProjectDetailController::saveProject(Project edited)
{
    const Result<std::monostate> written = writeProject(edited);
    if (!written)
        co_return written;
    QCoro::Task<> pushing = pushAndRefresh();
    co_await pushing;
    co_return written;
}

Result<std::monostate> ProjectDetailController::writeProject(const Project& edited)
{
    return localStep("write", [&] { m_deps.projects->updateProject(edited); });
}

QCoro::Task<bool> ProjectDetailController::startLiveSession()
{
    if (!m_state.project || !m_deps.sessions)
        co_return false;
    QCoro::Task<std::optional<QString>> starting = m_deps.sessions->start(projectId());
    const std::optional<QString> sessionId = co_await starting;
    // A session that opened while the screen was closing still counts as true; only the redraw and
    // the cloud read are skipped.
    if (!sessionId || isDisposed())
        co_return bool(sessionId);
    // The audit is shared from now on: live sync reads the team's rows behind the screen.
    showStored();
    runDetached(readCloud(true), lcProjectDetail, "[ProjectDetail] Live sync failed:");
    co_return true;
}

QCoro::Task<std::optional<QString>> ProjectDetailController::endLiveSession()
{
    if (!m_deps.sessions)
        co_return std::nullopt;
    // The user asked for the end: it goes on when the screen closes meanwhile.
    QCoro::Task<LiveSessionService::EndResult> ending = m_deps.sessions->end(projectId());
    QPointer<ProjectDetailController> self(this);
    const LiveSessionService::EndResult result = co_await ending;
    if (!self || isDisposed())
        co_return result.failure;
    // With neither an end nor a failure there is nothing new to show, so the state is left as it
    // is.
    if (result.ended || result.failure) {
        // The audit keeps working either way; its banner says why a session is still open.
        ProjectDetailState next = storedState(m_state);
        // A session that ended clears an earlier notice, even if the result carries a failure as
        // well.
        next.sessionStillOpen = result.ended ? std::nullopt : result.failure;
        setState(std::move(next));
    }
    co_return result.failure;
}

// The connections belong to the context object, so Qt drops them when it is destroyed. Each stream
// replaces its own field, and areas and counts may arrive in any order.
void ProjectDetailController::listenLiveSync(QObject* context)
{
    if (!m_deps.liveSync)
        return;
    const AreasLiveSync& areas = m_deps.liveSync->areasSync();
    connect(&m_deps.liveSync->projectSync(), &ProjectLiveSync::projectStream, context,
        [this](const std::optional<Project>& project) {
            // A live value of none never clears the audit on screen.
            if (project)
                setState(m_state.copyWith({.project = shownProject(*project)}));
        });
    connect(&areas, &AreasLiveSync::areasStream, context,
        [this](const QList<Area>& list) { setState(m_state.copyWith({.areas = shownAreas(list)})); });
    connect(&areas, &AreasLiveSync::fixtureCountsStream, context, [this](const QHash<QString, int>& counts) {
        setState(m_state.copyWith({.fixtureCounts = shownCounts(counts, SyncTable::fixtures)}));
    });
    connect(&areas, &AreasLiveSync::poleCountsStream, context, [this](const QHash<QString, int>& counts) {
        setState(m_state.copyWith({.poleCounts = shownCounts(counts, SyncTable::poles)}));
    });
}

// Used by the project stream and by withLiveValues(), so a live update and a rebuild show the same
// unsent edits.
Project ProjectDetailController::shownProject(const Project& fetched) const
{
    return withUnsentChange(*m_deps.database, SyncTable::projects, fetched,
        [this] { return m_deps.database->projectById(projectId()); });
}

// Does for the area list what shownProject() does for the audit, and asks for the merged list
// oldest first.
QList<Area> ProjectDetailController::shownAreas(QList<Area> fetched) const
{
    return withUnsentChanges(
        *m_deps.database, SyncTable::areas, std::move(fetched),
        [this] { return m_deps.database->areasOfProject(projectId()); }, ListOrder::oldestFirst);
}

// Clears the read flags first, so a pending timeout reports nothing and the next read enters the
// project anew. The viewer mark is removed only while it still names this audit, because another
// screen may have set its own by then.
void ProjectDetailController::leaveLiveSync()
{
    m_enteredLive = false;
    m_cloudReading = false;
    m_cloudWait.stop();
    // Own audits with a live session mark their viewer too: every way out of one lets the mark go.
    if (m_deps.presence && m_deps.presence->collaborationState().currentProjectId == projectId())
        setViewedProject(std::nullopt);
    if (m_deps.liveSync)
        m_deps.liveSync->leaveProject();
}
