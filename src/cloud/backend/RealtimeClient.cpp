/*
 * Runs one WebSocket that carries the traffic of many channels. ensureConnected opens it,
 * onConnected marks it usable and tells the channels, and onTextMessage hands each frame to the
 * channels whose topic matches. A drop, a failed heartbeat or a connect time-out ends in
 * onDisconnected, which discards the socket and, while a channel is still wanted, arms the timer
 * that calls ensureConnected again. Two facts steer this: m_socket is set from the start of an
 * attempt until its end, while m_open is true only between connect and drop, and push sends
 * nothing outside that span.
 */
#include "cloud/backend/RealtimeClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/SupabaseClient.h"

Q_LOGGING_CATEGORY(lcRealtime, "vorda.backend.realtime")

RealtimeClient::RealtimeClient(SupabaseClient* client)
    : m_client(client)
{
    // Read once here, whereas connectTimeout and reconnectDelays are read afresh at each use.
    m_heartbeatTimer.setInterval(timings().heartbeatInterval);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &RealtimeClient::onHeartbeatDue);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &RealtimeClient::ensureConnected);
    // The socket has no time-out of its own for the handshake: an attempt that is never answered would
    // hold the connection, and every channel, for good.
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (!m_socket || m_open)
            return;
        qCInfo(lcRealtime) << "connect timed out";
        // The signals are cut before the abort so that onDisconnected runs once, from the call
        // below, and not a second time from the socket.
        m_socket->disconnect(this);
        m_socket->abort();
        onDisconnected();
    });
    connect(&m_client->auth(), &AuthClient::sessionChanged, this, &RealtimeClient::onAccessTokenChanged);
}

RealtimeClient::~RealtimeClient()
{
    // Aborting may emit disconnected, which must not reach a client that is being destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

const RealtimeOptions& RealtimeClient::timings() const
{
    return m_client->options().realtime;
}

QString RealtimeClient::accessToken() const
{
    return m_client->auth().bearerToken();
}

// When the token has already changed since the rejection, no refresh is asked for and the answer
// is true at once. The client may be destroyed during the wait, so `self` is tested before
// accessToken() touches any member.
QCoro::Task<bool> RealtimeClient::renewRejectedToken(const QString& rejected)
{
    QPointer<RealtimeClient> self(this);
    if (accessToken() == rejected) {
        auto refresh = m_client->auth().refreshAfterRejection(rejected);
        co_await refresh;
    }
    co_return self&& accessToken() != rejected;
}

RealtimeChannel* RealtimeClient::channel(const QString& name, const RealtimeChannelOptions& options)
{
    // Dropping the null entries first lets the loop below dereference each one without a check.
    m_channels.removeIf([](const QPointer<RealtimeChannel>& channel) { return channel.isNull(); });
    // A channel that is being left is not handed out again: its leave ends by closing and forgetting it,
    // and whoever took it would be left without a channel. A new one joins the topic after the leave.
    for (const auto& existing : std::as_const(m_channels))
        if (existing->name() == name && existing->m_wanted)
            return existing;
    // `options` counts only here; a caller who is given an existing channel gets it with the
    // options it was created with.
    auto* created = new RealtimeChannel(this, name, options);
    m_channels.append(created);
    return created;
}

// Returns a separate list of the channels still alive, so the loops over it are not disturbed when
// a handler adds to or removes from m_channels.
QList<RealtimeChannel*> RealtimeClient::channels() const
{
    QList<RealtimeChannel*> list;
    for (const auto& channel : m_channels)
        if (channel)
            list.append(channel);
    return list;
}

// The channel may be deleted by someone else while the leave is awaited, hence the second test of
// `guard`. deleteLater leaves the object alive until control is back in the event loop, so code
// still running in it can finish.
QCoro::Task<> RealtimeClient::removeChannel(RealtimeChannel* channel)
{
    QPointer<RealtimeChannel> guard(channel);
    if (!guard)
        co_return;
    auto leaving = guard->unsubscribe();
    co_await leaving;
    if (guard) {
        m_channels.removeAll(guard);
        guard->deleteLater();
    }
}

bool RealtimeClient::isConnected() const
{
    return m_open;
}

QUrl RealtimeClient::socketUrl() const
{
    QUrl url = m_client->serviceUrl(QStringLiteral("/realtime/v1/websocket"));
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QUrlQuery query;
    // The key is encoded beforehand because QUrlQuery leaves a plus sign as it is, and many
    // servers read that as a space; encoded, it travels as %2B.
    query.addQueryItem(
        QStringLiteral("apikey"), QString::fromLatin1(QUrl::toPercentEncoding(m_client->anonKey())));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    return url;
}

void RealtimeClient::ensureConnected()
{
    // A socket that is still connecting counts too, so repeated calls, or a reconnect timer firing
    // late, never open a second one.
    if (m_socket)
        return;
    m_socket = std::make_unique<QWebSocket>();
    connect(m_socket.get(), &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(m_socket.get(), &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeClient::onTextMessage);
    // No sslErrors handler: a certificate error closes the socket like any other failure.
    m_socket->open(socketUrl());
    m_connectTimer.start(timings().connectTimeout);
}

QString RealtimeClient::makeRef()
{
    // Counting starts at "1" and goes on across reconnects, so a ref is never empty and a late
    // reply cannot match a newer request.
    return QString::number(++m_refCounter);
}

// False means that the frame was dropped, not queued; the caller has to send it again after the
// next connect. True means only that the socket took it, not that the server did.
bool RealtimeClient::push(const QString& topic, const QString& event, const QJsonObject& payload,
    const QString& ref, const QString& joinRef)
{
    if (!m_open)
        return false;
    QJsonObject frame{{QStringLiteral("topic"), topic}, {QStringLiteral("event"), event},
        {QStringLiteral("payload"), payload}, {QStringLiteral("ref"), ref}};
    // Without a join ref the field is sent as JSON null rather than as an empty string.
    frame.insert(QStringLiteral("join_ref"), joinRef.isEmpty() ? QJsonValue() : QJsonValue(joinRef));
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    return true;
}

void RealtimeClient::onConnected()
{
    qCInfo(lcRealtime) << "connected";
    m_connectTimer.stop();
    // Must be set before the channels are told, since whatever they push from socketOpened would
    // otherwise be refused.
    m_open = true;
    m_reconnectAttempts = 0;
    // A ref left over from the previous connection would make the first heartbeat tick abort this
    // new one.
    m_pendingHeartbeatRef.clear();
    m_heartbeatTimer.start();
    Q_EMIT connected();
    for (const auto& channel : channels())
        channel->socketOpened();
}

// Reached from the socket's signal and directly from the connect time-out. `wasOpen` keeps an
// attempt that never connected from announcing a disconnect to listeners.
void RealtimeClient::onDisconnected()
{
    const bool wasOpen = m_open;
    m_open = false;
    m_heartbeatTimer.stop();
    m_connectTimer.stop();
    if (m_socket) {
        qCInfo(lcRealtime) << "disconnected:" << m_socket->closeCode();
        // This may run inside a signal of the socket itself, so it is deleted later and not on the
        // spot. Releasing it also empties m_socket, without which ensureConnected would refuse to
        // open a new one.
        m_socket.release()->deleteLater();
    }
    for (const auto& channel : channels())
        channel->socketDropped();
    if (wasOpen)
        Q_EMIT disconnected();
    bool anyWanted = false;
    for (const auto& channel : channels())
        anyWanted = anyWanted || channel->m_wanted;
    if (!anyWanted)
        return;
    // The attempt count picks the wait and the last entry repeats: with three delays, attempts 0,
    // 1, 2, 3 use entries 0, 1, 2, 2. An empty list means one second each time. onConnected sets
    // the count back to zero.
    const auto& delays = timings().reconnectDelays;
    const auto delay = delays.empty() ? std::chrono::milliseconds(1000)
                                      : delays[std::min<size_t>(m_reconnectAttempts, delays.size() - 1)];
    ++m_reconnectAttempts;
    m_reconnectTimer.start(delay);
}

void RealtimeClient::onHeartbeatDue()
{
    if (!m_open)
        return;
    if (!m_pendingHeartbeatRef.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket does not know it.
        qCInfo(lcRealtime) << "heartbeat timed out";
        // The signals stay connected here, so the abort leads to onDisconnected and the usual
        // reconnect. m_socket may be empty afterwards, so nothing may use it before the return.
        m_socket->abort();
        return;
    }
    // The answer has one full interval to arrive: a heartbeat sent on one tick is judged on the
    // next.
    m_pendingHeartbeatRef = makeRef();
    push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), QJsonObject{}, m_pendingHeartbeatRef,
        QString());
}

void RealtimeClient::onAccessTokenChanged()
{
    // A join still under way holds the old token too; the server takes the new one after the join.
    // Channels that are not on the server join with the current token when they do.
    const QString token = accessToken();
    for (const auto& channel : channels()) {
        const auto state = channel->state();
        if ((state != RealtimeChannel::State::Joined && state != RealtimeChannel::State::Joining)
            || channel->m_token == token)
            continue;
        // The token is noted as held only when the frame went out; after a refused push the
        // channel still counts as having the old one.
        if (push(channel->topic(), QStringLiteral("access_token"),
                QJsonObject{{QStringLiteral("access_token"), token}}, makeRef(), channel->m_joinRef))
            channel->m_token = token;
    }
}

void RealtimeClient::onTextMessage(const QString& text)
{
    // Text that is not a JSON object is dropped. Missing fields or fields of another type become
    // empty values and match no heartbeat or channel.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QString topic, event, ref;
    QJsonObject payload;
    if (document.isObject()) {
        const QJsonObject frame = document.object();
        topic = frame.value(QLatin1String("topic")).toString();
        event = frame.value(QLatin1String("event")).toString();
        ref = frame.value(QLatin1String("ref")).toString();
        payload = frame.value(QLatin1String("payload")).toObject();
    } else {
        return;
    }
    if (topic == QLatin1String("phoenix")) {
        // Only the reply to the outstanding heartbeat clears it; a reply with an older ref does
        // not keep the connection alive.
        if (event == QLatin1String("phx_reply") && ref == m_pendingHeartbeatRef)
            m_pendingHeartbeatRef.clear();
        return;
    }
    // No stop at the first match: a channel being left and its successor can share a topic, and
    // each gets the frame along with its ref.
    for (const auto& channel : channels())
        if (channel->topic() == topic)
            channel->handleMessage(event, payload, ref);
}
