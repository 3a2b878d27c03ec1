#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

#include "core/providers/Provider.h"

// Display addresses of photo references for the whole run. An entry lives 55 minutes, five short of the
// hour a signed address lasts, and counts as stale ten minutes before that, so a shown photo is
// refreshed before its address stops working.
class PhotoUrlCache
{
public:
    static constexpr int kLifetimeSeconds = 55 * 60;
    static constexpr int kRefreshMarginSeconds = 10 * 60;

    struct Options
    {
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    };

    PhotoUrlCache();
    explicit PhotoUrlCache(Options options);

    // None when absent or expired; an expired entry is dropped.
    std::optional<QString> get(const QString& reference);
    void put(const QString& reference, const QString& url);
    // Every pair with one expiry.
    void putAll(const QList<QPair<QString, QString>>& urls);
    bool needsRefresh(const QString& reference) const;
    void evict(const QString& reference);

private:
    struct Entry
    {
        QString url;
        QDateTime expiresAt;
    };

    Options m_options;
    QHash<QString, Entry> m_entries;
};

extern const Provider<std::shared_ptr<PhotoUrlCache>> photoUrlCacheProvider;
