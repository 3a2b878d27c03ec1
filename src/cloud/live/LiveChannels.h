#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "cloud/backend/BackendResult.h"
#include "core/services/CollaborationState.h"
#include "core/settings/CloudScope.h"

class RealtimeChannel;
class SupabaseClient;
struct RealtimeChange;

// The live-sync coordinator's two channels: the open audit's data channel (its areas, fixtures and
// poles) and the company's projects channel. Every change that arrives becomes one event, in order.
class LiveChannels : public QObject
{
    Q_OBJECT

public:
    // The backend client; none while there is none yet.
    using ClientSource = std::function<std::shared_ptr<SupabaseClient>()>;

    explicit LiveChannels(ClientSource client, QObject* parent = nullptr);
    ~LiveChannels() override;

    static QString dataChannelName(const CloudScope& scope, const QString& projectId);
    static QString projectsChannelName(const CloudScope& scope);
    // The audit event of a change of the projects table; none for a row without a text id.
    static std::optional<CollaborationEvent> auditEventFromChange(const RealtimeChange& change);
    // The event of a change on an audit's data channel; none for a change of another table (another
    // company's included) or a row without a text id, or with an area id that is not text.
    static std::optional<CollaborationEvent> dataEventFromChange(const CloudScope& scope,
        const QString& projectId, CollaborationEventType type, const QString& table,
        const RealtimeChange& change);

    // Keeps the channel when it already serves this audit; otherwise leaves the old one first. Without a
    // backend client there is nothing to subscribe on: a Usage error, and nothing is held.
    QCoro::Task<BackendStatus> subscribeProjectData(CloudScope scope, QString projectId);
    QCoro::Task<> leaveProjectData();
    QCoro::Task<BackendStatus> subscribeProjectChanges(CloudScope scope);
    // Leaves both channels without waiting.
    void unsubscribeAll();
    void dispose();

    std::optional<QString> dataProjectId() const { return m_dataProjectId; }

Q_SIGNALS:
    void events(const CollaborationEvent& event);
    // A channel has joined, the first time or again after it was lost (a dropped socket, an expired
    // token). Changes made before it listened never arrive, also those made after the first read of
    // what it serves, so whoever shows cloud rows reads them again.
    void joined();

private:
    Result<std::shared_ptr<SupabaseClient>> currentClient() const;
    void watchJoins(RealtimeChannel* channel, QObject* listener);
    void emitEvent(const CollaborationEvent& event);

    ClientSource m_client;
    std::shared_ptr<SupabaseClient> m_heldClient; // keeps the channels' owner alive while they are held
    QPointer<RealtimeChannel> m_projectsChannel;
    QPointer<RealtimeChannel> m_dataChannel;
    std::unique_ptr<QObject> m_dataListener; // context of the data channel's callbacks
    std::unique_ptr<QObject> m_projectsListener;
    std::optional<QString> m_dataProjectId;
    bool m_disposed = false;
};

// Leaves a channel that other holders may share: only the holder's own listeners go, and the channel
// itself only when nobody else listens to it.
QCoro::Task<> releaseChannel(QPointer<RealtimeChannel> channel, QObject* holder);
