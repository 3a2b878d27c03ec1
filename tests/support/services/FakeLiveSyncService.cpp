/*
 * Plays live sync from a script: entering a project, entering an area and syncing all record the
 * call, run their hook at once and keep its outcome, then wait answerDelay before handing it back.
 * What a hook writes can therefore be seen while the pass is still running. Pausing is only
 * recorded and holds nothing back.
 */
#include "support/services/FakeLiveSyncService.h"

#include <QCoroTimer>

#include <exception>

namespace {

// Waits without touching the fake, which a test may drop meanwhile.
QCoro::Task<> answerAfter(std::chrono::milliseconds delay)
{
    // Zero skips the timer altogether, so the pass can finish without going back to the event
    // loop.
    if (delay.count() > 0) {
        QCoro::Task<> waiting = QCoro::sleepFor(delay);
        co_await waiting;
    }
}

// Runs a pass's hook: a hook that throws stands for a read that failed.
Result<std::monostate> runHook(const std::function<void()>& hook)
{
    try {
        if (hook)
            hook();
    } catch (const std::exception& error) {
        // Only a std::exception becomes an Error; anything else thrown passes on to whoever awaits
        // the pass.
        return Error::fromException(error);
    }
    return Result<std::monostate>::success();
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

QCoro::Task<Result<std::monostate>> FakeLiveSyncService::enterProject(QString projectId)
{
    enteredProjects.append(projectId);
    const Result<std::monostate> answer = runHook(onEnter);
    // The delay is copied into the waiting coroutine and the answer lives in this one, so no
    // member is read after the wait.
    QCoro::Task<> answering = answerAfter(answerDelay);
    co_await answering;
    co_return answer;
}

QCoro::Task<Result<std::monostate>> FakeLiveSyncService::enterArea(QString projectId, QString areaId)
{
    enteredAreas.append(projectId + QLatin1Char('/') + areaId);
    const Result<std::monostate> answer = runHook(onEnterArea);
    QCoro::Task<> answering = answerAfter(answerDelay);
    co_await answering;
    co_return answer;
}

QCoro::Task<Result<std::monostate>> FakeLiveSyncService::syncAll()
{
    ++syncAllCalls;
    if (log)
        log->append(QStringLiteral("liveSync.syncAll"));
    const Result<std::monostate> answer = runHook(onSyncAll);
    QCoro::Task<> answering = answerAfter(answerDelay);
    co_await answering;
    co_return answer;
}

QCoro::Task<Result<std::monostate>> FakeLiveSyncService::startTeamAudits()
{
    ++teamAuditStarts;
    co_return Result<std::monostate>::success();
}

void FakeLiveSyncService::publish(const QList<CloudAudit>& audits)
{
    // Set before the signal, so a slot that calls teamAudits() already gets the new list.
    current = audits;
    Q_EMIT teamAuditsStream(audits);
}
