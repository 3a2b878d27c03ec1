#pragma once

// Presence: who of the company is online and which audit each views, and this user's project-access
// changes (presenceServiceProvider), each said with a signal.
//   auto starting = ref.read(presenceServiceProvider)->start();
//   const Result<std::monostate> started = co_await starting;
//   connect(presence.get(), &PresenceService::accessibleProjectIdsStream, this, &HomeScreen::applyAccess);

#include <QCoroTask>
#include <QObject>
#include <QSet>

#include <variant>

#include "core/services/CollaborationState.h"
#include "model/Result.h"

class PresenceService : public QObject
{
    Q_OBJECT

public:
    // Joins the company's presence once; a failure (no backend client yet, unreadable settings) is
    // answered, nothing of it is kept, and a later call tries again.
    virtual QCoro::Task<Result<std::monostate>> start() = 0;
    // Which audit this user views now, none when they left it. It does not fail: a channel that does
    // not take the update is logged by the service, and the next heartbeat says it again.
    virtual QCoro::Task<void> setCurrentProject(std::optional<QString> projectId) = 0;
    virtual QCoro::Task<void> subscribeAccessChanges(QString companyUserId) = 0;
    // People online from elsewhere than the presence channel (the demo team): taken in by a started
    // presence, and in demo mode, where presence joins nothing; otherwise dropped.
    virtual void publishOnlineUsers(const QList<Collaborator>& users) = 0;

    virtual CollaborationState collaborationState() const = 0;

Q_SIGNALS:
    void accessibleProjectIdsStream(const QSet<QString>& projectIds);
    void collaborationStream(const CollaborationState& state);
};

// Nobody online, nothing joined: what an unconfigured device sees.
class UnconfiguredPresenceService : public PresenceService
{
    Q_OBJECT

public:
    QCoro::Task<Result<std::monostate>> start() override;
    QCoro::Task<void> setCurrentProject(std::optional<QString> projectId) override;
    QCoro::Task<void> subscribeAccessChanges(QString companyUserId) override;
    void publishOnlineUsers(const QList<Collaborator>&) override { }
    CollaborationState collaborationState() const override { return m_current; }

private:
    CollaborationState m_current;
};
