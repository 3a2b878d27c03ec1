/*
 * Relays TCP connections from a local port to an upstream port and disturbs them according to the
 * current condition. An accepted client is either held without an answer or paired by relay() with
 * an upstream socket, and bytes then flow both ways through signal handlers. Sockets of both sides
 * are listed so that a change of condition can cut them. start() has to succeed before url() names
 * a usable port.
 */
#include "support/network/NetworkConditions.h"

#include <QTcpSocket>
#include <QTimer>

NetworkConditions::NetworkConditions(quint16 upstreamPort, QObject* parent)
    : QObject(parent)
    , m_upstreamPort(upstreamPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &NetworkConditions::onConnection);
}

NetworkConditions::~NetworkConditions()
{
    dropConnections();
}

bool NetworkConditions::start()
{
    // Port 0 lets the system pick a free port; storing it lets set() listen on the same one later.
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

QUrl NetworkConditions::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void NetworkConditions::set(Condition condition)
{
    if (condition == m_condition)
        return;
    m_condition = condition;
    // A change of network ends the connections of the old one, as a lost line does.
    dropConnections();
    if (condition == Condition::refusing)
        m_server.close();
    else if (!m_server.isListening())
        m_server.listen(QHostAddress::LocalHost, m_port);
}

void NetworkConditions::dropConnections()
{
    // Closed sockets delete themselves, which leaves null entries in the list until it is cleared
    // here.
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets))
        if (socket)
            socket->abort();
    m_sockets.clear();
}

void NetworkConditions::onConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        client->setParent(this);
        m_sockets.append(client);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        if (m_condition == Condition::hung) {
            ++m_held;
            // Read and dropped: the request arrived, the answer never comes.
            connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
            continue;
        }
        relay(client);
    }
}

void NetworkConditions::relay(QTcpSocket* client)
{
    auto* upstream = new QTcpSocket(client);
    m_sockets.append(upstream);
    const bool slow = m_condition == Condition::slow;
    const int delay = slowAnswerMs;
    QPointer<QTcpSocket> to(client);
    connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] {
        // Before the upstream is connected, the request stays in the client's buffer and the
        // connected handler below sends it.
        if (upstream->state() == QAbstractSocket::ConnectedState)
            upstream->write(client->readAll());
    });
    connect(upstream, &QTcpSocket::connected, upstream,
        [client, upstream] { upstream->write(client->readAll()); });
    connect(upstream, &QTcpSocket::readyRead, client, [upstream, to, slow, delay] {
        const QByteArray answer = upstream->readAll();
        if (!slow) {
            if (to)
                to->write(answer);
            return;
        }
        QTimer::singleShot(delay, to, [to, answer] {
            if (to)
                to->write(answer);
        });
    });
    connect(upstream, &QTcpSocket::disconnected, client, [to, slow, delay] {
        // In slow mode the close is set 10 ms after the delay, 2010 ms against 2000 ms, to leave
        // the last answer time to be written first.
        QTimer::singleShot(slow ? delay + 10 : 0, to, [to] {
            if (to)
                to->disconnectFromHost();
        });
    });
    connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
    upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
}
