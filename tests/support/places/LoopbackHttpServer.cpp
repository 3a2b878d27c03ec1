/*
 * Accepts local connections, cuts complete HTTP requests out of the received bytes and answers
 * them as the handler decides. Each socket has its own buffer, because a request may arrive in
 * several pieces. A complete request is recorded first, then given to the handler, then announced
 * by requestReceived(), and its answer is sent or scheduled last.
 */
#include "support/places/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

bool LoopbackHttpServer::start()
{
    // Port 0 asks the system for a free port, so port() and baseUrl() are useful after this call
    // has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackHttpServer::port() const
{
    return m_server.serverPort();
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may hold several requests; the loop ends when the rest is incomplete, and that rest
    // waits in the buffer for more bytes.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const qsizetype question = target.indexOf('?');
        // The target "/a?x=1" gives the path "/a" and the query "x=1".
        request.rawPath = question < 0 ? target : target.left(question);
        request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) {
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
                request.headerOrder.append(line.left(colon).trimmed().toLower());
            }
        }
        // Without the header the value is empty and converts to 0, so the request ends at the
        // blank line.
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        const Answer reply = m_handler ? m_handler(request) : Answer{404, "no handler"};
        Q_EMIT requestReceived();
        if (reply.hang)
            continue;
        if (reply.delayMs > 0) {
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(reply.delayMs, this, [this, guarded, reply] {
                if (guarded)
                    answer(guarded, reply);
            });
        } else {
            answer(socket, reply);
        }
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Answer& reply)
{
    // A delay set in the same answer has already passed here, so the connection can also be cut
    // late.
    if (reply.dropSocket) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    out += "Content-Type: application/json\r\n";
    if (!reply.location.isEmpty())
        out += "Location: " + reply.location + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (reply.trickleMs > 0) {
        socket->write(out);
        trickle(socket, reply.body, reply.trickleMs);
        return;
    }
    out += reply.body;
    socket->write(out);
    // Qt sends the bytes still waiting to be written before it closes the connection.
    socket->disconnectFromHost();
}

void LoopbackHttpServer::trickle(QTcpSocket* socket, QByteArray rest, int everyMs)
{
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(1));
    QPointer<QTcpSocket> guarded(socket);
    // The body "abc" at 100 ms sends its bytes at about 0, 100 and 200 ms and closes at 300 ms,
    // when nothing is left. A client that disconnects earlier ends the chain.
    QTimer::singleShot(everyMs, this, [this, guarded, rest, everyMs] {
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
            trickle(guarded, rest.mid(1), everyMs);
    });
}
