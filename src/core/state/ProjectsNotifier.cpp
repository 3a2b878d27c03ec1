#include "core/state/ProjectsNotifier.h"

#include <QLoggingCategory>
#include <QTimer>

#include "core/database/DatabaseService.h"
#include "core/repositories/ProjectRepository.h"
#include "core/state/AuditListProviders.h"
#include "core/state/CoreProviders.h"

Q_LOGGING_CATEGORY(lcProjectsState, "vorda.state.projects")

namespace {
// A session is only opened for a device that is connected to a company with id and schema.
std::optional<CloudScope> sessionScope(const SettingsState& settings)
{
    if (!settings.settings || !settings.settings->isConnected) {
        return std::nullopt;
    }
    return settings.cloudScope();
}
} // namespace

ProjectsState ProjectsNotifier::build()
{
    QTimer::singleShot(0, [this, alive = aliveToken()] {
        if (!alive.expired()) {
            reload();
        }
    });
    return ProjectsState{{}, true, std::nullopt};
}

QCoro::Task<> ProjectsNotifier::reload()
{
    try {
        auto database = ref().read(localDbProvider);
        setState(ProjectsState{database->allProjects(), false, std::nullopt});
    } catch (const std::exception& error) {
        qCWarning(lcProjectsState) << "Audits could not be read:" << error.what();
        setState(ProjectsState{{}, false, QString::fromUtf8(error.what())});
    }
    co_return;
}

QCoro::Task<> ProjectsNotifier::createProject(Project project)
{
    ref().read(projectRepositoryProvider)->createProject(project);
    co_await reload();
}

QCoro::Task<> ProjectsNotifier::deleteProject(QString projectId)
{
    ref().read(projectRepositoryProvider)->deleteProject(projectId);
    co_await reload();
}

QCoro::Task<bool> ProjectsNotifier::startCollaboration(QString projectId)
{
    const auto scope = sessionScope(ref().read(settingsProvider));
    if (!scope) {
        co_return false;
    }
    auto repository = ref().read(projectRepositoryProvider);
    const auto alive = aliveToken();
    const std::optional<QString> sessionId = co_await repository->startCollaboration(*scope, projectId);
    if (!sessionId || alive.expired()) {
        co_return sessionId.has_value();
    }
    for (const Project& project : state().projects) {
        if (project.id == projectId) {
            repository->updateProject(
                project.copyWith({.isCollaborationActive = true, .activeCollaborationId = *sessionId}));
            break;
        }
    }
    co_await reload();
    co_return true;
}

QCoro::Task<> ProjectsNotifier::endCollaboration(QString projectId)
{
    const auto scope = sessionScope(ref().read(settingsProvider));
    if (!scope) {
        co_return;
    }
    auto repository = ref().read(projectRepositoryProvider);
    const auto alive = aliveToken();
    co_await repository->pullAuditFromCloud(*scope, projectId);
    if (alive.expired()) {
        co_return;
    }
    co_await repository->endCollaboration(*scope, projectId);
    if (alive.expired()) {
        co_return;
    }
    // The pull may have changed the local audit, so it is read again rather than taken from the list.
    if (const auto project = ref().read(localDbProvider)->projectById(projectId)) {
        repository->updateProject(
            project->copyWith({.isCollaborationActive = false, .activeCollaborationId = std::nullopt}));
    }
    co_await reload();
}
