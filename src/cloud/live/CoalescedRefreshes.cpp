/*
 * Each request overwrites its lane's waiting read, and startOrSchedule() then runs it, sets one
 * timer for it, or leaves it for finished() to pick up. run() and finished() record start and end
 * on one clock, from which the next delay is worked out.
 */
#include "cloud/live/CoalescedRefreshes.h"

#include <QTimer>

#include <algorithm>

CoalescedRefreshes::CoalescedRefreshes(LogCategory category, const char* failure, int gapMs, Pace pace)
    : m_category(category)
    , m_failure(failure)
    , m_gapMs(gapMs)
    , m_pace(pace)
    , m_timers(std::make_unique<QObject>())
    , m_alive(std::make_shared<CoalescedRefreshes*>(this))
{
    m_clock.start();
}

CoalescedRefreshes::~CoalescedRefreshes() = default;

void CoalescedRefreshes::request(const QString& lane, Start start)
{
    // The newest request stands for every one before it.
    Lane& state = m_lanes[lane];
    state.waiting = std::move(start);
    // An idle lane skips the rest that startOrSchedule() would still count from the last end.
    if (m_pace == Pace::idleAtOnce && !state.running && !state.scheduled) {
        run(lane);
        return;
    }
    startOrSchedule(lane);
}

void CoalescedRefreshes::startOrSchedule(const QString& lane)
{
    Lane& state = m_lanes[lane];
    if (state.running || state.scheduled || !state.waiting)
        return;
    // With a gap of 500, a read from 1000 to 1200 and the clock at 1200, spaced waits 300 and
    // idleAtOnce 200.
    qint64 due = 0;
    if (m_pace == Pace::spaced && state.startedAt >= 0)
        due = state.startedAt + m_gapMs - m_clock.elapsed();
    else if (m_pace == Pace::idleAtOnce && state.endedAt >= 0)
        due = state.endedAt + std::min<qint64>(m_gapMs, state.endedAt - state.startedAt) - m_clock.elapsed();
    if (due <= 0) {
        run(lane);
        return;
    }
    state.scheduled = true;
    QTimer::singleShot(due, m_timers.get(), [this, lane] {
        m_lanes[lane].scheduled = false;
        startOrSchedule(lane);
    });
}

void CoalescedRefreshes::run(const QString& lane)
{
    Lane& state = m_lanes[lane];
    Start start = std::move(state.waiting);
    // A moved-from function may still test as set, so it is emptied explicitly.
    state.waiting = nullptr;
    state.running = true;
    state.startedAt = m_clock.elapsed();
    const std::weak_ptr<CoalescedRefreshes*> alive = m_alive;
    runDetached(loggedItself(start()), m_category, m_failure, [alive, lane] {
        if (const std::shared_ptr<CoalescedRefreshes*> self = alive.lock())
            (*self)->finished(lane);
    });
}

void CoalescedRefreshes::finished(const QString& lane)
{
    Lane& state = m_lanes[lane];
    state.running = false;
    state.endedAt = m_clock.elapsed();
    startOrSchedule(lane);
}
