#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/SupabaseClientOptions.h"

class QWebSocket;
class SupabaseClient;

// One WebSocket to the realtime service shared by every channel of the client. It is opened by the
// first subscription, kept alive by heartbeats, and reopened with growing waits after it drops; the
// channels that were joined then rejoin by themselves.
class RealtimeClient : public QObject
{
    Q_OBJECT

public:
    explicit RealtimeClient(SupabaseClient* client);
    ~RealtimeClient() override;

    // The channel of this name; a channel of the same name that is subscribed and not left is shared,
    // not doubled.
    RealtimeChannel* channel(const QString& name, const RealtimeChannelOptions& options = {});
    QList<RealtimeChannel*> channels() const;
    // Leaves the channel and forgets it.
    QCoro::Task<> removeChannel(RealtimeChannel* channel);

    bool isConnected() const;

Q_SIGNALS:
    void connected();
    void disconnected();

private:
    friend class RealtimeChannel;

    void ensureConnected();
    QString makeRef();
    bool push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref,
        const QString& joinRef);
    QString accessToken() const;
    // A fresh session when `rejected` is still the current token; whether the token is another now.
    QCoro::Task<bool> renewRejectedToken(const QString& rejected);
    const RealtimeOptions& timings() const;

    void onConnected();
    void onDisconnected();
    void onTextMessage(const QString& text);
    void onHeartbeatDue();
    void onAccessTokenChanged();
    QUrl socketUrl() const;

    SupabaseClient* m_client;
    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_heartbeatTimer;
    QTimer m_reconnectTimer;
    QTimer m_connectTimer;
    QString m_pendingHeartbeatRef;
    int m_reconnectAttempts = 0;
    quint64 m_refCounter = 0;
    bool m_open = false;
    QList<QPointer<RealtimeChannel>> m_channels;
};
