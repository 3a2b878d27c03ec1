/*
 * Decides what a photo tile can show for a reference. resolve() tries the cheapest source first
 * and stores each address it derives in the shared cache, while checkLocalFile() answers from its
 * own map of local files. isOnlineCached() lets concurrent callers share one connectivity check
 * through the onlineChecked signal. precacheAreaPhotoUrls() fills the address cache for a whole
 * area ahead of the tiles. The maps and flags carry no lock, so calls must come from one thread.
 */
#include "cloud/photos/PhotoUrlResolver.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <exception>

#include "cloud/photos/PhotoUrlCache.h"
#include "cloud/photos/PhotoUrls.h"
#include "core/photos/PhotoFiles.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/ConnectivityMonitor.h"
#include "core/services/CoreProviders.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/PhotoReferences.h"
#include "model/Pole.h"

Q_LOGGING_CATEGORY(lcPhotoResolver, "vorda.photos.resolver")

PhotoUrlResolver::PhotoUrlResolver(std::shared_ptr<PhotoUrlCache> cache,
    std::shared_ptr<PhotoUploadQueue> queue, std::shared_ptr<ConnectivityMonitor> connectivity,
    std::shared_ptr<PhotoFiles> files)
    : PhotoUrlResolver(
        std::move(cache), std::move(queue), std::move(connectivity), std::move(files), Options{})
{ }

PhotoUrlResolver::PhotoUrlResolver(std::shared_ptr<PhotoUrlCache> cache,
    std::shared_ptr<PhotoUploadQueue> queue, std::shared_ptr<ConnectivityMonitor> connectivity,
    std::shared_ptr<PhotoFiles> files, Options options)
    : m_cache(std::move(cache))
    , m_queue(std::move(queue))
    , m_connectivity(std::move(connectivity))
    , m_files(std::move(files))
    , m_options(std::move(options))
{
    // An Options object without publicUrl gets the real lookup; publicUrlOf() calls the function
    // unchecked, so it must not stay empty.
    if (!m_options.publicUrl)
        m_options.publicUrl = publicPhotoUrl;
}

PhotoUrlResolver::~PhotoUrlResolver() = default;

std::optional<QString> PhotoUrlResolver::publicUrlOf(const QString& storagePath) const
{
    const BackendResult<QString> url = m_options.publicUrl(storagePath);
    if (!url) {
        qCDebug(lcPhotoResolver) << "[PhotoUrl] No public URL:" << url.error().message;
        return std::nullopt;
    }
    return url.value();
}

// Order matters: web addresses bypass the cache, and a cached answer spares both the address
// lookup and the upload queue. A failure is not cached, so a local photo without an uploaded copy
// is looked up again on the next call and resolves once the queue knows the copy.
std::optional<QString> PhotoUrlResolver::resolve(const QString& reference)
{
    if (isHttpUrl(reference))
        return reference;
    if (std::optional<QString> cached = m_cache->get(reference))
        return cached;
    std::optional<QString> url;
    if (isStoragePath(reference)) {
        url = publicUrlOf(reference);
    } else if (const std::optional<QString> uploaded = cloudUrlOfLocalPath(reference)) {
        url = publicUrlOf(*uploaded);
    }
    if (url)
        m_cache->put(reference, *url);
    return url;
}

// Despite the name, resolve() treats the result as a storage path and still turns it into an
// address. A failing queue read counts as not uploaded, so the exception does not reach the tile.
std::optional<QString> PhotoUrlResolver::cloudUrlOfLocalPath(const QString& localPath)
{
    if (!m_queue)
        return std::nullopt;
    try {
        return m_queue->cloudUrlOf(localPath);
    } catch (const std::exception& error) {
        qCWarning(lcPhotoResolver) << "[PhotoUrl] Reading the upload queue failed:" << error.what();
        return std::nullopt;
    }
}

QCoro::Task<bool> PhotoUrlResolver::isOnlineCached()
{
    // An answer from 12:00:00 is reused through 12:00:04 and asked for again from 12:00:05.
    if (m_online && m_onlineAt.secsTo(m_options.clock()) < kOnlineAnswerSeconds)
        co_return *m_online;
    if (m_checkingOnline) {
        // One check for every tile that asks meanwhile.
        auto answer = qCoro(this, &PhotoUrlResolver::onlineChecked);
        co_return co_await answer;
    }
    // Set before the first suspension, so a caller arriving while the check is pending takes the
    // waiting branch above and does not start a second one.
    m_checkingOnline = true;
    bool online = true;
    if (m_connectivity) {
        // A failed check is turned into offline rather than passed on: leaving here by exception
        // would skip the reset and the signal below, and later callers would wait for an answer
        // that never comes.
        try {
            auto task = m_connectivity->checkConnectivity();
            online = isOnline(co_await task);
        } catch (const std::exception& error) {
            qCWarning(lcPhotoResolver) << "[PhotoUrl] Connectivity check failed:" << error.what();
            online = false;
        }
    }
    m_online = online;
    m_onlineAt = m_options.clock();
    // The answer, its time and this flag are all settled before the signal, because a resumed
    // waiter may call isOnlineCached() again during the emission.
    m_checkingOnline = false;
    Q_EMIT onlineChecked(online);
    co_return online;
}

std::optional<QString> PhotoUrlResolver::localFileOf(const QString& reference) const
{
    if (!m_files || isHttpUrl(reference) || isStoragePath(reference))
        return std::nullopt;
    return m_files->ownedLocalPath(reference);
}

bool PhotoUrlResolver::checkLocalFile(const QString& reference, bool useCache)
{
    if (isHttpUrl(reference) || isStoragePath(reference))
        return false;
    // Absence is remembered as well as presence, so a file that appears or vanishes later goes
    // unnoticed until forgetLocalFile() is called or a call passes useCache as false. Such a call
    // still stores its fresh answer.
    if (useCache) {
        const auto it = m_localFiles.constFind(reference);
        if (it != m_localFiles.constEnd())
            return *it;
    }
    const std::optional<QString> path = localFileOf(reference);
    const QFileInfo info(path.value_or(QString()));
    // An empty file counts as absent. The path is tested first because without one the file info
    // was built from an empty string.
    const bool present = path && info.isFile() && info.size() > 0;
    m_localFiles.insert(reference, present);
    return present;
}

void PhotoUrlResolver::forgetLocalFile(const QString& reference)
{
    m_localFiles.remove(reference);
}

QStringList PhotoUrlResolver::precacheAreaPhotoUrls(
    bool sharedWithOthers, const Area& area, const QList<Fixture>& fixtures, const QList<Pole>& poles)
{
    if (!sharedWithOthers)
        return {};
    QStringList paths;
    // A set beside the list: thousands of records in one area would make a list search quadratic.
    QSet<QString> seen;
    const auto collect = [&paths, &seen](const QStringList& references) {
        for (const QString& reference : references) {
            if (isStoragePath(reference) && !seen.contains(reference)) {
                seen.insert(reference);
                paths.append(reference);
            }
        }
    };
    // The order area, fixtures, poles decides which addresses are returned for early loading,
    // since the list below is cut from the front.
    collect(area.photoUrls);
    for (const Fixture& fixture : fixtures)
        collect(fixture.photoUrls);
    for (const Pole& pole : poles)
        collect(pole.photoUrls);
    QList<QPair<QString, QString>> urls;
    for (const QString& path : paths) {
        // Paths without an address are left out before the cut, so they do not use up a place
        // among the first ones.
        if (std::optional<QString> url = publicUrlOf(path))
            urls.append({path, *url});
    }
    if (urls.isEmpty())
        return {};
    m_cache->putAll(urls);
    QStringList first;
    // With 25 distinct paths that all resolve, 25 addresses go into the cache and the first 10 are
    // returned; with 4, all 4 are.
    for (qsizetype i = 0; i < urls.size() && i < kPrecachedImages; ++i)
        first.append(urls.at(i).second);
    return first;
}

const Provider<std::shared_ptr<PhotoUrlResolver>> photoUrlResolverProvider(
    QStringLiteral("photoUrlResolverProvider"), ProviderLifetime::Kept, [](Ref& ref) {
        // The cache is read from its provider and not created here, so addresses stored through
        // the resolver are visible to other readers of that provider.
        return std::make_shared<PhotoUrlResolver>(ref.read(photoUrlCacheProvider),
            ref.read(photoUploadQueueProvider), ref.read(connectivityMonitorProvider),
            ref.read(photoFilesProvider));
    });
