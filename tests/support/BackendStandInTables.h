#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

#include "support/BackendStandInSchema.h"

struct sqlite3;

namespace standin {

// Who sends a request, as the row rules see it.
struct Caller
{
    bool signedIn = false;
    QString userId;
    QString companyUserId;
    QString schema; // the caller's company schema; empty when the caller belongs to none
    bool isAdmin = false;
    qint64 expiresAt = 0; // the token's expiry, seconds since the epoch; 0 for the public key
};

struct RestAnswer
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A written row as the realtime service reports it.
struct RowChange
{
    QString table;
    QString type; // INSERT, UPDATE, DELETE
    QJsonObject record;
    QJsonObject oldRecord;
    QJsonArray columns;
};

// The tables of the stand-in in a SQLite database, served in the backend's REST dialect: filters,
// orders, upserts and conflicts are left to SQLite so they behave as a database does. In memory, or in a
// file that a later stand-in opens again with every row, as a restarted service would.
class BackendStandInTables
{
public:
    // An empty file name: in memory. Throws when the file cannot be opened.
    explicit BackendStandInTables(const QString& file = {});
    ~BackendStandInTables();
    BackendStandInTables(const BackendStandInTables&) = delete;
    BackendStandInTables& operator=(const BackendStandInTables&) = delete;

    void addTable(const TableDef& def);
    const TableDef* table(const QString& name) const;
    // Stands for a deployment whose table lacks a column the application sends.
    void dropColumn(const QString& tableName, const QString& column);

    // One REST request on /rest/v1/<table>. `headers` have lower-case names.
    RestAnswer handle(const QByteArray& method, const QString& tableName, const QString& encodedQuery,
        const QByteArray& body, const QHash<QByteArray, QByteArray>& headers, const Caller& caller,
        QList<RowChange>* changes);

    // Direct access without rules, for seeding and for the tests' checks.
    void insertRow(const QString& tableName, const QJsonObject& row);
    // Sets one column of the row with this id (a company switched off, a user deactivated).
    void setValue(
        const QString& tableName, const QString& id, const QString& column, const QJsonValue& value);
    QJsonArray rows(const QString& tableName) const;
    // The stand-in's own state beside the tables (users, tokens, the signing secret, stored objects),
    // under keys no REST request reaches. Null when nothing is stored under the key.
    QByteArray storedValue(const QString& key) const;
    void storeValue(const QString& key, const QByteArray& value);
    // The keys that begin with the prefix.
    QStringList storedKeys(const QString& prefix) const;
    std::optional<QJsonObject> row(
        const QString& tableName, const QString& column, const QString& value) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

QByteArray restErrorBody(
    const QString& code, const QString& message, const QString& details = {}, const QString& hint = {});

} // namespace standin
