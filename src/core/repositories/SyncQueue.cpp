/*
 * Keeps the list of local changes that still have to reach the cloud, at most one entry per table
 * and record. Repositories add entries inside their own transactions; a consumer takes a batch
 * with pending(), then removes what was sent or moves it to the back. Order rests on the createdAt
 * text, with the row order deciding ties. The free functions answer the same questions for callers
 * that hold only a database.
 */
#include "core/repositories/SyncQueue.h"

#include <stdexcept>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "model/TimeText.h"

namespace {

bool isKnownTable(const QString& table)
{
    return table == SyncTable::projects || table == SyncTable::areas || table == SyncTable::poles
        || table == SyncTable::poleFloods || table == SyncTable::fixtures;
}

} // namespace

SyncQueue::SyncQueue(DatabaseService& service, Clock clock)
    : m_service(service)
    , m_clock(std::move(clock))
{ }

void SyncQueue::enqueue(const QString& tableName, const QString& recordId, const QString& operation,
    const std::optional<QString>& projectId)
{
    enqueueEach(tableName, QStringList{recordId}, operation, projectId);
}

void SyncQueue::enqueueEach(const QString& tableName, const QStringList& recordIds, const QString& operation,
    const std::optional<QString>& projectId)
{
    // Both checks come before any write, so a wrong name throws with the queue unchanged and ends
    // the caller's transaction before its commit.
    if (!isKnownTable(tableName))
        throw std::invalid_argument("not a synchronised table: " + tableName.toStdString());
    if (operation != SyncOperation::upsert && operation != SyncOperation::remove)
        throw std::invalid_argument("not a sync operation: " + operation.toStdString());

    Database& db = m_service.database();
    // Each record's delete and insert stay together, or it could end up with no entry or two.
    Transaction transaction(db);
    // Entries made within one millisecond share their time text, which is costly to build.
    qint64 textMSecs = 0;
    QString createdAt;
    for (const QString& recordId : recordIds) {
        const QDateTime now = m_clock();
        const qint64 msecs = now.toMSecsSinceEpoch();
        // The null check makes the first record build its text even if the clock stands at 0, the
        // starting value of textMSecs.
        if (createdAt.isNull() || msecs != textMSecs) {
            createdAt = formatTime(now.toLocalTime());
            textMSecs = msecs;
        }
        // The newest operation replaces a waiting one: an upsert followed by a remove leaves just
        // the remove, placed at the end of the queue.
        db.prepare(QStringLiteral("DELETE FROM sync_queue WHERE tableName = ? AND recordId = ?"))
            .bind(1, tableName)
            .bind(2, recordId)
            .run();
        // The id joins time and record: 1500 milliseconds and record a7 give 1500_a7. An entry
        // remade at a later millisecond thus has a new id, and a remove() of the old id leaves it
        // waiting.
        db.prepare(QStringLiteral(
                       "INSERT INTO sync_queue (id, tableName, recordId, operation, projectId, createdAt) "
                       "VALUES (?, ?, ?, ?, ?, ?)"))
            .bind(1, QString::number(msecs) + u'_' + recordId)
            .bind(2, tableName)
            .bind(3, recordId)
            .bind(4, operation)
            .bind(5, projectId)
            .bind(6, createdAt)
            .run();
    }
    // Callers such as deleteProject already hold a transaction at this point, so this one has to
    // work nested; their own commit then covers rows and entries together.
    transaction.commit();
}

// Returns a batch of up to 50 and takes nothing out. With 120 entries waiting, the later ones show
// up only once earlier ones were removed or moved back.
QList<SyncQueueEntry> SyncQueue::pending()
{
    // Entries made within one millisecond share a createdAt; the row order keeps them in enqueue order.
    Statement stmt = m_service.database().prepare(
        QStringLiteral("SELECT id, tableName, recordId, operation, projectId, createdAt FROM sync_queue "
                       "ORDER BY createdAt ASC, rowid ASC LIMIT 50"));
    QList<SyncQueueEntry> entries;
    while (stmt.step()) {
        // One unreadable time must not hold up every other entry: it comes back without one.
        const std::optional<QDateTime> createdAt = parseTime(stmt.text(5));
        entries.append({stmt.text(0), stmt.text(1), stmt.text(2), stmt.text(3), stmt.optionalText(4),
            createdAt.value_or(QDateTime())});
    }
    return entries;
}

void SyncQueue::remove(const QString& id)
{
    m_service.database().prepare(QStringLiteral("DELETE FROM sync_queue WHERE id = ?")).bind(1, id).run();
}

void SyncQueue::removeAll(const QStringList& ids)
{
    if (ids.isEmpty())
        return;
    // One transaction for the whole list: if a delete throws, none of the removals is committed.
    Transaction transaction(m_service.database());
    for (const QString& id : ids)
        remove(id);
    transaction.commit();
}

void SyncQueue::moveToBack(const QStringList& ids)
{
    if (ids.isEmpty())
        return;
    Database& db = m_service.database();
    Transaction transaction(db);
    // One time for all of them, so they tie and keep their order among themselves. With a, b and c
    // waiting, moving a and b gives c, a, b. An id no longer in the queue matches no row and is
    // passed over.
    const QString now = formatTime(m_clock().toLocalTime());
    for (const QString& id : ids)
        db.prepare(QStringLiteral("UPDATE sync_queue SET createdAt = ? WHERE id = ?"))
            .bind(1, now)
            .bind(2, id)
            .run();
    transaction.commit();
}

// Counts the whole queue, beyond the 50 that pending() returns.
int SyncQueue::pendingCount()
{
    Statement stmt = m_service.database().prepare(QStringLiteral("SELECT COUNT(*) as count FROM sync_queue"));
    return stmt.step() ? int(stmt.integer(0)) : 0;
}

bool SyncQueue::hasPendingEntry(const QString& tableName, const QString& recordId)
{
    return hasPendingSyncEntry(m_service.database(), tableName, recordId);
}

bool hasPendingSyncEntry(Database& db, const QString& tableName, const QString& recordId)
{
    return DatabaseService::pendingSyncEntryQuery(db, tableName, recordId).has_value();
}

// Asks whether a removal from this table is still waiting for the given project. An entry whose
// projectId is null is not found, because = does not match null in SQL.
bool hasUnsentRemoval(Database& db, const QString& tableName, const QString& projectId)
{
    Statement stmt = db.prepare(QStringLiteral(
        "SELECT 1 FROM sync_queue WHERE tableName = ? AND operation = ? AND projectId = ? LIMIT 1"));
    stmt.bind(1, tableName);
    stmt.bind(2, SyncOperation::remove);
    stmt.bind(3, projectId);
    return stmt.step();
}

// Covers upserts and removes alike and has no limit, so one query can replace a
// hasPendingSyncEntry call per record.
QSet<QString> unsentRecordIds(Database& db, const QString& tableName)
{
    Statement stmt = db.prepare(QStringLiteral("SELECT recordId FROM sync_queue WHERE tableName = ?"));
    stmt.bind(1, tableName);
    QSet<QString> ids;
    while (stmt.step())
        ids.insert(stmt.text(0));
    return ids;
}
