/*
 * Keeps the current session and renews its tokens over the auth service's HTTP endpoints. Sign-in,
 * takeover and refresh go through requestToken, which hands a good answer to setCurrent; that one
 * place stores the session, sets the next timed refresh and tells the listeners. m_sessionEpoch
 * makes answers to overtaken requests stale, and m_refreshing lets callers wait for
 * refreshFinished instead of sending a second refresh. Coroutines that touch members after an
 * await hold a QPointer where the client may be destroyed meanwhile.
 */
#include "cloud/backend/AuthClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>

#include "cloud/backend/SupabaseClient.h"
#include "core/tasks/Detached.h"
#include "core/tasks/NextEmission.h"

Q_LOGGING_CATEGORY(lcAuthClient, "vorda.backend.auth")

Error authErrorFromAnswer(int status, const QByteArray& body, const QString& networkText)
{
    // The lambda runs when the service gave an HTTP status; without one the network text becomes
    // the message.
    return errorFromAnswer(
        Error::Kind::Auth, status, body, networkText, [](Error& error, const QJsonObject& json) {
            // The first key holding a string wins, so a numeric code is passed over:
            // {"code":400,"error_code":"bad_jwt"} gives "bad_jwt".
            for (const char* key : {"code", "error_code", "error"}) {
                const QJsonValue value = json.value(QLatin1String(key));
                if (value.isString()) {
                    error.code = value.toString();
                    break;
                }
            }
            // Here an empty string is passed over as well, so that a later key can still supply
            // the text.
            for (const char* key : {"message", "msg", "error_description"}) {
                const QString value = json.value(QLatin1String(key)).toString();
                if (!value.isEmpty()) {
                    error.message = value;
                    break;
                }
            }
        });
}

AuthClient::AuthClient(SupabaseClient* client)
    : m_client(client)
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this,
        [this] { runDetached(refreshOnTimer(), lcAuthClient, "[Auth] Timed session refresh failed:"); });
}

QString AuthClient::bearerToken() const
{
    // The expiry is not looked at here: refreshIfExpiring has to run before the call for the token
    // to be fresh.
    return m_session ? m_session->accessToken : m_client->anonKey();
}

void AuthClient::setCurrent(std::optional<AuthSession> session)
{
    // The session is stored and the timer set before the signal, so a slot that asks for
    // currentSession or bearerToken already sees the new state.
    m_session = std::move(session);
    scheduleRefresh();
    Q_EMIT sessionChanged(m_session);
}

void AuthClient::scheduleRefresh(std::optional<std::chrono::milliseconds> delay)
{
    // Stopped before the early return, so that no timer outlives a sign-out or a session without a
    // valid expiry.
    m_refreshTimer.stop();
    const auto& options = m_client->options();
    if (!options.autoRefreshToken || !m_session || !m_session->expiresAt.isValid())
        return;
    if (!delay) {
        // With a margin of 60 s, 3600 s left give a lead of 60 s and a refresh after 3540 s; 90 s
        // left give a lead of 45 s and a refresh after 45 s. A session already expired gives a
        // negative difference, which the lower bound turns into an immediate refresh.
        const qint64 left = options.clock().msecsTo(m_session->expiresAt);
        // A lifetime shorter than twice the margin is refreshed halfway, not at once and again and again.
        const qint64 lead = std::min<qint64>(qint64(options.refreshMarginSeconds) * 1000, left / 2);
        delay = std::chrono::milliseconds(std::max<qint64>(0, left - lead));
    }
    m_refreshTimer.start(*delay);
}

QCoro::Task<> AuthClient::refreshOnTimer()
{
    // A refresh already under way sets the next timer when it ends.
    if (!m_session || m_refreshing)
        co_return;
    QPointer<AuthClient> self(this);
    // Copied, because the session may be replaced or cleared during the await; the copy tells
    // afterwards whether the failure still concerns the current session.
    const QString token = m_session->refreshToken;
    auto refresh = refreshSession(token);
    auto result = co_await refresh;
    // After a success setCurrent has already set the next timer.
    if (!self || result)
        co_return;
    qCInfo(lcAuthClient) << "[Auth] Timed session refresh failed:" << result.error().message;
    // Without an answer the session may still be good: try again. A refusal has ended it already.
    if (m_session && m_session->refreshToken == token)
        scheduleRefresh(m_client->options().refreshRetryDelay);
}

QCoro::Task<BackendResult<AuthSession>> AuthClient::requestToken(
    const QString& grantType, const QJsonObject& body)
{
    SupabaseClient::HttpCall call;
    call.verb = "POST";
    call.url = m_client->serviceUrl(QString::fromUtf8("/auth/v1/token"));
    QUrlQuery query;
    query.addQueryItem(QString::fromUtf8("grant_type"), grantType);
    call.url.setQuery(query);
    call.hasBody = true;
    call.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    call.headers
        = {{"Content-Type", "application/json;charset=UTF-8"}, {"X-Supabase-Api-Version", "2024-01-01"}};
    QPointer<AuthClient> self(this);
    // Taken before sending and compared after the answer: if the count was 4 and a sign-out made
    // it 5, the answer is dropped, even a successful one.
    const quint64 epoch = m_sessionEpoch;
    // Sent with the public key: the grant in the body proves who asks, and the user's access token
    // may have expired.
    QCoro::Task<HttpAnswer> sending = m_client->sendRaw(call, m_client->anonKey());
    const HttpAnswer answer = co_await sending;
    if (!self)
        co_return Error::usage(QString::fromUtf8("The backend client is gone"));
    // Checked before the status, so that a late refusal comes back as a Usage error, which
    // refreshSession does not take as the end of the session.
    if (epoch != m_sessionEpoch)
        co_return Error::usage(QString::fromUtf8("The session was replaced while its token was renewed"));
    if (!answer.isSuccess())
        co_return authErrorFromAnswer(answer.status, answer.body, answer.networkErrorText);
    auto session
        = AuthSession::fromJson(QJsonDocument::fromJson(answer.body).object(), m_client->options().clock());
    // A success status alone is not enough: a body without both tokens and a numeric lifetime
    // leaves the current session as it was.
    if (!session) {
        Error error;
        error.kind = Error::Kind::Auth;
        error.httpStatus = answer.status;
        error.message = QString::fromUtf8("The auth service answered without a session");
        co_return error;
    }
    setCurrent(*session);
    co_return *session;
}

QCoro::Task<BackendResult<AuthSession>> AuthClient::signInWithPassword(
    const QString& email, const QString& password)
{
    QJsonObject body;
    body.insert(QLatin1String("email"), email);
    body.insert(QLatin1String("password"), password);
    // Raised before the request reads the count, so this sign-in is current and requests already
    // under way become stale. A failed sign-in leaves the old session in place.
    ++m_sessionEpoch;
    auto requesting = requestToken(QString::fromUtf8("password"), body);
    co_return co_await requesting;
}

QCoro::Task<BackendResult<AuthSession>> AuthClient::refreshSession(const QString& refreshToken)
{
    // A copy is needed, since the session this token comes from can change before the answer is
    // compared with it.
    const QString token
        = !refreshToken.isEmpty() ? refreshToken : (m_session ? m_session->refreshToken : QString());
    if (token.isEmpty())
        co_return Error::usage(QString::fromUtf8("No session to refresh"));
    QPointer<AuthClient> self(this);
    // Seen by the timed refresh and by the two methods that run around a call; the latter then
    // wait for refreshFinished.
    m_refreshing = true;
    QJsonObject body;
    body.insert(QLatin1String("refresh_token"), token);
    auto requesting = requestToken(QString::fromUtf8("refresh_token"), body);
    auto result = co_await requesting;
    if (!self)
        co_return result;
    // Cleared, and a refused session ended, before refreshFinished, so that waiters find the final
    // state. A 400 ends the session if it still holds this token; a 503 or no answer keeps it.
    m_refreshing = false;
    // A refresh token the service no longer knows can never work again: the session is over.
    if (!result && result.error().kind == Error::Kind::Auth && result.error().httpStatus >= 400
        && result.error().httpStatus < 500 && m_session && m_session->refreshToken == token)
        setCurrent(std::nullopt);
    Q_EMIT refreshFinished();
    co_return result;
}

QCoro::Task<BackendResult<AuthSession>> AuthClient::setSession(
    const QString& accessToken, const QString& refreshToken)
{
    if (accessToken.isEmpty() || refreshToken.isEmpty())
        co_return Error::usage(QString::fromUtf8("A session needs both tokens"));
    // Makes an earlier token request stale. The access token is merely checked for presence; the
    // session stored is the one the refresh brings.
    ++m_sessionEpoch;
    auto refreshing = refreshSession(refreshToken);
    co_return co_await refreshing;
}

QCoro::Task<> AuthClient::signOut(SignOutScope scope)
{
    if (!m_session)
        co_return;
    // Copied before the session is cleared, because the logout request must still carry the user's
    // token.
    const QString token = m_session->accessToken;
    // Whatever the server says, this device is signed out from here on.
    ++m_sessionEpoch;
    setCurrent(std::nullopt);
    SupabaseClient::HttpCall call;
    call.verb = "POST";
    call.url = m_client->serviceUrl(QString::fromUtf8("/auth/v1/logout"));
    QUrlQuery query;
    query.addQueryItem(QString::fromUtf8("scope"),
        scope == SignOutScope::Global      ? QString::fromUtf8("global")
            : scope == SignOutScope::Local ? QString::fromUtf8("local")
                                           : QString::fromUtf8("others"));
    call.url.setQuery(query);
    call.headers = {{"X-Supabase-Api-Version", "2024-01-01"}};
    QCoro::Task<HttpAnswer> sending = m_client->sendRaw(call, token);
    co_await sending;
}

QCoro::Task<> AuthClient::refreshIfExpiring()
{
    QPointer<AuthClient> self(this);
    // The refresh under way serves this caller too; its outcome is not reported, and the call goes
    // on with whatever bearerToken then gives.
    if (m_refreshing) {
        NextEmission finished(this, &AuthClient::refreshFinished);
        co_await finished;
        co_return;
    }
    const auto& options = m_client->options();
    // With a margin of 60 s, a session with 50 s left is renewed here and one with 70 s left is
    // not.
    if (!m_session || !m_session->isExpired(options.clock(), options.refreshMarginSeconds))
        co_return;
    auto refreshing = refreshSession();
    co_await refreshing;
}

QCoro::Task<bool> AuthClient::refreshAfterRejection(const QString& rejectedToken)
{
    // If the current token already differs from the rejected one, neither branch runs: another
    // caller has renewed it.
    if (m_refreshing) {
        NextEmission finished(this, &AuthClient::refreshFinished);
        co_await finished;
    } else if (m_session && m_session->accessToken == rejectedToken) {
        auto refreshing = refreshSession();
        co_await refreshing;
    }
    // True means that a different token is now held, so repeating the call makes sense; after a
    // failed refresh or a sign-out it is false.
    co_return m_session.has_value() && m_session->accessToken != rejectedToken;
}
