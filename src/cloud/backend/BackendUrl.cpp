#include "cloud/backend/BackendUrl.h"

#include <QHostAddress>

bool isAllowedBackendUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return true;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("ws"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool isValidBackendIdentifier(const QString& name)
{
    // A loop, not a pattern: every column of every row sent is checked, and a pattern's "$" would also
    // let a final newline through.
    if (name.isEmpty() || name.front() < u'a' || name.front() > u'z')
        return false;
    for (const QChar c : name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}
