#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

#include "core/providers/Provider.h"

class DatabaseService;
class Statement;

// One queue row as the photo pass reads it.
struct PhotoUploadEntry
{
    qint64 id = 0;
    QString localPath;
    QString projectId;
    QString areaId;
    QString assetId;
    QString assetType;
    std::optional<QString> cloudUrl;

    friend bool operator==(const PhotoUploadEntry&, const PhotoUploadEntry&) = default;
};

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

    // Rows still to upload (fewer than three failed attempts), or uploaded but not yet linked into their
    // cloud row (retried for linking without limit); oldest first.
    QList<PhotoUploadEntry> pending();
    int pendingCount();

    // The photo pass's steps, each on one row by id. An id that no longer exists changes nothing.
    void incrementRetry(qint64 id);
    // The row is uploaded: it keeps the storage path and waits to be linked.
    void setCloudUrl(qint64 id, const QString& storagePath);
    void markLinked(qint64 id);
    // Whether the row is still there: removePaths may drop it while the photo pass is busy with it.
    bool contains(qint64 id);

    // The storage path of the uploaded copy of a local file, when it has one.
    std::optional<QString> cloudUrlOf(const QString& localPath);

    // Drops the rows of photos the auditor removed, so that the photo pass cannot put them back into the
    // cloud row. Paths without a row are ignored.
    void removePaths(const QStringList& localPaths);
    // The same for the photos a save took out of a record: its photo references as stored, then as saved.
    void removeDropped(const QStringList& before, const QStringList& after);
    // The count as last read; a new value is published after every change of the rows.
    int lastPendingCount() const { return m_pendingCount; }

Q_SIGNALS:
    void pendingCountStream(int count);

private:
    void publishPendingCount();

    DatabaseService& m_service;
    Options m_options;
    int m_pendingCount = 0;
};

// A record's photo references in one list: its single photos, then its photo list.
QStringList photoReferencesOf(std::initializer_list<std::optional<QString>> singles, const QStringList& list);

extern const Provider<std::shared_ptr<PhotoUploadQueue>> photoUploadQueueProvider;
