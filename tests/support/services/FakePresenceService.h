#pragma once

#include <QList>
#include <QStringList>

#include <functional>

#include "core/services/PresenceService.h"

// Presence as a test drives it: scripted people online and access changes, the audit this device
// reports viewing, and starts that fail on demand.
class FakePresenceService : public PresenceService
{
public:
    // Counts the start, runs onStart, then fails while failStarts is above zero, as presence does
    // before the backend client exists.
    QCoro::Task<Result<std::monostate>> start() override;
    QCoro::Task<void> setCurrentProject(std::optional<QString> projectId) override;
    QCoro::Task<void> subscribeAccessChanges(QString companyUserId) override;
    void publishOnlineUsers(const QList<Collaborator>& users) override { offeredOnlineUsers.append(users); }
    CollaborationState collaborationState() const override { return current; }

    // A connected state with these people online, as presence publishes it after a sync.
    void publish(const QList<Collaborator>& online);
    void publishAccess(const QSet<QString>& projectIds) { Q_EMIT accessibleProjectIdsStream(projectIds); }

    int starts = 0;
    int failStarts = 0;
    std::function<void()> onStart;
    QStringList accessSubscriptions;
    QList<std::optional<QString>> setCurrentProjectCalls;
    // While set, clearing the audit waits, as a slow network makes it.
    bool holdClearing = false;
    QList<QList<Collaborator>> offeredOnlineUsers;
    CollaborationState current;
};
