#include "core/state/ProjectDetailController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProjectDetail, "vorda.projectdetail")

#include "core/database/DatabaseService.h"
#include "core/repositories/AreaRepository.h"
#include "core/settings/SettingsStore.h"
#include "core/state/CoreProviders.h"
#include "core/state/services/LiveSyncService.h"
#include "core/state/services/PresenceService.h"
#include "core/state/services/ServiceProviders.h"

namespace {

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
    return QStringLiteral("isCloud: %1, projectId: %2")
        .arg(isCloud ? QStringLiteral("true") : QStringLiteral("false"), projectId);
}

const ProviderFamily<std::shared_ptr<ProjectDetailController>, ProjectDetailArgs>
    projectDetailControllerProvider(QStringLiteral("projectDetailControllerProvider"),
        ProviderLifetime::AutoDispose, [](Ref& ref, const ProjectDetailArgs& args) {
            ProjectDetailController::Dependencies deps;
            deps.database = ref.read(localDbProvider);
            deps.areas = ref.read(areaRepositoryProvider);
            deps.settings = ref.read(settingsStoreProvider);
            deps.liveSync = ref.read(liveSyncProvider);
            deps.presence = ref.read(presenceServiceProvider);
            auto controller
                = std::make_shared<ProjectDetailController>(args.projectId, args.isCloud, std::move(deps));
            ref.onDispose([controller] { controller->dispose(); });
            return controller;
        });

ProjectDetailController::ProjectDetailController(QString projectId, bool isCloud, Dependencies dependencies)
    : m_projectId(std::move(projectId))
    , m_isCloud(isCloud)
    , m_deps(std::move(dependencies))
{ }

ProjectDetailController::~ProjectDetailController() = default;

QCoro::Task<ProjectDetailState> ProjectDetailController::build()
{
    ProjectDetailState state;
    state.isCloud = m_isCloud;
    if (m_deps.settings) {
        const AppSettings settings = m_deps.settings->load();
        state.deviceTag = settings.deviceTag();
        state.companyUserId = settings.companyUserId;
    }
    if (!m_isCloud) {
        state = loadFromDatabase(state);
        if (state.project && state.project->isCollaborationActive)
            co_await startLiveSync();
        co_return state;
    }
    co_await startLiveSync();
    state = withLiveValues(state);
    state.isLoading = false;
    co_return state;
}

ProjectDetailState ProjectDetailController::loadFromDatabase(ProjectDetailState state)
{
    const std::optional<Project> project = m_deps.database->projectById(m_projectId);
    int unreadable = 0;
    const QList<Area> areas = m_deps.database->areasOfProject(m_projectId, &unreadable);
    QHash<QString, qint64> fixtures;
    QHash<QString, qint64> poles;
    for (const Area& area : areas) {
        fixtures.insert(area.id, m_deps.database->fixtureQuantityOfArea(area.id));
        poles.insert(area.id, m_deps.database->poleQuantityOfArea(area.id));
    }
    ProjectDetailState loaded = state.copyWith({project, areas, fixtures, poles, false});
    loaded.unreadableAreas = unreadable;
    return loaded;
}

QCoro::Task<ProjectDetailState> ProjectDetailController::refresh(ProjectDetailState state)
{
    const bool shared = m_isCloud || (state.project && state.project->isCollaborationActive);
    if (!shared)
        co_return loadFromDatabase(state);
    // Under live sync the counts are those of the cloud rows, as the live handlers compute them.
    if (m_deps.liveSync)
        co_await m_deps.liveSync->syncAll();
    const bool loading = state.isLoading;
    state = withLiveValues(state);
    state.isLoading = loading;
    co_return state;
}

ProjectDetailState ProjectDetailController::withLiveValues(ProjectDetailState state) const
{
    if (!m_deps.liveSync)
        return state;
    state.project = m_deps.liveSync->projectSync().project();
    state.areas = m_deps.liveSync->areasSync().areas();
    state.fixtureCounts = widened(m_deps.liveSync->areasSync().fixtureCounts());
    state.poleCounts = widened(m_deps.liveSync->areasSync().poleCounts());
    return state;
}

QCoro::Task<> ProjectDetailController::startLiveSync()
{
    if (m_deps.liveSync)
        co_await m_deps.liveSync->enterProject(m_projectId);
    // Shown to the team as viewing this audit; not awaited.
    setViewedProject(m_projectId);
}

void ProjectDetailController::setViewedProject(std::optional<QString> projectId)
{
    if (!m_deps.presence)
        return;
    // Started and left to finish on its own; a failure of presence never reaches the screen.
    [](std::shared_ptr<PresenceService> presence, std::optional<QString> id) -> QCoro::Task<> {
        try {
            co_await presence->setCurrentProject(id);
        } catch (const std::exception& error) {
            qCWarning(lcProjectDetail) << "[ProjectDetail] Presence update failed:" << error.what();
        }
    }(m_deps.presence, std::move(projectId));
}

void ProjectDetailController::addArea(const Area& area)
{
    m_deps.areas->createArea(area);
}

void ProjectDetailController::deleteArea(const QString& areaId)
{
    m_deps.areas->deleteArea(areaId);
}

void ProjectDetailController::listenLiveSync(std::function<void(Update)> onChange)
{
    if (!m_deps.liveSync || m_disposed)
        return;
    const AreasLiveSync& areas = m_deps.liveSync->areasSync();
    m_liveContext = std::make_unique<QObject>();
    QObject* context = m_liveContext.get();
    QObject::connect(&m_deps.liveSync->projectSync(), &ProjectLiveSync::projectStream, context,
        [onChange](const std::optional<Project>& project) {
            // A live value of none never clears the audit on screen.
            if (!project)
                return;
            onChange([project](const ProjectDetailState& s) { return s.copyWith({.project = project}); });
        });
    QObject::connect(&areas, &AreasLiveSync::areasStream, context, [onChange](const QList<Area>& list) {
        onChange([list](const ProjectDetailState& s) { return s.copyWith({.areas = list}); });
    });
    QObject::connect(&areas, &AreasLiveSync::fixtureCountsStream, context,
        [onChange](const QHash<QString, int>& counts) {
            onChange([counts = widened(counts)](
                         const ProjectDetailState& s) { return s.copyWith({.fixtureCounts = counts}); });
        });
    QObject::connect(&areas, &AreasLiveSync::poleCountsStream, context,
        [onChange](const QHash<QString, int>& counts) {
            onChange([counts = widened(counts)](
                         const ProjectDetailState& s) { return s.copyWith({.poleCounts = counts}); });
        });
}

void ProjectDetailController::pauseLiveSync()
{
    if (m_deps.liveSync)
        m_deps.liveSync->pause();
}

void ProjectDetailController::resumeLiveSync()
{
    if (m_deps.liveSync)
        m_deps.liveSync->resume();
}

void ProjectDetailController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_liveContext.reset();
    if (m_isCloud && m_deps.presence && m_deps.presence->collaborationState().currentProjectId == m_projectId)
        setViewedProject(std::nullopt);
    if (m_deps.liveSync)
        m_deps.liveSync->leaveProject();
}
