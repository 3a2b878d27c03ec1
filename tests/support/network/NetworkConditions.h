#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A TCP relay between a device and the backend stand-in that plays the network's bad days: it passes
// everything on (`good`), refuses connections (`refusing`: nothing listens on its port), takes
// connections and requests and never answers (`hung`), or holds each answer for two seconds (`slow`).
// The device is pointed at url(); the condition can change while it runs, and back to `good` the relay
// listens on the same port again.
class NetworkConditions : public QObject
{
    Q_OBJECT

public:
    enum class Condition { good, refusing, hung, slow };
    Q_ENUM(Condition)

    explicit NetworkConditions(quint16 upstreamPort, QObject* parent = nullptr);
    ~NetworkConditions() override;

    bool start();
    QUrl url() const;
    void set(Condition condition);
    Condition condition() const { return m_condition; }
    // Connections accepted while hung, which received requests nobody answers.
    int heldConnections() const { return m_held; }
    int slowAnswerMs = 2000;

private:
    void onConnection();
    void relay(QTcpSocket* client);
    void dropConnections();

    quint16 m_upstreamPort;
    quint16 m_port = 0;
    QTcpServer m_server;
    Condition m_condition = Condition::good;
    int m_held = 0;
    QList<QPointer<QTcpSocket>> m_sockets;
};
