#include "core/repositories/PhotoUploadQueue.h"

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/state/CoreProviders.h"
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
    m_pendingCount = pendingCount();
    Q_EMIT pendingCountStream(m_pendingCount);
    if (m_options.startBackgroundUpload)
        m_options.startBackgroundUpload();
}

int PhotoUploadQueue::pendingCount()
{
    Statement stmt = m_service.database().prepare(
        QStringLiteral("SELECT COUNT(*) FROM photo_upload_queue WHERE "
                       "(cloudUrl IS NOT NULL AND cloudUrl != '' AND isLinked = 0) OR "
                       "((cloudUrl IS NULL OR cloudUrl = '') AND retryCount < 3)"));
    return stmt.step() ? int(stmt.integer(0)) : 0;
}

// The photo pass that uploads the queue comes with photo sync; until then nothing is started.
const Provider<std::shared_ptr<PhotoUploadQueue>> photoUploadQueueProvider(
    QStringLiteral("photoUploadQueueProvider"), ProviderLifetime::Kept,
    [](Ref& ref) { return std::make_shared<PhotoUploadQueue>(*ref.read(localDbProvider)); });
