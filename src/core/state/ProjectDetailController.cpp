/*
 * Drives the screen of one audit, which is read either from the local database or through live
 * sync. build() gives the first state; after that the write flows store their change through the
 * repositories and end in pushAndRefresh(), while refresh() and the live handlers replace m_state
 * through setState(). Live rows pass through shownProject() and shownAreas() first, so that a
 * change not yet sent from this device is not hidden by the cloud's row. After a wait the
 * controller may have been disposed, which refresh() checks again before it sets a state.
 */
#include "core/state/ProjectDetailController.h"

#include <QLoggingCategory>

#include "core/database/DatabaseService.h"
#include "core/database/Transaction.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/SyncQueue.h"
#include "core/settings/SettingsStore.h"
#include "core/state/CoreProviders.h"
#include "core/state/LiveSessionService.h"
#include "core/state/UnsentChanges.h"
#include "core/state/services/LiveSyncService.h"
#include "core/state/services/PresenceService.h"
#include "core/state/services/ServiceProviders.h"
#include "core/state/services/SyncEngine.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcProjectDetail, "vorda.projectdetail")

namespace {

// Live sync counts in int while the state holds qint64, and one QHash type does not convert to the
// other, so the entries are copied one by one.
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
    // The two-argument arg() fills both places in one pass, so an id that itself contains %1 is
    // left as it is. A local audit a1 gives "isCloud: false, projectId: a1".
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
            // The callback holds its own shared_ptr, so the controller still exists when dispose()
            // runs, even if its other holders have let go.
            ref.onDispose([controller] { controller->dispose(); });
            return controller;
        });

// The base class is initialised before m_deps, so it receives settings and syncEngine while the
// parameter is still whole. Passing them from m_deps instead would read a member that is not
// constructed yet.
ProjectDetailController::ProjectDetailController(QString projectId, bool isCloud, Dependencies dependencies)
    : LiveDetailControllerOf(std::move(projectId), isCloud, dependencies.settings, dependencies.syncEngine)
    , m_deps(std::move(dependencies))
{
}

ProjectDetailController::~ProjectDetailController() = default;

// The cloud flag decides the source. A local audit is read from the database, and if it is under
// collaboration live sync is started as well, but the state returned still holds the database
// values. A cloud audit has to enter live sync before its values can be read.
QCoro::Task<ProjectDetailState> ProjectDetailController::build()
{
    ProjectDetailState state = freshState();
    if (!isCloud()) {
        state = loadFromDatabase(state);
        if (state.project && state.project->isCollaborationActive) {
            QCoro::Task<> starting = startLiveSync();
            co_await starting;
        }
        co_return state;
    }
    QCoro::Task<> starting = startLiveSync();
    co_await starting;
    state = withLiveValues(state);
    // withLiveValues() leaves isLoading as it was, so the end of loading has to be set here.
    state.isLoading = false;
    co_return state;
}

// Each area costs two quantity reads: an audit with three areas makes eight calls on the database,
// one for the audit, one for the list and six for the counts. Both hashes get an entry for each
// area read, also when its quantity is 0.
ProjectDetailState ProjectDetailController::loadFromDatabase(ProjectDetailState state) const
{
    const std::optional<Project> project = m_deps.database->projectById(projectId());
    int unreadable = 0;
    const QList<Area> areas = m_deps.database->areasOfProject(projectId(), &unreadable);
    QHash<QString, qint64> fixtures;
    QHash<QString, qint64> poles;
    for (const Area& area : areas) {
        fixtures.insert(area.id, m_deps.database->fixtureQuantityOfArea(area.id));
        poles.insert(area.id, m_deps.database->poleQuantityOfArea(area.id));
    }
    // The values are given by position, so their order has to follow the fields of the type that
    // copyWith() takes.
    ProjectDetailState loaded = state.copyWith({project, areas, fixtures, poles, false});
    loaded.unreadableAreas = unreadable;
    return loaded;
}

// A local audit is read again within the call, without a wait. A shared one waits for the pull
// first and then takes the handlers' values, which would otherwise be those from before the pull.
QCoro::Task<> ProjectDetailController::refresh()
{
    if (isDisposed())
        co_return;
    ProjectDetailState state = m_state;
    if (!isShared()) {
        setState(loadFromDatabase(std::move(state)));
        co_return;
    }
    // Under live sync the counts are those of the cloud rows, as the live handlers compute them.
    if (m_deps.liveSync) {
        QCoro::Task<void> pulling = m_deps.liveSync->syncAll();
        co_await pulling;
    }
    // The check at the top no longer holds here, as the screen may have closed during the pull.
    if (isDisposed())
        co_return;
    const bool loading = state.isLoading;
    state = withLiveValues(std::move(state));
    state.isLoading = loading;
    setState(std::move(state));
}

// Takes the handlers' present values and waits for nothing, so its callers first await
// enterProject() or syncAll(). Without live sync the state comes back unchanged.
ProjectDetailState ProjectDetailController::withLiveValues(ProjectDetailState state) const
{
    if (!m_deps.liveSync)
        return state;
    const std::optional<Project> project = m_deps.liveSync->projectSync().project();
    state.project = project ? shownProject(*project) : project;
    state.areas = shownAreas(m_deps.liveSync->areasSync().areas());
    state.fixtureCounts = widened(m_deps.liveSync->areasSync().fixtureCounts());
    state.poleCounts = widened(m_deps.liveSync->areasSync().poleCounts());
    return state;
}

// Entering is awaited before the viewer is marked, so an audit that could not be entered is not
// shown as viewed.
QCoro::Task<> ProjectDetailController::startLiveSync()
{
    if (m_deps.liveSync) {
        QCoro::Task<void> entering = m_deps.liveSync->enterProject(projectId());
        co_await entering;
    }
    // Shown to the team as viewing this audit; not awaited.
    setViewedProject(projectId());
}

// An id sets the mark and none takes it away.
void ProjectDetailController::setViewedProject(std::optional<QString> projectId)
{
    if (!m_deps.presence)
        return;
    // A failure of presence never reaches the screen.
    runDetached(m_deps.presence->setCurrentProject(std::move(projectId)), lcProjectDetail,
        "[ProjectDetail] Presence update failed:");
}

// The area is taken by value because a coroutine keeps its parameters across a wait, while a
// reference could outlive the object it refers to. A throw from writeNewArea() skips the push and
// reaches whoever awaits the task.
QCoro::Task<> ProjectDetailController::addArea(Area area)
{
    writeNewArea(area);
    QCoro::Task<> pushing = pushAndRefresh();
    co_await pushing;
}

void ProjectDetailController::writeNewArea(const Area& area)
{
    // The area and its photos' upload rows together: a photo stored without its row never uploads.
    Transaction transaction(m_deps.database->database());
    m_deps.areas->createArea(area);
    // Only the panel photos of a new area are queued here; its other photos belong to its editors.
    if (m_deps.photos) {
        for (const QString& path : area.panelPhotoUrls)
            m_deps.photos->enqueue(area.id, area.id, QStringLiteral("panel"), path, projectId());
    }
    // Reached only when the area and all its upload rows have been written; an exception above
    // leaves the function without a commit.
    transaction.commit();
}

QCoro::Task<> ProjectDetailController::deleteArea(QString areaId)
{
    m_deps.areas->deleteArea(areaId);
    QCoro::Task<> pushing = pushAndRefresh();
    co_await pushing;
}

// Works from the id alone, so unlike startLiveSession() it does not need an audit loaded in
// m_state.
QCoro::Task<> ProjectDetailController::complete()
{
    m_deps.projects->markComplete(projectId());
    QCoro::Task<> pushing = pushAndRefresh();
    co_await pushing;
}

QCoro::Task<> ProjectDetailController::saveProject(Project edited)
{
    writeProject(edited);
    QCoro::Task<> pushing = pushAndRefresh();
    co_await pushing;
}

void ProjectDetailController::writeProject(const Project& edited)
{
    m_deps.projects->updateProject(edited);
}

// The audit must be loaded, otherwise the answer is false and no session is asked for. If the
// controller was disposed during the wait, refresh() returns at once and the answer is still true,
// because the session was started.
QCoro::Task<bool> ProjectDetailController::startLiveSession()
{
    if (!m_state.project || !m_deps.sessions)
        co_return false;
    QCoro::Task<std::optional<QString>> starting = m_deps.sessions->start(projectId());
    const std::optional<QString> sessionId = co_await starting;
    if (!sessionId)
        co_return false;
    QCoro::Task<> refreshing = refresh();
    co_await refreshing;
    co_return true;
}

// Without a session service there is nothing to end and no notice to show. The state is read again
// only when the session ended; otherwise the audit stays as it is on screen and the failure text
// goes to the caller.
QCoro::Task<std::optional<QString>> ProjectDetailController::endLiveSession()
{
    if (!m_deps.sessions)
        co_return std::nullopt;
    // The user asked for the end: it goes on when the screen closes meanwhile.
    QCoro::Task<LiveSessionService::EndResult> ending = m_deps.sessions->end(projectId());
    const LiveSessionService::EndResult result = co_await ending;
    if (result.ended) {
        QCoro::Task<> refreshing = refresh();
        co_await refreshing;
    }
    co_return result.failure;
}

// Each handler starts from the current m_state and names the one field it replaces, so new counts
// do not undo a list of areas that arrived just before them.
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
        setState(m_state.copyWith({.fixtureCounts = widened(counts)}));
    });
    connect(&areas, &AreasLiveSync::poleCountsStream, context, [this](const QHash<QString, int>& counts) {
        setState(m_state.copyWith({.poleCounts = widened(counts)}));
    });
}

// The local copy is handed over as a function, which leaves it to the helper when to read the
// database.
Project ProjectDetailController::shownProject(const Project& fetched) const
{
    return withUnsentChange(
        *m_deps.database, SyncTable::projects, fetched, [this] { return m_deps.database->projectById(projectId()); });
}

QList<Area> ProjectDetailController::shownAreas(QList<Area> fetched) const
{
    return withUnsentChanges(*m_deps.database, SyncTable::areas, std::move(fetched),
        [this] { return m_deps.database->areasOfProject(projectId()); }, ListOrder::oldestFirst);
}

// The mark is cleared only while it still names this audit. If another audit has been marked
// since, clearing it here would take away the newer mark.
void ProjectDetailController::leaveLiveSync()
{
    // Own audits with a live session mark their viewer too: every way out of one lets the mark go.
    if (m_deps.presence && m_deps.presence->collaborationState().currentProjectId == projectId())
        setViewedProject(std::nullopt);
    if (m_deps.liveSync)
        m_deps.liveSync->leaveProject();
}
