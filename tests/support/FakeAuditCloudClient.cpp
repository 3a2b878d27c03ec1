/*
 * Answers the audit code's table calls from the lists in `tables`. Each table call first waits out
 * the delay, then records itself and takes the next scripted outcome, and only on success reads or
 * changes rows, so a scripted error leaves the tables untouched. Calls that overlap are therefore
 * logged, and use up the script, in the order their waits end.
 */
#include "support/FakeAuditCloudClient.h"

#include <QCoroTimer>
#include <QJsonValue>

#include <algorithm>

namespace {

bool matches(const QJsonObject& row, const QList<CloudFilter>& filters)
{
    // All filters must hold, so an empty list matches every row: an update or remove without
    // filters touches the whole table.
    return std::all_of(filters.begin(), filters.end(), [&](const CloudFilter& filter) {
        const QJsonValue value = row.value(filter.column);
        // Values are compared as text, so a stored number 5 matches the filter value "5".
        const QString text = value.isString() ? value.toString() : value.toVariant().toString();
        // As in SQL, a null or missing column equals nothing, not even an empty filter value.
        if (value.isNull() || value.isUndefined())
            return false;
        return filter.anyOf.isEmpty() ? text == filter.value : filter.anyOf.contains(text);
    });
}

} // namespace

std::optional<Error> FakeAuditCloudClient::nextFailure(const QString& call)
{
    calls << call;
    if (failures.empty())
        return std::nullopt;
    // An empty entry is used up like an error: with {none, error} queued, the first call succeeds
    // and the second fails.
    const std::optional<Error> error = failures.front();
    failures.pop_front();
    return error;
}

QCoro::Task<> FakeAuditCloudClient::answerLater()
{
    if (answerDelay.count() > 0) {
        QCoro::Task<> waiting = QCoro::sleepFor(answerDelay);
        co_await waiting;
    }
}

QCoro::Task<CloudReply> FakeAuditCloudClient::select(CloudQuery query)
{
    QCoro::Task<> later = answerLater();
    co_await later;
    if (auto error = nextFailure(QStringLiteral("select ") + query.table))
        co_return CloudReply(*error);
    QList<QJsonObject> rows;
    for (const QJsonObject& row : tables.value(query.table)) {
        if (matches(row, query.filters))
            rows << row;
    }
    if (!query.orderBy.isEmpty()) {
        // Rows with equal keys stay in insertion order. Keys compare as text, so "10" sorts before
        // "9".
        std::stable_sort(rows.begin(), rows.end(), [&](const QJsonObject& a, const QJsonObject& b) {
            const QJsonValue va = a.value(query.orderBy);
            const QJsonValue vb = b.value(query.orderBy);
            const bool na = va.isNull() || va.isUndefined();
            const bool nb = vb.isNull() || vb.isUndefined();
            // Nulls are placed by nullsLast alone, whichever way the order runs; two nulls count
            // as equal, which keeps the ordering strict.
            if (na || nb)
                return query.nullsLast ? (!na && nb) : (na && !nb);
            const QString ta = va.toVariant().toString();
            const QString tb = vb.toVariant().toString();
            return query.ascending ? ta < tb : ta > tb;
        });
    }
    // Cut after sorting, so the limit keeps the first rows of the requested order; zero or less
    // means no limit.
    if (query.limit > 0 && rows.size() > query.limit)
        rows.resize(query.limit);
    // Columns are picked last, so a query may sort by one it does not return. Inserting an
    // undefined value adds no key, so a column the row lacks stays absent.
    if (query.columns != QLatin1String("*")) {
        const QStringList wanted = query.columns.split(u',', Qt::SkipEmptyParts);
        for (QJsonObject& row : rows) {
            QJsonObject picked;
            for (const QString& column : wanted)
                picked.insert(column.trimmed(), row.value(column.trimmed()));
            row = picked;
        }
    }
    co_return rows;
}

QCoro::Task<CloudReply> FakeAuditCloudClient::upsert(QString table, QJsonObject row, QString onConflict)
{
    QCoro::Task<> later = answerLater();
    co_await later;
    if (auto error = nextFailure(QStringLiteral("upsert ") + table))
        co_return CloudReply(*error);
    QList<QJsonObject>& rows = tables[table];
    for (QJsonObject& existing : rows) {
        // onConflict is looked up as a single column name.
        if (existing.value(onConflict) == row.value(onConflict)) {
            // Merges into the stored row: columns the new row does not name keep their values.
            for (auto it = row.begin(); it != row.end(); ++it)
                existing.insert(it.key(), it.value());
            co_return CloudReply::success();
        }
    }
    rows << row;
    co_return CloudReply::success();
}

QCoro::Task<CloudReply> FakeAuditCloudClient::update(
    QString table, QList<CloudFilter> filters, QJsonObject values)
{
    QCoro::Task<> later = answerLater();
    co_await later;
    if (auto error = nextFailure(QStringLiteral("update ") + table))
        co_return CloudReply(*error);
    for (QJsonObject& row : tables[table]) {
        if (!matches(row, filters))
            continue;
        for (auto it = values.begin(); it != values.end(); ++it)
            row.insert(it.key(), it.value());
    }
    // Matching no row is a success too.
    co_return CloudReply::success();
}

QCoro::Task<CloudReply> FakeAuditCloudClient::remove(QString table, QList<CloudFilter> filters)
{
    QCoro::Task<> later = answerLater();
    co_await later;
    if (auto error = nextFailure(QStringLiteral("remove ") + table))
        co_return CloudReply(*error);
    tables[table].removeIf([&](const QJsonObject& row) { return matches(row, filters); });
    co_return CloudReply::success();
}

QCoro::Task<bool> FakeAuditCloudClient::ensureSession()
{
    // Neither delayed nor scripted nor listed in `calls`; it has its own counter.
    ++ensureSessionCalls;
    co_return sessionAvailable;
}
