/*
 * Shows one photo reference as a local file, a network image or a placeholder. setPath resets the
 * state and starts load, which takes an address from the resolver's cache, the reference itself or
 * an online lookup; showLocalFile and showNetworkImage then ask the image cache for decoded
 * pictures. Each detached coroutine carries the generation it began with and drops its result once
 * setPath has raised it. The state lives in flags that shows() reduces to one answer, and
 * changed() brings the skeleton, the painting and the listeners in line with it.
 */
#include "ui/photos/PhotoTile.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include "cloud/photos/PhotoUrlCache.h"
#include "cloud/photos/PhotoUrlResolver.h"
#include "core/photos/PhotoFileNames.h"
#include "core/providers/ProviderContainer.h"
#include "core/tasks/Detached.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/PhotoReferences.h"
#include "model/Pole.h"
#include "ui/photos/PhotoImageCache.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/SkeletonBox.h"

Q_LOGGING_CATEGORY(lcPhotoTile, "vorda.photos.tile")

PhotoTile::PhotoTile(Services services, int width, int height, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("photo_tile"));
    setFixedSize(width, height);
    m_skeleton = new SkeletonBox(width, height, this);
    m_skeleton->move(0, 0);
    // An address can go stale while the application is in the background, and no timer here
    // watches it, so it is checked when the application becomes active again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshIfStale();
    });
}

PhotoTile::~PhotoTile() = default;

// Setting the same path again does nothing, except on the first call, where an empty path may
// equal the initial m_path but the state still has to be set up.
void PhotoTile::setPath(const QString& path)
{
    if (path == m_path && m_generation > 0)
        return;
    if (m_generation > 0) {
        // Has to run while m_path still holds the old reference; the first call has none to
        // forget.
        m_services.resolver->forgetLocalFile(m_path);
        m_services.images->evictLocal(m_path);
    }
    m_path = path;
    ++m_generation;
    m_url.reset();
    m_retryCount = 0;
    m_localFileExists = false;
    m_localUndecodable = false;
    m_localDecoding = false;
    m_isLoading = true;
    // A request for the old path may still be under way. Its result is dropped by generation, and
    // clearing the flag lets the new path start its own.
    m_networkLoading = false;
    m_networkFailed = false;
    m_localImage = QImage();
    m_networkImage = QImage();
    setAccessibleName(path.isEmpty() ? QString() : QStringLiteral("Photo"));
    changed();
    load();
}

void PhotoTile::setFit(Fit fit)
{
    m_fit = fit;
    update();
}

void PhotoTile::setBorderRadius(int radius)
{
    m_radius = radius;
    // The handler ignores its event, so it can be called directly to rebuild the skeleton's mask
    // with the new radius.
    resizeEvent(nullptr);
    update();
}

QSize PhotoTile::decodeSize(int scale) const
{
    return QSize(width() * scale, height() * scale);
}

// The order of the tests decides. A network picture wins over a local one, a local file hides
// network failures, and without a local file a tile that has an address stays a skeleton until its
// retries are used up.
PhotoTile::Shows PhotoTile::shows() const
{
    if (m_isLoading)
        return Shows::skeleton;
    if (!m_localFileExists) {
        if (!m_url)
            return Shows::brokenImage;
        if (!m_networkImage.isNull())
            return Shows::networkImage;
        if (m_networkFailed && m_retryCount >= kMaxRetries)
            return Shows::brokenImage;
        return Shows::skeleton;
    }
    if (m_url && !m_networkImage.isNull())
        return Shows::networkImage;
    if (m_localDecoding)
        return Shows::skeleton;
    return m_localUndecodable ? Shows::imageOff : Shows::localImage;
}

void PhotoTile::changed()
{
    m_skeleton->setVisible(shows() == Shows::skeleton);
    update();
    Q_EMIT stateChanged();
}

void PhotoTile::load()
{
    const int generation = m_generation;
    const QString path = m_path;
    PhotoUrlResolver& resolver = *m_services.resolver;

    if (std::optional<QString> hit = resolver.cache().get(path)) {
        // The cached address is used at once, even if stale; refreshIfStale looks for a newer one
        // afterwards.
        m_url = hit;
        m_isLoading = false;
        // A local file keeps its own picture under the uploaded copy.
        m_localFileExists = resolver.checkLocalFile(path, !hasTimestampedPhotoName(path));
        if (m_localFileExists)
            showLocalFile();
        changed();
        showNetworkImage();
        refreshIfStale();
        return;
    }
    if (isHttpUrl(path)) {
        // An http reference is its own address; storing it lets the next load of it take the cache
        // branch above.
        resolver.cache().put(path, path);
        m_url = path;
        m_isLoading = false;
        changed();
        showNetworkImage();
        return;
    }
    const bool storage = isStoragePath(path);
    // A local file is looked up before the online check below is even started; a storage path
    // skips this and stays a skeleton until that check answers.
    if (!storage) {
        // Timestamped names are never reused for other contents, so their answer is never stale; any
        // other name is asked again.
        m_localFileExists = resolver.checkLocalFile(path, !hasTimestampedPhotoName(path));
        if (m_localFileExists) {
            showLocalFile();
            m_isLoading = false;
            changed();
        }
    }
    QPointer<PhotoTile> self(this);
    // The lambda captures nothing and takes all it needs as parameters, because these live in the
    // coroutine frame while the closure itself is gone once this statement ends. The QPointer
    // turns null if the tile is deleted meanwhile.
    runDetached(
        [](QPointer<PhotoTile> tile, std::shared_ptr<PhotoUrlResolver> urls, QString reference,
            int asked) -> QCoro::Task<> {
            auto online = urls->isOnlineCached();
            const bool isOnline = co_await online;
            if (!tile || tile->m_generation != asked)
                co_return;
            // Offline, m_url stays empty, so shows() falls back to the local file if there is one
            // and to the broken image otherwise.
            if (isOnline)
                tile->m_url = urls->resolve(reference);
            tile->m_isLoading = false;
            tile->changed();
            tile->showNetworkImage();
        }(self, m_services.resolver, path, generation),
        lcPhotoTile, "[PhotoTile] Load failed:");
}

// Leaves changed() to the caller when the picture is cached, and calls it itself only when a
// decode ends.
void PhotoTile::showLocalFile()
{
    const std::optional<QString> file = m_services.resolver->localFileOf(m_path);
    if (!file)
        return;
    const QSize size = decodeSize(kLocalDecodeScale);
    if (std::optional<QImage> cached = m_services.images->cachedLocal(*file, size)) {
        m_localImage = *cached;
        return;
    }
    m_localDecoding = true;
    QPointer<PhotoTile> self(this);
    runDetached(
        [](QPointer<PhotoTile> tile, std::shared_ptr<PhotoImageCache> images,
            std::shared_ptr<PhotoUrlResolver> urls, QString reference, QString path, QSize bounds,
            int asked) -> QCoro::Task<> {
            auto task = images->loadLocal(path, bounds);
            const std::optional<QImage> image = co_await task;
            if (!tile || tile->m_generation != asked)
                co_return;
            tile->m_localDecoding = false;
            if (image) {
                tile->m_localImage = *image;
            } else {
                // Asked again next time: the file may be whole by then.
                urls->forgetLocalFile(reference);
                tile->m_localUndecodable = true;
            }
            tile->changed();
        }(self, m_services.images, m_services.resolver, m_path, *file, size, m_generation),
        lcPhotoTile, "[PhotoTile] Decoding failed:");
}

void PhotoTile::showNetworkImage()
{
    if (!m_url || m_networkLoading)
        return;
    m_networkLoading = true;
    QPointer<PhotoTile> self(this);
    runDetached(
        [](QPointer<PhotoTile> tile, std::shared_ptr<PhotoImageCache> images, QString address, QSize size,
            int asked) -> QCoro::Task<> {
            auto task = images->loadNetwork(address, size);
            std::optional<QImage> image = co_await task;
            // After a path change the loading flag belongs to the new path's request, so an
            // outdated one must leave it alone.
            if (!tile || tile->m_generation != asked || tile->m_url != address)
                co_return;
            tile->m_networkLoading = false;
            if (!image) {
                tile->networkImageFailed();
                co_return;
            }
            tile->m_networkImage = *image;
            tile->m_networkFailed = false;
            tile->changed();
        }(self, m_services.images, *m_url, decodeSize(kNetworkDecodeScale), m_generation),
        lcPhotoTile, "[PhotoTile] Image failed:");
}

// Schedules the next retry until the limit is reached. With a limit of 2, the first load and two
// retries can fail; the third failure stops here.
void PhotoTile::networkImageFailed()
{
    m_networkFailed = true;
    changed();
    if (m_retryCount >= kMaxRetries)
        return;
    const int generation = m_generation;
    // After the current frame, so that a failing address does not spin.
    QTimer::singleShot(0, this, [this, generation] {
        if (m_generation != generation || m_retryCount >= kMaxRetries)
            return;
        ++m_retryCount;
        m_services.resolver->cache().evict(m_path);
        QPointer<PhotoTile> self(this);
        runDetached(
            [](QPointer<PhotoTile> tile, std::shared_ptr<PhotoUrlResolver> urls, int asked) -> QCoro::Task<> {
                auto online = urls->isOnlineCached();
                const bool isOnline = co_await online;
                if (!tile || tile->m_generation != asked)
                    co_return;
                // The generation is unchanged, so m_path is still the path that failed.
                std::optional<QString> url = isOnline ? urls->resolve(tile->m_path) : std::nullopt;
                if (url) {
                    tile->m_url = url;
                    tile->showNetworkImage();
                } else if (tile->m_retryCount >= kMaxRetries) {
                    // The count has reached its limit, so without a local file shows() now answers
                    // with the broken image and the tile must repaint.
                    tile->changed();
                } else {
                    // Finding no address counts as one more failure and schedules the next retry.
                    tile->networkImageFailed();
                }
            }(self, m_services.resolver, generation),
            lcPhotoTile, "[PhotoTile] Retry failed:");
    });
}

void PhotoTile::refreshIfStale()
{
    if (m_path.isEmpty() || !m_services.resolver->cache().needsRefresh(m_path))
        return;
    QPointer<PhotoTile> self(this);
    runDetached(
        [](QPointer<PhotoTile> tile, std::shared_ptr<PhotoUrlResolver> urls, QString reference,
            int asked) -> QCoro::Task<> {
            auto online = urls->isOnlineCached();
            // The co_await stands first in the condition so that the tile is tested after the
            // wait, not before it.
            if (!co_await online || !tile || tile->m_generation != asked)
                co_return;
            std::optional<QString> url = urls->resolve(reference);
            if (!url || url == tile->m_url)
                co_return;
            tile->m_url = url;
            // Without the old picture, shows() falls back to the local file or the skeleton.
            tile->m_networkImage = QImage();
            tile->m_networkFailed = false;
            tile->m_isLoading = false;
            tile->changed();
            tile->showNetworkImage();
        }(self, m_services.resolver, m_path, m_generation),
        lcPhotoTile, "[PhotoTile] Refresh failed:");
}

// The skeleton is a child widget that paints itself, so the clip in paintEvent does not reach it;
// a mask gives it the same rounded corners.
void PhotoTile::resizeEvent(QResizeEvent*)
{
    m_skeleton->setFixedSize(size());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    m_skeleton->setMask(QRegion(clip.toFillPolygon().toPolygon()));
}

void PhotoTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);

    const Shows state = shows();
    const QImage* image = state == Shows::networkImage ? &m_networkImage
        : state == Shows::localImage                   ? &m_localImage
                                                       : nullptr;
    // While the network image loads or retries, the local one stands in.
    if (state == Shows::skeleton && m_localFileExists && !m_localImage.isNull())
        image = &m_localImage;
    if (image && !image->isNull()) {
        // A 400 by 200 picture in a 100 by 100 tile becomes 200 by 100 at x = -50 for cover, with
        // the clip cutting both sides, and 100 by 50 at y = 25 for contain.
        const QSize target = m_fit == Fit::cover
            ? image->size().scaled(size(), Qt::KeepAspectRatioByExpanding)
            : image->size().scaled(size(), Qt::KeepAspectRatio);
        const QRect place(QPoint((width() - target.width()) / 2, (height() - target.height()) / 2), target);
        p.drawImage(place, *image);
        // Returning before the fill leaves the strips beside a contained picture unpainted by the
        // tile.
        return;
    }
    p.fillPath(clip, AppColors::withAlpha(AppColors::border, 0.30));
    if (state == Shows::brokenImage || state == Shows::imageOff) {
        const int glyph = width() > 60 ? 24 : 16;
        p.setFont(AppFonts::iconFont(glyph));
        p.setPen(AppColors::textHint);
        p.drawText(rect(), Qt::AlignCenter,
            AppFonts::iconText(state == Shows::brokenImage ? AppIcons::imageBroken : AppIcons::imageOff));
    }
}

// The braces fill Services by position: the resolver first, then the image cache.
PhotoTile::Services photoTileServices(ProviderContainer& providers)
{
    return PhotoTile::Services{
        providers.read(photoUrlResolverProvider), providers.read(photoImageCacheProvider)};
}

// Needs no tile: the resolver turns the area's photos into addresses, and the image cache that
// receives them is the one that tiles with the same services read.
void precacheAreaPhotos(const PhotoTile::Services& services, bool sharedWithOthers, const Area& area,
    const QList<Fixture>& fixtures, const QList<Pole>& poles)
{
    services.images->prefetch(
        services.resolver->precacheAreaPhotoUrls(sharedWithOthers, area, fixtures, poles));
}
