#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "core/database/DatabaseService.h"
#include "core/repositories/SyncQueue.h"

enum class ListOrder { newestFirst, oldestFirst };

// Puts a record not yet listed at its place by creation time.
template <typename Record> void insertInOrder(QList<Record>& list, const Record& record, ListOrder order)
{
    qsizetype at = 0;
    while (at < list.size()
        && (order == ListOrder::newestFirst ? list.at(at).createdAt > record.createdAt
                                            : list.at(at).createdAt <= record.createdAt))
        ++at;
    list.insert(at, record);
}

// Rows fetched from the cloud as this device shows them: a record changed here and not sent yet
// is shown as it is stored here, or not at all when it was deleted here, since the cloud only holds
// what this device had before. `stored` is what the database holds of the same list.
template <typename Record>
QList<Record> withUnsentChanges(
    QList<Record> fetched, const QList<Record>& stored, const QSet<QString>& unsent, ListOrder order)
{
    if (unsent.isEmpty())
        return fetched;
    QHash<QString, qsizetype> storedAt;
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (unsent.contains(stored.at(i).id))
            storedAt.insert(stored.at(i).id, i);
    QList<Record> shown;
    shown.reserve(fetched.size() + storedAt.size());
    for (Record& record : fetched) {
        if (!unsent.contains(record.id))
            shown.append(std::move(record));
        else if (const auto it = storedAt.constFind(record.id); it != storedAt.cend()) {
            shown.append(stored.at(*it));
            storedAt.erase(it);
        }
    }
    // Made here and not in the cloud yet.
    for (const Record& record : stored)
        if (storedAt.contains(record.id))
            insertInOrder(shown, record, order);
    return shown;
}

// The same over the database: the stored rows are read only when some record of the table waits.
template <typename Record, typename ReadStored>
QList<Record> withUnsentChanges(DatabaseService& database, const QString& table, QList<Record> fetched,
    ReadStored readStored, ListOrder order)
{
    const QSet<QString> unsent = unsentRecordIds(database.database(), table);
    if (unsent.isEmpty())
        return fetched;
    return withUnsentChanges(std::move(fetched), readStored(), unsent, order);
}

// One fetched record, or the stored one while its change waits to be sent.
template <typename Record, typename ReadStored>
Record withUnsentChange(
    DatabaseService& database, const QString& table, const Record& fetched, ReadStored readStored)
{
    if (!hasPendingSyncEntry(database.database(), table, fetched.id))
        return fetched;
    const std::optional<Record> stored = readStored();
    return stored ? *stored : fetched;
}
