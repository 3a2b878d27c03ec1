#include "core/state/ProjectsNotifier.h"

#include <QLoggingCategory>
#include <QTimer>

#include "core/database/DatabaseService.h"
#include "core/repositories/ProjectRepository.h"
#include "core/state/AuditListProviders.h"
#include "core/state/CoreProviders.h"
#include "core/state/LiveSessionService.h"

Q_LOGGING_CATEGORY(lcProjectsState, "vorda.state.projects")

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
    const auto alive = aliveToken();
    QCoro::Task<std::optional<QString>> starting
        = ref().read(liveSessionServiceProvider)->start(projectId);
    const bool started = (co_await starting).has_value();
    if (started && !alive.expired())
        co_await reload();
    co_return started;
}

QCoro::Task<> ProjectsNotifier::endCollaboration(QString projectId)
{
    const auto alive = aliveToken();
    QCoro::Task<bool> ending = ref().read(liveSessionServiceProvider)->end(projectId);
    const bool ended = co_await ending;
    if (ended && !alive.expired())
        co_await reload();
}
