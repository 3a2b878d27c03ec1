#pragma once

#include <QByteArray>
#include <QCache>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/providers/Provider.h"
#include "ui/router/RouteResult.h"

class QNetworkAccessManager;
class QUrl;

// The decoded photos of the run, shared by every photo tile: network images by their URL and local files
// by "local_" and their path, each decoded only as large as it is shown (at most `decodeSize`, keeping
// its proportions, never enlarged) so that a grid of camera photos does not hold full-size pictures.
class PhotoImageCache : public QObject
{
    Q_OBJECT

public:
    // A failed address is not asked again for this long, however many tiles retry it.
    static constexpr qint64 kFailedFetchPauseMs = 60000;

    // Whether an address may be fetched at all; every fetch asks it first, whatever made the address.
    using Admits = std::function<bool(const QUrl&)>;

    // Without `admits`, the process-wide backend's photo bucket, of any company.
    explicit PhotoImageCache(QObject* parent = nullptr);
    explicit PhotoImageCache(Admits admits, QObject* parent = nullptr);
    ~PhotoImageCache() override;

    // None when the address cannot be fetched or what comes back is not an image.
    QCoro::Task<std::optional<QImage>> loadNetwork(QString url, QSize decodeSize);
    // Fetches the addresses into the cache without waiting; their failures are ignored.
    void prefetch(const QStringList& urls);

    // A decoded local file already in the cache; none otherwise.
    std::optional<QImage> cachedLocal(const QString& path, QSize decodeSize);
    // Decodes off the main thread: a camera picture takes tens of milliseconds even scaled, and a grid of
    // them would stall the window. None when the file cannot be decoded.
    QCoro::Task<std::optional<QImage>> loadLocal(QString path, QSize decodeSize);
    void evictLocal(const QString& path);

    QNetworkAccessManager* network() const { return m_network; }

private:
    QCoro::Task<std::optional<QByteArray>> fetch(QString url);
    bool mayFetch(const QString& url);
    void fetchFailed(const QString& url);

    Admits m_admits;
    QNetworkAccessManager* m_network;
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_failedAt;
    QCache<QString, QByteArray> m_bytes;
    QCache<QString, QImage> m_images;
    // Everyone waiting for a fetch or a decode already under way; resumed on the next turn of the event
    // loop, never inside the call that finished the work.
    QHash<QString, QList<std::shared_ptr<RouteResult>>> m_fetchWaiters;
    QHash<QString, QList<std::shared_ptr<RouteResult>>> m_decodeWaiters;
};

// Decodes at most `bounds`, covering it where the picture allows, with its orientation applied.
std::optional<QImage> decodePhoto(QIODevice* device, QSize bounds);

extern const Provider<std::shared_ptr<PhotoImageCache>> photoImageCacheProvider;
