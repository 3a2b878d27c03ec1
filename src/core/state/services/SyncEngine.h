#pragma once

// The engine that pushes the sync queue to the company's cloud tables (syncEngineProvider); its status
// events are syncStatusProvider and currentSyncStatusProvider.
//   bool ok = co_await ref.read(syncEngineProvider)->syncNow();

#include <QCoroTask>

#include "model/SessionEnums.h"
#include "core/providers/Stream.h"

class SyncEngine
{
public:
    virtual ~SyncEngine() = default;

    // Starts watching connectivity and the periodic timer; returns at once and makes no run itself.
    virtual void start() = 0;
    // One run; true when every entry succeeded. Never throws.
    virtual QCoro::Task<bool> syncNow() = 0;
    virtual SyncStatus status() const = 0;
    virtual Stream<SyncStatus> statusStream() const = 0;
};

// Not signed in to a company: nothing to push, so a run reports false and the status stays idle.
class UnconfiguredSyncEngine : public SyncEngine
{
public:
    void start() override { m_started = true; }
    QCoro::Task<bool> syncNow() override;
    SyncStatus status() const override { return SyncStatus::idle; }
    Stream<SyncStatus> statusStream() const override { return m_status.stream(); }
    bool isStarted() const { return m_started; }

private:
    StreamController<SyncStatus> m_status;
    bool m_started = false;
};
