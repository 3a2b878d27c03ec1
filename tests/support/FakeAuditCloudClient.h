#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>

#include "core/services/AuditCloudClient.h"

// In-memory cloud tables behind the AuditCloudClient interface, for tests of the code above it. Rows
// are kept in insertion order; equality filters, order with nulls last and limit behave as the table
// service's do. Failures are scripted per call; every call is recorded as "op table".
class FakeAuditCloudClient : public AuditCloudClient
{
public:
    QHash<QString, QList<QJsonObject>> tables;
    // Answers for the next calls, oldest first: an error fails the call, none lets it succeed, and so
    // does an empty queue.
    std::deque<std::optional<Error>> failures;
    // Each table call answers after this long, as a slow network would; zero answers at once.
    std::chrono::milliseconds answerDelay{0};
    bool sessionAvailable = true;
    int ensureSessionCalls = 0;
    QStringList calls;

    QCoro::Task<CloudReply> select(CloudQuery query) override;
    QCoro::Task<CloudReply> upsert(QString table, QJsonObject row, QString onConflict) override;
    QCoro::Task<CloudReply> update(QString table, QList<CloudFilter> filters, QJsonObject values) override;
    QCoro::Task<CloudReply> remove(QString table, QList<CloudFilter> filters) override;
    QCoro::Task<bool> ensureSession() override;
    // Always signed in: no session ever has to start here.
    bool hasSession() const override { return true; }
    QMetaObject::Connection whenSessionStarts(QObject*, std::function<void()>) override { return {}; }

private:
    std::optional<Error> nextFailure(const QString& call);
    QCoro::Task<> answerLater();
};
