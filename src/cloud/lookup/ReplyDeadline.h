#pragma once

#include <QCoroTask>
#include <QtGlobal>

class QNetworkReply;

// How the wait for a reply ended; a reply that did not finish on its own has been aborted.
enum class ReplyEnd { Finished, TimedOut, TooLarge };

// Waits for the reply to finish; past `deadlineMs` (0: no deadline), or once more than `maxBytes` (0: no
// limit) have come in, it is aborted. A transfer time-out would only catch a silent connection; the
// deadline covers a slow trickle too.
QCoro::Task<ReplyEnd> replyWithin(QNetworkReply* reply, int deadlineMs, qint64 maxBytes = 0);

// An answer of the lookup services beyond this is no answer: their lists and details are a few kilobytes.
inline constexpr qint64 kMaxServiceAnswerBytes = 1024 * 1024;
