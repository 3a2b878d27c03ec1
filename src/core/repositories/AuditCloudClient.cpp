#include "core/repositories/AuditCloudClient.h"

bool isRowLevelSecurityError(const CloudError& error)
{
    return error.code == QLatin1String("42501")
        || error.message.contains(QLatin1String("row-level security"));
}

QCoro::Task<CloudReply> AuditCloudClient::runWithRlsRetry(Request request)
{
    // Calls are made before each co_await, never inside it: GCC 12 can destroy the temporaries of an
    // awaited expression twice.
    QCoro::Task<CloudReply> firstRun = request();
    CloudReply first = co_await firstRun;
    if (first.ok() || !first.error->tableError || !isRowLevelSecurityError(*first.error))
        co_return first;
    QCoro::Task<bool> session = ensureSession();
    if (!co_await session)
        co_return first;
    QCoro::Task<CloudReply> secondRun = request();
    co_return co_await secondRun;
}
