#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// What this device last knew of a record's cloud row: the row it pushed, or the row of another device it
// took in. A push compares the record's current cloud row with it, so that only the columns changed here
// are sent and a column another device changed meanwhile is not put back.
namespace SyncBase {

// Columns that every write sets: never a change of their own.
const QStringList& bookkeepingColumns();

std::optional<QJsonObject> read(Database& db, const QString& tableName, const QString& recordId);
void write(Database& db, const QString& tableName, const QString& recordId, const QJsonObject& row);

// The columns of `row` whose values differ from `base`, with their values in `row`; bookkeeping left out.
QJsonObject changedColumns(const QJsonObject& row, const QJsonObject& base);

} // namespace SyncBase
