/*
 * Records the calls made to the fakes and runs the optional hooks. The coroutines await nothing,
 * so their effects are complete when the call returns.
 */
#include "support/project/FakeLiveSyncService.h"

void AuditLiveSyncFake::pause()
{
    m_paused = true;
    ++pauseCalls;
}

void AuditLiveSyncFake::resume()
{
    m_paused = false;
    ++resumeCalls;
}

QCoro::Task<void> AuditLiveSyncFake::enterProject(QString projectId)
{
    enteredProjects.append(projectId);
    // The id is already recorded, so the hook finds it last in enteredProjects.
    if (onEnter)
        onEnter();
    co_return;
}

QCoro::Task<void> AuditLiveSyncFake::enterArea(QString, QString)
{
    co_return;
}

QCoro::Task<void> AuditLiveSyncFake::syncAll()
{
    ++syncAllCalls;
    if (log)
        log->append(QStringLiteral("liveSync.syncAll"));
    if (onSyncAll)
        onSyncAll();
    co_return;
}

QCoro::Task<void> AuditLiveSyncFake::startTeamAudits()
{
    co_return;
}

QCoro::Task<void> AuditPresenceFake::start()
{
    co_return;
}

QCoro::Task<void> AuditPresenceFake::setCurrentProject(std::optional<QString> projectId)
{
    setCurrentProjectCalls.append(projectId);
    // Changes the state without sending it on the stream; publish() does that.
    current.currentProjectId = projectId;
    co_return;
}

QCoro::Task<void> AuditPresenceFake::subscribeAccessChanges(QString)
{
    co_return;
}

void AuditPresenceFake::publish(const QList<Collaborator>& online)
{
    // Only the viewers are replaced; the project set by setCurrentProject() goes out with them.
    current.onlineUsers = online;
    states.add(current);
}

QCoro::Task<bool> AuditSyncEngineFake::syncNow()
{
    ++runs;
    if (log)
        log->append(QStringLiteral("syncEngine.syncNow"));
    co_return true;
}
