#pragma once

#include <QStringList>

#include <chrono>
#include <functional>

#include "core/services/LiveSyncService.h"

// Live sync as a test drives it: the handlers' current values are set directly, a live change is sent
// by emitting the handler's signal (Q_EMIT live->areas.areasStream(list)), and every call is counted.
class FakeLiveSyncService : public LiveSyncService
{
public:
    class ProjectFake : public ProjectLiveSync
    {
    public:
        std::optional<Project> value;
        std::optional<Project> project() const override { return value; }
    };
    class AreasFake : public AreasLiveSync
    {
    public:
        QList<Area> list;
        QHash<QString, int> fixtures;
        QHash<QString, int> poles;
        QList<Area> areas() const override { return list; }
        QHash<QString, int> fixtureCounts() const override { return fixtures; }
        QHash<QString, int> poleCounts() const override { return poles; }
    };
    class AreaDetailFake : public AreaDetailLiveSync
    {
    public:
        std::optional<Area> value;
        QList<Fixture> fixtureList;
        QList<Pole> poleList;
        std::optional<Area> area() const override { return value; }
        QList<Fixture> fixtures() const override { return fixtureList; }
        QList<Pole> poles() const override { return poleList; }
    };

    void pause() override;
    void resume() override;
    bool isPaused() const override { return m_paused; }
    QCoro::Task<Result<std::monostate>> enterProject(QString projectId) override;
    QCoro::Task<Result<std::monostate>> enterArea(QString projectId, QString areaId) override;
    void leaveArea() override { ++leaveAreaCalls; }
    void leaveProject() override { ++leaveProjectCalls; }
    QCoro::Task<Result<std::monostate>> syncAll() override;
    QCoro::Task<Result<std::monostate>> startTeamAudits() override;
    QList<CloudAudit> teamAudits() const override { return current; }
    const ProjectLiveSync& projectSync() const override { return project; }
    const AreasLiveSync& areasSync() const override { return areas; }
    const AreaDetailLiveSync& areaDetailSync() const override { return areaDetail; }

    // A refresh that found a changed team list, as the coordinator publishes it.
    void publish(const QList<CloudAudit>& audits);

    ProjectFake project;
    AreasFake areas;
    AreaDetailFake areaDetail;
    QList<CloudAudit> current;
    QStringList enteredProjects;
    // "projectId/areaId" of each enterArea.
    QStringList enteredAreas;
    int pauses = 0;
    int resumes = 0;
    int syncAllCalls = 0;
    int teamAuditStarts = 0;
    int leaveProjectCalls = 0;
    int leaveAreaCalls = 0;
    // Shared with other fakes, to check what ran before what.
    QStringList* log = nullptr;
    // Runs inside enterProject and syncAll, as the handlers' writes would; one that throws makes the
    // pass answer its failure, as a read that fails does.
    std::function<void()> onEnter;
    std::function<void()> onSyncAll;
    // Runs inside enterArea, as the area handler's writes would.
    std::function<void()> onEnterArea;
    // How long enterProject, enterArea and syncAll take after their writes, as a slow or hung cloud does.
    std::chrono::milliseconds answerDelay{0};

private:
    bool m_paused = false;
};
