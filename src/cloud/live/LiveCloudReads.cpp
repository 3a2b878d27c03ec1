/*
 * Turns selects on the cloud tables into typed records for the live handlers. A fetch builds a
 * CloudQuery on the scoped table name, rowsOf sends it and puts the table in front of a failure's
 * message, and a template then parses the rows. Reads by id go through rowById and onlyRecordOf,
 * where a bad row is an Error; list reads go through recordsOf, which skips a bad row and counts
 * it. Nothing is kept between calls. The client is held by reference across the awaits, so it must
 * outlive each read.
 */
#include "cloud/live/LiveCloudReads.h"

#include <QLoggingCategory>

#include <cmath>
#include <vector>

#include "core/records/AuditOwnership.h"
#include "core/services/AuditCloudClient.h"
#include "model/CloudRowLimits.h"
#include "model/RowError.h"

Q_LOGGING_CATEGORY(lcLiveCloudReads, "vorda.live.reads")

namespace {

CloudQuery rowsWhere(
    const CloudScope& scope, const QString& table, const QString& column, const QString& value)
{
    CloudQuery query;
    query.table = scope.tableName(table);
    query.filters = {CloudFilter{column, value}};
    return query;
}

// The cloud's Error as it came (a refusal stays one), its message led by the table read.
QCoro::Task<CloudReply> rowsOf(AuditCloudClient& cloud, CloudQuery query)
{
    auto selecting = cloud.select(query);
    CloudReply reply = co_await selecting;
    if (reply.ok())
        co_return reply;
    // The error is copied and only its message changed, so callers can still tell its kind.
    // "timeout" on a table t becomes "t: timeout".
    Error error = reply.error();
    error.message = QStringLiteral("%1: %2").arg(query.table, error.message);
    co_return error;
}

// Only RowError is caught here; another exception leaves the function and ends the read. Each
// skipped row raises `unreadable`, but only one with a text id enters unreadableIds. Three bad
// rows, two of them with different ids, give two ids and a count of 3, and newlyUnreadable relies
// on that difference to notice rows without an id.
template <class Record> CloudList<Record> recordsOf(const QList<QJsonObject>& rows, const QString& table)
{
    CloudList<Record> list;
    for (const QJsonObject& row : rows) {
        try {
            list.records.append(Record::fromJson(row));
        } catch (const RowError& error) {
            // One odd row (a newer version's value, a damaged backend) must not hide the rows around it.
            const QJsonValue id = row.value(QLatin1String("id"));
            if (id.isString())
                list.unreadableIds.insert(id.toString());
            ++list.unreadable;
            // The id comes from a row just found to be odd, so the log takes at most 64 characters
            // of it.
            qCWarning(lcLiveCloudReads).noquote()
                << "Skipped an unreadable row of" << table << id.toString().left(64)
                << QString::fromUtf8(error.what());
        }
    }
    return list;
}

// The single record of a read by id; an unreadable row fails the read, since an absence would be taken
// for a deletion.
template <class Record>
Result<std::optional<Record>> onlyRecordOf(const CloudReply& rows, const QString& table)
{
    if (!rows)
        return rows.error();
    // The one path that answers none: the cloud replied and had no such row. A failed read has
    // already left above as an Error.
    if (rows->isEmpty())
        return std::optional<Record>();
    Result<std::optional<Record>> read
        = tryRead([&] { return std::optional<Record>(Record::fromJson(rows->first())); });
    if (!read) {
        Error error = read.error();
        error.message = QStringLiteral("unreadable row of %1: %2").arg(table, error.message);
        return error;
    }
    return read;
}

template <class Record> Result<CloudList<Record>> listOf(const CloudReply& rows, const QString& table)
{
    if (!rows)
        return rows.error();
    return recordsOf<Record>(*rows, table);
}

template <class Record>
QCoro::Task<Result<std::optional<Record>>> rowById(
    AuditCloudClient& cloud, CloudScope scope, QString table, QString id)
{
    // The id is the only condition, so a row that has moved to another parent is still found.
    CloudQuery query = rowsWhere(scope, table, QStringLiteral("id"), id);
    query.limit = 1;
    auto reading = rowsOf(cloud, query);
    const CloudReply rows = co_await reading;
    co_return onlyRecordOf<Record>(rows, query.table);
}

// Leaves `ascending` at its default, which newestFirst has to switch off.
CloudQuery oldestFirst(CloudQuery query)
{
    query.orderBy = QStringLiteral("created_at");
    query.nullsLast = true;
    return query;
}

CloudQuery newestFirst(CloudQuery query)
{
    query.orderBy = QStringLiteral("created_at");
    query.ascending = false;
    // PostgreSQL puts nulls first in a descending order; without this, rows that have no
    // created_at would lead the list as if they were the newest.
    query.nullsLast = true;
    return query;
}

// Reads the quantity column alone and adds it up here. An area without rows gives 0, while a
// failed read gives its Error, so the two cannot be confused. If 3 is in range, rows of 3, null
// and 2.5 add up to 3 + 1 + 1 = 5.
QCoro::Task<Result<int>> sumQuantity(AuditCloudClient& cloud, CloudScope scope, QString table, QString areaId)
{
    CloudQuery query = rowsWhere(scope, table, QStringLiteral("area_id"), areaId);
    query.columns = QStringLiteral("quantity");
    auto reading = rowsOf(cloud, query);
    const CloudReply reply = co_await reading;
    if (!reply)
        co_return reply.error();
    int sum = 0;
    for (const QJsonObject& row : *reply) {
        // A quantity its field cannot hold counts as one not given, as the record reads it.
        const QJsonValue quantity = row.value(QLatin1String("quantity"));
        // isDouble turns away a missing, null or text value, the trunc comparison a fraction, and
        // the range what the field cannot hold. The checks must come before toInt, which answers 0
        // for a number that is not whole, where the row has to count 1. The range is dereferenced
        // unchecked, so CloudRowLimits must know "quantity".
        const bool held = quantity.isDouble() && quantity.toDouble() == std::trunc(quantity.toDouble())
            && CloudRowLimits::numberRangeOf(QStringLiteral("quantity"))->holds(quantity.toDouble());
        sum += held ? quantity.toInt() : 1;
    }
    co_return sum;
}

} // namespace

namespace LiveCloudReads {

QCoro::Task<Result<std::optional<Project>>> fetchProject(
    AuditCloudClient& cloud, CloudScope scope, QString projectId)
{
    auto reading = rowById<Project>(cloud, scope, CloudTable::projects, projectId);
    co_return co_await reading;
}

QCoro::Task<Result<CloudList<Area>>> fetchAreasOfProject(
    AuditCloudClient& cloud, CloudScope scope, QString projectId)
{
    const CloudQuery query
        = oldestFirst(rowsWhere(scope, CloudTable::areas, QStringLiteral("project_id"), projectId));
    auto reading = rowsOf(cloud, query);
    const CloudReply rows = co_await reading;
    co_return listOf<Area>(rows, query.table);
}

QCoro::Task<Result<std::optional<Area>>> fetchArea(AuditCloudClient& cloud, CloudScope scope, QString areaId)
{
    auto reading = rowById<Area>(cloud, scope, CloudTable::areas, areaId);
    co_return co_await reading;
}

QCoro::Task<Result<std::optional<Fixture>>> fetchFixture(
    AuditCloudClient& cloud, CloudScope scope, QString fixtureId)
{
    auto reading = rowById<Fixture>(cloud, scope, CloudTable::fixtures, fixtureId);
    co_return co_await reading;
}

QCoro::Task<Result<std::optional<Pole>>> fetchPole(AuditCloudClient& cloud, CloudScope scope, QString poleId)
{
    auto reading = rowById<Pole>(cloud, scope, CloudTable::poles, poleId);
    co_return co_await reading;
}

QCoro::Task<Result<CloudList<Fixture>>> fetchFixturesOfArea(
    AuditCloudClient& cloud, CloudScope scope, QString areaId)
{
    const CloudQuery query
        = newestFirst(rowsWhere(scope, CloudTable::fixtures, QStringLiteral("area_id"), areaId));
    auto reading = rowsOf(cloud, query);
    const CloudReply rows = co_await reading;
    co_return listOf<Fixture>(rows, query.table);
}

QCoro::Task<Result<CloudList<Pole>>> fetchPolesOfArea(
    AuditCloudClient& cloud, CloudScope scope, QString areaId)
{
    const CloudQuery query
        = newestFirst(rowsWhere(scope, CloudTable::poles, QStringLiteral("area_id"), areaId));
    auto reading = rowsOf(cloud, query);
    const CloudReply rows = co_await reading;
    co_return listOf<Pole>(rows, query.table);
}

QCoro::Task<Result<CloudList<PoleFlood>>> fetchFloodsOfPole(
    AuditCloudClient& cloud, CloudScope scope, QString poleId)
{
    const CloudQuery query
        = oldestFirst(rowsWhere(scope, CloudTable::poleFloods, QStringLiteral("pole_id"), poleId));
    auto reading = rowsOf(cloud, query);
    const CloudReply rows = co_await reading;
    co_return listOf<PoleFlood>(rows, query.table);
}

// Splits the ids into reads of at most 100: 250 poles make three, of 100, 100 and 50. No ids make
// no read and a successful empty list. A pole's id travels in one read, so its own floods stay
// oldest first in the joined rows.
QCoro::Task<Result<CloudList<PoleFlood>>> fetchFloodsOfPoles(
    AuditCloudClient& cloud, CloudScope scope, QStringList poleIds)
{
    // About 4 kB of ids in each address: well inside what proxies and the backend accept.
    constexpr qsizetype polesPerRead = 100;
    // Started together, awaited in turn.
    std::vector<QCoro::Task<CloudReply>> reads;
    QString table;
    for (qsizetype from = 0; from < poleIds.size(); from += polesPerRead) {
        CloudQuery query
            = oldestFirst(rowsWhere(scope, CloudTable::poleFloods, QStringLiteral("pole_id"), QString()));
        // The filter was built for its column; anyOf now gives it this read's share of the ids.
        // mid stops at the end of the list, so the last share may be shorter.
        query.filters.first().anyOf = poleIds.mid(from, polesPerRead);
        table = query.table;
        reads.push_back(rowsOf(cloud, query));
    }
    QList<QJsonObject> rows;
    for (QCoro::Task<CloudReply>& read : reads) {
        const CloudReply part = co_await read;
        // One failed part fails the whole call. A shorter list would look as if the missing poles
        // had lost their floods.
        if (!part)
            co_return part.error();
        rows.append(*part);
    }
    co_return recordsOf<PoleFlood>(rows, table);
}

QCoro::Task<Result<int>> sumPoleQuantity(AuditCloudClient& cloud, CloudScope scope, QString areaId)
{
    auto summing = sumQuantity(cloud, scope, CloudTable::poles, areaId);
    co_return co_await summing;
}

QCoro::Task<Result<int>> sumFixtureQuantity(AuditCloudClient& cloud, CloudScope scope, QString areaId)
{
    auto summing = sumQuantity(cloud, scope, CloudTable::fixtures, areaId);
    co_return co_await summing;
}

// The limit counts rows before the user's own audits are taken out, so fewer may come back: with a
// limit of 20 and 5 own audits among those rows, the result has 15.
QCoro::Task<Result<CloudList<CloudAudit>>> fetchTeamAudits(AuditCloudClient& cloud, CloudScope scope,
    QString deviceTag, std::optional<QString> companyUserId, int limit)
{
    CloudQuery query;
    query.table = scope.tableName(CloudTable::projects);
    query.orderBy = QStringLiteral("updated_at");
    query.ascending = false;
    query.limit = limit;
    auto reading = rowsOf(cloud, query);
    const CloudReply rows = co_await reading;
    if (!rows)
        co_return rows.error();
    CloudList<CloudAudit> read = recordsOf<CloudAudit>(*rows, query.table);
    // Whether an unreadable row was the user's own cannot be told, so the ids and the count are
    // carried over whole.
    CloudList<CloudAudit> audits{{}, read.unreadableIds, read.unreadable};
    for (const CloudAudit& audit : std::as_const(read.records))
        if (!AuditOwnership::isOwnCloudAudit(audit, deviceTag, companyUserId))
            audits.records.append(audit);
    // Keeps the result within the limit even if the reply held more rows than were asked for.
    audits.records = audits.records.mid(0, limit);
    co_return audits;
}

} // namespace LiveCloudReads
