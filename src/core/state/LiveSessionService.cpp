#include "core/state/LiveSessionService.h"

#include <QPointer>

#include "core/database/DatabaseService.h"
#include "core/repositories/ProjectRepository.h"
#include "core/settings/SettingsStore.h"
#include "core/state/AuditOwnership.h"
#include "core/state/CoreProviders.h"
#include "model/Project.h"

LiveSessionService::LiveSessionService(ScopeSource scope, std::shared_ptr<ProjectRepository> projects,
    DatabaseService& database, OwnerCheck isOwner, QObject* parent)
    : QObject(parent)
    , m_scope(std::move(scope))
    , m_isOwner(std::move(isOwner))
    , m_projects(std::move(projects))
    , m_database(database)
{
}

LiveSessionService::OwnerCheck LiveSessionService::ownerCheckOf(SettingsStore& settings)
{
    return [&settings](const Project& project) {
        const AppSettings signedIn = settings.load();
        return AuditOwnership::isCreatedBy(project, signedIn.deviceTag(), signedIn.companyUserId);
    };
}

bool LiveSessionService::mayChangeSession(const QString& projectId) const
{
    // Screens offer the actions only to the owner; the check here holds for every other caller too.
    const std::optional<Project> stored = m_database.projectById(projectId);
    return !stored || !m_isOwner || m_isOwner(*stored);
}

QCoro::Task<std::optional<QString>> LiveSessionService::start(QString projectId)
{
    const std::optional<CloudScope> scope = m_scope();
    if (!scope || !mayChangeSession(projectId))
        co_return std::nullopt;
    // Locals from here: the caller may drop this service while the cloud answers.
    const std::shared_ptr<ProjectRepository> projects = m_projects;
    DatabaseService& database = m_database;
    QPointer<LiveSessionService> self(this);
    QCoro::Task<std::optional<QString>> starting = projects->startCollaboration(*scope, projectId);
    const std::optional<QString> sessionId = co_await starting;
    if (!sessionId)
        co_return std::nullopt;
    // The stored audit rather than a screen's copy, which may be older than the last local edit.
    const std::optional<Project> stored = database.projectById(projectId);
    if (stored) {
        projects->updateProject(
            stored->copyWith({.isCollaborationActive = true, .activeCollaborationId = *sessionId}));
        if (self)
            Q_EMIT self->sessionChanged(projectId, true);
    }
    co_return sessionId;
}

QCoro::Task<bool> LiveSessionService::end(QString projectId)
{
    const std::optional<CloudScope> scope = m_scope();
    if (!scope || !mayChangeSession(projectId))
        co_return false;
    const std::shared_ptr<ProjectRepository> projects = m_projects;
    DatabaseService& database = m_database;
    QPointer<LiveSessionService> self(this);
    QCoro::Task<void> pulling = projects->pullAuditFromCloud(*scope, projectId);
    co_await pulling;
    QCoro::Task<void> ending = projects->endCollaboration(*scope, projectId);
    co_await ending;
    // Saved from the row just pulled and without the session id, so the queued upsert neither undoes
    // the pull nor brings the closed session back.
    if (const std::optional<Project> stored = database.projectById(projectId)) {
        projects->updateProject(
            stored->copyWith({.isCollaborationActive = false, .activeCollaborationId = std::nullopt}));
        if (self)
            Q_EMIT self->sessionChanged(projectId, false);
    }
    co_return true;
}

const Provider<std::shared_ptr<LiveSessionService>> liveSessionServiceProvider(
    "liveSessionServiceProvider", ProviderLifetime::AutoDispose, [](Ref& ref) {
        SettingsStore* store = ref.watch(settingsStoreProvider);
        return std::make_shared<LiveSessionService>([store] { return loadCloudScope(*store); },
            ref.watch(projectRepositoryProvider), *ref.watch(localDbProvider),
            LiveSessionService::ownerCheckOf(*store));
    });
