/*
 * Counts, logs and hooks a run before its set duration begins, so onRun's changes show while it
 * lasts.
 */
#include "support/services/FakeSyncEngine.h"

#include <QCoroTimer>

QCoro::Task<bool> FakeSyncEngine::syncNow()
{
    ++runs;
    if (log)
        log->append(QStringLiteral("syncEngine.syncNow"));
    if (onRun)
        onRun();
    if (runTime.count() > 0) {
        QCoro::Task<> running = QCoro::sleepFor(runTime);
        co_await running;
    }
    co_return true;
}
