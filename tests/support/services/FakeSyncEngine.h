#pragma once

#include <QStringList>

#include <functional>

#include "core/state/services/SyncEngine.h"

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

    int starts = 0;
    int runs = 0;
    SyncStatus current = SyncStatus::idle;
    std::function<void()> onStart;
    // Shared with other fakes, to check what ran before what.
    QStringList* log = nullptr;
};
