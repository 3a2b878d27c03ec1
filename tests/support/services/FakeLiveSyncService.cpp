#include "support/services/FakeLiveSyncService.h"

void FakeLiveSyncService::pause()
{
    m_paused = true;
    ++pauses;
}

void FakeLiveSyncService::resume()
{
    m_paused = false;
    ++resumes;
}

QCoro::Task<void> FakeLiveSyncService::enterProject(QString projectId)
{
    enteredProjects.append(projectId);
    if (onEnter)
        onEnter();
    co_return;
}

QCoro::Task<void> FakeLiveSyncService::enterArea(QString projectId, QString areaId)
{
    enteredAreas.append(projectId + QLatin1Char('/') + areaId);
    if (onEnterArea)
        onEnterArea();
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
    ++teamAuditStarts;
    co_return;
}

void FakeLiveSyncService::publish(const QList<CloudAudit>& audits)
{
    current = audits;
    Q_EMIT teamAuditsStream(audits);
}
