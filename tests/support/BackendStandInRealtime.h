#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

#include "support/BackendStandInTables.h"

class BackendStandIn;
class QWebSocket;

// The realtime side of the stand-in: the channel protocol on each WebSocket (both wire versions),
// database-change delivery to the joined channels, and presence shared by all connections.
class BackendStandInRealtime : public QObject
{
    Q_OBJECT

public:
    explicit BackendStandInRealtime(BackendStandIn* owner);
    ~BackendStandInRealtime() override;

    void accept(QWebSocket* socket);
    void publish(const standin::RowChange& change);
    void dropAll();
    void refuseNextJoins(int count) { m_refuseJoins = count; }
    void holdJoins() { m_holdJoins = true; }
    void releaseJoins();
    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    // The presence list of a topic, as a joining client would receive it.
    QJsonObject presenceOf(const QString& topic) const;

private:
    struct Binding
    {
        qint64 id = 0;
        QString event;
        QString schema;
        QString table;
        QString filter;
    };
    struct Joined
    {
        QString joinRef;
        QList<Binding> bindings;
        bool presence = false;
        QString presenceKey;
        std::optional<QJsonObject> meta;
        standin::Caller caller;
    };
    struct Connection
    {
        QWebSocket* socket = nullptr;
        bool v2 = false;
        QHash<QString, Joined> topics;
    };

    void onMessage(Connection* connection, const QString& text);
    void onClosed(Connection* connection);
    void send(Connection* connection, const QJsonValue& joinRef, const QJsonValue& ref, const QString& topic,
        const QString& event, const QJsonObject& payload);
    void reply(Connection* connection, const QString& joinRef, const QString& ref, const QString& topic,
        bool ok, const QJsonObject& response);
    void join(
        Connection* connection, const QString& topic, const QString& joinRef, const QJsonObject& payload);
    void leave(Connection* connection, const QString& topic);
    void track(Connection* connection, const QString& topic, const std::optional<QJsonObject>& meta);
    void presenceDiff(const QString& topic, const QJsonObject& joins, const QJsonObject& leaves);
    bool mayRead(const standin::Caller& caller, const QString& table) const;
    // As the real service does: a channel whose token has run out, or that was handed a token that
    // is not valid, gets a system error and is closed by the server.
    void shutDown(Connection* connection, const QString& topic, const QString& message);
    void closeExpiredChannels();

    BackendStandIn* m_owner;
    QList<Connection*> m_connections;
    qint64 m_nextBindingId = 1;
    int m_refuseJoins = 0;
    bool m_holdJoins = false;
    struct HeldJoin
    {
        Connection* connection = nullptr;
        QString text;
    };
    QList<HeldJoin> m_heldJoins;
    QTimer m_expiryCheck;
};
