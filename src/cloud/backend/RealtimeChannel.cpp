/*
 * Runs one realtime channel as a state machine over the client's shared socket. subscribe records
 * the wish in m_wanted and sendJoin asks the server; handleJoinReply moves the channel to Joined,
 * or to Errored with a later rejoin. Incoming messages enter through handleMessage, which feeds
 * the listeners, the presence state and the replies that pushAndWait waits for. m_joinRef ties
 * messages to the latest join, and m_wanted decides whether a lost channel comes back.
 */
#include "cloud/backend/RealtimeChannel.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointer>

#include "cloud/backend/RealtimeClient.h"
#include "core/tasks/Detached.h"

Q_DECLARE_LOGGING_CATEGORY(lcRealtime)

namespace {

// The wording is what tells an expired token from other errors, both in system messages and in
// refused joins.
bool saysTokenExpired(const QString& message)
{
    return message.contains(QLatin1String("Token has expired"));
}

QJsonObject presenceMessage(QLatin1String event, const std::optional<QJsonObject>& payload)
{
    QJsonObject message{
        {QStringLiteral("type"), QStringLiteral("presence")}, {QStringLiteral("event"), event}};
    // Track carries what is shown; untrack has no payload.
    if (payload)
        message.insert(QStringLiteral("payload"), *payload);
    return message;
}

} // namespace

RealtimeChannel::RealtimeChannel(
    RealtimeClient* client, const QString& name, const RealtimeChannelOptions& options)
    : QObject(client)
    , m_client(client)
    , m_name(name)
    , m_options(options)
{
    m_joinTimer.setSingleShot(true);
    m_rejoinTimer.setSingleShot(true);
    // Fires when no reply to the join came within the push time-out; the state check ignores a
    // join that has ended otherwise meanwhile.
    connect(&m_joinTimer, &QTimer::timeout, this, [this] {
        if (m_state != State::Joining)
            return;
        qCInfo(lcRealtime) << "join timed out:" << m_name;
        setState(State::Errored);
        Q_EMIT statusChanged(Status::TimedOut, QString());
        scheduleRejoin();
    });
    // With the socket down nothing is sent and no timer set: socketOpened joins the channel again
    // later.
    connect(&m_rejoinTimer, &QTimer::timeout, this, [this] {
        if (m_wanted && m_state == State::Errored && m_client->isConnected())
            sendJoin();
    });
}

PostgresChangesListener* RealtimeChannel::listenToPostgresChanges(
    const PostgresChangesFilter& filter, QObject* context)
{
    auto* listener = new PostgresChangesListener(context);
    // No server id yet: it comes with the join reply, and until then handleChange goes by the
    // filter. The active join timer below tells a join already sent from one still waiting for the
    // socket, which will include this listener anyway.
    m_bindings.append(Binding{filter, listener, std::nullopt});
    // A join already on its way names the listeners without this one, and its answer would not match
    // them: the server is asked again, as for a joined channel.
    if (m_state == State::Joined || (m_state == State::Joining && m_joinTimer.isActive()))
        sendJoin();
    return listener;
}

bool RealtimeChannel::removePostgresChanges(const QObject* context)
{
    // Drops the bindings whose listener belongs to the context, and also those whose listener is
    // already gone. The result tells whether any binding remains.
    m_bindings.removeIf([context](const Binding& binding) {
        if (binding.listener && binding.listener->parent() != context)
            return false;
        // Later: this may run while the listener is saying a change.
        if (binding.listener)
            binding.listener->deleteLater();
        return true;
    });
    return !m_bindings.isEmpty();
}

void RealtimeChannel::subscribe()
{
    if (m_wanted && m_state == State::Joined) {
        // A second holder of a shared channel still learns that it is subscribed.
        Q_EMIT statusChanged(Status::Subscribed, QString());
        return;
    }
    m_wanted = true;
    if (m_state == State::Joining)
        return;
    // Set before the connection is asked for, because socketOpened sends the join for channels
    // that are Joining or Errored.
    setState(State::Joining);
    if (m_client->isConnected())
        sendJoin();
    else
        m_client->ensureConnected();
}

void RealtimeChannel::sendJoin()
{
    QJsonArray changes;
    // The order matters: handleJoinReply compares the server's answer with the bindings position
    // by position.
    for (const Binding& binding : std::as_const(m_bindings))
        changes.append(binding.filter.toJson());
    // A presence key switches presence on even when the option itself is off.
    const bool presence = m_options.presenceEnabled || !m_options.presenceKey.isEmpty();
    const QJsonObject config{
        {QString::fromUtf8("broadcast"),
            QJsonObject{{QString::fromUtf8("ack"), false}, {QString::fromUtf8("self"), false}}},
        {QString::fromUtf8("presence"),
            QJsonObject{
                {QString::fromUtf8("key"), m_options.presenceKey}, {QString::fromUtf8("enabled"), presence}}},
        {QString::fromUtf8("postgres_changes"), changes}, {QString::fromUtf8("private"), false}};
    // A new ref for each join, used both as the message's ref and as its join ref, so that the
    // reply or close of an earlier join can be told apart.
    m_joinRef = m_client->makeRef();
    // Remembered so that rejoinWithFreshToken can name the token that was rejected; the expiry
    // flag belonged to the previous join.
    m_token = m_client->accessToken();
    m_tokenExpired = false;
    setState(State::Joining);
    // The old list is void after a rejoin; diffs are held again until the new full state arrives.
    m_presence.reset();
    m_client->push(topic(), QString::fromUtf8("phx_join"),
        QJsonObject{{QString::fromUtf8("config"), config}, {QString::fromUtf8("access_token"), m_token}},
        m_joinRef, m_joinRef);
    m_joinTimer.start(m_client->timings().pushTimeout);
}

void RealtimeChannel::scheduleRejoin()
{
    if (!m_wanted)
        return;
    const auto& delays = m_client->timings().reconnectDelays;
    // With delays of 1, 2 and 5 s the first failure waits 1 s, the second 2 s, and the third and
    // later ones 5 s. The index is capped at the last entry, and a successful join sets the count
    // back to zero.
    const auto delay = delays.empty() ? std::chrono::milliseconds(1000)
                                      : delays[std::min<size_t>(m_rejoinAttempts, delays.size() - 1)];
    ++m_rejoinAttempts;
    m_rejoinTimer.start(delay);
}

QCoro::Task<> RealtimeChannel::rejoinWithFreshToken()
{
    QPointer<RealtimeChannel> self(this);
    auto refresh = m_client->renewRejectedToken(m_token);
    const bool renewed = co_await refresh;
    // During the await the channel may have been left, or joined again by socketOpened; a second
    // join would then disturb it.
    if (!self || !m_wanted || m_state != State::Errored)
        co_return;
    // Without a new token or a socket the attempt falls back to the delayed rejoin.
    if (renewed && m_client->isConnected())
        sendJoin();
    else
        scheduleRejoin();
}

void RealtimeChannel::socketOpened()
{
    // Errored channels rejoin at once when the socket is back; new ones send their first join.
    if (m_wanted && (m_state == State::Errored || m_state == State::Joining)) {
        m_rejoinTimer.stop();
        sendJoin();
    }
}

void RealtimeChannel::socketDropped()
{
    m_joinTimer.stop();
    if (m_state == State::Leaving) {
        setState(State::Closed);
        Q_EMIT replyReceived(
            m_joinRef, QJsonObject{{QString::fromUtf8("status"), QString::fromUtf8("error")}});
        return;
    }
    if (m_wanted && m_state != State::Closed) {
        // No rejoin is scheduled here: Errored is the state from which socketOpened joins again.
        setState(State::Errored);
        Q_EMIT statusChanged(Status::ChannelError, QString::fromUtf8("connection lost"));
    }
}

void RealtimeChannel::handleMessage(const QString& event, const QJsonObject& payload, const QString& ref)
{
    if (event == QLatin1String("phx_reply")) {
        // Replies other than the one to the current join are passed on by signal, and pushAndWait
        // picks its own by ref.
        if (ref == m_joinRef && m_state == State::Joining)
            handleJoinReply(payload);
        else
            Q_EMIT replyReceived(ref, payload);
    } else if (event == QLatin1String("postgres_changes")) {
        handleChange(payload);
    } else if (event == QLatin1String("presence_state")) {
        auto onJoin = [this](const QString& key, const PresenceState::Metas& metas) {
            Q_EMIT presenceJoined(key, metas);
        };
        auto onLeave = [this](const QString& key, const PresenceState::Metas& metas) {
            Q_EMIT presenceLeft(key, metas);
        };
        // The single joins and leaves are signalled first, then presenceSynced once for the whole
        // state.
        m_presence.syncState(payload, onJoin, onLeave);
        Q_EMIT presenceSynced();
    } else if (event == QLatin1String("presence_diff")) {
        auto onJoin = [this](const QString& key, const PresenceState::Metas& metas) {
            Q_EMIT presenceJoined(key, metas);
        };
        auto onLeave = [this](const QString& key, const PresenceState::Metas& metas) {
            Q_EMIT presenceLeft(key, metas);
        };
        // A diff that is merely held changes nothing yet, so no sync is announced for it.
        if (m_presence.syncDiff(payload, onJoin, onLeave))
            Q_EMIT presenceSynced();
    } else if (event == QLatin1String("system")) {
        if (payload.value(QLatin1String("status")).toString() == QLatin1String("error")) {
            const QString message = payload.value(QLatin1String("message")).toString();
            // Kept for the phx_close that may follow, which itself does not say why the channel
            // ended. The state does not change here.
            m_tokenExpired = saysTokenExpired(message);
            Q_EMIT statusChanged(Status::ChannelError, message);
        }
    } else if (event == QLatin1String("phx_error")) {
        // A channel being left, closed or already errored ignores this, so no second rejoin is
        // scheduled.
        if (m_state == State::Joined || m_state == State::Joining) {
            setState(State::Errored);
            Q_EMIT statusChanged(Status::ChannelError, QString::fromUtf8("channel error"));
            scheduleRejoin();
        }
    } else if (event == QLatin1String("phx_close")) {
        // Only the close of the current join counts; an earlier join's close may still arrive.
        if (!ref.isEmpty() && ref != m_joinRef)
            return;
        m_joinTimer.stop();
        m_rejoinTimer.stop();
        if (m_wanted && m_tokenExpired && m_state != State::Leaving) {
            // The server ends a channel whose token ran out; a live session's channel comes back.
            qCInfo(lcRealtime) << "token expired, rejoining:" << m_name;
            // Errored must be set first: rejoinWithFreshToken goes on only from that state.
            setState(State::Errored);
            runDetached(rejoinWithFreshToken(), lcRealtime, "[Realtime] Rejoin after token expiry failed:");
            return;
        }
        // Any other close is final until subscribe is called again.
        m_wanted = false;
        setState(State::Closed);
        Q_EMIT statusChanged(Status::Closed, QString());
    }
}

// Ends a join in one of three ways: refused, with a rejoin to follow; answered with other
// bindings, which gives the channel up; or joined.
void RealtimeChannel::handleJoinReply(const QJsonObject& payload)
{
    m_joinTimer.stop();
    const QJsonObject response = payload.value(QLatin1String("response")).toObject();
    if (payload.value(QLatin1String("status")).toString() != QLatin1String("ok")) {
        const QString reason = response.value(QLatin1String("reason")).toString();
        qCInfo(lcRealtime) << "join refused:" << m_name << reason;
        setState(State::Errored);
        Q_EMIT statusChanged(Status::ChannelError, reason);
        // Sending the same expired token again would be refused again, so it is renewed first;
        // other refusals wait for the next delay.
        if (saysTokenExpired(reason))
            runDetached(rejoinWithFreshToken(), lcRealtime, "[Realtime] Rejoin after token expiry failed:");
        else
            scheduleRejoin();
        return;
    }
    const QJsonArray answered = response.value(QLatin1String("postgres_changes")).toArray();
    // The sizes are compared first, which keeps the index within both lists. Two listeners
    // answered by one entry count as a mismatch. A missing filter reads as an empty string, just
    // as toJson leaves an empty one out.
    bool matches = answered.size() == m_bindings.size();
    for (qsizetype i = 0; matches && i < answered.size(); ++i) {
        const QJsonObject entry = answered.at(i).toObject();
        const PostgresChangesFilter& mine = m_bindings.at(i).filter;
        matches = entry.value(QLatin1String("event")).toString() == mine.event
            && entry.value(QLatin1String("schema")).toString() == mine.schema
            && entry.value(QLatin1String("table")).toString() == mine.table
            && entry.value(QLatin1String("filter")).toString() == mine.filter;
        if (matches)
            m_bindings[i].serverId = entry.value(QLatin1String("id")).toInteger();
    }
    if (!matches) {
        // The server would deliver changes we cannot attribute: give the channel up.
        m_wanted = false;
        m_client->push(
            topic(), QString::fromUtf8("phx_leave"), QJsonObject{}, m_client->makeRef(), m_joinRef);
        setState(State::Closed);
        Q_EMIT statusChanged(Status::ChannelError,
            QString::fromUtf8("mismatch between server and client bindings for postgres changes"));
        return;
    }
    // The next failure starts again from the shortest wait at the head of the list.
    m_rejoinAttempts = 0;
    setState(State::Joined);
    Q_EMIT statusChanged(Status::Subscribed, QString());
    // The server forgets presence with the old connection; what this client showed is shown again.
    if (m_tracked)
        m_client->push(topic(), QStringLiteral("presence"),
            presenceMessage(QLatin1String("track"), m_tracked), m_client->makeRef(), m_joinRef);
}

void RealtimeChannel::handleChange(const QJsonObject& payload)
{
    const auto change = RealtimeChange::fromPayload(payload.value(QLatin1String("data")).toObject());
    if (!change)
        return;
    // The ids name the bindings the server matched, using the numbers it gave out in the join
    // reply.
    QList<qint64> ids;
    for (const QJsonValue& id : payload.value(QLatin1String("ids")).toArray())
        ids.append(id.toInteger());
    // Copies, because a callback may add listeners or leave the channel.
    const QList<Binding> bindings = m_bindings;
    for (const Binding& binding : bindings) {
        // The id separates listeners that differ in their row filter alone: with ids [7], bindings
        // 7 and 8 on the same table both match the change, but only 7 is told.
        const bool addressed
            = binding.serverId ? ids.contains(*binding.serverId) : binding.filter.matches(*change);
        if (addressed && binding.filter.matches(*change) && binding.listener)
            Q_EMIT binding.listener->changed(*change);
    }
}

QCoro::Task<BackendResult<QJsonObject>> RealtimeChannel::pushAndWait(
    const QString& event, const QJsonObject& payload)
{
    // A leave is let through because unsubscribe has already moved the state to Leaving.
    if (m_state != State::Joined && event != QLatin1String("phx_leave"))
        co_return Error::usage(QString::fromUtf8("The channel is not joined"));
    // The reply carries this ref back, which is how one push among several waiting finds its
    // answer.
    const QString ref = m_client->makeRef();
    if (!m_client->push(topic(), event, payload, ref, m_joinRef))
        co_return Error::usage(QString::fromUtf8("The realtime connection is closed"));
    QPointer<RealtimeChannel> self(this);
    // One waiter per push, gone when the push is answered: a resumption that the event loop still
    // holds for it (a second reply, the time-out) goes with it instead of resuming a finished wait.
    auto waiter = std::make_unique<PushWaiter>();
    PushWaiter* answered = waiter.get();
    connect(this, &RealtimeChannel::replyReceived, answered,
        [answered, ref](const QString& replyRef, const QJsonObject& reply) {
            if (replyRef == ref)
                Q_EMIT answered->finished(reply);
        });
    // Bound to the waiter, so the time-out is dropped along with it once a reply has come.
    QTimer::singleShot(
        m_client->timings().pushTimeout, answered, [answered] { Q_EMIT answered->finished(std::nullopt); });
    auto waiting = qCoro(answered, &PushWaiter::finished);
    const std::optional<QJsonObject> reply = co_await waiting;
    waiter.reset();
    // No reply means that the time-out ran first; a channel destroyed meanwhile is reported the
    // same way.
    if (!self || !reply) {
        Error error;
        error.kind = Error::Kind::Realtime;
        error.message = QString::fromUtf8("No reply from the realtime service");
        co_return error;
    }
    if (reply->value(QLatin1String("status")).toString() == QLatin1String("ok"))
        co_return reply->value(QLatin1String("response")).toObject();
    // A refusal by the server; the message stays empty when it gives no reason.
    Error error;
    error.kind = Error::Kind::Realtime;
    error.message
        = reply->value(QLatin1String("response")).toObject().value(QLatin1String("reason")).toString();
    co_return error;
}

QCoro::Task<> RealtimeChannel::unsubscribe()
{
    // Cleared before the await, so that an error or close arriving meanwhile does not bring the
    // channel back.
    m_wanted = false;
    m_rejoinTimer.stop();
    m_joinTimer.stop();
    // Forgotten, so that a later subscribe does not show the old presence again.
    m_tracked.reset();
    QPointer<RealtimeChannel> self(this);
    if ((m_state == State::Joined || m_state == State::Joining) && m_client->isConnected()) {
        setState(State::Leaving);
        auto leaving = pushAndWait(QString::fromUtf8("phx_leave"), QJsonObject{});
        // The outcome is not looked at: refused or unanswered, the channel is closed here all the
        // same.
        co_await leaving;
        if (!self)
            co_return;
    }
    // A phx_close may have closed the channel and announced it during the await; it is not
    // announced twice.
    if (m_state != State::Closed) {
        setState(State::Closed);
        Q_EMIT statusChanged(Status::Closed, QString());
    }
    m_presence.reset();
}

QCoro::Task<BackendStatus> RealtimeChannel::track(const QJsonObject& payload)
{
    // Stored before the push and kept if that fails: called before the join, this returns an
    // error, yet the payload is sent once the channel is joined.
    m_tracked = payload;
    const QJsonObject message = presenceMessage(QLatin1String("track"), payload);
    auto pushing = pushAndWait(QString::fromUtf8("presence"), message);
    auto reply = co_await pushing;
    if (!reply)
        co_return reply.error();
    co_return BackendStatus::success();
}

QCoro::Task<BackendStatus> RealtimeChannel::untrack()
{
    // Cleared first, so that even after a failed push the next join does not show the presence
    // again.
    m_tracked.reset();
    const QJsonObject message = presenceMessage(QLatin1String("untrack"), std::nullopt);
    auto pushing = pushAndWait(QString::fromUtf8("presence"), message);
    auto reply = co_await pushing;
    if (!reply)
        co_return reply.error();
    co_return BackendStatus::success();
}
