/*
 * Reads the answer only after any delay, so a setOnline during the wait still counts.
 */
#include "support/services/FakeConnectivityMonitor.h"

#include <QCoroTimer>

QCoro::Task<QList<ConnectivityResult>> FakeConnectivityMonitor::checkConnectivity()
{
    ++checks;
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
    co_return answer;
}
