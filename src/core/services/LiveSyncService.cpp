/*
 * Stores the sync status and emits statusStream only when it changes.
 */
#include "core/services/LiveSyncService.h"

void LiveSyncService::setStatus(LiveSyncStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusStream(status);
}
