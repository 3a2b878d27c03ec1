#include "support/services/FakeSyncEngine.h"

QCoro::Task<bool> FakeSyncEngine::syncNow()
{
    ++runs;
    if (log)
        log->append(QStringLiteral("syncEngine.syncNow"));
    co_return true;
}
