#include "core/repositories/AuditCloudClient.h"

bool isRowLevelSecurityError(const CloudError& error)
{
    return error.code == QLatin1String("42501")
        || error.message.contains(QLatin1String("row-level security"));
}

QCoro::Task<CloudReply> AuditCloudClient::runWithRlsRetry(Request request)
{
    CloudReply first = co_await request();
    if (first.ok() || !first.error->tableError || !isRowLevelSecurityError(*first.error))
        co_return first;
    if (!co_await ensureSession())
        co_return first;
    co_return co_await request();
}
