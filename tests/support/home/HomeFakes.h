/*
 * Test doubles of live sync and presence that count calls, keep their state in public fields and
 * push changes through stream controllers. A test drives them with publish() and setOnline(). Both
 * update the stored value before they send the event, so a listener that reads the getter finds
 * what the event carried.
 */
#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <stdexcept>

#include "core/state/services/LiveSyncService.h"
#include "core/state/services/PresenceService.h"

// Live sync as the home screen sees it: counts pauses and the team-feed start, and publishes team
// lists on demand.
class FakeLiveSyncService : public UnconfiguredLiveSyncService
{
public:
    // Still calls the base class after counting, so its own handling of a pause is kept; resume()
    // does the same.
    void pause() override
    {
        ++pauses;
        UnconfiguredLiveSyncService::pause();
    }
    void resume() override
    {
        ++resumes;
        UnconfiguredLiveSyncService::resume();
    }
    // Sends no list by itself; a test calls publish() when the team's audits should arrive.
    QCoro::Task<void> startTeamAudits() override
    {
        ++teamAuditStarts;
        co_return;
    }
    QList<CloudAudit> teamAudits() const override { return current; }
    Stream<QList<CloudAudit>> teamAuditsStream() const override { return feed.stream(); }

    void publish(const QList<CloudAudit>& audits)
    {
        current = audits;
        feed.add(audits);
    }

    int pauses = 0;
    int resumes = 0;
    int teamAuditStarts = 0;
    QList<CloudAudit> current;
    StreamController<QList<CloudAudit>> feed;
};

// Presence with scripted people online and access changes; the first `failStarts` starts fail.
class FakePresenceService : public UnconfiguredPresenceService
{
public:
    // Failed attempts count too: with failStarts = 2 the third call is the first to succeed, and
    // starts is then 3. As this is a coroutine, the exception reaches the caller when it awaits
    // the task.
    QCoro::Task<void> start() override
    {
        ++starts;
        if (failStarts > 0) {
            --failStarts;
            throw std::runtime_error("Supabase not initialized. Call init() first.");
        }
        co_return;
    }
    // Just records the id; changes arrive when a test adds a set to `access`.
    QCoro::Task<void> subscribeAccessChanges(QString companyUserId) override
    {
        accessSubscriptions.append(companyUserId);
        co_return;
    }
    Stream<QSet<QString>> accessibleProjectIdsStream() const override { return access.stream(); }
    Stream<CollaborationState> collaborationStream() const override { return collaboration.stream(); }
    CollaborationState collaborationState() const override { return state; }

    // Replaces the whole list and marks the state connected, even when the list is empty.
    void setOnline(const QList<Collaborator>& online)
    {
        state.onlineUsers = online;
        state.isConnected = true;
        collaboration.add(state);
    }

    int starts = 0;
    int failStarts = 0;
    QStringList accessSubscriptions;
    StreamController<QSet<QString>> access;
    StreamController<CollaborationState> collaboration;
    CollaborationState state;
};
