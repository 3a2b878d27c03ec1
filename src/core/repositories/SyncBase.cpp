/*
 * Stores one JSON object per table and record as the base for later comparisons, and works out
 * which columns of a row differ from such a base. The comparison itself does not touch the
 * database: a caller reads the base, compares, and writes the new base when it has one.
 */
#include "core/repositories/SyncBase.h"

#include <QJsonDocument>

#include "core/database/Database.h"
#include "core/database/Statement.h"

namespace SyncBase {

const QStringList& bookkeepingColumns()
{
    static const QStringList columns{
        QStringLiteral("device_id"), QStringLiteral("synced_at"), QStringLiteral("updated_at")};
    return columns;
}

std::optional<QJsonObject> read(Database& db, const QString& tableName, const QString& recordId)
{
    Statement stmt
        = db.prepare(QStringLiteral("SELECT row FROM sync_base WHERE tableName = ? AND recordId = ?"));
    stmt.bind(1, tableName).bind(2, recordId);
    if (!stmt.step())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stmt.text(0).toUtf8());
    // A base that cannot be read is no base: the push then sends the whole row, as without one.
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

void write(Database& db, const QString& tableName, const QString& recordId, const QJsonObject& row)
{
    // Keeping a single base per record relies on a unique key over tableName and recordId.
    db.prepare(QStringLiteral("INSERT OR REPLACE INTO sync_base (tableName, recordId, row) VALUES (?, ?, ?)"))
        .bind(1, tableName)
        .bind(2, recordId)
        .bind(3, QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)))
        .run();
}

QJsonObject changedColumns(const QJsonObject& row, const QJsonObject& base)
{
    QJsonObject changed;
    // With name B in the row, name A in the base and updated_at differing too, the result holds
    // just name B. A column missing from the base counts as changed even when it is null, since an
    // undefined value is not equal to null; a column found only in the base is ignored.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (!bookkeepingColumns().contains(it.key()) && base.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    return changed;
}

} // namespace SyncBase
