#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A minimal HTTP/1.1 server on 127.0.0.1 for the stand-ins of outside services. Each request is
// answered asynchronously by the handler; an answer may be delayed, withheld or cut off.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray rawPath; // as sent, still percent-encoded, without the query
        QByteArray rawQuery; // without "?"
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QList<QByteArray> headerOrder; // the same names, in the order they were sent
        QByteArray body;

        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool hang = false; // never answer
        bool dropSocket = false; // close the connection without an answer
        QByteArray location = {}; // sent as "Location" when set, for a redirect
        int trickleMs = 0; // when set, the body goes out one byte at a time, this far apart
    };

    using Handler = std::function<Answer(const Request&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);

    bool start();
    quint16 port() const;
    QString baseUrl() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Answer& answer);
    void trickle(QTcpSocket* socket, QByteArray rest, int everyMs);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
