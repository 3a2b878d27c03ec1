#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "cloud/backend/BackendResult.h"
#include "core/providers/Provider.h"

class ConnectivityMonitor;
class PhotoFiles;
class PhotoUploadQueue;
class PhotoUrlCache;
struct Area;
struct Fixture;
struct Pole;

// Turns a photo reference (web URL, storage path or local file) into what a photo tile shows, for every
// tile of the run: display URLs through the shared cache, the uploaded copy of a local photo once it has
// one, the device's online state asked at most once every five seconds, and whether a local photo is
// there to show.
class PhotoUrlResolver : public QObject
{
    Q_OBJECT

public:
    static constexpr int kOnlineAnswerSeconds = 5;
    static constexpr int kPrecachedImages = 10;

    struct Options
    {
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
        std::function<BackendResult<QString>(const QString&)> publicUrl;
    };

    // A missing connectivity monitor counts as online, as everywhere else.
    PhotoUrlResolver(std::shared_ptr<PhotoUrlCache> cache, std::shared_ptr<PhotoUploadQueue> queue,
        std::shared_ptr<ConnectivityMonitor> connectivity, std::shared_ptr<PhotoFiles> files);
    PhotoUrlResolver(std::shared_ptr<PhotoUrlCache> cache, std::shared_ptr<PhotoUploadQueue> queue,
        std::shared_ptr<ConnectivityMonitor> connectivity, std::shared_ptr<PhotoFiles> files,
        Options options);
    ~PhotoUrlResolver() override;

    // A web URL as it is; a cached answer; the public URL of a storage path; for a local file the public
    // URL of its uploaded copy. None when there is nothing to show online (yet).
    std::optional<QString> resolve(const QString& reference);
    std::optional<QString> cloudUrlOfLocalPath(const QString& localPath);
    QCoro::Task<bool> isOnlineCached();

    // Whether the reference is a non-empty local photo inside the application's photo folders. With
    // useCache, an earlier answer for the reference is reused.
    bool checkLocalFile(const QString& reference, bool useCache);
    void forgetLocalFile(const QString& reference);
    // The file to read for a local reference, only inside the application's photo folders.
    std::optional<QString> localFileOf(const QString& reference) const;

    PhotoUrlCache& cache() const { return *m_cache; }

    // For an area seen by others (an audit opened from the cloud, or under a live session): puts the public
    // URLs of the storage paths among the area's, fixtures' and poles' photo lists into the cache, and
    // answers the first ten, for the caller to start loading. Anything else: nothing, and an empty list.
    QStringList precacheAreaPhotoUrls(
        bool sharedWithOthers, const Area& area, const QList<Fixture>& fixtures, const QList<Pole>& poles);

Q_SIGNALS:
    // One connectivity check ended; every caller that waited for it reads the same answer.
    void onlineChecked(bool online);

private:
    std::optional<QString> publicUrlOf(const QString& storagePath) const;

    std::shared_ptr<PhotoUrlCache> m_cache;
    std::shared_ptr<PhotoUploadQueue> m_queue;
    std::shared_ptr<ConnectivityMonitor> m_connectivity;
    std::shared_ptr<PhotoFiles> m_files;
    Options m_options;
    QHash<QString, bool> m_localFiles;
    std::optional<bool> m_online;
    QDateTime m_onlineAt;
    bool m_checkingOnline = false;
};

extern const Provider<std::shared_ptr<PhotoUrlResolver>> photoUrlResolverProvider;
