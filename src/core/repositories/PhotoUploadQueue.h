#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

#include "core/providers/Provider.h"

class DatabaseService;

// The photos that still have to reach cloud storage, one row of photo_upload_queue per file. Saving a
// record enters its photo paths here; the photo pass uploads them and links them into the cloud rows.
class PhotoUploadQueue : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        // Starts the photo pass without waiting for it; it decides itself whether the device may upload.
        std::function<void()> startBackgroundUpload = [] {};
    };

    explicit PhotoUploadQueue(DatabaseService& service);
    PhotoUploadQueue(DatabaseService& service, Options options);

    // Enters the file once: a path already queued keeps its row as it is and starts nothing. Throws
    // DatabaseError when the row cannot be written.
    void enqueue(const QString& areaId, const QString& assetId, const QString& assetType,
        const QString& localPath, const QString& projectId);

    // Rows still to upload, or uploaded but not yet linked into their cloud row.
    int pendingCount();
    // The count as last read; a new value is published after every new row.
    int lastPendingCount() const { return m_pendingCount; }

Q_SIGNALS:
    void pendingCountStream(int count);


private:
    DatabaseService& m_service;
    Options m_options;
    int m_pendingCount = 0;
};

extern const Provider<std::shared_ptr<PhotoUploadQueue>> photoUploadQueueProvider;
