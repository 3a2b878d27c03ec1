#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/services/PresenceService.h"

class AuditCloudClient;
class CurrentCompany;
class RealtimeChannel;
class SettingsStore;
class SupabaseClient;

// Who of the company is online and which audit each views, over the company's presence channel; the
// audit events of the company's projects channel (the same joined topic the live-sync coordinator
// listens on); and this user's project-access changes. Started once per company: a disconnect or a
// login to another company leaves everything, so that the next start joins the new company. The demo
// company joins nothing: its sample team is shown instead, until demo mode ends.
class CloudPresenceService : public PresenceService
{
    Q_OBJECT

public:
    using ClientSource = std::function<std::shared_ptr<SupabaseClient>()>;
    struct Options
    {
        std::chrono::milliseconds heartbeat{30000};
        // After the audit is cleared, the online list is read again this much later.
        std::chrono::milliseconds clearedRefresh{150};
    };

    CloudPresenceService(ClientSource client, std::shared_ptr<AuditCloudClient> cloud,
        SettingsStore& settings, const CurrentCompany& company, Options options, QObject* parent = nullptr);
    ~CloudPresenceService() override;

    QCoro::Task<Result<std::monostate>> start() override;
    QCoro::Task<void> setCurrentProject(std::optional<QString> projectId) override;
    QCoro::Task<void> subscribeAccessChanges(QString companyUserId) override;
    void publishOnlineUsers(const QList<Collaborator>& users) override;
    CollaborationState collaborationState() const override { return m_state; }

    bool isStarted() const { return m_started; }
    // The collaborators of the channel's presence list, of this company only, in order.
    QList<Collaborator> collaboratorsFromPresence() const;
    QCoro::Task<> updatePresence();
    QCoro::Task<> refreshOnlineCollaborators();

private:
    QCoro::Task<> joinPresenceChannel();
    void subscribeProjectChanges();
    QCoro::Task<> track(std::optional<QString> projectId);
    QJsonObject heartbeatPayload(const std::optional<QString>& projectId) const;
    bool isOfThisCompany(const QJsonObject& payload) const;
    void publish(CollaborationState state);
    void rebuildCollaborators();
    void recordEvent(const CollaborationEvent& event);
    // The company or the user changed: a presence of the one before is left.
    void followSignedIn();
    void stop();
    QCoro::Task<> fetchAccessibleProjectIds(QString companyUserId);

    ClientSource m_client;
    std::shared_ptr<AuditCloudClient> m_cloud;
    SettingsStore& m_settings;
    const CurrentCompany& m_company;
    Options m_options;
    std::shared_ptr<SupabaseClient> m_heldClient;
    bool m_started = false;
    bool m_starting = false;
    // The demo company's sample team is on show; it goes when demo mode ends.
    bool m_showsDemoTeam = false;
    // The company the channels were joined for.
    QString m_schema;
    std::optional<QString> m_companyId;
    std::optional<QString> m_companyUserId;
    QString m_deviceTag;
    QString m_userName;
    QString m_deviceId;
    QPointer<RealtimeChannel> m_presenceChannel;
    QPointer<RealtimeChannel> m_projectsChannel;
    QPointer<RealtimeChannel> m_accessChannel;
    QString m_accessUserId;
    // Contexts of the listeners on each channel: dropping one ends its listeners.
    std::unique_ptr<QObject> m_presenceListener;
    std::unique_ptr<QObject> m_projectsListener;
    std::unique_ptr<QObject> m_accessListener;
    QTimer m_heartbeat;
    CollaborationState m_state;
};
