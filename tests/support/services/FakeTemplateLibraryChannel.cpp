/*
 * Records a subscribe before holding it; the held call checks holdSubscribe every 5 ms and ends
 * once that is reset.
 */
#include "support/services/FakeTemplateLibraryChannel.h"

#include <QCoroTimer>

#include <chrono>

QCoro::Task<> FakeTemplateLibraryChannel::subscribe(QString schema)
{
    subscribed.append(schema);
    while (holdSubscribe) {
        auto waiting = QCoro::sleepFor(std::chrono::milliseconds(5));
        co_await waiting;
    }
}

QCoro::Task<> FakeTemplateLibraryChannel::unsubscribe()
{
    ++unsubscribed;
    co_return;
}
