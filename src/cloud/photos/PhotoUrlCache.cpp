/*
 * Keeps display addresses by photo reference, each with an expiry taken from an injectable clock.
 * put() and putAll() set the expiry, get() drops an entry found too old, and needsRefresh() turns
 * true earlier, leaving time to replace an address that still works.
 */
#include "cloud/photos/PhotoUrlCache.h"

PhotoUrlCache::PhotoUrlCache()
    : PhotoUrlCache(Options{})
{ }

PhotoUrlCache::PhotoUrlCache(Options options)
    : m_options(std::move(options))
{ }

std::optional<QString> PhotoUrlCache::get(const QString& reference)
{
    const auto it = m_entries.constFind(reference);
    if (it == m_entries.constEnd())
        return std::nullopt;
    // Strictly later: at the exact moment of expiry the entry is still served.
    if (m_options.clock() > it->expiresAt) {
        m_entries.erase(it);
        return std::nullopt;
    }
    return it->url;
}

void PhotoUrlCache::put(const QString& reference, const QString& url)
{
    m_entries.insert(reference, Entry{url, m_options.clock().addSecs(kLifetimeSeconds)});
}

void PhotoUrlCache::putAll(const QList<QPair<QString, QString>>& urls)
{
    // The clock is read once for the whole batch. If a reference occurs twice, the later pair
    // wins.
    const QDateTime expiresAt = m_options.clock().addSecs(kLifetimeSeconds);
    for (const auto& [reference, url] : urls)
        m_entries.insert(reference, Entry{url, expiresAt});
}

bool PhotoUrlCache::needsRefresh(const QString& reference) const
{
    const auto it = m_entries.constFind(reference);
    if (it == m_entries.constEnd())
        return true;
    // An entry put at 12:00 expires at 12:55 and asks for a refresh after 12:45; until 12:55 get()
    // still returns it. Nothing is removed here.
    return m_options.clock() > it->expiresAt.addSecs(-kRefreshMarginSeconds);
}

void PhotoUrlCache::evict(const QString& reference)
{
    m_entries.remove(reference);
}

const Provider<std::shared_ptr<PhotoUrlCache>> photoUrlCacheProvider(QStringLiteral("photoUrlCacheProvider"),
    ProviderLifetime::Kept, [](Ref&) { return std::make_shared<PhotoUrlCache>(); });
