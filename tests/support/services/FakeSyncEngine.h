#pragma once

#include <QStringList>

#include <chrono>
#include <functional>

#include "core/services/SyncEngine.h"

// A sync engine that counts its starts and runs; a status change is sent with
// Q_EMIT engine->statusStream(status).
class FakeSyncEngine : public SyncEngine
{
public:
    void start() override
    {
        ++starts;
        if (onStart)
            onStart();
    }
    QCoro::Task<bool> syncNow() override;
    SyncStatus status() const override { return current; }
    QList<SyncError> errors() const override { return failures; }
    void clearErrors() override
    {
        failures.clear();
        Q_EMIT errorsChanged();
    }

    int starts = 0;
    int runs = 0;
    SyncStatus current = SyncStatus::idle;
    QList<SyncError> failures;
    // How long a run takes, as a run against the network does.
    std::chrono::milliseconds runTime{0};
    std::function<void()> onStart;
    // Called as a run starts, to change what the run would have changed.
    std::function<void()> onRun;
    // Shared with other fakes, to check what ran before what.
    QStringList* log = nullptr;
};
