/*
 * Checks how the controller of one audit puts its state together, from the local database or from
 * the live sync handlers, and how it keeps that state current. The real database and settings come
 * from a fixture, while live sync and presence are fakes that record calls and let a test supply
 * data or emit changes. Building gives the first state, refreshing takes a state and returns the
 * next one, and live changes arrive as functions to apply to a state. Disposing and sharing
 * through the provider container are checked at the end.
 */
#include <QCoroTask>
#include <QtTest>

#include "core/database/Database.h"
#include "core/providers/ProviderContainer.h"
#include "core/state/CoreProviders.h"
#include "core/state/ProjectDetailController.h"
#include "core/state/services/ServiceProviders.h"
#include "support/project/AuditFixture.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakePresenceService.h"

namespace {

// The id is chosen by the caller and differs from those in the database, so a test can tell which
// side an area came from.
Area cloudArea(const QString& id, const QString& name)
{
    return Area{
        .id = id, .projectId = QStringLiteral("audit-1"), .name = name, .areaType = AreaType::exterior};
}

} // namespace

class TestProjectDetailController : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuditFixture> m_fx;
    // Both fakes are shared with the controller, so a test can still inspect or drive them after
    // handing them over.
    std::shared_ptr<FakeLiveSyncService> m_live;
    std::shared_ptr<FakePresenceService> m_presence;

    // The controller keeps pointers into the fixture, so it must not outlive the current m_fx.
    // Nothing is loaded until the test calls build.
    std::unique_ptr<ProjectDetailController> controller(
        bool isCloud, const QString& id = QStringLiteral("audit-1"))
    {
        ProjectDetailController::Dependencies deps;
        deps.database = &m_fx->database;
        deps.areas = m_fx->areas;
        deps.settings = &m_fx->settings;
        deps.liveSync = m_live;
        deps.presence = m_presence;
        return std::make_unique<ProjectDetailController>(id, isCloud, deps);
    }

    // A cloud audit as the live handlers hold it after entering.
    void fillHandlers()
    {
        // The database row serves as a base when the audit is seeded; without it an empty project
        // is used. The changed name then shows which source the state was read from.
        Project cloud = m_fx->database.projectById(QStringLiteral("audit-1")).value_or(Project{});
        cloud.name = QStringLiteral("Cloud name");
        m_live->project.value = cloud;
        m_live->areas.list = {cloudArea(QStringLiteral("c1"), QStringLiteral("Cloud lot"))};
        // The count of 9 differs from the 6 poles of the seeded exterior area, so a mix-up of the
        // two sources would show.
        m_live->areas.poles = {{QStringLiteral("c1"), 9}};
        m_live->areas.fixtures = {};
    }

private Q_SLOTS:
    // Everything is made anew for each test, so recorded calls start empty. Signing in gives the
    // settings the user id that the local audit test expects.
    void init()
    {
        m_fx = std::make_unique<AuditFixture>();
        m_fx->signIn();
        m_live = std::make_shared<FakeLiveSyncService>();
        m_presence = std::make_shared<FakePresenceService>();
    }

    void localAuditComesFromTheDatabase()
    {
        m_fx->seedAudit();
        auto c = controller(false);
        // The build is a coroutine; waitFor runs the event loop until it is done, so the state can
        // be checked in plain sequence.
        const ProjectDetailState state = QCoro::waitFor(c->build());
        QVERIFY(!state.isLoading);
        QCOMPARE(state.project->name, QStringLiteral("Main Street Plaza"));
        QStringList names;
        for (const Area& area : state.areas)
            names << area.name;
        // The order of the areas is part of the check, not only their names.
        QCOMPARE(names,
            (QStringList{QStringLiteral("Lobby and Offices"), QStringLiteral("North Parking Lot"),
                QStringLiteral("Main Electrical Room")}));
        QCOMPARE(state.fixtureCounts.value(m_fx->interiorId), 12);
        QCOMPARE(state.poleCounts.value(m_fx->exteriorId), 6);
        // The default of -1 tells a missing entry from a real zero: an area without fixtures must
        // still have its own entry.
        QCOMPARE(state.fixtureCounts.value(m_fx->panelId, -1), 0);
        QCOMPARE(state.deviceTag, std::optional<QString>(m_fx->settings.load().deviceTag()));
        QCOMPARE(state.companyUserId, std::optional<QString>(QStringLiteral("cu-1")));
        QVERIFY(!state.isCloud);
        // A purely local audit must not touch the team side at all, neither live sync nor
        // presence.
        QVERIFY(m_live->enteredProjects.isEmpty());
        QVERIFY(m_presence->setCurrentProjectCalls.isEmpty());
    }

    void auditWithoutAreas()
    {
        Project p;
        p.id = QStringLiteral("empty");
        p.name = QStringLiteral("Empty");
        p.deviceId = QStringLiteral("Dana_dev1");
        p.creatorName = QStringLiteral("Dana");
        m_fx->projects->createProject(p);
        // The controller is a temporary here and lives until the end of the full expression, which
        // is long enough because waitFor returns only when the build has finished.
        const ProjectDetailState state = QCoro::waitFor(controller(false, p.id)->build());
        QVERIFY(state.project);
        QVERIFY(state.areas.isEmpty());
        QVERIFY(state.fixtureCounts.isEmpty());
        QVERIFY(state.poleCounts.isEmpty());
    }

    // An area whose row cannot be read is left out and counted; the others and their counts stay.
    void unreadableAreaIsCountedNotFatal()
    {
        m_fx->seedAudit();
        // The value is written with plain SQL because it has to get past the typed model: 9 is not
        // an area type the reader accepts.
        m_fx->database.database().exec(
            QStringLiteral("UPDATE areas SET areaType = 9 WHERE id = '%1'").arg(m_fx->interiorId));
        // The expected warning must be announced before the build. It also becomes a check, since
        // the test fails if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("areas .*, column areaType")));
        const ProjectDetailState state = QCoro::waitFor(controller(false)->build());
        // Of the three seeded areas one is unreadable, which leaves 2 in the list and 1 in the
        // counter.
        QCOMPARE(state.areas.size(), 2);
        QCOMPARE(state.unreadableAreas, 1);
        QCOMPARE(state.poleCounts.value(m_fx->exteriorId), 6);
    }

    void unknownAuditLoadsWithoutAProject()
    {
        // An unknown id ends in a finished state without a project, not in an error or in endless
        // loading.
        const ProjectDetailState state
            = QCoro::waitFor(controller(false, QStringLiteral("missing"))->build());
        QVERIFY(!state.project);
        QVERIFY(!state.isLoading);
    }

    void localRefreshReadsTheDatabaseOnly()
    {
        m_fx->seedAudit();
        auto c = controller(false);
        ProjectDetailState state = QCoro::waitFor(c->build());
        // The area is added behind the controller's back, so the fourth one can appear only
        // through a new read of the database.
        m_fx->addArea(QStringLiteral("audit-1"), QStringLiteral("Roof"), AreaType::exterior);
        state = QCoro::waitFor(c->refresh(state));
        QCOMPARE(state.areas.size(), 4);
        QCOMPARE(m_live->syncAllCalls, 0);
        QVERIFY(m_live->enteredProjects.isEmpty());
    }

    void localAuditUnderASessionGoesLive()
    {
        Project p = m_fx->seedAudit();
        // The session flag is stored in the database, and the controller is still built as local.
        // It has to find the flag in the row it loads.
        p.isCollaborationActive = true;
        m_fx->projects->updateProject(p);
        auto c = controller(false);
        ProjectDetailState state = QCoro::waitFor(c->build());
        // Read from the database first, then live sync started.
        QCOMPARE(state.areas.size(), 3);
        QCOMPARE(m_live->enteredProjects, QStringList{QStringLiteral("audit-1")});
        // Going live also announces this audit as the one being viewed, exactly once.
        QCOMPARE(m_presence->setCurrentProjectCalls.size(), 1);
        QCOMPARE(
            m_presence->setCurrentProjectCalls.first(), std::optional<QString>(QStringLiteral("audit-1")));
        // The fake fills its handlers only when the full sync runs, so the refresh must wait for
        // that sync before reading them. Reading earlier would miss the cloud name and area.
        m_live->onSyncAll = [this] { fillHandlers(); };
        state = QCoro::waitFor(c->refresh(state));
        QCOMPARE(m_live->syncAllCalls, 1);
        // The handlers' single area replaces the three local ones; the lists are not merged.
        QCOMPARE(state.areas.size(), 1);
        QCOMPARE(state.poleCounts.value(QStringLiteral("c1")), 9);
        QCOMPARE(state.project->name, QStringLiteral("Cloud name"));
    }

    void cloudAuditComesFromLiveSync()
    {
        m_fx->seedAudit();
        // The handlers are filled on entering, so the build must enter the project before it reads
        // them.
        m_live->onEnter = [this] { fillHandlers(); };
        auto c = controller(true);
        const ProjectDetailState state = QCoro::waitFor(c->build());
        QVERIFY(state.isCloud);
        QVERIFY(!state.isLoading);
        // The seeded row has another name, which proves that the cloud copy is preferred even when
        // the database holds the same audit.
        QCOMPARE(state.project->name, QStringLiteral("Cloud name"));
        QCOMPARE(state.areas.size(), 1);
        QCOMPARE(state.poleCounts.value(QStringLiteral("c1")), 9);
        QCOMPARE(m_live->enteredProjects, QStringList{QStringLiteral("audit-1")});
    }

    void cloudAuditWithoutACompanyIsNotFound()
    {
        // Nothing is seeded and the fake's handlers stay unfilled, so neither source can supply a
        // project. The state must still finish loading.
        const ProjectDetailState state = QCoro::waitFor(controller(true)->build());
        QVERIFY(!state.project);
        QVERIFY(!state.isLoading);
    }

    void liveChangesReplaceTheirPart()
    {
        m_fx->seedAudit();
        auto c = controller(false);
        ProjectDetailState state = QCoro::waitFor(c->build());
        // The controller hands out a function instead of a finished state. The listener applies it
        // to its own current state, so parts changed by earlier updates are kept.
        c->listenLiveSync([&state](ProjectDetailController::Update change) { state = change(state); });
        // An empty project from the stream is ignored, so the name already shown stays.
        Q_EMIT m_live->project.projectStream(std::nullopt);
        QCOMPARE(state.project->name, QStringLiteral("Main Street Plaza"));
        Project renamed = *state.project;
        renamed.name = QStringLiteral("Renamed elsewhere");
        Q_EMIT m_live->project.projectStream(renamed);
        QCOMPARE(state.project->name, QStringLiteral("Renamed elsewhere"));
        // A project change replaces the project only; the three areas loaded before remain.
        QCOMPARE(state.areas.size(), 3);
        // The area stream carries the full list, so one area replaces three instead of being added
        // to them.
        Q_EMIT m_live->areas.areasStream({cloudArea(QStringLiteral("c1"), QStringLiteral("Only"))});
        QCOMPARE(state.areas.size(), 1);
        // The two kinds of count arrive on separate streams, and the second must not wipe out the
        // first: 3 fixtures and 4 poles both remain.
        Q_EMIT m_live->areas.fixtureCountsStream({{QStringLiteral("c1"), 3}});
        Q_EMIT m_live->areas.poleCountsStream({{QStringLiteral("c1"), 4}});
        QCOMPARE(state.fixtureCounts.value(QStringLiteral("c1")), 3);
        QCOMPARE(state.poleCounts.value(QStringLiteral("c1")), 4);
    }

    void disposeActsOnce_data()
    {
        QTest::addColumn<bool>("isCloud");
        QTest::addColumn<bool>("presenceShowsThisAudit");
        QTest::addColumn<int>("presenceClears");
        QTest::newRow("team audit being viewed") << true << true << 1;
        // The user has already moved on to another audit, so clearing presence now would erase the
        // newer entry.
        QTest::newRow("team audit, presence elsewhere") << true << false << 0;
        QTest::newRow("local audit") << false << true << 0;
    }
    void disposeActsOnce()
    {
        QFETCH(bool, isCloud);
        QFETCH(bool, presenceShowsThisAudit);
        m_fx->seedAudit();
        auto c = controller(isCloud);
        ProjectDetailState state = QCoro::waitFor(c->build());
        int updates = 0;
        c->listenLiveSync([&updates](ProjectDetailController::Update) { ++updates; });
        // This is set after the build and before disposing, because the decision depends on what
        // presence shows at the moment of disposal.
        m_presence->current.currentProjectId
            = presenceShowsThisAudit ? QStringLiteral("audit-1") : QStringLiteral("other-audit");
        // Building may already have announced the audit, so only the calls made after this point
        // are counted.
        const qsizetype callsBefore = m_presence->setCurrentProjectCalls.size();
        // The second call must do nothing: one leave and at most one presence clear are expected
        // for both together.
        c->dispose();
        c->dispose();
        QVERIFY(c->isDisposed());
        QCOMPARE(m_live->leaveProjectCalls, 1);
        QTEST(int(m_presence->setCurrentProjectCalls.size() - callsBefore), "presenceClears");
        // A late change from live sync must no longer reach the listener once the controller is
        // disposed.
        Q_EMIT m_live->areas.areasStream({});
        QCOMPARE(updates, 0);
    }

    void addAndDeleteLeaveSyncEntries()
    {
        m_fx->seedAudit();
        m_fx->queue.pending();
        // Seeding leaves entries of its own in the queue. They are removed first so that the lists
        // below hold only what the controller adds.
        for (const SyncQueueEntry& entry : m_fx->queue.pending())
            m_fx->queue.remove(entry.id);
        auto c = controller(false);
        Area added{.projectId = QStringLiteral("audit-1"),
            .name = QStringLiteral("Roof"),
            .areaType = AreaType::exterior};
        c->addArea(added);
        // The area comes first and its project second: a changed area also marks the audit as
        // changed.
        QCOMPARE(m_fx->syncEntries(),
            (QStringList{
                QStringLiteral("areas:upsert:") + added.id, QStringLiteral("projects:upsert:audit-1")}));
        for (const SyncQueueEntry& entry : m_fx->queue.pending())
            m_fx->queue.remove(entry.id);
        // The poles are counted before the area is deleted, as they are gone with it afterwards.
        const qsizetype poles = m_fx->database.polesOfArea(m_fx->exteriorId).size();
        c->deleteArea(m_fx->exteriorId);
        const QStringList entries = m_fx->syncEntries();
        // One entry for each pole, one for the area and one for the project: three poles would
        // give five entries. Poles come before their area, and the project is last.
        QCOMPARE(entries.size(), poles + 2);
        QVERIFY(entries.first().startsWith(QStringLiteral("poles:delete:")));
        QCOMPARE(entries.at(entries.size() - 2), QStringLiteral("areas:delete:") + m_fx->exteriorId);
        QCOMPARE(entries.last(), QStringLiteral("projects:upsert:audit-1"));
        QVERIFY(!m_fx->database.areaById(m_fx->exteriorId));
    }

    void familyGivesOneControllerPerArgument()
    {
        // The overrides put the fixture and the fakes in place of the real services, so
        // controllers made by the container use them.
        ProviderContainer container({localDbProvider.overrideWithValue(&m_fx->database),
            settingsStoreProvider.overrideWithValue(&m_fx->settings),
            liveSyncProvider.overrideWithValue(m_live),
            presenceServiceProvider.overrideWithValue(m_presence)});
        std::shared_ptr<ProjectDetailController> first;
        // The subscription keeps this family member alive; the listener itself has nothing to do.
        auto sub = container.listen(projectDetailControllerProvider({false, QStringLiteral("audit-1")}),
            nullptr, [](const std::shared_ptr<ProjectDetailController>&) {});
        first = container.read(projectDetailControllerProvider({false, QStringLiteral("audit-1")}));
        // An equal argument must give the same object, otherwise two readers of one audit would
        // each hold their own controller.
        QCOMPARE(container.read(projectDetailControllerProvider({false, QStringLiteral("audit-1")})), first);
        // The cloud flag is part of the argument, so the same audit id gives a second controller.
        auto other = container.read(projectDetailControllerProvider({true, QStringLiteral("audit-1")}));
        QVERIFY(other != first);
        QVERIFY(first->isCloud() == false && other->isCloud());
        // When nothing holds the member any more, its controller is disposed.
        sub = {};
        // Dropping the subscription only makes the member unused; this call clears it out. The
        // test's own pointer keeps the object in memory, so its disposed flag can still be read.
        container.disposeUnused();
        QVERIFY(first->isDisposed());
    }
};

QTEST_GUILESS_MAIN(TestProjectDetailController)
#include "tst_projectdetailcontroller.moc"
