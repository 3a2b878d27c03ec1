/*
 * Keeps the upload state of each photo in one table row. A row starts without a cloudUrl, gets one
 * through setCloudUrl and leaves the pending set through markLinked, while incrementRetry counts
 * failed attempts. Linked rows stay in the table until their path is removed. The methods that
 * change rows recount through publishPendingCount, which waits for the commit of the surrounding
 * transaction.
 */
#include "core/repositories/PhotoUploadQueue.h"

#include <QPointer>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/repositories/UploadedPhotoPaths.h"
#include "core/services/CoreProviders.h"
#include "model/TimeText.h"

PhotoUploadQueue::PhotoUploadQueue(DatabaseService& service)
    : PhotoUploadQueue(service, Options{})
{ }

PhotoUploadQueue::PhotoUploadQueue(DatabaseService& service, Options options)
    : m_service(service)
    , m_options(std::move(options))
{ }

void PhotoUploadQueue::enqueue(const QString& areaId, const QString& assetId, const QString& assetType,
    const QString& localPath, const QString& projectId)
{
    // The unique localPath decides, not a prior look-up, so a photo pass writing at the same time
    // cannot slip a second row in between.
    const int inserted
        = m_service.database()
              .prepare(QStringLiteral(
                  "INSERT INTO photo_upload_queue (localPath, projectId, areaId, assetId, assetType, "
                  "createdAt, retryCount, isLinked) VALUES (?, ?, ?, ?, ?, ?, 0, 0) "
                  "ON CONFLICT(localPath) DO NOTHING"))
              .bind(1, localPath)
              .bind(2, projectId)
              .bind(3, areaId)
              .bind(4, assetId)
              .bind(5, assetType)
              .bind(6, formatTime(m_options.clock().toLocalTime()))
              .run();
    if (inserted == 0)
        return;
    publishPendingCount();
    // A pass started inside the caller's save could upload a row that the save then rolls back.
    QPointer<PhotoUploadQueue> self(this);
    // The guarded pointer covers a queue destroyed before the commit; the callback then does
    // nothing.
    m_service.database().afterCommit([self] {
        if (self && self->m_options.startBackgroundUpload)
            self->m_options.startBackgroundUpload();
    });
}

namespace {

// Uploaded rows wait for their link without limit; rows not yet uploaded get three attempts.
const char* const kPendingWhere = "(cloudUrl IS NOT NULL AND cloudUrl != '' AND isLinked = 0) OR "
                                  "((cloudUrl IS NULL OR cloudUrl = '') AND retryCount < 3)";

} // namespace

QList<PhotoUploadEntry> PhotoUploadQueue::pending()
{
    // The condition is a bare OR, so a query that adds another test with AND must put it in
    // parentheses. Without a cloudUrl, a row with retryCount 2 is still listed and one with 3 is
    // not. Rows with equal createdAt come in id order.
    Statement stmt = m_service.database().prepare(
        QStringLiteral("SELECT id, localPath, projectId, areaId, assetId, assetType, cloudUrl FROM "
                       "photo_upload_queue WHERE %1 ORDER BY createdAt ASC, id ASC")
            .arg(QLatin1String(kPendingWhere)));
    QList<PhotoUploadEntry> entries;
    while (stmt.step()) {
        entries.append(PhotoUploadEntry{stmt.integer(0), stmt.text(1), stmt.text(2), stmt.text(3),
            stmt.text(4), stmt.text(5), stmt.optionalText(6)});
    }
    return entries;
}

int PhotoUploadQueue::pendingCount()
{
    Statement stmt = m_service.database().prepare(
        QStringLiteral("SELECT COUNT(*) FROM photo_upload_queue WHERE %1").arg(QLatin1String(kPendingWhere)));
    return stmt.step() ? int(stmt.integer(0)) : 0;
}

// A NULL count becomes 1; without COALESCE it would stay NULL. The pending count is published
// because the third failure takes a row that is not uploaded out of the set.
void PhotoUploadQueue::incrementRetry(qint64 id)
{
    m_service.database()
        .prepare(QStringLiteral(
            "UPDATE photo_upload_queue SET retryCount = COALESCE(retryCount, 0) + 1 WHERE id = ?"))
        .bind(1, id)
        .run();
    publishPendingCount();
}

// From here on retryCount no longer matters, as the row is pending through its cloudUrl and
// isLinked 0. The path must not be empty: an empty one counts as not uploaded.
void PhotoUploadQueue::setCloudUrl(qint64 id, const QString& storagePath)
{
    m_service.database()
        .prepare(QStringLiteral("UPDATE photo_upload_queue SET cloudUrl = ?, isLinked = 0 WHERE id = ?"))
        .bind(1, storagePath)
        .bind(2, id)
        .run();
    publishPendingCount();
}

// Meant for a row that already has its cloudUrl. Without one the pending test does not look at
// isLinked, and the row would stay listed.
void PhotoUploadQueue::markLinked(qint64 id)
{
    m_service.database()
        .prepare(QStringLiteral("UPDATE photo_upload_queue SET isLinked = 1 WHERE id = ?"))
        .bind(1, id)
        .run();
    publishPendingCount();
}

bool PhotoUploadQueue::contains(qint64 id)
{
    return m_service.database()
        .prepare(QStringLiteral("SELECT 1 FROM photo_upload_queue WHERE id = ?"))
        .bind(1, id)
        .step();
}

std::optional<QString> PhotoUploadQueue::cloudUrlOf(const QString& localPath)
{
    return uploadedStoragePath(m_service, localPath);
}

void PhotoUploadQueue::removePaths(const QStringList& localPaths)
{
    if (localPaths.isEmpty())
        return;
    // Adds up the rows really deleted, so paths without a row publish nothing. With three paths of
    // which one is queued, this ends at 1.
    int removed = 0;
    Transaction transaction(m_service.database());
    for (const QString& path : localPaths) {
        removed += m_service.database()
                       .prepare(QStringLiteral("DELETE FROM photo_upload_queue WHERE localPath = ?"))
                       .bind(1, path)
                       .run();
    }
    transaction.commit();
    if (removed > 0)
        publishPendingCount();
}

// Compares by exact text. With a, a and b before and b and c after, only a is dropped, and once.
void PhotoUploadQueue::removeDropped(const QStringList& before, const QStringList& after)
{
    QStringList dropped;
    for (const QString& reference : before) {
        if (!after.contains(reference) && !dropped.contains(reference))
            dropped << reference;
    }
    removePaths(dropped);
}

// Absent singles are skipped, but a present empty string is kept as an entry.
QStringList photoReferencesOf(std::initializer_list<std::optional<QString>> singles, const QStringList& list)
{
    QStringList all;
    for (const std::optional<QString>& single : singles) {
        if (single)
            all << *single;
    }
    return all + list;
}

void PhotoUploadQueue::publishPendingCount()
{
    // Counted once the caller's transaction is committed: a save rolled back changes no count.
    QPointer<PhotoUploadQueue> self(this);
    // Counts afresh from the table, so two changes in one transaction both report the final
    // number. The member is set before the signal, so a slot that calls lastPendingCount already
    // gets the new value.
    m_service.database().afterCommit([self] {
        if (!self)
            return;
        self->m_pendingCount = self->pendingCount();
        Q_EMIT self->pendingCountStream(self->m_pendingCount);
    });
}

// The photo pass that uploads the queue comes with photo sync; until then nothing is started.
const Provider<std::shared_ptr<PhotoUploadQueue>> photoUploadQueueProvider(
    QStringLiteral("photoUploadQueueProvider"), ProviderLifetime::Kept,
    [](Ref& ref) { return std::make_shared<PhotoUploadQueue>(*ref.read(localDbProvider)); });
