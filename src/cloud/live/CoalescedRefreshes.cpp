#include "cloud/live/CoalescedRefreshes.h"

CoalescedRefreshes::CoalescedRefreshes(LogCategory category, const char* failure)
    : m_category(category)
    , m_failure(failure)
    , m_alive(std::make_shared<CoalescedRefreshes*>(this))
{ }

CoalescedRefreshes::~CoalescedRefreshes() = default;

void CoalescedRefreshes::request(const QString& lane, Start start)
{
    Lane& state = m_lanes[lane];
    if (state.running) {
        // The newest request stands for every one before it.
        state.waiting = std::move(start);
        return;
    }
    run(lane, std::move(start));
}

void CoalescedRefreshes::run(const QString& lane, Start start)
{
    m_lanes[lane].running = true;
    const std::weak_ptr<CoalescedRefreshes*> alive = m_alive;
    runDetached(start(), m_category, m_failure, [alive, lane] {
        if (const std::shared_ptr<CoalescedRefreshes*> self = alive.lock())
            (*self)->finished(lane);
    });
}

void CoalescedRefreshes::finished(const QString& lane)
{
    Lane& state = m_lanes[lane];
    state.running = false;
    if (!state.waiting)
        return;
    Start next = std::move(state.waiting);
    state.waiting = nullptr;
    run(lane, std::move(next));
}
