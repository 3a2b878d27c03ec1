#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "cloud/backend/BackendResult.h"
#include "cloud/backend/HttpAnswer.h"

class SupabaseClient;

// A read or write on one table in the backend's REST dialect. Built by value, then sent by one of the
// awaited calls. Names are checked here; values are percent-encoded so that they stay one value.
class TableQuery
{
public:
    enum class Nulls { Default, First, Last };

    TableQuery(SupabaseClient* client, const QString& table);

    const QString& tableName() const { return m_table; }

    TableQuery& select(const QString& columns = QStringLiteral("*"));
    TableQuery& eq(const QString& column, const QVariant& value);
    TableQuery& neq(const QString& column, const QVariant& value);
    TableQuery& in(const QString& column, const QStringList& values);
    TableQuery& order(const QString& column, Qt::SortOrder direction, Nulls nulls = Nulls::Default);
    TableQuery& limit(int count);

    QCoro::Task<BackendResult<QJsonArray>> fetch() const;
    // The first row, or none when the table holds no matching row.
    QCoro::Task<BackendResult<std::optional<QJsonObject>>> fetchFirst() const;

    // Inserts, or on a conflict on `onConflict` replaces the sent columns and keeps the others.
    QCoro::Task<BackendStatus> upsert(
        const QJsonObject& row, const QStringList& onConflict = {QStringLiteral("id")}) const;
    QCoro::Task<BackendStatus> upsert(
        const QJsonArray& rows, const QStringList& onConflict = {QStringLiteral("id")}) const;
    // Both need at least one filter: an unfiltered update or delete is never sent.
    QCoro::Task<BackendStatus> update(const QJsonObject& values) const;
    QCoro::Task<BackendStatus> remove() const;

    // The query string as it goes on the wire (for tests of the encoding).
    QString encodedQuery() const;

private:
    TableQuery& filter(const QString& column, const QString& op, const QString& value);
    void fail(const QString& message);
    std::optional<Error> checkRows(const QJsonArray& rows) const;
    // Takes its texts by value: callers make the call before awaiting it, so their temporaries are gone.
    QCoro::Task<BackendResult<HttpAnswer>> send(
        QByteArray verb, QString query, QByteArray body, QByteArray prefer) const;
    QString filterQuery() const;

    QPointer<SupabaseClient> m_client;
    QString m_table;
    QString m_select = QStringLiteral("*");
    QList<QPair<QString, QString>> m_filters; // column, "op.value" unencoded
    QStringList m_orders;
    std::optional<int> m_limit;
    std::optional<Error> m_usageError;
};

// Reads an error body of the table service.
Error restErrorFromAnswer(int status, const QByteArray& body, const QString& networkText);
