/*
 * Turns model records into cloud rows and back for one company's tables. Writes build their row
 * first and go through upsertRow or deleteRecord into runWithRlsRetry, which may send the request
 * a second time. Reads build a query, call select directly and convert the reply with readRows;
 * single-record reads then narrow the list with firstOf. Failures travel in the returned reply or
 * result.
 */
#include "core/services/AuditCloudClient.h"

#include "core/settings/CloudScope.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"

// Takes a function rather than a task because a task stands for one run, and the retry needs a
// fresh one. The function must therefore give the same effect when called twice.
QCoro::Task<CloudReply> AuditCloudClient::runWithRlsRetry(Request request)
{
    // Calls are made before each co_await, never inside it: GCC 12 can destroy the temporaries of an
    // awaited expression twice.
    QCoro::Task<CloudReply> firstRun = request();
    CloudReply first = co_await firstRun;
    // Only a row level security refusal is worth a second try; success and any other error are
    // returned at once.
    if (first.ok() || first.error().kind != Error::Kind::Rest || !isRowLevelSecurityError(first.error()))
        co_return first;
    QCoro::Task<bool> session = ensureSession();
    // Without a session the repeat is pointless, so the caller gets the original refusal.
    if (!co_await session)
        co_return first;
    // The second reply is final, even if it is refused again.
    QCoro::Task<CloudReply> secondRun = request();
    co_return co_await secondRun;
}

namespace {

const QString kId = QStringLiteral("id");

CloudFilter idIs(const QString& id)
{
    return CloudFilter{kId, id};
}

// The rows of a successful read as records; a row the reader refuses fails the whole read.
template <class Record>
Result<QList<Record>> readRows(const CloudReply& reply, Record (*fromJson)(const QJsonObject&))
{
    // The error is passed on before any row is looked at, so an empty list means the read worked
    // and found nothing.
    if (!reply.ok())
        return reply.error();
    return tryRead([&] {
        QList<Record> records;
        records.reserve(reply->size());
        for (const QJsonObject& row : *reply)
            records.append(fromJson(row));
        return records;
    });
}

// Keeps three outcomes apart: an error when the read failed, an empty optional when no row has the
// id, and otherwise the record. Callers must check for the error before taking a record as absent.
template <class Record> Result<std::optional<Record>> firstOf(Result<QList<Record>> records)
{
    if (!records.ok())
        return records.error();
    if (records->isEmpty())
        return std::optional<Record>();
    return std::optional<Record>(records->first());
}

// Finds the rows whose parentColumn equals parentId, for example area_id for the poles of an area.
// Rows without a created_at come last in either direction.
CloudQuery childrenQuery(const CloudScope& scope, const QString& table, const QString& parentColumn,
    const QString& parentId, bool ascending)
{
    CloudQuery query;
    query.table = scope.tableName(table);
    query.filters = {CloudFilter{parentColumn, parentId}};
    query.orderBy = QStringLiteral("created_at");
    query.ascending = ascending;
    query.nullsLast = true;
    return query;
}

// Needs no order, since it filters on the id and takes at most one row.
CloudQuery singleRowQuery(const CloudScope& scope, const QString& table, const QString& id)
{
    CloudQuery query;
    query.table = scope.tableName(table);
    query.filters = {idIs(id)};
    query.limit = 1;
    return query;
}

// A free coroutine, so that its frame owns the row it sends on each try.
QCoro::Task<CloudReply> upsertRow(AuditCloudClient* cloud, QString table, QJsonObject row)
{
    // Table and row are copied into the request, so a retry sends the same data as the first try.
    // The client is held as a bare pointer and must outlive the task.
    const AuditCloudClient::Request request
        = [cloud, table, row]() { return cloud->upsert(table, row, kId); };
    QCoro::Task<CloudReply> task = cloud->runWithRlsRetry(request);
    co_return co_await task;
}

} // namespace

QCoro::Task<CloudReply> AuditCloudClient::upsertProject(CloudScope scope, Project project, QString deviceId,
    QString creatorName, std::optional<QString> creatorUserId)
{
    // The row is built before the first suspension, so the upload carries the record as it was
    // passed in, whatever happens to the caller's copy meanwhile.
    QCoro::Task<CloudReply> task = upsertRow(this, scope.tableName(CloudTable::projects),
        project.toCloudRow(deviceId, creatorName, creatorUserId));
    co_return co_await task;
}

QCoro::Task<CloudReply> AuditCloudClient::upsertArea(CloudScope scope, Area area, QString deviceTag)
{
    QCoro::Task<CloudReply> task
        = upsertRow(this, scope.tableName(CloudTable::areas), area.toCloudRow(deviceTag));
    co_return co_await task;
}

QCoro::Task<CloudReply> AuditCloudClient::upsertFixture(CloudScope scope, Fixture fixture, QString deviceTag)
{
    QCoro::Task<CloudReply> task
        = upsertRow(this, scope.tableName(CloudTable::fixtures), fixture.toCloudRow(deviceTag));
    co_return co_await task;
}

QCoro::Task<CloudReply> AuditCloudClient::upsertPole(CloudScope scope, Pole pole, QString deviceTag)
{
    QCoro::Task<CloudReply> task
        = upsertRow(this, scope.tableName(CloudTable::poles), pole.toCloudRow(deviceTag));
    co_return co_await task;
}

QCoro::Task<CloudReply> AuditCloudClient::upsertPoleFlood(
    CloudScope scope, PoleFlood flood, QString deviceTag)
{
    QCoro::Task<CloudReply> task
        = upsertRow(this, scope.tableName(CloudTable::poleFloods), flood.toCloudRow(deviceTag));
    co_return co_await task;
}

QCoro::Task<CloudReply> AuditCloudClient::deleteRecord(CloudScope scope, QString table, QString id)
{
    const QString fullName = scope.tableName(table);
    // Captures this, so the client must stay alive until the delete, with its possible second run,
    // has finished.
    const AuditCloudClient::Request request = [this, fullName, id]() { return remove(fullName, {idIs(id)}); };
    QCoro::Task<CloudReply> task = runWithRlsRetry(request);
    co_return co_await task;
}

QCoro::Task<Result<std::optional<Project>>> AuditCloudClient::fetchProject(CloudScope scope, QString id)
{
    // Reads do not pass through runWithRlsRetry, so a failure of this select goes to the caller as
    // an error.
    QCoro::Task<CloudReply> task = select(singleRowQuery(scope, CloudTable::projects, id));
    const CloudReply reply = co_await task;
    co_return firstOf(readRows(reply, &Project::fromJson));
}

QCoro::Task<Result<std::optional<Area>>> AuditCloudClient::fetchArea(CloudScope scope, QString id)
{
    QCoro::Task<CloudReply> task = select(singleRowQuery(scope, CloudTable::areas, id));
    const CloudReply reply = co_await task;
    co_return firstOf(readRows(reply, &Area::fromJson));
}

// Areas come oldest first, while the poles and fixtures of an area come newest first; the last
// argument of childrenQuery decides.
QCoro::Task<Result<QList<Area>>> AuditCloudClient::fetchAreasOfProject(CloudScope scope, QString projectId)
{
    QCoro::Task<CloudReply> task
        = select(childrenQuery(scope, CloudTable::areas, QStringLiteral("project_id"), projectId, true));
    const CloudReply reply = co_await task;
    co_return readRows(reply, &Area::fromJson);
}

QCoro::Task<Result<QList<Pole>>> AuditCloudClient::fetchPolesOfArea(CloudScope scope, QString areaId)
{
    QCoro::Task<CloudReply> task
        = select(childrenQuery(scope, CloudTable::poles, QStringLiteral("area_id"), areaId, false));
    const CloudReply reply = co_await task;
    co_return readRows(reply, &Pole::fromJson);
}

QCoro::Task<Result<QList<Fixture>>> AuditCloudClient::fetchFixturesOfArea(CloudScope scope, QString areaId)
{
    QCoro::Task<CloudReply> task
        = select(childrenQuery(scope, CloudTable::fixtures, QStringLiteral("area_id"), areaId, false));
    const CloudReply reply = co_await task;
    // One fixture row that cannot be read fails the whole list, so the caller never takes a
    // partial list for the complete area.
    co_return readRows(reply, &Fixture::fromJson);
}
