#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "cloud/backend/BackendResult.h"
#include "core/tasks/Detached.h"

// The reads that change messages ask for, one lane a list: at most one read in flight and one waiting,
// however fast the messages come, and the reads of a lane spaced as its pace says. The first request
// of a quiet lane reads at once; a burst of a thousand messages makes far fewer reads, the last of
// which sees everything the burst changed. A read that fails logs that itself, where it knows which list
// it read; only an exception that escapes it is logged here, with `failure` in the category given. The
// next request reads again.
class CoalescedRefreshes
{
public:
    using Start = std::function<QCoro::Task<BackendStatus>()>;
    static constexpr int kDefaultGapMs = 500;

    // When the reads of a lane are waited for: `spaced` starts each read at least `gapMs` after the one
    // before; `idleAtOnce` starts a read at once whenever none is in flight or waiting, and one asked for
    // while a read is in flight after that read ends and a rest as long as it took, at most `gapMs`. A
    // read of the rows a message names is cheap, so a change that came during the tail of the one before
    // follows it almost at once; a burst of reads keeps the lane at most half busy.
    enum class Pace { spaced, idleAtOnce };

    CoalescedRefreshes(
        LogCategory category, const char* failure, int gapMs = kDefaultGapMs, Pace pace = Pace::spaced);
    ~CoalescedRefreshes();

    // Starts the read of the lane now, or, while one is in flight or the last began too recently, once
    // later with the newest request.
    void request(const QString& lane, Start start);

private:
    struct Lane
    {
        bool running = false;
        bool scheduled = false;
        qint64 startedAt = -1;
        qint64 endedAt = -1;
        Start waiting;
    };
    void startOrSchedule(const QString& lane);
    void run(const QString& lane);
    void finished(const QString& lane);

    LogCategory m_category;
    const char* m_failure;
    int m_gapMs;
    Pace m_pace;
    QElapsedTimer m_clock;
    QHash<QString, Lane> m_lanes;
    // The timers' context: a waiting read never starts once this is gone.
    std::unique_ptr<QObject> m_timers;
    // Reads still running when this goes find it gone and start nothing.
    std::shared_ptr<CoalescedRefreshes*> m_alive;
};
