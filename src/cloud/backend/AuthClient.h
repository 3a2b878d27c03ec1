#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

#include "cloud/backend/AuthSession.h"
#include "cloud/backend/BackendResult.h"

class SupabaseClient;

// The auth service: password sign-in, refresh, sessions handed over from elsewhere, sign-out.
// Only one refresh runs at a time; callers that need one meanwhile wait for it.
class AuthClient : public QObject
{
    Q_OBJECT

public:
    enum class SignOutScope { Global, Local, Others };
    Q_ENUM(SignOutScope)

    explicit AuthClient(SupabaseClient* client);

    std::optional<AuthSession> currentSession() const { return m_session; }
    // The token that goes in the Authorization header: the user's, or the public key when signed out.
    QString bearerToken() const;

    QCoro::Task<BackendResult<AuthSession>> signInWithPassword(const QString& email, const QString& password);
    // Refreshes with the given refresh token, or the current session's when empty.
    QCoro::Task<BackendResult<AuthSession>> refreshSession(const QString& refreshToken = {});
    // Takes over a session obtained elsewhere; the refresh token is traded for a fresh pair.
    QCoro::Task<BackendResult<AuthSession>> setSession(
        const QString& accessToken, const QString& refreshToken);
    // Clears the session; the server's answer does not change that.
    QCoro::Task<> signOut(SignOutScope scope = SignOutScope::Global);

    // Used by the client before and after a call.
    QCoro::Task<> refreshIfExpiring();
    QCoro::Task<bool> refreshAfterRejection(const QString& rejectedToken);

Q_SIGNALS:
    // Emitted with the new session, or none after sign-out or a refused refresh.
    void sessionChanged(const std::optional<AuthSession>& session);
    void refreshFinished();

private:
    void scheduleRefresh(std::optional<std::chrono::milliseconds> delay = std::nullopt);
    QCoro::Task<> refreshOnTimer();
    // The answer becomes the current session only while no sign-in, takeover or sign-out came after the
    // request was made.
    QCoro::Task<BackendResult<AuthSession>> requestToken(const QString& grantType, const QJsonObject& body);
    void setCurrent(std::optional<AuthSession> session);

    SupabaseClient* m_client;
    std::optional<AuthSession> m_session;
    bool m_refreshing = false;
    // Counts sign-ins, takeovers and sign-outs: a token answer for an earlier count is stale.
    quint64 m_sessionEpoch = 0;
    QTimer m_refreshTimer;
};

Error authErrorFromAnswer(int status, const QByteArray& body, const QString& networkText);
