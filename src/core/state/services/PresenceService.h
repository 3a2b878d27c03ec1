#pragma once

// Presence: who of the company is online and which audit each views, and this user's project-access
// changes (presenceServiceProvider; its state stream is collaborationProvider).
//   co_await ref.read(presenceServiceProvider)->start();
//   m_sub = presence->accessibleProjectIdsStream().listen(this, [this](const QSet<QString>& ids) { ... });

#include <QCoroTask>
#include <QSet>

#include "core/state/services/CollaborationState.h"
#include "core/providers/Stream.h"

class PresenceService
{
public:
    virtual ~PresenceService() = default;

    // Joins the company's presence once; a failure reaches the caller and a later call tries again.
    virtual QCoro::Task<void> start() = 0;
    virtual QCoro::Task<void> setCurrentProject(std::optional<QString> projectId) = 0;
    virtual QCoro::Task<void> subscribeAccessChanges(QString companyUserId) = 0;

    virtual Stream<QSet<QString>> accessibleProjectIdsStream() const = 0;
    virtual Stream<CollaborationState> collaborationStream() const = 0;
    virtual CollaborationState collaborationState() const = 0;
};

// Nobody online, nothing joined: what an unconfigured device sees.
class UnconfiguredPresenceService : public PresenceService
{
public:
    QCoro::Task<void> start() override;
    QCoro::Task<void> setCurrentProject(std::optional<QString> projectId) override;
    QCoro::Task<void> subscribeAccessChanges(QString companyUserId) override;
    Stream<QSet<QString>> accessibleProjectIdsStream() const override { return m_access.stream(); }
    Stream<CollaborationState> collaborationStream() const override { return m_state.stream(); }
    CollaborationState collaborationState() const override { return m_current; }

private:
    StreamController<QSet<QString>> m_access;
    StreamController<CollaborationState> m_state;
    CollaborationState m_current;
};
