#include "support/project/FakeLiveSyncService.h"

void FakeLiveSyncService::pause()
{
    m_paused = true;
    ++pauseCalls;
}

void FakeLiveSyncService::resume()
{
    m_paused = false;
    ++resumeCalls;
}

QCoro::Task<void> FakeLiveSyncService::enterProject(QString projectId)
{
    enteredProjects.append(projectId);
    if (onEnter)
        onEnter();
    co_return;
}

QCoro::Task<void> FakeLiveSyncService::enterArea(QString, QString)
{
    co_return;
}

QCoro::Task<void> FakeLiveSyncService::syncAll()
{
    ++syncAllCalls;
    if (log)
        log->append(QStringLiteral("liveSync.syncAll"));
    if (onSyncAll)
        onSyncAll();
    co_return;
}

QCoro::Task<void> FakeLiveSyncService::startTeamAudits()
{
    co_return;
}

QCoro::Task<void> FakePresenceService::start()
{
    co_return;
}

QCoro::Task<void> FakePresenceService::setCurrentProject(std::optional<QString> projectId)
{
    setCurrentProjectCalls.append(projectId);
    current.currentProjectId = projectId;
    co_return;
}

QCoro::Task<void> FakePresenceService::subscribeAccessChanges(QString)
{
    co_return;
}

void FakePresenceService::publish(const QList<Collaborator>& online)
{
    current.onlineUsers = online;
    states.add(current);
}

QCoro::Task<bool> FakeSyncEngine::syncNow()
{
    ++runs;
    if (log)
        log->append(QStringLiteral("syncEngine.syncNow"));
    co_return true;
}
