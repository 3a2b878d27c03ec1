#pragma once

// "Sync Now" and the pending count for the screens (syncControllerProvider).

#include <QCoroTask>

#include <memory>

class SyncEngine;
class SyncQueue;

class SyncController
{
public:
    SyncController(std::shared_ptr<SyncQueue> queue, std::shared_ptr<SyncEngine> engine);

    // One run of the engine; failures show in the sync status, never as an exception.
    QCoro::Task<void> syncNow();
    int pendingCount();

private:
    std::shared_ptr<SyncQueue> m_queue;
    std::shared_ptr<SyncEngine> m_engine;
};
