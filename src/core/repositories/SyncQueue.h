#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;
class DatabaseService;

// The names a sync entry may carry.
namespace SyncTable {
inline const QString projects = QStringLiteral("projects");
inline const QString areas = QStringLiteral("areas");
inline const QString poles = QStringLiteral("poles");
inline const QString poleFloods = QStringLiteral("pole_floods");
inline const QString fixtures = QStringLiteral("fixtures");
} // namespace SyncTable

namespace SyncOperation {
inline const QString upsert = QStringLiteral("upsert");
inline const QString remove = QStringLiteral("delete");
} // namespace SyncOperation

struct SyncQueueEntry
{
    QString id;
    QString tableName;
    QString recordId;
    QString operation;
    std::optional<QString> projectId;
    QDateTime createdAt; // invalid when the stored text is not a time
};

// Which local records still have to reach the cloud: at most one entry per table and record, naming
// the record, not its data. Entries are written inside the caller's transaction when there is one, so a
// write and the entry that records it stand or fall together.
class SyncQueue
{
public:
    using Clock = std::function<QDateTime()>;

    explicit SyncQueue(DatabaseService& service, Clock clock = &QDateTime::currentDateTime);

    // Replaces any pending entry of the record with a new one at the end of the queue. Throws
    // std::invalid_argument for a table or operation outside the known ones, DatabaseError on failure.
    void enqueue(const QString& tableName, const QString& recordId, const QString& operation,
        const std::optional<QString>& projectId);
    // The entries that one enqueue per record would make, in the same order, in one transaction: a
    // delete of a large area writes tens of thousands of them.
    void enqueueEach(const QString& tableName, const QStringList& recordIds, const QString& operation,
        const std::optional<QString>& projectId);
    // At most 50 entries, oldest first.
    QList<SyncQueueEntry> pending();
    void remove(const QString& id);
    // The entries with these ids, in one transaction: one commit instead of one each.
    void removeAll(const QStringList& ids);
    // The entries with these ids that are still queued take their place behind every other one.
    void moveToBack(const QStringList& ids);
    int pendingCount();
    bool hasPendingEntry(const QString& tableName, const QString& recordId);

    DatabaseService& databaseService() const { return m_service; }
    QDateTime now() const { return m_clock(); }

private:
    DatabaseService& m_service;
    Clock m_clock;
};

// Whether the record has a local change still waiting; the live writers never overwrite such a record.
// Takes the connection so it can run inside an open transaction.
bool hasPendingSyncEntry(Database& db, const QString& tableName, const QString& recordId);
// The records of the table whose change still waits.
QSet<QString> unsentRecordIds(Database& db, const QString& tableName);
// Whether a record of `tableName` in the audit was deleted here and its delete is not sent yet.
bool hasUnsentRemoval(Database& db, const QString& tableName, const QString& projectId);
