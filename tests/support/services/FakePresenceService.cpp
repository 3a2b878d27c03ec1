/*
 * Records each presence call before any wait or failure, and keeps one state that both
 * setCurrentProject and publish change, though only publish signals it.
 */
#include "support/services/FakePresenceService.h"

#include <QCoroTimer>

QCoro::Task<Result<std::monostate>> FakePresenceService::start()
{
    ++starts;
    if (onStart)
        onStart();
    if (failStarts > 0) {
        // Each failed start uses one up: with failStarts at 2, two starts fail and the third
        // succeeds.
        --failStarts;
        co_return Error::usage(QStringLiteral("Supabase not initialized. Call init() first."));
    }
    co_return Result<std::monostate>::success();
}

QCoro::Task<void> FakePresenceService::setCurrentProject(std::optional<QString> projectId)
{
    setCurrentProjectCalls.append(projectId);
    // Looks again every 5 ms until holdClearing is reset; meanwhile the state keeps the old
    // project.
    while (!projectId && holdClearing) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(5));
        co_await pause;
    }
    current.currentProjectId = projectId;
}

QCoro::Task<void> FakePresenceService::subscribeAccessChanges(QString companyUserId)
{
    accessSubscriptions.append(companyUserId);
    co_return;
}

void FakePresenceService::publish(const QList<Collaborator>& online)
{
    current.onlineUsers = online;
    current.isConnected = true;
    Q_EMIT collaborationStream(current);
}
