#include "support/services/FakeLiveSyncService.h"

#include <QCoroTimer>

namespace {

// Waits without touching the fake, which a test may drop meanwhile.
QCoro::Task<> answerAfter(std::chrono::milliseconds delay)
{
    if (delay.count() > 0) {
        QCoro::Task<> waiting = QCoro::sleepFor(delay);
        co_await waiting;
    }
}

} // namespace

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
    QCoro::Task<> answering = answerAfter(answerDelay);
    co_await answering;
}

QCoro::Task<void> FakeLiveSyncService::enterArea(QString projectId, QString areaId)
{
    enteredAreas.append(projectId + QLatin1Char('/') + areaId);
    if (onEnterArea)
        onEnterArea();
    QCoro::Task<> answering = answerAfter(answerDelay);
    co_await answering;
}

QCoro::Task<void> FakeLiveSyncService::syncAll()
{
    ++syncAllCalls;
    if (log)
        log->append(QStringLiteral("liveSync.syncAll"));
    if (onSyncAll)
        onSyncAll();
    QCoro::Task<> answering = answerAfter(answerDelay);
    co_await answering;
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
