/*
 * Loads photos from the network or from disk, decodes them to about the size of the tile, and
 * keeps the results in two caches limited by cost: fetched bytes by URL, and decoded images by
 * source and size. Callers asking for the same thing at the same time share one request or one
 * decode through lists of waiters, which are completed together. A network load goes from the
 * image cache to fetch and then to decodePhoto; a local load decodes on a pool thread and returns
 * to the application's thread to store the image. Failed URLs are remembered for a while, so that
 * they are not requested again at once.
 */
#include "ui/photos/PhotoImageCache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>

#include "cloud/photos/PhotoUrls.h"
#include "core/services/CoreProviders.h"
#include "core/settings/CurrentCompany.h"
#include "core/tasks/Detached.h"
#include "model/PhotoOrigin.h"

Q_LOGGING_CATEGORY(lcPhotoImages, "vorda.photos.images")

namespace {

// Kilobytes of fetched photo bytes and of decoded tiles kept for the run.
constexpr int kBytesCostKb = 64 * 1024;
// QCache drops the least recently used entries once the total cost passes this. A 200x200 image at
// 4 bytes a pixel costs 156.
constexpr int kImagesCostKb = 96 * 1024;
// Qt counts this as time without any bytes transferred, so a slow but moving download is not cut
// off.
constexpr int kFetchTimeoutMs = 30000;
// A photo larger than this is not one of ours; the reply is dropped rather than held in memory.
constexpr qint64 kMaxFetchBytes = 40LL * 1024 * 1024;

// At least 1, so that small entries still count towards the limit: 500 bytes cost 1 and 2560 bytes
// cost 2.
int costKb(qint64 bytes)
{
    return int(qMax<qint64>(1, bytes / 1024));
}

// Gives keys such as "local_/a/b.jpg@96x96". evictLocal relies on the "@" that follows the source.
QString sizedKey(const QString& key, QSize size)
{
    return QStringLiteral("%1@%2x%3").arg(key).arg(size.width()).arg(size.height());
}

} // namespace

// With invalid or empty bounds, or when the reader cannot tell the size beforehand, the image is
// read at full size. An image that cannot be read gives std::nullopt.
std::optional<QImage> decodePhoto(QIODevice* device, QSize bounds)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && bounds.isValid() && !bounds.isEmpty()) {
        // Cover the bounds (a tile crops to fill), never enlarging. EXIF rotation is applied after the
        // scaled decode, so a quarter turn swaps what has to be covered.
        QSize covering = bounds;
        // The flag is also part of the 270-degree and mirrored quarter turns. For a stored
        // 4000x3000 and bounds of 100x200, covering becomes 200x100 and the scaled size 200x150,
        // which is 150x200 after the turn and covers the bounds.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            covering.transpose();
        const QSize scaled = full.scaled(covering, Qt::KeepAspectRatioByExpanding);
        // The reader's own scaling turns a 1-bit or palette image into noise: such an image is read
        // whole and scaled afterwards (it is small to read; photographs are not in these formats).
        const QImage::Format format = reader.imageFormat();
        const bool paletted = format == QImage::Format_Mono || format == QImage::Format_MonoLSB
            || format == QImage::Format_Indexed8;
        if (scaled.width() < full.width() && !paletted) {
            reader.setScaledSize(scaled);
        } else if (scaled.width() < full.width()) {
            QImage whole = reader.read();
            if (whole.isNull())
                return std::nullopt;
            return whole.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(whole.size().scaled(covering, Qt::KeepAspectRatioByExpanding), Qt::IgnoreAspectRatio,
                    Qt::SmoothTransformation);
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

PhotoImageCache::PhotoImageCache(QObject* parent)
    : PhotoImageCache(Admits{}, parent)
{ }

PhotoImageCache::PhotoImageCache(Admits admits, QObject* parent)
    : QObject(parent)
    , m_admits(std::move(admits))
    , m_network(new QNetworkAccessManager(this))
    , m_bytes(kBytesCostKb)
    , m_images(kImagesCostKb)
{
    // Without a given check, URLs are admitted by the process's own photo origin, and none are
    // when there is no origin.
    if (!m_admits) {
        m_admits = [](const QUrl& url) {
            const std::optional<PhotoOrigin> origin = processPhotoOrigin(QString());
            return origin && origin->allowsUrl(url);
        };
    }
    // mayFetch and fetchFailed measure with this clock, so it has to run before the first fetch.
    m_clock.start();
}

// Decides whether a new request may start. The address is checked first; then a URL that failed
// less than kFailedFetchPauseMs ago is refused. Once the pause is over the entry is erased and the
// URL may be tried again.
bool PhotoImageCache::mayFetch(const QString& url)
{
    if (!m_admits(QUrl(url, QUrl::StrictMode))) {
        // The address may be signed: it is not logged.
        qCWarning(lcPhotoImages) << "[PhotoTile] Refused to fetch a photo outside the company's storage";
        return false;
    }
    const auto failed = m_failedAt.constFind(url);
    if (failed == m_failedAt.constEnd())
        return true;
    if (m_clock.elapsed() - *failed < kFailedFetchPauseMs)
        return false;
    m_failedAt.erase(failed);
    return true;
}

void PhotoImageCache::fetchFailed(const QString& url)
{
    // Replaces an earlier time for the same URL, so each failure starts the pause anew.
    m_failedAt.insert(url, m_clock.elapsed());
}

PhotoImageCache::~PhotoImageCache() = default;

// The URL is taken by value because the coroutine still needs it after suspending, when a caller's
// reference could be gone.
QCoro::Task<std::optional<QByteArray>> PhotoImageCache::fetch(QString url)
{
    if (const QByteArray* cached = m_bytes.object(url))
        co_return *cached;
    // A caller joining a request under way skips the check, which that request has already passed.
    if (!m_fetchWaiters.contains(url) && !mayFetch(url))
        co_return std::nullopt;
    // One request for every tile that shows the same photo.
    const bool started = m_fetchWaiters.contains(url);
    // The list must be tested before this caller's waiter is appended, or every call would seem to
    // join a running request and none would be sent.
    auto waiter = std::make_shared<RouteResult>();
    m_fetchWaiters[url].append(waiter);
    if (!started) {
        QNetworkRequest request{QUrl(url)};
        request.setTransferTimeout(kFetchTimeoutMs);
        // A redirect would lead the device to an address nobody checked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = m_network->get(request);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxFetchBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // With manual redirects a 302 arrives without a network error, so the status range is
            // what turns it into a failure.
            const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
            if (ok) {
                const QByteArray body = reply->readAll();
                // The cache owns the new array and would delete it at once if it cost more than
                // the whole limit. A body of 40 MB costs 40960 of 65536, so it fits.
                m_bytes.insert(url, new QByteArray(body), costKb(body.size()));
            } else {
                // The address may be signed: only the status is logged.
                qCDebug(lcPhotoImages)
                    << "[PhotoTile] Image fetch failed with status" << status << reply->error();
                fetchFailed(url);
            }
            // take() removes the list before anyone is resumed, so a waiter that fetches the same
            // URL again starts afresh instead of joining a finished request.
            for (const std::shared_ptr<RouteResult>& waiting : m_fetchWaiters.take(url))
                waiting->complete(ok);
        });
    }
    const QVariant ok = co_await waiter;
    // Looked up again after the wait, since the entry may have been evicted in the meantime; that
    // counts as no photo.
    const QByteArray* fetched = m_bytes.object(url);
    if (!ok.toBool() || !fetched)
        co_return std::nullopt;
    co_return *fetched;
}

QCoro::Task<std::optional<QImage>> PhotoImageCache::loadNetwork(QString url, QSize decodeSize)
{
    const QString key = sizedKey(url, decodeSize);
    if (const QImage* cached = m_images.object(key))
        co_return *cached;
    auto task = fetch(url);
    std::optional<QByteArray> bytes = co_await task;
    if (!bytes)
        co_return std::nullopt;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    std::optional<QImage> image = decodePhoto(&buffer, decodeSize);
    // Bytes that do not decode are dropped and treated as a failed fetch. Otherwise the cache
    // would keep serving them, and no new request would be made.
    if (!image) {
        m_bytes.remove(url);
        fetchFailed(url);
        co_return std::nullopt;
    }
    m_images.insert(key, new QImage(*image), costKb(image->sizeInBytes()));
    co_return image;
}

void PhotoImageCache::prefetch(const QStringList& urls)
{
    for (const QString& url : urls) {
        // The pointer and the address are parameters, not captures: parameters live in the
        // coroutine frame, while captures would vanish with the temporary lambda at the first
        // suspension.
        runDetached(
            [](PhotoImageCache* self, QString address) -> QCoro::Task<> {
                auto task = self->fetch(address);
                co_await task;
            }(this, url),
            lcPhotoImages, "[PhotoTile] Prefetch failed:");
    }
}

// Looks in the cache without starting a decode, so a caller gets an answer at once without
// awaiting.
std::optional<QImage> PhotoImageCache::cachedLocal(const QString& path, QSize decodeSize)
{
    if (const QImage* cached = m_images.object(sizedKey(QStringLiteral("local_") + path, decodeSize)))
        return *cached;
    return std::nullopt;
}

QCoro::Task<std::optional<QImage>> PhotoImageCache::loadLocal(QString path, QSize decodeSize)
{
    // The prefix keeps files apart from URLs in the shared image cache. The size is part of the
    // key, so the same file at two sizes is decoded twice.
    const QString key = sizedKey(QStringLiteral("local_") + path, decodeSize);
    if (const QImage* cached = m_images.object(key))
        co_return *cached;
    const bool started = m_decodeWaiters.contains(key);
    auto waiter = std::make_shared<RouteResult>();
    m_decodeWaiters[key].append(waiter);
    if (!started) {
        // The cache may be destroyed while the worker runs. The worker just carries this pointer
        // along; it is tested back on the application's thread.
        QPointer<PhotoImageCache> self(this);
        QThreadPool::globalInstance()->start([self, path, decodeSize, key] {
            QFile file(path);
            QImage image;
            if (file.open(QIODevice::ReadOnly))
                image = decodePhoto(&file, decodeSize).value_or(QImage());
            // The cache and the waiter lists are not locked, so the worker posts its result
            // instead of touching them.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, key, image] {
                    if (!self)
                        return;
                    if (!image.isNull())
                        self->m_images.insert(key, new QImage(image), costKb(image.sizeInBytes()));
                    // Waiters are completed for a null image too, or a file that cannot be read
                    // would leave them suspended. The failure is not remembered, so the next call
                    // tries the file again.
                    for (const std::shared_ptr<RouteResult>& waiting : self->m_decodeWaiters.take(key))
                        waiting->complete(QVariant::fromValue(image));
                },
                Qt::QueuedConnection);
        });
    }
    const QVariant decoded = co_await waiter;
    const QImage image = decoded.value<QImage>();
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

void PhotoImageCache::evictLocal(const QString& path)
{
    // Matches the file at every decoded size. Ending in "@" keeps "/a/b.jpg" from also matching
    // "/a/b.jpg2".
    const QString prefix = QStringLiteral("local_") + path + QLatin1Char('@');
    // The keys are copied out first, so removing entries does not disturb the loop.
    const QList<QString> keys = m_images.keys();
    for (const QString& key : keys) {
        if (key.startsWith(prefix))
            m_images.remove(key);
    }
}

const Provider<std::shared_ptr<PhotoImageCache>> photoImageCacheProvider(
    QStringLiteral("photoImageCacheProvider"), ProviderLifetime::Kept, [](Ref& ref) {
        // A container without a settings store (a screen shown on its own) gives a company that is not
        // signed in: no scope, as if there were none.
        const QPointer<CurrentCompany> company = ref.read(currentCompanyProvider);
        // The scope is read on each check and not once at creation, so the kept cache follows a
        // change of company. The QPointer covers a company object that is already gone.
        return std::make_shared<PhotoImageCache>([company](const QUrl& url) {
            const std::optional<CloudScope> scope = company ? company->scope() : std::nullopt;
            const std::optional<PhotoOrigin> origin = processPhotoOrigin(scope ? scope->schema : QString());
            return origin && origin->allowsUrl(url);
        });
    });
