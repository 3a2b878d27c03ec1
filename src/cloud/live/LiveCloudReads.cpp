#include "cloud/live/LiveCloudReads.h"

#include "core/repositories/AuditCloudClient.h"
#include "core/state/AuditOwnership.h"
#include "model/RowError.h"

namespace {

CloudQuery rowsWhere(const CloudScope& scope, const QString& table, const QString& column, const QString& value)
{
    CloudQuery query;
    query.table = scope.tableName(table);
    query.filters = {CloudFilter{column, value}};
    return query;
}

QCoro::Task<QList<QJsonObject>> rowsOf(AuditCloudClient& cloud, CloudQuery query)
{
    auto selecting = cloud.select(query);
    const CloudReply reply = co_await selecting;
    if (!reply.ok())
        throw LiveFetchError(QStringLiteral("%1: %2").arg(query.table, reply.error->message).toStdString());
    co_return reply.rows;
}

template <class Record> QList<Record> recordsOf(const QList<QJsonObject>& rows, const QString& table)
{
    QList<Record> records;
    try {
        for (const QJsonObject& row : rows)
            records.append(Record::fromJson(row));
    } catch (const RowError& error) {
        throw LiveFetchError(QStringLiteral("unreadable row of %1: %2").arg(table, QString::fromUtf8(error.what())).toStdString());
    }
    return records;
}

CloudQuery newestFirst(CloudQuery query)
{
    query.orderBy = QStringLiteral("created_at");
    query.ascending = false;
    query.nullsLast = true;
    return query;
}

QCoro::Task<int> sumQuantity(AuditCloudClient& cloud, CloudScope scope, QString table, QString areaId)
{
    CloudQuery query = rowsWhere(scope, table, QStringLiteral("area_id"), areaId);
    query.columns = QStringLiteral("quantity");
    auto selecting = cloud.select(query);
    const CloudReply reply = co_await selecting;
    if (!reply.ok())
        co_return 0;
    int sum = 0;
    for (const QJsonObject& row : reply.rows) {
        const QJsonValue quantity = row.value(QLatin1String("quantity"));
        sum += quantity.isDouble() ? quantity.toInt() : 1;
    }
    co_return sum;
}

} // namespace

namespace LiveCloudReads {

QCoro::Task<std::optional<Project>> fetchProject(AuditCloudClient& cloud, CloudScope scope, QString projectId)
{
    CloudQuery query = rowsWhere(scope, CloudTable::projects, QStringLiteral("id"), projectId);
    query.limit = 1;
    auto reading = rowsOf(cloud, query);
    const QList<QJsonObject> rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return recordsOf<Project>(rows, query.table).first();
}

QCoro::Task<QList<Area>> fetchAreasOfProject(AuditCloudClient& cloud, CloudScope scope, QString projectId)
{
    CloudQuery query = rowsWhere(scope, CloudTable::areas, QStringLiteral("project_id"), projectId);
    query.orderBy = QStringLiteral("created_at");
    query.nullsLast = true;
    auto reading = rowsOf(cloud, query);
    const QList<QJsonObject> rows = co_await reading;
    co_return recordsOf<Area>(rows, query.table);
}

QCoro::Task<std::optional<Area>> fetchArea(AuditCloudClient& cloud, CloudScope scope, QString areaId)
{
    CloudQuery query = rowsWhere(scope, CloudTable::areas, QStringLiteral("id"), areaId);
    query.limit = 1;
    auto reading = rowsOf(cloud, query);
    const QList<QJsonObject> rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return recordsOf<Area>(rows, query.table).first();
}

QCoro::Task<QList<Fixture>> fetchFixturesOfArea(AuditCloudClient& cloud, CloudScope scope, QString areaId)
{
    const CloudQuery query = newestFirst(rowsWhere(scope, CloudTable::fixtures, QStringLiteral("area_id"), areaId));
    auto reading = rowsOf(cloud, query);
    const QList<QJsonObject> rows = co_await reading;
    co_return recordsOf<Fixture>(rows, query.table);
}

QCoro::Task<QList<Pole>> fetchPolesOfArea(AuditCloudClient& cloud, CloudScope scope, QString areaId)
{
    const CloudQuery query = newestFirst(rowsWhere(scope, CloudTable::poles, QStringLiteral("area_id"), areaId));
    auto reading = rowsOf(cloud, query);
    const QList<QJsonObject> rows = co_await reading;
    co_return recordsOf<Pole>(rows, query.table);
}

QCoro::Task<int> sumPoleQuantity(AuditCloudClient& cloud, CloudScope scope, QString areaId)
{
    auto summing = sumQuantity(cloud, scope, CloudTable::poles, areaId);
    co_return co_await summing;
}

QCoro::Task<int> sumFixtureQuantity(AuditCloudClient& cloud, CloudScope scope, QString areaId)
{
    auto summing = sumQuantity(cloud, scope, CloudTable::fixtures, areaId);
    co_return co_await summing;
}

QCoro::Task<QList<CloudAudit>> fetchTeamAudits(AuditCloudClient& cloud, CloudScope scope, QString deviceTag,
    std::optional<QString> companyUserId, int limit)
{
    CloudQuery query;
    query.table = scope.tableName(CloudTable::projects);
    query.orderBy = QStringLiteral("updated_at");
    query.ascending = false;
    query.limit = limit;
    auto reading = rowsOf(cloud, query);
    const QList<QJsonObject> rows = co_await reading;
    QList<CloudAudit> audits;
    for (const CloudAudit& audit : recordsOf<CloudAudit>(rows, query.table))
        if (!AuditOwnership::isOwnCloudAudit(audit, deviceTag, companyUserId))
            audits.append(audit);
    co_return audits.mid(0, limit);
}

} // namespace LiveCloudReads
