/*
 * Declares the contract between live sync and its users, with a variant that has no cloud behind
 * it. Three read-only handlers, for the audit, its areas and one open area, each pair current
 * values with streams of later changes. A user enters an audit or area, reads the getters for a
 * first state and follows the streams from there. The variant without a company answers the
 * getters with nothing and still hands out real streams, so callers need no special case for it.
 */
#pragma once

// Live collaboration as the screens and controllers use it (liveSyncProvider): enter and leave the
// open audit and area, pause while a sheet or dialog is open, and the handlers' current values and
// streams of cloud rows.
//   auto live = providers.read(liveSyncProvider);
//   live->pause();  ...  live->resume();
//   m_sub = live->areaDetailSync().polesStream().listen(this, [this](const QList<Pole>& poles) { ... });

#include <QCoroTask>
#include <QHash>
#include <QList>

#include <optional>

#include "model/Area.h"
#include "model/CloudAudit.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "core/providers/Stream.h"

// None means that no audit is at hand. ProjectDetailController ignores a none from the stream, so
// sending one does not clear its screen.
class ProjectLiveSync
{
public:
    virtual ~ProjectLiveSync() = default;
    virtual std::optional<Project> project() const = 0;
    virtual Stream<std::optional<Project>> projectStream() const = 0;
};

// The list and the two counts travel on separate streams, and nothing here ties their order
// together. A reader must therefore cope with an area whose count has not arrived yet.
class AreasLiveSync
{
public:
    virtual ~AreasLiveSync() = default;
    virtual QList<Area> areas() const = 0;
    // Per area id, the summed quantities of the cloud fixtures and poles.
    virtual QHash<QString, int> fixtureCounts() const = 0;
    virtual QHash<QString, int> poleCounts() const = 0;
    virtual Stream<QList<Area>> areasStream() const = 0;
    virtual Stream<QHash<QString, int>> fixtureCountsStream() const = 0;
    virtual Stream<QHash<QString, int>> poleCountsStream() const = 0;
};

// Only the area itself can be none. An empty list of fixtures or poles looks the same for an area
// that has none and for no area at all.
class AreaDetailLiveSync
{
public:
    virtual ~AreaDetailLiveSync() = default;
    virtual std::optional<Area> area() const = 0;
    virtual QList<Fixture> fixtures() const = 0;
    virtual QList<Pole> poles() const = 0;
    virtual Stream<std::optional<Area>> areaStream() const = 0;
    virtual Stream<QList<Fixture>> fixturesStream() const = 0;
    virtual Stream<QList<Pole>> polesStream() const = 0;
};

class LiveSyncService
{
public:
    virtual ~LiveSyncService() = default;

    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool isPaused() const = 0;
    // ProjectDetailController awaits this and then reads the getters, so an implementation should
    // have its first values in place when the task completes. The id is passed by value, as a
    // coroutine may need it after a wait.
    virtual QCoro::Task<void> enterProject(QString projectId) = 0;
    virtual QCoro::Task<void> enterArea(QString projectId, QString areaId) = 0;
    virtual void leaveArea() = 0;
    // Returns at once, so it can be called while a screen closes. ProjectDetailController calls it
    // without asking whether an audit was entered, so that case has to be accepted.
    virtual void leaveProject() = 0;
    // The handlers' getters are read right after this is awaited, so the pulled rows have to be in
    // them by then.
    virtual QCoro::Task<void> syncAll() = 0;
    virtual QCoro::Task<void> startTeamAudits() = 0;
    virtual QList<CloudAudit> teamAudits() const = 0;
    virtual Stream<QList<CloudAudit>> teamAuditsStream() const = 0;

    // The handlers are returned by reference and users connect to them, so they must stay the same
    // objects for as long as the service lives.
    virtual const ProjectLiveSync& projectSync() const = 0;
    virtual const AreasLiveSync& areasSync() const = 0;
    virtual const AreaDetailLiveSync& areaDetailSync() const = 0;
};

// Not signed in to a company: nothing arrives from the cloud; pausing still works, so the screens
// behave as they will with the real coordinator.
class UnconfiguredLiveSyncService : public LiveSyncService
{
public:
    void pause() override;
    void resume() override;
    bool isPaused() const override { return m_paused; }
    QCoro::Task<void> enterProject(QString projectId) override;
    QCoro::Task<void> enterArea(QString projectId, QString areaId) override;
    // Nothing is held for an open audit or area, so leaving needs no work and may come without an
    // enter.
    void leaveArea() override { }
    void leaveProject() override { }
    QCoro::Task<void> syncAll() override;
    QCoro::Task<void> startTeamAudits() override;
    QList<CloudAudit> teamAudits() const override { return {}; }
    Stream<QList<CloudAudit>> teamAuditsStream() const override { return m_teamAudits.stream(); }

    const ProjectLiveSync& projectSync() const override { return m_project; }
    const AreasLiveSync& areasSync() const override { return m_areas; }
    const AreaDetailLiveSync& areaDetailSync() const override { return m_areaDetail; }

private:
    // Its stream can be listened to but stays silent: the controller is private to this class, and
    // no method here adds a value to it.
    class NoProject : public ProjectLiveSync
    {
    public:
        std::optional<Project> project() const override { return std::nullopt; }
        Stream<std::optional<Project>> projectStream() const override { return m_stream.stream(); }

    private:
        StreamController<std::optional<Project>> m_stream;
    };
    // The counts are empty hashes rather than zeros per area, which fits the empty list beside
    // them.
    class NoAreas : public AreasLiveSync
    {
    public:
        QList<Area> areas() const override { return {}; }
        QHash<QString, int> fixtureCounts() const override { return {}; }
        QHash<QString, int> poleCounts() const override { return {}; }
        Stream<QList<Area>> areasStream() const override { return m_areas.stream(); }
        Stream<QHash<QString, int>> fixtureCountsStream() const override { return m_fixtureCounts.stream(); }
        Stream<QHash<QString, int>> poleCountsStream() const override { return m_poleCounts.stream(); }

    private:
        StreamController<QList<Area>> m_areas;
        StreamController<QHash<QString, int>> m_fixtureCounts;
        StreamController<QHash<QString, int>> m_poleCounts;
    };
    // Built like the two handlers above, with one controller per stream so that each keeps its own
    // element type.
    class NoAreaDetail : public AreaDetailLiveSync
    {
    public:
        std::optional<Area> area() const override { return std::nullopt; }
        QList<Fixture> fixtures() const override { return {}; }
        QList<Pole> poles() const override { return {}; }
        Stream<std::optional<Area>> areaStream() const override { return m_area.stream(); }
        Stream<QList<Fixture>> fixturesStream() const override { return m_fixtures.stream(); }
        Stream<QList<Pole>> polesStream() const override { return m_poles.stream(); }

    private:
        StreamController<std::optional<Area>> m_area;
        StreamController<QList<Fixture>> m_fixtures;
        StreamController<QList<Pole>> m_poles;
    };

    StreamController<QList<CloudAudit>> m_teamAudits;
    // Held by value, so the references given out by projectSync(), areasSync() and
    // areaDetailSync() stay valid until the service is destroyed.
    NoProject m_project;
    NoAreas m_areas;
    NoAreaDetail m_areaDetail;
    // A flag and not a counter, so it cannot tell one pause from two that overlap.
    bool m_paused = false;
};
