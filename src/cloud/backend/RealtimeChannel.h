#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

#include "cloud/backend/BackendResult.h"
#include "cloud/backend/PresenceState.h"
#include "cloud/backend/RealtimeChange.h"

class RealtimeClient;

// The answer to one push of a channel, or none when it timed out.
class PushWaiter : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void finished(const std::optional<QJsonObject>& reply);
};

struct RealtimeChannelOptions
{
    bool presenceEnabled = false;
    // Empty: the server gives each connection its own key.
    QString presenceKey;
};

// One listener's database changes on a channel; it lives as long as the context it was made for.
class PostgresChangesListener : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed(const RealtimeChange& change);
};

// One channel ("realtime:" + name) on the client's socket: database-change listeners and presence.
class RealtimeChannel : public QObject
{
    Q_OBJECT

public:
    enum class State { Closed, Joining, Joined, Leaving, Errored };
    Q_ENUM(State)
    enum class Status { Subscribed, TimedOut, Closed, ChannelError };
    Q_ENUM(Status)

    const QString& name() const { return m_name; }
    QString topic() const { return QStringLiteral("realtime:") + m_name; }
    State state() const { return m_state; }

    // Listens to changes of one table: the listener (a child of `context`) says `changed` for each.
    // Added to a joined channel, or to one whose join is under way, the channel joins again so that
    // the server knows the new listener.
    PostgresChangesListener* listenToPostgresChanges(const PostgresChangesFilter& filter, QObject* context);
    // Drops the listeners of `context` (and of contexts that are gone); true while others still listen.
    bool removePostgresChanges(const QObject* context);
    RealtimeClient* client() const { return m_client; }
    void subscribe();
    // Completes when the server has confirmed the leave, or after the push time-out.
    QCoro::Task<> unsubscribe();

    QCoro::Task<BackendStatus> track(const QJsonObject& payload);
    QCoro::Task<BackendStatus> untrack();
    const QMap<QString, PresenceState::Metas>& presenceState() const { return m_presence.entries(); }

Q_SIGNALS:
    void statusChanged(RealtimeChannel::Status status, const QString& message);
    void presenceSynced();
    void presenceJoined(const QString& key, const QList<QJsonObject>& metas);
    void presenceLeft(const QString& key, const QList<QJsonObject>& metas);
    void replyReceived(const QString& ref, const QJsonObject& payload);

private:
    friend class RealtimeClient;

    struct Binding
    {
        PostgresChangesFilter filter;
        QPointer<PostgresChangesListener> listener;
        std::optional<qint64> serverId;
    };

    RealtimeChannel(RealtimeClient* client, const QString& name, const RealtimeChannelOptions& options);

    void sendJoin();
    void scheduleRejoin();
    QCoro::Task<> rejoinWithFreshToken();
    void handleMessage(const QString& event, const QJsonObject& payload, const QString& ref);
    void handleJoinReply(const QJsonObject& payload);
    void handleChange(const QJsonObject& payload);
    void socketOpened();
    void socketDropped();
    void setState(State state) { m_state = state; }
    QCoro::Task<BackendResult<QJsonObject>> pushAndWait(const QString& event, const QJsonObject& payload);

    RealtimeClient* m_client;
    QString m_name;
    RealtimeChannelOptions m_options;
    State m_state = State::Closed;
    bool m_wanted = false; // subscribed by the program and not left since
    QString m_joinRef;
    QString m_token; // the access token the server holds for this channel
    bool m_tokenExpired = false; // the server said so; its close that follows is not final
    QTimer m_joinTimer;
    QTimer m_rejoinTimer;
    int m_rejoinAttempts = 0;
    QList<Binding> m_bindings;
    PresenceState m_presence;
    std::optional<QJsonObject> m_tracked;
};
