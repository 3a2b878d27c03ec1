/*
 * Serves a Phoenix-style channel protocol over WebSockets: clients join topics, receive row
 * changes and see who is present. A socket enters through accept and its text frames go to
 * onMessage, which passes joins on and handles other events against topics already joined. Row
 * changes arrive separately through publish, which picks the matching bindings of each joined
 * topic. The shared state is the connection list, where each connection holds its joined topics by
 * name. Leaving a topic or closing a socket removes entries from it, which is why several loops
 * walk copies. Outgoing channel frames are all written by send.
 */
#include "support/BackendStandInRealtime.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include <utility>

#include "support/BackendStandIn.h"

namespace {

// One parsed row filter. For "in", values holds the listed items; for the other operators it holds
// exactly one entry, which filterMatches relies on when it takes the first.
struct ChangeFilter
{
    QString column;
    QString op;
    QStringList values;
};

// "column=op.value"; the operators the realtime service supports.
std::optional<ChangeFilter> parseFilter(const QString& text)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // The search starts at the equals sign, so a dot in the column name is not taken for the
    // separator, and later dots stay in the value. For "price=gte.1.5", eq is 5 and dot is 9,
    // giving the operator "gte" and the value "1.5".
    const qsizetype dot = text.indexOf(QLatin1Char('.'), eq);
    if (eq <= 0 || dot < 0)
        return std::nullopt;
    ChangeFilter filter{text.left(eq), text.mid(eq + 1, dot - eq - 1), {}};
    static const QStringList ops{QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("lt"),
        QStringLiteral("lte"), QStringLiteral("gt"), QStringLiteral("gte"), QStringLiteral("in")};
    if (!ops.contains(filter.op))
        return std::nullopt;
    QString value = text.mid(dot + 1);
    if (filter.op == QLatin1String("in")) {
        // The list must be in parentheses: "id=in.(1, 2)" gives "1" and "2", since blanks around
        // the items are trimmed. Empty parentheses give one empty item, not an empty list.
        if (!value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')')))
            return std::nullopt;
        for (QString item : value.mid(1, value.size() - 2).split(QLatin1Char(','))) {
            item = item.trimmed();
            if (item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')))
                item = item.mid(1, item.size() - 2);
            filter.values.append(item);
        }
    } else {
        filter.values.append(value);
    }
    return filter;
}

// Tests one row against a filter from parseFilter. Except for "in", the comparison is first
// reduced to an order of below, equal or above zero, and the operator then just reads its sign.
bool filterMatches(const ChangeFilter& filter, const QJsonObject& row)
{
    // A missing or null column matches no operator, not even "neq", much as a comparison with NULL
    // selects nothing in SQL.
    if (!row.contains(filter.column) || row.value(filter.column).isNull())
        return false;
    const QJsonValue value = row.value(filter.column);
    // Booleans are spelled out so that they compare with the words "true" and "false" as written
    // in a filter.
    const QString text = value.isBool() ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                        : value.toVariant().toString();
    if (filter.op == QLatin1String("in"))
        return filter.values.contains(text);
    const QString& wanted = filter.values.first();
    int order;
    bool numberOk = false;
    const double wantedNumber = wanted.toDouble(&numberOk);
    // Numbers are compared as numbers only if both sides are numeric. The row value 10 is above
    // "9" here, whereas as text "10" would sort before "9". Text values, timestamps included, take
    // the string comparison.
    if (value.isDouble() && numberOk)
        order = value.toDouble() < wantedNumber ? -1 : (value.toDouble() > wantedNumber ? 1 : 0);
    else
        order = text.compare(wanted);
    if (filter.op == QLatin1String("eq"))
        return order == 0;
    if (filter.op == QLatin1String("neq"))
        return order != 0;
    if (filter.op == QLatin1String("lt"))
        return order < 0;
    if (filter.op == QLatin1String("lte"))
        return order <= 0;
    if (filter.op == QLatin1String("gt"))
        return order > 0;
    // Only "gte" is left at this point, because parseFilter rejects unknown operators and "in" has
    // returned earlier.
    return order >= 0;
}

// Reads a flag sent either as a JSON boolean or as a string. Any string other than "true" counts
// as false; the fallback applies to a missing value or another type.
bool truthy(const QJsonValue& value, bool fallback)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return value.toString() == QLatin1String("true");
    return fallback;
}

} // namespace

BackendStandInRealtime::BackendStandInRealtime(BackendStandIn* owner)
    : m_owner(owner)
{
    // Polled rather than timed per token, so that a moved clock (advanceClock) counts at once.
    m_expiryCheck.setInterval(50);
    connect(&m_expiryCheck, &QTimer::timeout, this, &BackendStandInRealtime::closeExpiredChannels);
    m_expiryCheck.start();
}

// Ends one channel from the server side: the error message first, then the removal, then the close
// event. It erases the topic's entry, so a caller must not use an iterator or reference to that
// entry afterwards. A topic that is not joined is ignored.
void BackendStandInRealtime::shutDown(Connection* connection, const QString& topic, const QString& message)
{
    auto joined = connection->topics.constFind(topic);
    if (joined == connection->topics.constEnd())
        return;
    // Copied because leave erases the entry, while the closing frame still needs the reference.
    const QString joinRef = joined->joinRef;
    send(connection, joinRef, QJsonValue(), topic, QStringLiteral("system"),
        QJsonObject{{QStringLiteral("extension"), QStringLiteral("system")},
            {QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message},
            {QStringLiteral("channel"), topic.mid(9)}});
    leave(connection, topic);
    send(connection, joinRef, joinRef, topic, QStringLiteral("phx_close"), {});
}

void BackendStandInRealtime::closeExpiredChannels()
{
    const qint64 now = m_owner->now();
    const QList<Connection*> connections = m_connections;
    for (Connection* connection : connections) {
        // Expired topics are collected first, since shutDown erases from the hash that is being
        // walked here.
        QList<QPair<QString, qint64>> expired;
        // An expiry of zero or less means the channel does not run out. The limit itself counts as
        // expired: with an expiry of 100, the channel is closed from 100 on, and at 103 the
        // message says 3 seconds.
        for (auto joined = connection->topics.cbegin(); joined != connection->topics.cend(); ++joined)
            if (joined->caller.expiresAt > 0 && joined->caller.expiresAt <= now)
                expired.append({joined.key(), joined->caller.expiresAt});
        for (const auto& [topic, expiresAt] : expired)
            shutDown(
                connection, topic, QStringLiteral("Token has expired %1 seconds ago").arg(now - expiresAt));
    }
}

BackendStandInRealtime::~BackendStandInRealtime()
{
    for (Connection* connection : std::as_const(m_connections)) {
        // Signals are cut before the abort, which could otherwise run onClosed and remove and
        // delete this connection in the middle of the loop.
        connection->socket->disconnect(this);
        connection->socket->abort();
        connection->socket->deleteLater();
        delete connection;
    }
}

// Takes over a socket whose handshake is done. With a wrong path or key it is closed and scheduled
// for deletion without ever entering the list; otherwise the new connection lives until onClosed
// or the destructor frees it together with its socket.
void BackendStandInRealtime::accept(QWebSocket* socket)
{
    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    if (url.path() != QLatin1String("/realtime/v1/websocket")
        || query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded) != m_owner->anonKey()) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid API key"));
        socket->deleteLater();
        return;
    }
    // The version parameter decides only the format of outgoing frames. Incoming frames are told
    // apart by their shape in onMessage.
    auto* connection
        = new Connection{socket, query.queryItemValue(QStringLiteral("vsn")) == QLatin1String("2.0.0"), {}};
    m_connections.append(connection);
    connect(socket, &QWebSocket::textMessageReceived, this,
        [this, connection](const QString& text) { onMessage(connection, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, connection] { onClosed(connection); });
}

void BackendStandInRealtime::onClosed(Connection* connection)
{
    // Being in the list marks a connection as alive, so a repeated call returns before it touches
    // freed memory. Removing it first also keeps the presence messages sent below from going to
    // the closed socket.
    if (!m_connections.removeOne(connection))
        return;
    // Held joins keep a bare pointer to the connection, so they must go before it is deleted or
    // releaseJoins would replay them on freed memory.
    m_heldJoins.removeIf([connection](const HeldJoin& held) { return held.connection == connection; });
    // The keys are copied because leave erases from the same hash.
    const QStringList topics = connection->topics.keys();
    for (const QString& topic : topics)
        leave(connection, topic);
    connection->socket->deleteLater();
    delete connection;
}

// Replays the held joins in the order they arrived, through the same path as fresh messages.
void BackendStandInRealtime::releaseJoins()
{
    // Cleared before the replay, otherwise onMessage would put each join straight back into the
    // held list.
    m_holdJoins = false;
    const QList<HeldJoin> held = std::exchange(m_heldJoins, {});
    for (const HeldJoin& waiting : held)
        onMessage(waiting.connection, waiting.text);
}

void BackendStandInRealtime::dropAll()
{
    // A copy is walked because an abort can emit disconnected at once, and onClosed then shortens
    // the member list.
    const QList<Connection*> connections = m_connections;
    for (Connection* connection : connections)
        connection->socket->abort();
}

// Writes one frame in the connection's format. The newer one is an array of join reference,
// reference, topic, event and payload; the older one is an object, which leaves out the join
// reference. Messages that the server starts itself pass a null reference, as they answer no
// request.
void BackendStandInRealtime::send(Connection* connection, const QJsonValue& joinRef, const QJsonValue& ref,
    const QString& topic, const QString& event, const QJsonObject& payload)
{
    QByteArray text;
    if (connection->v2)
        text = QJsonDocument(QJsonArray{joinRef, ref, topic, event, payload}).toJson(QJsonDocument::Compact);
    else
        text = QJsonDocument(QJsonObject{{QStringLiteral("topic"), topic}, {QStringLiteral("event"), event},
                                 {QStringLiteral("payload"), payload}, {QStringLiteral("ref"), ref}})
                   .toJson(QJsonDocument::Compact);
    connection->socket->sendTextMessage(QString::fromUtf8(text));
}

void BackendStandInRealtime::reply(Connection* connection, const QString& joinRef, const QString& ref,
    const QString& topic, bool ok, const QJsonObject& response)
{
    // An empty join reference is sent as JSON null, as in the heartbeat answer, which belongs to
    // no channel.
    send(connection, joinRef.isEmpty() ? QJsonValue() : QJsonValue(joinRef), ref, topic,
        QStringLiteral("phx_reply"),
        QJsonObject{{QStringLiteral("status"), ok ? QStringLiteral("ok") : QStringLiteral("error")},
            {QStringLiteral("response"), response}});
}

// Decodes a frame of either format into the same five values and acts on the event. Heartbeats and
// joins come before the topic lookup because they do not need a joined topic; what follows the
// lookup does.
void BackendStandInRealtime::onMessage(Connection* connection, const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QString joinRef, ref, topic, event;
    QJsonObject payload;
    if (document.isArray()) {
        // Reading past the end of a QJsonArray gives an undefined value, so a short frame leaves
        // the remaining fields empty instead of failing.
        const QJsonArray frame = document.array();
        joinRef = frame.at(0).toString();
        ref = frame.at(1).toString();
        topic = frame.at(2).toString();
        event = frame.at(3).toString();
        payload = frame.at(4).toObject();
    } else if (document.isObject()) {
        const QJsonObject frame = document.object();
        joinRef = frame.value(QLatin1String("join_ref")).toString();
        ref = frame.value(QLatin1String("ref")).toString();
        topic = frame.value(QLatin1String("topic")).toString();
        event = frame.value(QLatin1String("event")).toString();
        payload = frame.value(QLatin1String("payload")).toObject();
    } else {
        // Text that does not parse gives a null document, which is neither array nor object and so
        // ends up here.
        connection->socket->close(
            QWebSocketProtocol::CloseCodeDatatypeNotSupported, QStringLiteral("malformed frame"));
        return;
    }

    if (topic == QLatin1String("phoenix") && event == QLatin1String("heartbeat")) {
        reply(connection, QString(), ref, topic, true, {});
        return;
    }
    if (event == QLatin1String("phx_join")) {
        if (m_holdJoins) {
            // The raw text is kept so that releaseJoins can process it as if it had just arrived.
            // Until then the client gets no answer to the join, while other messages are still
            // handled.
            m_heldJoins.append({connection, text});
            return;
        }
        // A join without its own join reference is known by its message reference, and later
        // frames of the channel carry that value.
        join(connection, topic, joinRef.isEmpty() ? ref : joinRef, payload);
        return;
    }
    auto joined = connection->topics.find(topic);
    if (joined == connection->topics.end()) {
        // A push on a topic this connection has not joined.
        send(connection, joinRef, ref, topic, QStringLiteral("phx_reply"),
            QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                {QStringLiteral("response"),
                    QJsonObject{{QStringLiteral("reason"), QStringLiteral("unmatched topic")}}}});
        return;
    }
    // Copied for the frames sent after leave has erased the entry.
    const QString currentJoinRef = joined->joinRef;
    if (event == QLatin1String("phx_leave")) {
        // The leave is acknowledged first and the close event comes last, with the entry already
        // gone by then.
        reply(connection, currentJoinRef, ref, topic, true, {});
        leave(connection, topic);
        send(connection, currentJoinRef, currentJoinRef, topic, QStringLiteral("phx_close"), {});
    } else if (event == QLatin1String("presence")) {
        const QString type = payload.value(QLatin1String("event")).toString();
        if (type == QLatin1String("track")) {
            if (!payload.value(QLatin1String("payload")).isObject()) {
                reply(connection, currentJoinRef, ref, topic, false,
                    QJsonObject{
                        {QStringLiteral("reason"), QStringLiteral("Presence track payload must be a map")}});
                return;
            }
            track(connection, topic, payload.value(QLatin1String("payload")).toObject());
        } else if (type == QLatin1String("untrack")) {
            // An absent value tells track to clear the presence. Calling it without an earlier
            // track is harmless and is still acknowledged.
            track(connection, topic, std::nullopt);
        }
        reply(connection, currentJoinRef, ref, topic, true, {});
    } else if (event == QLatin1String("access_token")) {
        QString problem;
        const QString token = payload.value(QLatin1String("access_token")).toString();
        // A valid token replaces the caller without a reply, so later read checks and the expiry
        // check use the new one. A failed token ends the channel, and the problem text selects
        // which message is sent.
        if (auto caller = m_owner->callerForToken(token, &problem))
            joined->caller = *caller;
        else if (problem.contains(QLatin1String("expired")))
            shutDown(connection, topic, QStringLiteral("Token has expired 0 seconds ago"));
        else
            shutDown(connection, topic,
                QStringLiteral("Received an invalid access token from client: ") + problem);
    } else if (event == QLatin1String("broadcast")) {
        // Broadcasts are acknowledged but not passed on to other connections.
        reply(connection, currentJoinRef, ref, topic, true, {});
    }
}

// Checks run from the topic name over forced refusals to the token, and state changes only after
// all have passed. A rejected repeat join therefore leaves the existing channel as it was.
void BackendStandInRealtime::join(
    Connection* connection, const QString& topic, const QString& joinRef, const QJsonObject& payload)
{
    // The prefix has nine characters, so a topic needs at least ten; the bare prefix names no
    // channel.
    if (!topic.startsWith(QLatin1String("realtime:")) || topic.size() <= 9) {
        reply(connection, joinRef, joinRef, topic, false,
            QJsonObject{{QStringLiteral("reason"),
                QStringLiteral("TopicNameRequired: You must provide a topic name")}});
        return;
    }
    // Each join with a usable topic name uses up one refusal, whatever its token. After
    // refuseNextJoins(2), two such joins fail and the third goes on.
    if (m_refuseJoins > 0) {
        --m_refuseJoins;
        reply(connection, joinRef, joinRef, topic, false,
            QJsonObject{{QStringLiteral("reason"),
                QStringLiteral(
                    "Unauthorized: You do not have permissions to read from this Channel topic")}});
        return;
    }
    QString problem;
    const QString token = payload.value(QLatin1String("access_token")).toString();
    const auto caller = m_owner->callerForToken(token, &problem);
    if (!caller) {
        reply(connection, joinRef, joinRef, topic, false, QJsonObject{{QStringLiteral("reason"), problem}});
        return;
    }
    // A second join of the same topic replaces the first.
    if (connection->topics.contains(topic))
        leave(connection, topic);

    const QJsonObject config = payload.value(QLatin1String("config")).toObject();
    const QJsonObject presence = config.value(QLatin1String("presence")).toObject();
    Joined joined;
    joined.joinRef = joinRef;
    joined.caller = *caller;
    joined.presenceKey = presence.value(QLatin1String("key")).toString();
    // An explicit flag wins; without one, presence is on if the client sent a key. This has to
    // come before the random key is filled in, or the key would look like one from the client.
    joined.presence = truthy(presence.value(QLatin1String("enabled")), !joined.presenceKey.isEmpty());
    if (joined.presenceKey.isEmpty())
        joined.presenceKey = QUuid::createUuid().toString(QUuid::WithoutBraces);

    QJsonArray answered;
    QString bindingProblem;
    for (const QJsonValue& value : config.value(QLatin1String("postgres_changes")).toArray()) {
        const QJsonObject entry = value.toObject();
        // The counter is shared by all connections and does not restart, so a binding's id is
        // unique within this object.
        Binding binding{m_nextBindingId++, entry.value(QLatin1String("event")).toString(),
            entry.value(QLatin1String("schema")).toString(), entry.value(QLatin1String("table")).toString(),
            entry.value(QLatin1String("filter")).toString()};
        // An unknown table or unreadable filter does not fail the join. The binding is kept, and
        // the problem is reported in a system message after the reply; with several bad bindings,
        // the last one is named.
        if (!m_owner->tables().table(binding.table)
            || (!binding.filter.isEmpty() && !parseFilter(binding.filter)))
            bindingProblem = QStringLiteral(
                "Unable to subscribe to changes with given parameters. Please check Realtime is enabled for "
                "the given connect parameters: [event: %1, schema: %2, table: %3, filters: %4]")
                                 .arg(binding.event, binding.schema, binding.table, binding.filter);
        // The entry goes back with its id added, since change messages name the bindings they
        // matched only by id.
        QJsonObject echoed = entry;
        echoed.insert(QStringLiteral("id"), binding.id);
        answered.append(echoed);
        joined.bindings.append(binding);
    }
    const bool hasBindings = !joined.bindings.isEmpty();
    const bool withPresence = joined.presence;
    connection->topics.insert(topic, joined);
    // The reply goes out before the system message and the presence list, so the client sees its
    // join confirmed first.
    reply(connection, joinRef, joinRef, topic, true,
        QJsonObject{{QStringLiteral("postgres_changes"), answered}});
    if (hasBindings) {
        const QString channel = topic.mid(9);
        if (bindingProblem.isEmpty())
            send(connection, joinRef, QJsonValue(), topic, QStringLiteral("system"),
                QJsonObject{{QStringLiteral("extension"), QStringLiteral("postgres_changes")},
                    {QStringLiteral("status"), QStringLiteral("ok")},
                    {QStringLiteral("message"), QStringLiteral("Subscribed to PostgreSQL")},
                    {QStringLiteral("channel"), channel}});
        else
            send(connection, joinRef, QJsonValue(), topic, QStringLiteral("system"),
                QJsonObject{{QStringLiteral("extension"), QStringLiteral("postgres_changes")},
                    {QStringLiteral("status"), QStringLiteral("error")},
                    {QStringLiteral("message"), bindingProblem}, {QStringLiteral("channel"), channel}});
    }
    // The joining client is not in this list through this channel yet, because it has no presence
    // data until it sends a track message.
    if (withPresence)
        send(connection, joinRef, QJsonValue(), topic, QStringLiteral("presence_state"), presenceOf(topic));
}

void BackendStandInRealtime::leave(Connection* connection, const QString& topic)
{
    auto joined = connection->topics.find(topic);
    if (joined == connection->topics.end())
        return;
    // The values are copied because the erase invalidates the iterator. Erasing before the
    // presence message also means that the leaving channel does not receive it.
    const bool tracked = joined->meta.has_value();
    const QString key = joined->presenceKey;
    const QJsonObject meta = joined->meta.value_or(QJsonObject{});
    connection->topics.erase(joined);
    if (tracked)
        presenceDiff(topic, {}, QJsonObject{{key, QJsonObject{{QStringLiteral("metas"), QJsonArray{meta}}}}});
}

// Sets or clears the presence data of a channel and announces the difference. The topic must be
// joined already, because the index operator would otherwise create an empty entry.
void BackendStandInRealtime::track(
    Connection* connection, const QString& topic, const std::optional<QJsonObject>& fields)
{
    Joined& joined = connection->topics[topic];
    const std::optional<QJsonObject> previous = joined.meta;
    QJsonObject joins, leaves;
    if (fields) {
        QJsonObject meta = *fields;
        meta.insert(QStringLiteral("phx_ref"), QUuid::createUuid().toString(QUuid::WithoutBraces).left(20));
        // The previous reference links an update to the data it replaces. A second track sends the
        // new data under joins and the old under leaves, with the same key; the first sends joins
        // only.
        if (previous)
            meta.insert(QStringLiteral("phx_ref_prev"), previous->value(QLatin1String("phx_ref")));
        joined.meta = meta;
        joins.insert(joined.presenceKey, QJsonObject{{QStringLiteral("metas"), QJsonArray{meta}}});
    } else {
        joined.meta.reset();
    }
    if (previous)
        leaves.insert(joined.presenceKey, QJsonObject{{QStringLiteral("metas"), QJsonArray{*previous}}});
    // Clearing presence that was not set changes nothing, so nothing is sent.
    if (!joins.isEmpty() || !leaves.isEmpty())
        presenceDiff(topic, joins, leaves);
}

// Reaches each channel on the topic that has presence on, including the one whose change caused
// it.
void BackendStandInRealtime::presenceDiff(
    const QString& topic, const QJsonObject& joins, const QJsonObject& leaves)
{
    const QJsonObject diff{{QStringLiteral("joins"), joins}, {QStringLiteral("leaves"), leaves}};
    for (Connection* connection : std::as_const(m_connections)) {
        auto joined = connection->topics.constFind(topic);
        if (joined != connection->topics.constEnd() && joined->presence)
            send(connection, joined->joinRef, QJsonValue(), topic, QStringLiteral("presence_diff"), diff);
    }
}

QJsonObject BackendStandInRealtime::presenceOf(const QString& topic) const
{
    QJsonObject state;
    for (const Connection* connection : m_connections) {
        auto joined = connection->topics.constFind(topic);
        if (joined == connection->topics.constEnd() || !joined->meta)
            continue;
        // Connections with the same key are merged: two that track as "a" give one entry with two
        // items in its metas list. The first one finds no entry and starts from an empty object.
        QJsonObject entry = state.value(joined->presenceKey).toObject();
        QJsonArray metas = entry.value(QLatin1String("metas")).toArray();
        QJsonObject meta = *joined->meta;
        meta.remove(QStringLiteral("phx_ref_prev"));
        metas.append(meta);
        entry.insert(QStringLiteral("metas"), metas);
        state.insert(joined->presenceKey, entry);
    }
    return state;
}

// A caller must be signed in to read. Tables without a company schema are then open to them, and
// the others only if their schema equals the caller's. An unknown table is not readable.
bool BackendStandInRealtime::mayRead(const standin::Caller& caller, const QString& table) const
{
    const standin::TableDef* def = m_owner->tables().table(table);
    if (!def || !caller.signedIn)
        return false;
    return def->companySchema.isEmpty() || def->companySchema == caller.schema;
}

// Sends a row change to the channels that want it. The data is built once and shared, while the
// ids are gathered for each channel.
void BackendStandInRealtime::publish(const standin::RowChange& change)
{
    const QString timestamp
        = QDateTime::fromSecsSinceEpoch(m_owner->now(), Qt::UTC).toString(Qt::ISODateWithMs);
    QJsonObject data{{QStringLiteral("schema"), QStringLiteral("public")},
        {QStringLiteral("table"), change.table}, {QStringLiteral("commit_timestamp"), timestamp},
        {QStringLiteral("type"), change.type}, {QStringLiteral("columns"), change.columns},
        {QStringLiteral("errors"), QJsonValue()}};
    // An insert carries only the new row, a delete only the old one, and an update both.
    if (change.type != QLatin1String("DELETE"))
        data.insert(QStringLiteral("record"), change.record);
    if (change.type != QLatin1String("INSERT"))
        data.insert(QStringLiteral("old_record"), change.oldRecord);
    // A filter is checked against the new row, or the old one (its key only) for a delete.
    const QJsonObject& row = change.type == QLatin1String("DELETE") ? change.oldRecord : change.record;

    // The row rules are not applied to deletes: every subscriber of the table hears of them.
    const bool isDelete = change.type == QLatin1String("DELETE");
    for (Connection* connection : std::as_const(m_connections)) {
        for (auto joined = connection->topics.cbegin(); joined != connection->topics.cend(); ++joined) {
            // The table is looked up here as well because deletes skip mayRead, which would
            // otherwise turn away unknown tables.
            if (!m_owner->tables().table(change.table)
                || (!isDelete && !mayRead(joined->caller, change.table)))
                continue;
            // A channel gets one message however many of its bindings match: if bindings 3 and 4
            // both fit, the ids are [3, 4].
            QJsonArray ids;
            for (const Binding& binding : joined->bindings) {
                if (binding.table != change.table || binding.schema != QLatin1String("public"))
                    continue;
                if (binding.event != QLatin1String("*") && binding.event != change.type)
                    continue;
                if (!binding.filter.isEmpty()) {
                    // A filter on a column that the row lacks does not match. A delete whose old
                    // row holds only id thus passes "id=eq.5" for row 5 but not "status=eq.1".
                    const auto filter = parseFilter(binding.filter);
                    if (!filter || !filterMatches(*filter, row))
                        continue;
                }
                ids.append(binding.id);
            }
            if (!ids.isEmpty())
                send(connection, joined->joinRef, QJsonValue(), joined.key(),
                    QStringLiteral("postgres_changes"),
                    QJsonObject{{QStringLiteral("ids"), ids}, {QStringLiteral("data"), data}});
        }
    }
}
