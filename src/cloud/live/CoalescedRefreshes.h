#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

#include "core/tasks/Detached.h"

// The reads that change messages ask for, one lane a list: at most one read in flight and one waiting,
// however fast the messages come. A burst of a thousand messages makes two reads, the second of which
// sees everything the burst changed.
class CoalescedRefreshes
{
public:
    using Start = std::function<QCoro::Task<>()>;

    CoalescedRefreshes(LogCategory category, const char* failure);
    ~CoalescedRefreshes();

    // Starts the read of the lane now, or, while one is in flight, once after it ends.
    void request(const QString& lane, Start start);
    bool isRunning(const QString& lane) const { return m_lanes.value(lane).running; }

private:
    struct Lane
    {
        bool running = false;
        Start waiting;
    };
    void run(const QString& lane, Start start);
    void finished(const QString& lane);

    LogCategory m_category;
    const char* m_failure;
    QHash<QString, Lane> m_lanes;
    // Reads still running when this goes find it gone and start nothing.
    std::shared_ptr<CoalescedRefreshes*> m_alive;
};
