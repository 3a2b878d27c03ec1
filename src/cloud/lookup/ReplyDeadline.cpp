/*
 * Waits for a network reply while a timer and a progress handler may each abort it, and reports
 * which of them ended it; network errors still count as Finished, so callers must check the
 * reply's error themselves.
 */
#include "cloud/lookup/ReplyDeadline.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

QCoro::Task<ReplyEnd> replyWithin(QNetworkReply* reply, int deadlineMs, qint64 maxBytes)
{
    // Shared with the handlers because the progress connection lives as long as the reply, which
    // can be longer than this coroutine's frame.
    auto end = std::make_shared<ReplyEnd>(ReplyEnd::Finished);
    QTimer timer;
    if (deadlineMs > 0) {
        timer.setSingleShot(true);
        // The outcome is written before abort(), since abort() emits finished and may resume the
        // wait below at once.
        QObject::connect(&timer, &QTimer::timeout, reply, [end, reply] {
            *end = ReplyEnd::TimedOut;
            reply->abort();
        });
        timer.start(deadlineMs);
    }
    if (maxBytes > 0) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
            [end, reply, maxBytes](qint64 received, qint64 total) {
                // Exactly maxBytes is still accepted. An announced total over the limit aborts
                // early; an unknown total is -1 and never trips the check. The first outcome
                // recorded stands.
                if (*end == ReplyEnd::Finished && (received > maxBytes || total > maxBytes)) {
                    *end = ReplyEnd::TooLarge;
                    reply->abort();
                }
            });
    }
    co_await reply;
    timer.stop();
    co_return *end;
}
