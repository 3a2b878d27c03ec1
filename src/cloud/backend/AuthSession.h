#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A signed-in session as the auth service hands it out.
struct AuthSession
{
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt; // invalid when the service gave no expiry
    QString userId;
    QString email;
    QJsonObject user;

    // Expired when less than `margin` seconds are left; a session without an expiry never expires.
    bool isExpired(const QDateTime& now, int marginSeconds) const
    {
        return expiresAt.isValid() && now.addSecs(marginSeconds) > expiresAt;
    }

    // Reads a token answer; none when it lacks the fields that make it a session.
    static std::optional<AuthSession> fromJson(const QJsonObject& json, const QDateTime& now);
};
