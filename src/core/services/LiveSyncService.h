#pragma once

// Live collaboration as the screens and controllers use it (liveSyncProvider): enter and leave the
// open audit and area, pause while a sheet or dialog is open, and the handlers' current values with a
// signal (named after the stream it stands for) for each change of cloud rows.
//   auto live = providers.read(liveSyncProvider);
//   LivePause pause(live);
//   connect(&live->areaDetailSync(), &AreaDetailLiveSync::polesStream, this, &AreaScreen::showPoles);

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>

#include <optional>
#include <variant>

#include "model/Area.h"
#include "model/CloudAudit.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "model/Result.h"
#include "model/SessionEnums.h"

class ProjectLiveSync : public QObject
{
    Q_OBJECT

public:
    virtual std::optional<Project> project() const = 0;

Q_SIGNALS:
    void projectStream(const std::optional<Project>& project);
};

class AreasLiveSync : public QObject
{
    Q_OBJECT

public:
    virtual QList<Area> areas() const = 0;
    // Per area id, the summed quantities of the cloud fixtures and poles.
    virtual QHash<QString, int> fixtureCounts() const = 0;
    virtual QHash<QString, int> poleCounts() const = 0;

Q_SIGNALS:
    void areasStream(const QList<Area>& areas);
    void fixtureCountsStream(const QHash<QString, int>& counts);
    void poleCountsStream(const QHash<QString, int>& counts);
};

class AreaDetailLiveSync : public QObject
{
    Q_OBJECT

public:
    virtual std::optional<Area> area() const = 0;
    virtual QList<Fixture> fixtures() const = 0;
    virtual QList<Pole> poles() const = 0;

Q_SIGNALS:
    void areaStream(const std::optional<Area>& area);
    void fixturesStream(const QList<Fixture>& fixtures);
    void polesStream(const QList<Pole>& poles);
};

class LiveSyncService : public QObject
{
    Q_OBJECT

public:
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool isPaused() const = 0;
    // A pass answers its first failure: a channel that could not be subscribed, a cloud read or a local
    // write of a handler that failed (each logged where it arose). A device without a signed-in company
    // does nothing and succeeds.
    virtual QCoro::Task<Result<std::monostate>> enterProject(QString projectId) = 0;
    virtual QCoro::Task<Result<std::monostate>> enterArea(QString projectId, QString areaId) = 0;
    virtual void leaveArea() = 0;
    virtual void leaveProject() = 0;
    virtual QCoro::Task<Result<std::monostate>> syncAll() = 0;
    // Fails when the company's projects channel could not be subscribed; a failed first read of the list
    // is logged and the feed stays, since the next audit event reads it again.
    virtual QCoro::Task<Result<std::monostate>> startTeamAudits() = 0;
    virtual QList<CloudAudit> teamAudits() const = 0;

    virtual const ProjectLiveSync& projectSync() const = 0;
    virtual const AreasLiveSync& areasSync() const = 0;
    virtual const AreaDetailLiveSync& areaDetailSync() const = 0;

    // Syncing while entering an audit or area or syncing all runs, synced when the last of them has
    // ended well, idle after one failed.
    LiveSyncStatus status() const { return m_status; }

Q_SIGNALS:
    // A changed team list found while not paused; one found while paused only becomes teamAudits().
    void teamAuditsStream(const QList<CloudAudit>& audits);
    void statusStream(LiveSyncStatus status);
    // A list read from the cloud left out `count` rows it could not read; the others are shown.
    void rowsUnreadable(int count);
    // A read found no row for `count` records of the user's own audit that were not told of before;
    // they stay on this device (only a delete of the user's removes them).
    void recordsKept(int count);

protected:
    void setStatus(LiveSyncStatus status);

private:
    LiveSyncStatus m_status = LiveSyncStatus::idle;
};

// Not signed in to a company: nothing arrives from the cloud; pausing still works, so the screens
// behave as they will with the real coordinator.
class UnconfiguredLiveSyncService : public LiveSyncService
{
    Q_OBJECT

public:
    void pause() override;
    void resume() override;
    bool isPaused() const override { return m_paused; }
    QCoro::Task<Result<std::monostate>> enterProject(QString projectId) override;
    QCoro::Task<Result<std::monostate>> enterArea(QString projectId, QString areaId) override;
    void leaveArea() override { }
    void leaveProject() override { }
    QCoro::Task<Result<std::monostate>> syncAll() override;
    QCoro::Task<Result<std::monostate>> startTeamAudits() override;
    QList<CloudAudit> teamAudits() const override { return {}; }

    const ProjectLiveSync& projectSync() const override { return m_project; }
    const AreasLiveSync& areasSync() const override { return m_areas; }
    const AreaDetailLiveSync& areaDetailSync() const override { return m_areaDetail; }

private:
    class NoProject : public ProjectLiveSync
    {
    public:
        std::optional<Project> project() const override { return std::nullopt; }
    };
    class NoAreas : public AreasLiveSync
    {
    public:
        QList<Area> areas() const override { return {}; }
        QHash<QString, int> fixtureCounts() const override { return {}; }
        QHash<QString, int> poleCounts() const override { return {}; }
    };
    class NoAreaDetail : public AreaDetailLiveSync
    {
    public:
        std::optional<Area> area() const override { return std::nullopt; }
        QList<Fixture> fixtures() const override { return {}; }
        QList<Pole> poles() const override { return {}; }
    };

    NoProject m_project;
    NoAreas m_areas;
    NoAreaDetail m_areaDetail;
    bool m_paused = false;
};
