#pragma once

#include <QCoroTask>

class QNetworkReply;

// Waits for the reply to finish; past `deadlineMs` (0: no deadline) it is aborted and the answer is false.
// A transfer time-out would only catch a silent connection; the deadline covers a slow trickle too.
QCoro::Task<bool> finishedBeforeDeadline(QNetworkReply* reply, int deadlineMs);
