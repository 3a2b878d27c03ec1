/*
 * Starts and ends an audit's live session, working on the cloud first and on the stored audit
 * second. Both calls need a company scope and pass the ownership check before anything is sent,
 * then go on with local copies, because the coroutine may outlive this object. The session flags
 * reach the stored audit through the repository's updateProject, and sessionChanged follows only
 * while the service still exists. Ending has one step more: it pulls the cloud rows beforehand and
 * stops there when that fails.
 */
#include "core/services/LiveSessionService.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/database/DatabaseService.h"
#include "core/records/AuditOwnership.h"
#include "core/repositories/ProjectRepository.h"
#include "core/services/CoreProviders.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "model/Project.h"

Q_LOGGING_CATEGORY(lcLiveSession, "vorda.livesession")

LiveSessionService::LiveSessionService(ScopeSource scope, std::shared_ptr<ProjectRepository> projects,
    DatabaseService& database, OwnerCheck isOwner, QObject* parent)
    : QObject(parent)
    , m_scope(std::move(scope))
    , m_isOwner(std::move(isOwner))
    , m_projects(std::move(projects))
    , m_database(database)
{ }

LiveSessionService::OwnerCheck LiveSessionService::ownerCheckOf(SettingsStore& settings)
{
    // The lambda holds a reference, so the settings must outlive every copy of the check. They are
    // loaded anew at each call, so a changed sign-in counts from the next start or end.
    return [&settings](const Project& project) {
        const AppSettings signedIn = settings.load();
        return AuditOwnership::isCreatedBy(project, signedIn.deviceTag(), signedIn.companyUserId);
    };
}

bool LiveSessionService::mayChangeSession(const QString& projectId) const
{
    // Screens offer the actions only to the owner; the check here holds for every other caller too.
    const std::optional<Project> stored = m_database.projectById(projectId);
    // An audit without a stored row passes, and so does everything when no owner check was given;
    // the only refusal is for a stored audit that the check rejects.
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
    // Without a stored row there is nothing to mark: the session id is still returned, but no
    // signal is sent.
    if (stored) {
        projects->updateProject(
            stored->copyWith({.isCollaborationActive = true, .activeCollaborationId = *sessionId}));
        if (self)
            Q_EMIT self->sessionChanged(projectId, true);
    }
    co_return sessionId;
}

QCoro::Task<LiveSessionService::EndResult> LiveSessionService::end(QString projectId)
{
    const std::optional<CloudScope> scope = m_scope();
    if (!scope || !mayChangeSession(projectId))
        co_return EndResult{};
    const std::shared_ptr<ProjectRepository> projects = m_projects;
    DatabaseService& database = m_database;
    QPointer<LiveSessionService> self(this);
    std::optional<QString> failure;
    // The pull can fail by an answered Error or by a thrown std::exception. Both end up in the
    // same failure text, so neither gets as far as closing the session.
    try {
        QCoro::Task<std::optional<Error>> pulling = projects->pullAuditFromCloud(*scope, projectId);
        if (const std::optional<Error> failedRead = co_await pulling)
            failure = failedRead->message.isEmpty() ? failedRead->code : failedRead->message;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        qCWarning(lcLiveSession).noquote()
            << "[LiveSession] Pulling the team's work failed, the session stays open:" << *failure;
        co_return EndResult{false,
            QStringLiteral("The team's changes could not be pulled, so the live session stays open: ")
                + *failure};
    }
    // This call stands outside the try: an exception from it reaches the awaiting caller, and the
    // stored audit keeps its session flags.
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
    // Also reported as ended when no stored row was found to mark, since the cloud call has
    // completed by then.
    co_return EndResult{true, std::nullopt};
}

const Provider<std::shared_ptr<LiveSessionService>> liveSessionServiceProvider(
    "liveSessionServiceProvider", ProviderLifetime::AutoDispose, [](Ref& ref) {
        SettingsStore* store = ref.watch(settingsStoreProvider);
        // The guarded pointer turns null when the CurrentCompany is destroyed; the scope is then
        // empty, and start and end return without doing anything.
        QPointer<CurrentCompany> company = ref.watch(currentCompanyProvider);
        return std::make_shared<LiveSessionService>(
            [company] { return company ? company->scope() : std::nullopt; },
            ref.watch(projectRepositoryProvider), *ref.watch(localDbProvider),
            LiveSessionService::ownerCheckOf(*store));
    });
