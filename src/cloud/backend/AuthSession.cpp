#include "cloud/backend/AuthSession.h"

std::optional<AuthSession> AuthSession::fromJson(const QJsonObject& json, const QDateTime& now)
{
    const QString access = json.value(QLatin1String("access_token")).toString();
    const QString refresh = json.value(QLatin1String("refresh_token")).toString();
    if (access.isEmpty() || refresh.isEmpty() || !json.value(QLatin1String("expires_in")).isDouble())
        return std::nullopt;
    AuthSession session;
    session.accessToken = access;
    session.refreshToken = refresh;
    // The expiry is judged by this device's clock, which may be hours off the server's: the lifetime is
    // counted from now, not from the server's `expires_at`.
    session.expiresAt = now.addSecs(json.value(QLatin1String("expires_in")).toInteger());
    session.user = json.value(QLatin1String("user")).toObject();
    session.userId = session.user.value(QLatin1String("id")).toString();
    session.email = session.user.value(QLatin1String("email")).toString();
    return session;
}
