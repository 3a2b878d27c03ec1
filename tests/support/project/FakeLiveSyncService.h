#pragma once

#include <QStringList>

#include <functional>

#include "core/state/services/LiveSyncService.h"
#include "core/state/services/PresenceService.h"
#include "core/state/services/SyncEngine.h"

// Live sync as a test drives it: the handlers' current values are set directly, publish*() sends a
// value on a stream as a live change would, and every call is counted.
class AuditLiveSyncFake : public LiveSyncService
{
public:
    class Project_ : public ProjectLiveSync
    {
    public:
        std::optional<Project> value;
        StreamController<std::optional<Project>> stream;
        std::optional<Project> project() const override { return value; }
        Stream<std::optional<Project>> projectStream() const override { return stream.stream(); }
    };
    class Areas_ : public AreasLiveSync
    {
    public:
        QList<Area> list;
        QHash<QString, int> fixtures;
        QHash<QString, int> poles;
        StreamController<QList<Area>> listStream;
        StreamController<QHash<QString, int>> fixturesStream;
        StreamController<QHash<QString, int>> polesStream;
        QList<Area> areas() const override { return list; }
        QHash<QString, int> fixtureCounts() const override { return fixtures; }
        QHash<QString, int> poleCounts() const override { return poles; }
        Stream<QList<Area>> areasStream() const override { return listStream.stream(); }
        Stream<QHash<QString, int>> fixtureCountsStream() const override { return fixturesStream.stream(); }
        Stream<QHash<QString, int>> poleCountsStream() const override { return polesStream.stream(); }
    };

    void pause() override;
    void resume() override;
    bool isPaused() const override { return m_paused; }
    QCoro::Task<void> enterProject(QString projectId) override;
    QCoro::Task<void> enterArea(QString projectId, QString areaId) override;
    void leaveArea() override { ++leaveAreaCalls; }
    void leaveProject() override { ++leaveProjectCalls; }
    QCoro::Task<void> syncAll() override;
    QCoro::Task<void> startTeamAudits() override;
    QList<CloudAudit> teamAudits() const override { return {}; }
    Stream<QList<CloudAudit>> teamAuditsStream() const override { return m_teamAudits.stream(); }
    const ProjectLiveSync& projectSync() const override { return project; }
    const AreasLiveSync& areasSync() const override { return areas; }
    const AreaDetailLiveSync& areaDetailSync() const override { return m_unconfigured.areaDetailSync(); }

    Project_ project;
    Areas_ areas;
    QStringList enteredProjects;
    int syncAllCalls = 0;
    // Shared with the sync engine fake, to check what ran before what.
    QStringList* log = nullptr;
    int leaveProjectCalls = 0;
    int leaveAreaCalls = 0;
    int pauseCalls = 0;
    int resumeCalls = 0;
    // Runs inside enterProject and syncAll, as the handlers' writes would.
    std::function<void()> onEnter;
    std::function<void()> onSyncAll;

private:
    UnconfiguredLiveSyncService m_unconfigured;
    StreamController<QList<CloudAudit>> m_teamAudits;
    bool m_paused = false;
};

// Presence that records which audit this device reports viewing.
class AuditPresenceFake : public PresenceService
{
public:
    QCoro::Task<void> start() override;
    QCoro::Task<void> setCurrentProject(std::optional<QString> projectId) override;
    QCoro::Task<void> subscribeAccessChanges(QString companyUserId) override;
    Stream<QSet<QString>> accessibleProjectIdsStream() const override { return m_access.stream(); }
    Stream<CollaborationState> collaborationStream() const override { return states.stream(); }
    CollaborationState collaborationState() const override { return current; }

    // Publishes a state with these viewers as presence would.
    void publish(const QList<Collaborator>& online);

    QList<std::optional<QString>> setCurrentProjectCalls;
    CollaborationState current;
    StreamController<CollaborationState> states;

private:
    StreamController<QSet<QString>> m_access;
};

// A sync engine that only counts its runs.
class AuditSyncEngineFake : public SyncEngine
{
public:
    void start() override { }
    QCoro::Task<bool> syncNow() override;
    SyncStatus status() const override { return SyncStatus::idle; }
    Stream<SyncStatus> statusStream() const override { return m_status.stream(); }

    int runs = 0;
    QStringList* log = nullptr;

private:
    StreamController<SyncStatus> m_status;
};
