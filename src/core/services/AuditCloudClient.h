#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "model/Result.h"

struct Area;
struct CloudScope;
struct Fixture;
struct Pole;
struct PoleFlood;
struct Project;

// The outcome of one cloud call: rows on success, the Error otherwise (a refusal of the table service is
// kind Rest and carries the service's own code, message and details). No rows is an answer, not a failure.
using CloudReply = Result<QList<QJsonObject>>;

struct CloudFilter
{
    QString column;
    QString value; // equality
    QStringList anyOf{}; // when not empty: the column holds one of these, and value is not used
};

struct CloudQuery
{
    QString table; // the full table name (CloudScope::tableName, or a shared table)
    QString columns = QStringLiteral("*");
    QList<CloudFilter> filters;
    QString orderBy; // empty: no order
    bool ascending = true;
    bool nullsLast = false;
    int limit = 0; // 0: no limit
};

// The company's cloud tables as the repositories reach them. Core declares it; the cloud layer
// implements it over the backend client. Implementations and callers keep calls out of co_await
// expressions ("auto task = f(args); co_await task;"): GCC 12 can destroy the temporaries of an awaited
// expression twice. Every call answers with a CloudReply and never throws; a
// call made before the backend client exists fails with "Supabase not initialized. Call init() first.".
class AuditCloudClient
{
public:
    using Request = std::function<QCoro::Task<CloudReply>()>;

    virtual ~AuditCloudClient() = default;

    virtual QCoro::Task<CloudReply> select(CloudQuery query) = 0;
    // Merges on onConflict: columns sent replace the stored values, columns left out keep theirs.
    virtual QCoro::Task<CloudReply> upsert(QString table, QJsonObject row, QString onConflict) = 0;
    virtual QCoro::Task<CloudReply> update(QString table, QList<CloudFilter> filters, QJsonObject values) = 0;
    virtual QCoro::Task<CloudReply> remove(QString table, QList<CloudFilter> filters) = 0;
    // Makes sure a backend session exists (a silent re-login when there is none); whether one exists now.
    virtual QCoro::Task<bool> ensureSession() = 0;
    // Whether calls go out as a signed-in user now; nothing is tried to make it so.
    virtual bool hasSession() const = 0;
    // Calls `then` in `context` whenever a session starts (a login, the silent re-login, a refresh);
    // an invalid connection when there is no backend client to be signed in to.
    virtual QMetaObject::Connection whenSessionStarts(QObject* context, std::function<void()> then) = 0;

    // Runs the request; a row-level-security refusal of the table service is retried once after
    // ensureSession() finds a session. Any other failure, and a second failure, is the answer.
    QCoro::Task<CloudReply> runWithRlsRetry(Request request);

    // The five audit tables of the scope. Each upsert sends the record's whole cloud row, merged on `id`;
    // upserts and deletes go through runWithRlsRetry.
    QCoro::Task<CloudReply> upsertProject(CloudScope scope, Project project, QString deviceId,
        QString creatorName, std::optional<QString> creatorUserId);
    QCoro::Task<CloudReply> upsertArea(CloudScope scope, Area area, QString deviceTag);
    QCoro::Task<CloudReply> upsertFixture(CloudScope scope, Fixture fixture, QString deviceTag);
    QCoro::Task<CloudReply> upsertPole(CloudScope scope, Pole pole, QString deviceTag);
    QCoro::Task<CloudReply> upsertPoleFlood(CloudScope scope, PoleFlood flood, QString deviceTag);
    // Deletes the row whose `id` is given from one of the scope's audit tables (a SyncTable name).
    QCoro::Task<CloudReply> deleteRecord(CloudScope scope, QString table, QString id);

    // Reads. A failed call or an unreadable row is an Error, never an absence: the callers delete local
    // rows for what the cloud does not hold.
    QCoro::Task<Result<std::optional<Project>>> fetchProject(CloudScope scope, QString id);
    QCoro::Task<Result<std::optional<Area>>> fetchArea(CloudScope scope, QString id);
    // Oldest first.
    QCoro::Task<Result<QList<Area>>> fetchAreasOfProject(CloudScope scope, QString projectId);
    // Newest first.
    QCoro::Task<Result<QList<Pole>>> fetchPolesOfArea(CloudScope scope, QString areaId);
    QCoro::Task<Result<QList<Fixture>>> fetchFixturesOfArea(CloudScope scope, QString areaId);
};
