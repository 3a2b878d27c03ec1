#pragma once

// "Sync Now" and the pending count for the screens (syncControllerProvider).

#include <QCoroTask>
#include <QList>

#include <memory>

#include "core/services/SyncError.h"
#include "model/SessionEnums.h"

class SyncEngine;
class SyncQueue;

class SyncController
{
public:
    SyncController(std::shared_ptr<SyncQueue> queue, std::shared_ptr<SyncEngine> engine);

    // One run of the engine; failures show in the sync status, never as an exception.
    QCoro::Task<void> syncNow();
    int pendingCount();
    SyncStatus status() const;
    // A copy of the engine's latest failures, oldest first.
    QList<SyncError> errors() const;
    void clearErrors();

private:
    std::shared_ptr<SyncQueue> m_queue;
    std::shared_ptr<SyncEngine> m_engine;
};
