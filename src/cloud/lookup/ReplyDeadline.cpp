#include "cloud/lookup/ReplyDeadline.h"

#include <QNetworkReply>
#include <QTimer>
#include <QCoroNetworkReply>

#include <memory>

QCoro::Task<bool> finishedBeforeDeadline(QNetworkReply* reply, int deadlineMs)
{
    auto timedOut = std::make_shared<bool>(false);
    QTimer timer;
    if (deadlineMs > 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, reply, [timedOut, reply] {
            *timedOut = true;
            reply->abort();
        });
        timer.start(deadlineMs);
    }
    co_await reply;
    timer.stop();
    co_return !*timedOut;
}
