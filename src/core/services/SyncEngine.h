#pragma once

// The engine that pushes the sync queue to the company's cloud tables (syncEngineProvider); it says its
// status changes with statusStream.
//   auto run = ref.read(syncEngineProvider)->syncNow();
//   bool ok = co_await run;
//   connect(engine.get(), &SyncEngine::statusStream, this, &SyncPanel::showStatus);

#include <QCoroTask>
#include <QList>
#include <QObject>

#include "core/services/SyncError.h"
#include "model/SessionEnums.h"

class SyncEngine : public QObject
{
    Q_OBJECT

public:
    // Starts watching connectivity and the periodic timer; returns at once and makes no run itself.
    virtual void start() = 0;
    // One run; true when every entry succeeded. Never throws.
    virtual QCoro::Task<bool> syncNow() = 0;
    virtual SyncStatus status() const = 0;
    // The failures of the latest run, oldest first; at most ten.
    virtual QList<SyncError> errors() const { return {}; }
    // Empties the list ("Clear" in the status view); the status stays.
    virtual void clearErrors() { }

Q_SIGNALS:
    void statusStream(SyncStatus status);
    void errorsChanged();
};

// Not signed in to a company: nothing to push, so a run reports false and the status stays idle.
class UnconfiguredSyncEngine : public SyncEngine
{
    Q_OBJECT

public:
    void start() override { m_started = true; }
    QCoro::Task<bool> syncNow() override;
    SyncStatus status() const override { return SyncStatus::idle; }
    bool isStarted() const { return m_started; }

private:
    bool m_started = false;
};
