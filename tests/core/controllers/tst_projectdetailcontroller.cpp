/*
 * Drives ProjectDetailController against a seeded database and fake live sync, presence and sync
 * services, and checks the state it shows, the queue entries it writes and the calls it makes. A
 * typical test seeds the audit, empties the queue, sets hooks on the live fake, loads a controller
 * and then emits a stream or runs an action. Hooks fill the fake's handlers when the audit is
 * entered or pulled, while streams push values straight at the controller. The queue is what marks
 * a row as unsent, so clearing it stands for a finished push and decides whether the device's or
 * the cloud's values are expected.
 */
#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "core/controllers/ProjectDetailController.h"
#include "core/database/Database.h"
#include "core/database/Statement.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/CoreProviders.h"
#include "core/services/LiveSessionService.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/SettingsStore.h"
#include "support/AuditFixture.h"
#include "support/RowKeys.h"
#include "support/services/AuditServices.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakePresenceService.h"
#include "support/services/FakeSyncEngine.h"

namespace {

// Sets just the id, audit, name and type. The creation time stays at its default, so a test that
// depends on the order of areas has to set createdAt itself.
Area cloudArea(const QString& id, const QString& name)
{
    return Area{
        .id = id, .projectId = QStringLiteral("audit-1"), .name = name, .areaType = AreaType::exterior};
}

// Keeps the order of the state's list, so comparing the result with an expected list checks the
// sorting as well as the names.
QStringList areaNames(const ProjectDetailState& state)
{
    QStringList names;
    for (const Area& area : state.areas)
        names << area.name;
    return names;
}

} // namespace

// The fixture and the fakes reached as m_fx, m_live, m_presence and m_engine are members of the
// second base. They are set in init by pointAt and belong to the services object of the running
// test, so nothing may keep them beyond it.
class TestProjectDetailController : public QObject, AuditServiceMembers
{
    Q_OBJECT

    std::unique_ptr<AuditServices> m_services;
    // Its address goes to the services, which append the calls they record. Tests clear it after
    // loading when they want to compare just the calls of one action.
    QStringList m_log;

    // Builds a controller without loading it, so a test can still look at the first loading state
    // or time the load itself. The id is a parameter for the audits that are empty or do not
    // exist.
    std::unique_ptr<ProjectDetailController> controller(
        bool isCloud, const QString& id = QStringLiteral("audit-1"))
    {
        ProjectDetailController::Dependencies deps;
        deps.database = &m_fx->database;
        deps.areas = m_fx->areas;
        deps.projects = m_fx->projects;
        deps.settings = &m_fx->settings;
        deps.liveSync = m_services->live;
        deps.presence = m_services->presence;
        deps.syncEngine = m_services->engine;
        deps.photos = m_services->photos;
        // The lambda asks the fixture for the company scope whenever it is called, so a sign-in
        // arranged after this point is still seen. It reaches the fixture through the test object,
        // which outlives the controllers made in a test.
        deps.sessions = std::make_shared<LiveSessionService>([this] { return m_fx->company.scope(); },
            m_fx->projects, m_fx->database, LiveSessionService::ownerCheckOf(m_fx->settings));
        // Short enough for a hung cloud to be given up on within a test: the hanging tests delay
        // answers by 20 seconds, and the limit they set on their own elapsed time is 1000 ms.
        deps.cloudWait = std::chrono::milliseconds(100);
        return std::make_unique<ProjectDetailController>(id, isCloud, deps);
    }

    // Runs the event loop until load has finished. A cloud read that is still hanging may outlast
    // it, so tests of that case poll the state afterwards.
    std::unique_ptr<ProjectDetailController> loaded(bool isCloud)
    {
        auto c = controller(isCloud);
        QCoro::waitFor(c->load());
        return c;
    }

    // A cloud audit as the live handlers hold it after entering.
    void fillHandlers()
    {
        // Falls back to a blank project when nothing is seeded, so the hook does not fail on an
        // empty database. With the seeded audit the other fields stay as stored and just the name
        // tells the cloud's copy from the device's.
        Project cloud = m_fx->database.projectById(QStringLiteral("audit-1")).value_or(Project{});
        cloud.name = QStringLiteral("Cloud name");
        m_live->project.value = cloud;
        // One area with 9 poles stands against the three seeded ones, so the number of areas is
        // enough to tell which source a state came from.
        m_live->areas.list = {cloudArea(QStringLiteral("c1"), QStringLiteral("Cloud lot"))};
        m_live->areas.poles = {{QStringLiteral("c1"), 9}};
        m_live->areas.fixtures = {};
    }

    // The seeded audit as a team audit of Sam's, open to team edits under a live session; live sync hands
    // out the stored rows at each pull, as the cloud would after a push.
    void shareWithTheTeam()
    {
        // Dereferences the stored audit without a check, so the audit has to be seeded first.
        Project p = *m_fx->database.projectById(QStringLiteral("audit-1"));
        p.deviceId = QStringLiteral("Sam_dev9");
        p.creatorName = QStringLiteral("Sam");
        p.allowTeamEditing = true;
        p.isCollaborationActive = true;
        m_fx->projects->updateProjectRow(p);
        // Reads the database when the hook runs, not when it is set, so a change written between
        // two pulls is part of the later one.
        m_live->onEnter = [this] {
            m_live->project.value = m_fx->database.projectById(QStringLiteral("audit-1"));
            m_live->areas.list = m_fx->database.areasOfProject(QStringLiteral("audit-1"));
        };
        // This is a copy of the hook. A test that later replaces onEnter has to replace onSyncAll
        // too, or pulls go on handing out the stored rows.
        m_live->onSyncAll = m_live->onEnter;
    }

private Q_SLOTS:
    // Qt Test runs this before each test and each data row, so no hook, delay or call count
    // carries over. The services must exist before pointAt can aim the inherited pointers at them.
    void init()
    {
        m_log.clear();
        m_services = std::make_unique<AuditServices>(false, &m_log);
        pointAt(*m_services);
    }

    // Runs after the test function has returned, when its local controllers are already gone, so
    // none of them is left with a pointer into the destroyed services.
    void cleanup() { m_services.reset(); }

    void localAuditComesFromTheDatabase()
    {
        m_fx->seedAudit();
        auto c = controller(false);
        QVERIFY(c->state().isLoading);
        QSignalSpy changed(c.get(), &ProjectDetailController::changed);
        QCoro::waitFor(c->load());
        // The whole load is announced once, with the project, areas and totals already in place,
        // so a view never has to draw a half-filled state.
        QCOMPARE(changed.size(), 1);
        const ProjectDetailState& state = c->state();
        QVERIFY(!state.isLoading);
        QCOMPARE(state.project->name, QStringLiteral("Main Street Plaza"));
        QCOMPARE(areaNames(state),
            (QStringList{QStringLiteral("Lobby and Offices"), QStringLiteral("North Parking Lot"),
                QStringLiteral("Main Electrical Room")}));
        QCOMPARE(state.fixtureCounts.value(m_fx->interiorId), 12);
        QCOMPARE(state.poleCounts.value(m_fx->exteriorId), 6);
        // The default of -1 tells a stored zero from a missing key: an area without fixtures must
        // have its own entry of 0.
        QCOMPARE(state.fixtureCounts.value(m_fx->panelId, -1), 0);
        QCOMPARE(state.deviceTag, std::optional<QString>(m_fx->settings.load().deviceTag()));
        QCOMPARE(state.companyUserId, std::optional<QString>(QStringLiteral("cu-1")));
        QVERIFY(!state.isCloud);
        // A local audit without a session must neither enter live sync nor tell the team what is
        // being viewed.
        QVERIFY(m_live->enteredProjects.isEmpty());
        QVERIFY(m_presence->setCurrentProjectCalls.isEmpty());
    }

    // An audit that exists but has no areas still loads its project; the area list and both totals
    // are empty, which a view must not take for a missing audit.
    void auditWithoutAreas()
    {
        Project p;
        p.id = QStringLiteral("empty");
        p.name = QStringLiteral("Empty");
        p.deviceId = QStringLiteral("Dana_dev1");
        p.creatorName = QStringLiteral("Dana");
        m_fx->projects->createProject(p);
        auto c = controller(false, p.id);
        QCoro::waitFor(c->load());
        QVERIFY(c->state().project);
        QVERIFY(c->state().areas.isEmpty());
        QVERIFY(c->state().fixtureCounts.isEmpty());
        QVERIFY(c->state().poleCounts.isEmpty());
    }

    // An area whose row cannot be read is left out and counted; the others and their counts stay.
    void unreadableAreaIsCountedNotFatal()
    {
        m_fx->seedAudit();
        // Written straight to the table, since the value 9 has to get past the typed Area. Of the
        // three seeded areas two are then read and one is counted as unreadable.
        m_fx->database.database().exec(
            QStringLiteral("UPDATE areas SET areaType = 9 WHERE id = '%1'").arg(m_fx->interiorId));
        // Has to be registered before the load that logs it. It also makes the test fail if the
        // warning never comes, so the broken column must be reported and not just skipped.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("areas .*, column areaType")));
        auto c = loaded(false);
        QCOMPARE(c->state().areas.size(), 2);
        QCOMPARE(c->state().unreadableAreas, 1);
        QCOMPARE(c->state().poleCounts.value(m_fx->exteriorId), 6);
    }

    // Loading ends even though nothing was found. No project together with isLoading false is how
    // a missing audit differs from one still being read.
    void unknownAuditLoadsWithoutAProject()
    {
        auto c = controller(false, QStringLiteral("missing"));
        QCoro::waitFor(c->load());
        QVERIFY(!c->state().project);
        QVERIFY(!c->state().isLoading);
    }

    void localRefreshReadsTheDatabaseOnly()
    {
        m_fx->seedAudit();
        auto c = loaded(false);
        // Added behind the controller's back, so the fourth area can reach the state only by a new
        // read of the database.
        m_fx->addArea(QStringLiteral("audit-1"), QStringLiteral("Roof"), AreaType::exterior);
        QCoro::waitFor(c->refresh());
        QCOMPARE(c->state().areas.size(), 4);
        QCOMPARE(m_live->syncAllCalls, 0);
        QVERIFY(m_live->enteredProjects.isEmpty());
    }

    void localAuditUnderASessionGoesLive()
    {
        Project p = m_fx->seedAudit();
        p.isCollaborationActive = true;
        m_fx->projects->updateProject(p);
        // Updating the project queued it, and a queued change keeps the device's values on screen.
        // Without this the later check for the cloud's name would still find the local one.
        clearQueue();
        auto c = loaded(false);
        // Read from the database first, then live sync started.
        QCOMPARE(c->state().areas.size(), 3);
        QCOMPARE(m_live->enteredProjects, QStringList{QStringLiteral("audit-1")});
        QCOMPARE(m_presence->setCurrentProjectCalls.size(), 1);
        QCOMPARE(
            m_presence->setCurrentProjectCalls.first(), std::optional<QString>(QStringLiteral("audit-1")));
        // Set after the load, so the three areas seen so far came from the database and the single
        // one after the refresh can come only from the pull.
        m_live->onSyncAll = [this] { fillHandlers(); };
        QCoro::waitFor(c->refresh());
        QCOMPARE(m_live->syncAllCalls, 1);
        QCOMPARE(c->state().areas.size(), 1);
        QCOMPARE(c->state().poleCounts.value(QStringLiteral("c1")), 9);
        QCOMPARE(c->state().project->name, QStringLiteral("Cloud name"));
    }

    void cloudAuditComesFromLiveSync()
    {
        m_fx->seedAudit();
        clearQueue();
        // The audit is stored here with three areas and another name, so the one area and the
        // cloud's name prove that the handlers' values replaced the device's.
        m_live->onEnter = [this] { fillHandlers(); };
        auto c = loaded(true);
        const ProjectDetailState& state = c->state();
        QVERIFY(state.isCloud);
        QVERIFY(!state.isLoading);
        QCOMPARE(state.project->name, QStringLiteral("Cloud name"));
        QCOMPARE(state.areas.size(), 1);
        QCOMPARE(state.poleCounts.value(QStringLiteral("c1")), 9);
        QCOMPARE(m_live->enteredProjects, QStringList{QStringLiteral("audit-1")});
    }

    // Nothing is stored and no hook fills the handlers on entering. The load must still come to an
    // end, leaving no project instead of a lasting loading view.
    void cloudAuditWithoutACompanyIsNotFound()
    {
        auto c = loaded(true);
        QVERIFY(!c->state().project);
        QVERIFY(!c->state().isLoading);
    }

    void liveChangesReplaceTheirPart()
    {
        m_fx->seedAudit();
        clearQueue();
        auto c = loaded(false);
        QSignalSpy changed(c.get(), &ProjectDetailController::changed);
        // An empty project on the stream is ignored: it neither clears the project on screen nor
        // emits changed. A view would otherwise fall back to its missing page while an audit is
        // open.
        Q_EMIT m_live->project.projectStream(std::nullopt);
        QCOMPARE(c->state().project->name, QStringLiteral("Main Street Plaza"));
        QCOMPARE(changed.size(), 0);
        Project renamed = *c->state().project;
        renamed.name = QStringLiteral("Renamed elsewhere");
        Q_EMIT m_live->project.projectStream(renamed);
        QCOMPARE(c->state().project->name, QStringLiteral("Renamed elsewhere"));
        // Each stream replaces its own part alone, so a new project leaves the three areas as they
        // were.
        QCOMPARE(c->state().areas.size(), 3);
        Q_EMIT m_live->areas.areasStream({cloudArea(QStringLiteral("c1"), QStringLiteral("Only"))});
        QCOMPARE(c->state().areas.size(), 1);
        Q_EMIT m_live->areas.fixtureCountsStream({{QStringLiteral("c1"), 3}});
        Q_EMIT m_live->areas.poleCountsStream({{QStringLiteral("c1"), 4}});
        QCOMPARE(c->state().fixtureCounts.value(QStringLiteral("c1")), 3);
        QCOMPARE(c->state().poleCounts.value(QStringLiteral("c1")), 4);
        // One signal for each value that was taken: project, areas, fixture totals and pole
        // totals. The ignored empty project adds none.
        QCOMPARE(changed.size(), 4);
    }

    // The area list's model follows each new state row by row: a renamed area and a new total are
    // changes of their own rows, a gone area a removed row, never a reset.
    void theAreaRowsFollowTheState()
    {
        m_fx->seedAudit();
        clearQueue();
        auto c = loaded(false);
        QAbstractItemModel* rows = c->areaRows();
        // Checks the model's consistency at each of its signals and reports a breach as a failure
        // of this test, so it must be attached before the rows change.
        QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto ids = [](const QList<Area>& areas) {
            QStringList out;
            for (const Area& area : areas)
                out << area.id;
            return out;
        };
        QCOMPARE(rowKeys(rows), ids(c->state().areas));
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);

        // From rows A, B, C the stream delivers a renamed A and C. That must give one dataChanged
        // at row 0 and one removal, while C moves up without a change of its own.
        QList<Area> cloud = c->state().areas;
        cloud[0].name = QStringLiteral("Renamed by the team");
        cloud.removeAt(1);
        Q_EMIT m_live->areas.areasStream(cloud);
        QCOMPARE(rowKeys(rows), ids(cloud));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(c->areaRow(cloud.at(0).id)->area.name, QStringLiteral("Renamed by the team"));
        QCOMPARE(removed.size(), 1);

        // The totals again, one of them higher.
        QHash<QString, int> counts;
        // Takes over the totals now shown, so that sending the whole table again differs in one
        // entry.
        for (const Area& area : std::as_const(cloud))
            counts.insert(area.id, int(c->areaRow(area.id)->fixtures));
        // The second remaining row is the panel room, whose total goes from 0 to 7. The lobby's
        // total is sent again unchanged and must not cause a signal.
        const int raised = counts.value(cloud.at(1).id) + 7;
        counts.insert(cloud.at(1).id, raised);
        Q_EMIT m_live->areas.fixtureCountsStream(counts);
        QCOMPARE(changed.size(), 2);
        // The spy goes on counting, so index 1 is the second change. Its first and last cell both
        // lie in row 1, which proves that the signal does not span the unchanged row above.
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(1).at(1).toModelIndex().row(), 1);
        QCOMPARE(c->areaRow(cloud.at(1).id)->fixtures, raised);
        QVERIFY(reset.isEmpty());
    }

    // Under a live session the audit and its areas come from the cloud, which holds only what this device
    // sent: what it changed, made or deleted since stays on screen as it is here.
    void unsentChangesStayOnScreen()
    {
        Project p = m_fx->seedAudit();
        p.isCollaborationActive = true;
        m_fx->projects->updateProject(p);
        clearQueue();
        // Taken while the queue is empty, so these rows are what both sides agree on before either
        // of them makes a change.
        const QList<Area> sent = m_fx->database.areasOfProject(QStringLiteral("audit-1"));
        QCOMPARE(sent.size(), 3);
        auto c = loaded(false);

        // The four local writes go through the repositories, which queue them. A row changed
        // directly in the database would not count as unsent and would give way to the cloud's.
        m_fx->projects->updateProject(p.copyWith({.name = QStringLiteral("Renamed here")}));
        m_fx->areas->saveArea(sent.at(0).copyWith({.name = QStringLiteral("Lobby, renamed here")}));
        m_fx->areas->deleteArea(sent.at(1).id);
        Area added = cloudArea(QStringLiteral("added-here"), QStringLiteral("Added here"));
        // The times a minute and two minutes ahead put this area after the seeded ones and before
        // the team's, which fixes the order of the expected list.
        added.createdAt = QDateTime::currentDateTime().addSecs(60);
        m_fx->areas->createArea(added);
        // The cloud's rows: what was sent, one row changed by the team and an area made by the team.
        Area teams = cloudArea(QStringLiteral("c1"), QStringLiteral("Made by the team"));
        teams.createdAt = QDateTime::currentDateTime().addSecs(120);
        QList<Area> cloud = sent;
        cloud[0].name = QStringLiteral("Lobby, renamed by the team");
        cloud[2].name = QStringLiteral("Panel, renamed by the team");
        cloud << teams;
        Project theirs = p.copyWith({.name = QStringLiteral("Renamed by the team")});

        Q_EMIT m_live->areas.areasStream(cloud);
        Q_EMIT m_live->project.projectStream(theirs);
        // Row 0 was changed on both sides and the device wins; row 1 was deleted here and stays
        // away although the cloud still lists it; row 2 was changed by the team alone and takes
        // their name. The areas made here and by the team follow.
        const QStringList expected{QStringLiteral("Lobby, renamed here"),
            QStringLiteral("Panel, renamed by the team"), QStringLiteral("Added here"),
            QStringLiteral("Made by the team")};
        QCOMPARE(areaNames(c->state()), expected);
        QCOMPARE(c->state().project->name, QStringLiteral("Renamed here"));

        // The same when a pull hands over the cloud's values.
        m_live->onSyncAll = [&] {
            m_live->areas.list = cloud;
            m_live->project.value = theirs;
        };
        // The hook refers to the local lists by reference, so the pull has to be over before this
        // function returns.
        QCoro::waitFor(c->refresh());
        QCOMPARE(areaNames(c->state()), expected);
        QCOMPARE(c->state().project->name, QStringLiteral("Renamed here"));

        // Once sent, the cloud's rows are shown as they come.
        clearQueue();
        Q_EMIT m_live->areas.areasStream(cloud);
        Q_EMIT m_live->project.projectStream(theirs);
        QCOMPARE(areaNames(c->state()).first(), QStringLiteral("Lobby, renamed by the team"));
        // Four areas again, but not the same four: the one deleted here is back, because the cloud
        // still lists it, and the one added here is gone, because the cloud does not.
        QCOMPARE(c->state().areas.size(), 4);
        QCOMPARE(c->state().project->name, QStringLiteral("Renamed by the team"));
    }

    // The last column is the number of presence calls made by both dispose calls together. It is 1
    // when presence still names this audit and 0 when the user has moved on, so closing a page
    // late cannot wipe the newer one.
    void disposeActsOnce_data()
    {
        QTest::addColumn<bool>("isCloud");
        QTest::addColumn<bool>("presenceShowsThisAudit");
        QTest::addColumn<int>("presenceClears");
        QTest::newRow("team audit being viewed") << true << true << 1;
        QTest::newRow("team audit, presence elsewhere") << true << false << 0;
        // One's own audit in a live session is shown to the team as viewed too.
        QTest::newRow("own audit being viewed") << false << true << 1;
        QTest::newRow("own audit, presence elsewhere") << false << false << 0;
    }
    void disposeActsOnce()
    {
        QFETCH(bool, isCloud);
        QFETCH(bool, presenceShowsThisAudit);
        m_fx->seedAudit();
        auto c = loaded(isCloud);
        QSignalSpy changed(c.get(), &ProjectDetailController::changed);
        m_presence->current.currentProjectId
            = presenceShowsThisAudit ? QStringLiteral("audit-1") : QStringLiteral("other-audit");
        // Loading may have set the presence already, so the calls made by dispose are counted as a
        // difference.
        const qsizetype callsBefore = m_presence->setCurrentProjectCalls.size();
        c->dispose();
        c->dispose();
        QVERIFY(c->isDisposed());
        // Two dispose calls give one leave. A second one could otherwise pull live sync away from
        // an audit opened in the meantime.
        QCOMPARE(m_live->leaveProjectCalls, 1);
        QTEST(int(m_presence->setCurrentProjectCalls.size() - callsBefore), "presenceClears");
        // A closed audit neither takes live values nor pulls again.
        Q_EMIT m_live->areas.areasStream({});
        const int pulls = m_live->syncAllCalls;
        QCoro::waitFor(c->refresh());
        QCOMPARE(m_live->syncAllCalls, pulls);
        // The spy was there before dispose, so this also shows that closing itself emits nothing.
        QCOMPARE(changed.size(), 0);
    }

    // Each flow writes locally with its queue entries and is on screen at once; a shared audit's push is
    // started behind it and never waited for (here it hangs), and a local audit without a session is
    // left to the next sync run.
    void flowsShowTheWriteWithoutWaitingForThePush_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<bool>("shared");
        // Four flows, each for a local and a shared audit, make eight rows.
        for (const char* flow : {"add", "delete", "complete", "save"}) {
            QTest::addRow("%s, local audit", flow) << QString::fromLatin1(flow) << false;
            QTest::addRow("%s, shared audit", flow) << QString::fromLatin1(flow) << true;
        }
    }
    void flowsShowTheWriteWithoutWaitingForThePush()
    {
        QFETCH(QString, flow);
        QFETCH(bool, shared);
        m_fx->seedAudit();
        // Sharing has to come before the load, which enters the audit and takes the rows the hook
        // hands out.
        if (shared)
            shareWithTheTeam();
        auto c = loaded(shared);
        // Loading and sharing may leave entries and calls behind. With both lists emptied, what is
        // found at the end belongs to the flow.
        clearQueue();
        m_log.clear();
        // A push now takes 20 seconds, so a flow that waited for it would go far past the limit of
        // 1000 ms.
        m_engine->runTime = std::chrono::seconds(20);
        QSignalSpy changed(c.get(), &ProjectDetailController::changed);
        QElapsedTimer clock;
        clock.start();

        QString entry;
        if (flow == QLatin1String("add")) {
            const Area roof{.projectId = QStringLiteral("audit-1"),
                .name = QStringLiteral("Roof"),
                .areaType = AreaType::exterior};
            QCoro::waitFor(c->addArea(roof));
            QVERIFY(areaNames(c->state()).contains(QStringLiteral("Roof")));
            // Built from the id of the value handed in, so addArea has to store and queue the area
            // under that same id.
            entry = QStringLiteral("areas:upsert:") + roof.id;
        } else if (flow == QLatin1String("delete")) {
            QCoro::waitFor(c->deleteArea(m_fx->panelId));
            QVERIFY(!areaNames(c->state()).contains(QStringLiteral("Main Electrical Room")));
            QVERIFY(!m_fx->database.areaById(m_fx->panelId));
            entry = QStringLiteral("areas:delete:") + m_fx->panelId;
        } else if (flow == QLatin1String("complete")) {
            QCoro::waitFor(c->complete());
            QCOMPARE(c->state().project->status, AuditStatus::completed);
            entry = QStringLiteral("projects:upsert:audit-1");
        } else {
            QCoro::waitFor(
                c->saveProject(c->state().project->copyWith({.name = QStringLiteral("Plaza East")})));
            QCOMPARE(c->state().project->name, QStringLiteral("Plaza East"));
            entry = QStringLiteral("projects:upsert:audit-1");
        }
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(m_fx->syncEntries().contains(entry), qPrintable(m_fx->syncEntries().join(u',')));
        QCOMPARE(changed.size(), 1);
        // The shared audit starts exactly one sync run per flow, the local one none. Comparing the
        // whole log also catches an unexpected call to another recorded service.
        QCOMPARE(m_log, shared ? QStringList{QStringLiteral("syncEngine.syncNow")} : QStringList());
    }

    void deleteQueuesTheAreasContents()
    {
        m_fx->seedAudit();
        auto c = loaded(false);
        clearQueue();
        // Counted before the delete, when the rows still exist. These are pole rows, not their
        // quantities, because each row gets a queue entry of its own.
        const qsizetype poles = m_fx->database.polesOfArea(m_fx->exteriorId).size();
        QCoro::waitFor(c->deleteArea(m_fx->exteriorId));
        const QStringList entries = m_fx->syncEntries();
        // With n pole rows the queue holds n pole deletes, then the area's delete, then the
        // audit's upsert. The contents go first so that no pole is sent for an area that is
        // already gone.
        QCOMPARE(entries.size(), poles + 2);
        QVERIFY(entries.first().startsWith(QStringLiteral("poles:delete:")));
        QCOMPARE(entries.at(entries.size() - 2), QStringLiteral("areas:delete:") + m_fx->exteriorId);
        QCOMPARE(entries.last(), QStringLiteral("projects:upsert:audit-1"));
    }

    void addAreaQueuesOnlyItsPanelPhotos()
    {
        m_fx->seedAudit();
        auto c = loaded(false);
        Area panel{.projectId = QStringLiteral("audit-1"),
            .name = QStringLiteral("Panel B"),
            .areaType = AreaType::electricalPanel};
        // Two panel photos and one room photo: exactly the first two may reach the upload queue.
        panel.panelPhotoUrls = {QStringLiteral("/p/one.jpg"), QStringLiteral("/p/two.jpg")};
        panel.photoUrls = {QStringLiteral("/p/room.jpg")};
        QCoro::waitFor(c->addArea(panel));
        Statement rows = m_fx->database.database().prepare(QStringLiteral(
            "SELECT localPath, areaId, assetId, assetType, projectId FROM photo_upload_queue ORDER BY id"));
        QStringList queued;
        while (rows.step())
            queued << QStringList{rows.text(0), rows.text(1), rows.text(2), rows.text(3), rows.text(4)}.join(
                u' ');
        // The panel is both the area and the asset of its photos, so its id appears twice,
        // followed by the asset type and the audit.
        const QString tail = u' ' + panel.id + u' ' + panel.id + QStringLiteral(" panel audit-1");
        QCOMPARE(
            queued, (QStringList{QStringLiteral("/p/one.jpg") + tail, QStringLiteral("/p/two.jpg") + tail}));
    }

    // The audit this device holds opens from it at once, and stays editable, whatever the cloud does: a
    // refused read is told at once, one that hangs once the wait is over; the failure page never shows.
    void theDeviceCopyOpensWhateverTheCloudDoes_data()
    {
        QTest::addColumn<bool>("teamAudit");
        QTest::addColumn<bool>("hung");
        QTest::newRow("own audit in a live session, cloud refusing") << false << false;
        QTest::newRow("own audit in a live session, cloud hung") << false << true;
        QTest::newRow("stored team audit, cloud refusing") << true << false;
        QTest::newRow("stored team audit, cloud hung") << true << true;
    }
    void theDeviceCopyOpensWhateverTheCloudDoes()
    {
        QFETCH(bool, teamAudit);
        QFETCH(bool, hung);
        Project p = m_fx->seedAudit();
        if (teamAudit) {
            shareWithTheTeam();
        } else {
            p.isCollaborationActive = true;
            m_fx->projects->updateProject(p);
        }
        // With an empty queue the three seeded areas count as sent. The answered retry at the end
        // can then drop them and keep just the new one.
        clearQueue();
        const auto refuse = [] { throw std::runtime_error("Connection refused"); };
        // A hung cloud needs no hook, since the answer delay alone holds it up; a refusing one
        // throws as soon as it is entered or pulled.
        m_live->onEnter = hung ? std::function<void()>() : refuse;
        m_live->onSyncAll = m_live->onEnter;
        if (hung)
            m_live->answerDelay = std::chrono::seconds(20);
        auto c = controller(teamAudit);
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(c->load());
        // The load must return from the stored copy without waiting for the 20-second answer.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!c->state().isLoading);
        QCOMPARE(c->state().project->name, QStringLiteral("Main Street Plaza"));
        QCOMPARE(c->state().areas.size(), 3);
        QCOMPARE(c->state().poleCounts.value(m_fx->exteriorId), 6);
        using Read = ProjectDetailState::CloudRead;
        // The outcome of the cloud read can arrive after load has returned, so it is polled: a
        // refusal at once, a hang after the 100 ms wait.
        QTRY_COMPARE(c->state().cloudRead, hung ? Read::notAnswering : Read::failed);

        const Area roof{.projectId = QStringLiteral("audit-1"),
            .name = QStringLiteral("Roof"),
            .areaType = AreaType::exterior};
        QCoro::waitFor(c->addArea(roof));
        QVERIFY(areaNames(c->state()).contains(QStringLiteral("Roof")));
        QVERIFY(m_fx->syncEntries().contains(QStringLiteral("areas:upsert:") + roof.id));

        // A retry that the cloud answers clears the notice and shows its rows, with the area made here
        // and not sent yet.
        m_live->answerDelay = {};
        // Entering and pulling both get the answer, so the result does not depend on which of them
        // the retry uses.
        m_live->onEnter = [this] { fillHandlers(); };
        m_live->onSyncAll = m_live->onEnter;
        QCoro::waitFor(c->refresh());
        QCOMPARE(c->state().cloudRead, Read::answered);
        const QStringList names = areaNames(c->state());
        // One area from the cloud plus the unsent one made here gives two; the seeded areas are
        // gone because the cloud does not list them.
        QCOMPARE(names.size(), 2);
        QVERIFY(names.contains(QStringLiteral("Cloud lot")) && names.contains(QStringLiteral("Roof")));
        QCOMPARE(c->state().poleCounts.value(QStringLiteral("c1")), 9);
    }

    // A team audit this device never stored can only come from the cloud: its loading view lasts until
    // the cloud answers, fails, or the wait is over, and a retry reads it again.
    void aTeamAuditNeverStoredWaitsBoundedly_data()
    {
        QTest::addColumn<QString>("cloud");
        QTest::newRow("answering") << "answering";
        QTest::newRow("refusing") << "refusing";
        QTest::newRow("hung") << "hung";
    }
    void aTeamAuditNeverStoredWaitsBoundedly()
    {
        QFETCH(QString, cloud);
        const auto answer = [this] {
            Project theirs;
            theirs.id = QStringLiteral("audit-1");
            theirs.name = QStringLiteral("Cloud name");
            m_live->project.value = theirs;
            m_live->areas.list = {cloudArea(QStringLiteral("c1"), QStringLiteral("Cloud lot"))};
        };
        if (cloud == QLatin1String("answering"))
            m_live->onEnter = answer;
        else if (cloud == QLatin1String("refusing"))
            m_live->onEnter = [] { throw std::runtime_error("Connection refused"); };
        else
            m_live->answerDelay = std::chrono::seconds(20);
        auto c = controller(true);
        QCoro::waitFor(c->load());
        using Read = ProjectDetailState::CloudRead;
        if (cloud == QLatin1String("answering")) {
            QVERIFY(!c->state().isLoading);
            QCOMPARE(c->state().project->name, QStringLiteral("Cloud name"));
            QCOMPARE(c->state().cloudRead, Read::answered);
            return;
        }
        // Load returns while the answer is still due, and the loading view stays up. A refusal is
        // not checked at this point, as its loading may already be over.
        if (cloud == QLatin1String("hung"))
            QVERIFY(c->state().isLoading);
        QTRY_VERIFY(!c->state().isLoading);
        // Without a stored copy there is nothing to fall back on, so giving up leaves no project
        // and the reason in cloudRead.
        QVERIFY(!c->state().project);
        QCOMPARE(c->state().cloudRead, cloud == QLatin1String("hung") ? Read::notAnswering : Read::failed);

        m_live->answerDelay = {};
        m_live->onEnter = answer;
        QCoro::waitFor(c->refresh());
        // The first attempt counts as an entry although it brought nothing. The retry enters the
        // audit again instead of pulling from one that was never opened.
        QCOMPARE(m_live->enteredProjects.size(), 2);
        QCOMPARE(c->state().project->name, QStringLiteral("Cloud name"));
        QCOMPARE(c->state().cloudRead, Read::answered);
    }

    // A team audit edited here while the cloud cannot be reached: the area's total is the device's, not
    // the cloud's older one, until the change is sent.
    void anUnsentChangeCountsAsTheDeviceHoldsIt()
    {
        m_fx->seedAudit();
        shareWithTheTeam();
        m_live->onEnter = [this] {
            m_live->project.value = m_fx->database.projectById(QStringLiteral("audit-1"));
            m_live->areas.list = m_fx->database.areasOfProject(QStringLiteral("audit-1"));
            // The cloud says 7 where the device holds 12, so the total on screen tells which of
            // the two was used.
            m_live->areas.fixtures = {{m_fx->interiorId, 7}};
            m_live->areas.poles = {{m_fx->exteriorId, 6}};
        };
        m_live->onSyncAll = m_live->onEnter;
        clearQueue();
        auto c = loaded(true);
        QCOMPARE(c->state().fixtureCounts.value(m_fx->interiorId), 7);

        Fixture edited = m_fx->database.fixturesOfArea(m_fx->interiorId).first();
        edited.quantity += 1;
        m_fx->fixtures.updateFixture(edited);
        // The device's total after the edit, 12 + 1 = 13, read back from the database so that the
        // check follows the stored rows.
        const qint64 stored = m_fx->database.fixtureQuantityOfArea(m_fx->interiorId);
        // From here the refresh fails, and the new total can come only from the device.
        m_live->onSyncAll = [] { throw std::runtime_error("Connection refused"); };
        QCoro::waitFor(c->refresh());
        QCOMPARE(c->state().fixtureCounts.value(m_fx->interiorId), stored);
        // The cloud repeats its older 7 while the edit is still queued; it must not push the total
        // back.
        Q_EMIT m_live->areas.fixtureCountsStream({{m_fx->interiorId, 7}});
        QCOMPARE(c->state().fixtureCounts.value(m_fx->interiorId), stored);
        // The device's total is used just for the area with the unsent change; the lot keeps the
        // cloud's number.
        QCOMPARE(c->state().poleCounts.value(m_fx->exteriorId), 6);

        // Sent: the cloud's total again.
        clearQueue();
        // 8 differs from both the earlier 7 and the device's 13, so neither an old value nor the
        // local one can pass.
        Q_EMIT m_live->areas.fixtureCountsStream({{m_fx->interiorId, 8}});
        QCOMPARE(c->state().fixtureCounts.value(m_fx->interiorId), 8);

        // A pole deleted here and not sent: its row, which named the lot, is gone, and the lot's total is
        // the device's all the same.
        m_fx->poles.deletePole(m_fx->database.polesOfArea(m_fx->exteriorId).first().id);
        Q_EMIT m_live->areas.poleCountsStream({{m_fx->exteriorId, 6}});
        QCOMPARE(c->state().poleCounts.value(m_fx->exteriorId),
            m_fx->database.poleQuantityOfArea(m_fx->exteriorId));
        // Makes sure the delete really lowered the device's total; otherwise the check above would
        // also hold for the cloud's 6.
        QVERIFY(c->state().poleCounts.value(m_fx->exteriorId) < 6);
    }

    void startLiveSession_data() { AuditFixture::addLiveSessionStartRows(); }
    void startLiveSession()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, cloudRefuses);
        QFETCH(bool, started);
        m_fx->seedAudit();
        // Arranges the sign-in and the cloud's answer for the row before the controller is loaded,
        // so the start meets them as they would be in use.
        m_fx->readyLiveSessionStart(signedIn, cloudRefuses);
        auto c = loaded(false);
        QCOMPARE(QCoro::waitFor(c->startLiveSession()), started);
        const Project stored = *m_fx->database.projectById(QStringLiteral("audit-1"));
        // The stored row, the state on screen and the result must agree. A start that fails leaves
        // the audit without a session and queues nothing to send.
        QCOMPARE(stored.isCollaborationActive, started);
        QCOMPARE(c->state().project->isCollaborationActive, started);
        QCOMPARE(m_fx->syncEntries(),
            started ? QStringList{QStringLiteral("projects:upsert:audit-1")} : QStringList());
        if (started)
            QVERIFY(stored.activeCollaborationId);
    }

    void endLiveSessionTakesOverTheCloudRow()
    {
        Project local = m_fx->seedAudit();
        local.isCollaborationActive = true;
        local.activeCollaborationId = QStringLiteral("1765000000000");
        m_fx->projects->updateProjectRow(local);
        // The cloud's copy differs by its name, so finding that name in the database afterwards
        // proves that its row was taken over and not just the session fields cleared.
        putAuditInTheCloud([](Project& p) { p.name = QStringLiteral("Main Street Plaza East"); });
        auto c = loaded(false);
        QCoro::waitFor(c->endLiveSession());
        const Project stored = *m_fx->database.projectById(QStringLiteral("audit-1"));
        QVERIFY(!stored.isCollaborationActive);
        QCOMPARE(stored.activeCollaborationId, std::optional<QString>());
        QCOMPARE(stored.name, QStringLiteral("Main Street Plaza East"));
        // Taking over the cloud's row is itself a local write that has to be sent, since the ended
        // session is known only here until then.
        QCOMPARE(m_fx->syncEntries(), QStringList{QStringLiteral("projects:upsert:audit-1")});
        QVERIFY(!c->isShared());
    }

    void familyGivesOneControllerPerArgument()
    {
        ProviderContainer container({localDbProvider.overrideWithValue(&m_fx->database),
            settingsStoreProvider.overrideWithValue(&m_fx->settings),
            liveSyncProvider.overrideWithValue(m_services->live),
            presenceServiceProvider.overrideWithValue(m_services->presence),
            photoUploadQueueProvider.overrideWithValue(m_services->photos)});
        std::shared_ptr<ProjectDetailController> first;
        // The subscription is what keeps the family member alive. A plain read, as for the other
        // controllers below, does not hold it.
        auto sub = container.listen(projectDetailControllerProvider({false, QStringLiteral("audit-1")}),
            nullptr, [](const std::shared_ptr<ProjectDetailController>&) {});
        first = container.read(projectDetailControllerProvider({false, QStringLiteral("audit-1")}));
        QCOMPARE(container.read(projectDetailControllerProvider({false, QStringLiteral("audit-1")})), first);
        // The cloud flag is part of the key, so the same audit id with another flag gives a
        // controller of its own.
        auto other = container.read(projectDetailControllerProvider({true, QStringLiteral("audit-1")}));
        QVERIFY(other != first);
        QVERIFY(first->isCloud() == false && other->isCloud());
        // When nothing holds the member any more, its controller is disposed.
        sub = {};
        container.disposeUnused();
        // The test still holds the shared pointer, so the object can be asked safely. That pointer
        // does not count as a user for the container, which disposes the controller all the same.
        QVERIFY(first->isDisposed());
    }
};

// Runs the slots under a core application without a GUI, which gives waitFor and the polling
// macros an event loop. The include after it brings in the meta-object code for a Q_OBJECT class
// declared in a source file.
QTEST_GUILESS_MAIN(TestProjectDetailController)
#include "tst_projectdetailcontroller.moc"
