/*
 * Counts and logs a run before throwing any failure, so failed runs show too.
 */
#include "support/services/FakePhotoPass.h"

#include <stdexcept>

QCoro::Task<int> FakePhotoPass::processQueue()
{
    ++runs;
    if (log)
        log->append(QStringLiteral("photoPass.processQueue"));
    if (failure)
        throw std::runtime_error(failure->toStdString());
    co_return linked;
}
