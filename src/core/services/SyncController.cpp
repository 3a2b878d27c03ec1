/*
 * Passes the screens' sync calls on to the engine and the pending count on to the queue, holding
 * no sync state itself.
 */
#include "core/services/SyncController.h"

#include "core/repositories/SyncQueue.h"
#include "core/services/SyncEngine.h"

SyncController::SyncController(std::shared_ptr<SyncQueue> queue, std::shared_ptr<SyncEngine> engine)
    : m_queue(std::move(queue))
    , m_engine(std::move(engine))
{ }

QCoro::Task<void> SyncController::syncNow()
{
    QCoro::Task<bool> run = m_engine->syncNow();
    // The run's bool is dropped here; callers learn the outcome from status() and errors().
    co_await run;
}

int SyncController::pendingCount()
{
    return m_queue ? m_queue->pendingCount() : 0;
}

SyncStatus SyncController::status() const
{
    return m_engine ? m_engine->status() : SyncStatus::idle;
}

QList<SyncError> SyncController::errors() const
{
    return m_engine ? m_engine->errors() : QList<SyncError>();
}

void SyncController::clearErrors()
{
    if (m_engine)
        m_engine->clearErrors();
}
