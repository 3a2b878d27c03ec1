/*
 * Runs an area controller over a real database, with fake live sync and a fake sync engine, and
 * checks what its state, its two row models, the stored rows and the queue hold afterwards. init()
 * builds fresh services for a test function and cleanup() drops them, so one test's records don't
 * reach the next. The usual path is to seed rows, open the controller through controller() or
 * loaded(), empty the queue so that later writes stand out, act, then compare ids in list order.
 * Large areas arrive in two steps, so a test that wants the whole lists must wait until
 * isPartial() is false.
 */
#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include "core/controllers/AreaDetailController.h"
#include "core/database/Database.h"
#include "core/database/FaultInjector.h"
#include "core/database/Transaction.h"
#include "core/photos/PhotoFiles.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/repositories/TemplateRepository.h"
#include "core/settings/ConnectionSaves.h"
#include "core/settings/CurrentCompany.h"
#include "model/RowError.h"
#include "support/AuditFixture.h"
#include "support/RowChanges.h"
#include "support/RowKeys.h"
#include "support/model/ModelSamples.h"
#include "support/services/AuditServices.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakeSyncEngine.h"

namespace {

Pole pole(const QString& areaId, const QString& name, int quantity, int heads, int floods,
    const QDateTime& createdAt)
{
    // No id is set here: a pole brings its own, which the tests read back to find, rename or
    // remove that record. The creation time is asked from the caller because it decides the place
    // in the list, newest first.
    Pole p{.areaId = areaId, .spaceName = name, .height = 25.0, .headsPerPole = heads, .quantity = quantity};
    p.floodsPerPole = floods;
    p.createdAt = createdAt;
    return p;
}

Fixture fixture(const QString& areaId, int quantity, std::optional<double> wattage, int lamps = 2)
{
    // A wattage of nullopt means that none is known, which the totals show differently from a
    // wattage that rounds to 0. The default of two lamps is where "Lamps 2" in the summary rows
    // comes from. No creation time is set, so tests that care about fixture order set it
    // themselves.
    return Fixture{.areaId = areaId,
        .roomName = QStringLiteral("Office"),
        .quantity = quantity,
        .lampsPerFixture = lamps,
        .wattage = wattage};
}

QStringList names(const QList<Pole>& poles)
{
    // Keeps the list's order, so comparing the result checks the sorting as well as which poles
    // are there.
    QStringList out;
    for (const Pole& p : poles)
        out << p.spaceName;
    return out;
}

// The code a task failed with ("template" for data that is no JSON object, "row" for an unreadable
// record), "" when it did not fail.
QCoro::Task<QString> failureOf(QCoro::Task<Result<QString>> task)
{
    // The task is taken by value, so it lives in this coroutine's frame until it is awaited. Just
    // an error held in the Result becomes a code; an exception thrown by the task goes on to the
    // caller.
    const Result<QString> made = co_await task;
    co_return made ? QString() : made.error().code;
}

// Later than anything the fixture seeds.
QDateTime at(int minute)
{
    // A higher minute is a newer record and so stands nearer the top: a pole at(2) is listed
    // before one at(1). The full day ahead keeps these records above the seeded ones.
    return QDateTime::currentDateTime().addDays(1).addSecs(minute * 60);
}

} // namespace

// The area screen's controller over a real database: loading local and team areas, the row actions
// with their queue entries and pushes, templates, the area's own edits and live changes.
class TestAreaDetailController : public QObject, AuditServiceMembers
{
    Q_OBJECT

    std::unique_ptr<AuditServices> m_services;
    // Handed to the template repository with the schema "acme", which matches the cloud table
    // acme_pole_templates that a later test fills. The controller gets the fixture's own company
    // instead.
    CurrentCompany m_company;
    std::shared_ptr<TemplateRepository> m_templates;
    std::shared_ptr<PoleFloodRepository> m_floods;
    // How long a controller waits for the cloud. Ten seconds is well past the one-second limits
    // that some tests put on opening an area, so an opening that sat out this wait would fail
    // them.
    std::chrono::milliseconds m_cloudWait{10000};

    // Builds the controller without loading it, so that a test can look at the loading state or
    // attach a signal spy first. The wait is copied into the dependencies here, so m_cloudWait has
    // to be set before this call.
    std::unique_ptr<AreaDetailController> controller(bool isCloud, const QString& areaId)
    {
        AreaDetailController::Dependencies deps;
        deps.database = &m_fx->database;
        deps.areas = m_fx->areas;
        // The fixture holds this repository by value, while the controller asks for a shared
        // pointer. The empty deleter lends it out without giving up ownership; a normal one would
        // delete a member of the fixture. The controller must therefore be gone before the fixture
        // is.
        deps.poles = std::shared_ptr<PoleRepository>(&m_fx->poles, [](PoleRepository*) {});
        deps.fixtures = std::shared_ptr<FixtureRepository>(&m_fx->fixtures, [](FixtureRepository*) {});
        deps.templates = m_templates;
        deps.settings = &m_fx->settings;
        deps.company = &m_fx->company;
        // The tests steer these same services: m_live plays the cloud's answers and signals,
        // m_engine counts the pushes and m_photos shows the waiting uploads.
        deps.liveSync = m_services->live;
        deps.syncEngine = m_services->engine;
        deps.photos = m_services->photos;
        deps.files = m_services->files;
        deps.floods = m_floods;
        deps.cloudWait = m_cloudWait;
        return std::make_unique<AreaDetailController>(QStringLiteral("audit-1"), areaId, isCloud, deps);
    }

    // Waits for load() alone. For a large area the rest of the rows is still due on return, and
    // for a team area with a silent cloud the state may still be loading.
    std::unique_ptr<AreaDetailController> loaded(bool isCloud, const QString& areaId)
    {
        auto c = controller(isCloud, areaId);
        QCoro::waitFor(c->load());
        return c;
    }

    void setSession(bool active, const QString& owner = QString())
    {
        // Changes the stored audit row, so it has to come before the controller loads and reads
        // that row. The audit must still be stored, as the result is dereferenced directly.
        // Without an owner argument the seeded owner stays.
        Project p = *m_fx->database.projectById(QStringLiteral("audit-1"));
        p.isCollaborationActive = active;
        p.allowTeamEditing = true;
        if (!owner.isEmpty()) {
            p.deviceId = owner + QStringLiteral("_dev9");
            p.creatorUserId = QStringLiteral("cu-9");
            p.creatorName = owner;
        }
        m_fx->projects->updateProjectRow(p);
    }

    // A small picture, as the camera or the gallery hands one over.
    QString labelPhoto()
    {
        const QString source = m_fx->dir.filePath(QStringLiteral("label.jpg"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::gray);
        // QVERIFY leaves its function with a plain return, which does not compile in one that
        // returns a QString; the lambda gives it a void function to leave. After a failed save the
        // test is marked as failed, yet the path is still returned.
        [&] { QVERIFY(image.save(source, "JPG")); }();
        return source;
    }

    // More than a first read and a run of the rest: poles three to a creation time, so that the list's
    // order between equal times (the order they were stored in, newest first) decides where runs join;
    // fixtures of both kinds of wattage; one pole of another area.
    void seedLargeArea(int poles, int fixtures)
    {
        // One transaction holds all the inserts of the seeding, and the commit at the end keeps
        // them.
        Transaction transaction(m_fx->database.database());
        // Quantity, heads and floods run through different cycles, so a total that mixed them up
        // or left a row out would show. Pole 5, for example, is "L5" with quantity 3, 2 heads and
        // 1 flood at minute 1. Later poles are newer, so the list starts with the highest numbers.
        for (int i = 0; i < poles; ++i)
            m_fx->poles.insertPole(
                pole(m_fx->exteriorId, QStringLiteral("L%1").arg(i), 1 + i % 3, 1 + i % 2, i % 4, at(i / 3)));
        // Every fifth fixture has no wattage, the others end in a half, so both the missing values
        // and the rounding play a part in the sums. Fixture 5 has quantity 2, no wattage and 3
        // lamps; fixture 6 has quantity 1, 13.5 W and 1 lamp.
        for (int i = 0; i < fixtures; ++i) {
            Fixture f = fixture(
                m_fx->exteriorId, 1 + i % 2, i % 5 ? std::optional(7.5 + i) : std::nullopt, 1 + i % 3);
            f.createdAt = at(i / 2);
            m_fx->fixtures.insertFixture(f);
        }
        // Its time falls among those of the large area, so a read or a total that forgot to ask
        // for the area would pick it up.
        m_fx->poles.insertPole(pole(m_fx->interiorId, QStringLiteral("Elsewhere"), 1, 1, 0, at(2)));
        transaction.commit();
    }

    // What a whole read of the database shows, to hold the controller's lists and totals against.
    AreaDetailState wholeStored()
    {
        // The exterior area is built in here. A comparison with this state makes sense just for a
        // controller opened on that area; tests on another area put their own state together.
        AreaDetailState s;
        s.area = m_fx->database.areaById(m_fx->exteriorId);
        s.poles = m_fx->database.polesOfArea(m_fx->exteriorId);
        s.fixtures = m_fx->database.fixturesOfArea(m_fx->exteriorId);
        return s;
    }

    // Works for poles and fixtures alike. Equal results mean the same records in the same order,
    // with none missing or listed twice.
    template <typename Record> static QStringList idsOf(const QList<Record>& list)
    {
        QStringList ids;
        for (const Record& record : list)
            ids << record.id;
        return ids;
    }

    void verifyShowsTheDatabase(const AreaDetailController& c)
    {
        // The lists have to be whole by now: a large area needs a wait for isPartial() before this
        // call. A failed check here leaves this helper and marks the test as failed, but the
        // calling test runs on.
        const AreaDetailState stored = wholeStored();
        QVERIFY(!c.state().isPartial());
        QCOMPARE(idsOf(c.state().poles), idsOf(stored.poles));
        QCOMPARE(idsOf(c.state().fixtures), idsOf(stored.fixtures));
        QCOMPARE(c.state().summary(), stored.summary());
    }

private Q_SLOTS:
    // The order matters: pointAt() sets the inherited pointers such as m_fx, and the two
    // repositories below are built from them. The test that injects faults also calls this by hand
    // to get a fresh database for each round.
    void init()
    {
        m_services = std::make_unique<AuditServices>();
        pointAt(*m_services);
        // With the queue in hand, a stored flood also leaves a pole_floods entry there, which the
        // tests on copies and templates look for.
        m_floods = std::make_shared<PoleFloodRepository>(m_fx->queue);
        m_company.setSchema(QStringLiteral("acme"));
        m_templates = std::make_shared<TemplateRepository>(m_fx->database, m_fx->cloud.get(), m_company);
    }

    void cleanup()
    {
        // The demo prefix is set through a free function and belongs to no test object. Clearing
        // it here keeps demo mode out of the next test even when the one that set it stopped half
        // way.
        setDemoCompanyPrefix(std::nullopt);
        // The repositories go before the services, because they were built on the database, cloud
        // and queue that the services hold.
        m_templates.reset();
        m_floods.reset();
        m_services.reset();
    }

    void localAuditWithoutSessionReadsOnlyTheDatabase()
    {
        m_fx->poles.insertPole(pole(m_fx->exteriorId, QStringLiteral("Older"), 1, 1, 0, at(1)));
        m_fx->poles.insertPole(pole(m_fx->exteriorId, QStringLiteral("Newer"), 1, 1, 0, at(2)));
        auto c = controller(false, m_fx->exteriorId);
        // The state says it is loading from construction on, before load() has been called, so a
        // screen has no moment in which an unread area looks empty.
        QVERIFY(c->state().isLoading);
        QSignalSpy changed(c.get(), &AreaDetailController::changed);
        QCoro::waitFor(c->load());
        // A small area is told in one go: a single signal covers the area, the audit and both
        // lists.
        QCOMPARE(changed.count(), 1);
        const AreaDetailState& s = c->state();
        QVERIFY(!s.isLoading);
        QCOMPARE(s.area->name, QStringLiteral("North Parking Lot"));
        QCOMPARE(s.project->name, QStringLiteral("Main Street Plaza"));
        QCOMPARE(s.deviceTag, m_fx->settings.load().deviceTag());
        QCOMPARE(s.companyUserId, QStringLiteral("cu-1"));
        // The two newest are compared and the rest left out, since the area has a pole of its own
        // from the seeding.
        QCOMPARE(names(s.poles).mid(0, 2), (QStringList{"Newer", "Older"}));
        // With no session running, neither the opening nor the refresh below may turn to live
        // sync: no area is entered and no full sync is asked for.
        QVERIFY(m_live->enteredAreas.isEmpty());
        QCoro::waitFor(c->refresh());
        QCOMPARE(m_live->syncAllCalls, 0);
    }

    void localAuditUnderSessionEntersTheAreaAndReadsAgain()
    {
        setSession(true);
        // The hook stands for the team's rows that come in when an area is entered. The new pole
        // is stored after a first look at the database could have happened, so it shows just if
        // the controller reads again after entering. Its time puts it first.
        m_live->onEnterArea = [this] {
            m_fx->poles.insertPole(pole(m_fx->exteriorId, QStringLiteral("From the team"), 1, 1, 0, at(5)));
        };
        auto c = loaded(false, m_fx->exteriorId);
        QCOMPARE(m_live->enteredAreas, QStringList{QStringLiteral("audit-1/") + m_fx->exteriorId});
        QCOMPARE(c->state().poles.first().spaceName, QStringLiteral("From the team"));
        // The refresh shows the database at once; the cloud pass runs on behind it.
        QCoro::waitFor(c->refresh());
        // Under a session a refresh asks for one full sync; the same call without a session, in
        // the test above, asks for none.
        QCOMPARE(m_live->syncAllCalls, 1);
    }

    void teamAreaComesThroughLiveSync()
    {
        // The area "a9" is not in the database, so whatever shows here must have come from the
        // live service.
        m_live->areaDetail.value = Area{.id = QStringLiteral("a9"),
            .projectId = QStringLiteral("audit-1"),
            .name = QStringLiteral("Cloud lot"),
            .areaType = AreaType::exterior};
        m_live->areaDetail.poleList
            = {pole(QStringLiteral("a9"), QStringLiteral("Cloud pole"), 2, 1, 0, at(1))};
        auto c = loaded(true, QStringLiteral("a9"));
        QCOMPARE(c->state().area->name, QStringLiteral("Cloud lot"));
        QCOMPARE(names(c->state().poles), QStringList{QStringLiteral("Cloud pole")});
        // The audit is read for a team area too: it decides who may edit.
        QCOMPARE(c->state().project->id, QStringLiteral("audit-1"));
        QVERIFY(c->state().isCloud);

        // An emptied answer has to empty the list. The refresh takes the new list in place of the
        // old one and does not merge the two, or the deleted pole would stay on screen.
        m_live->areaDetail.poleList.clear();
        QCoro::waitFor(c->refresh());
        QCOMPARE(m_live->syncAllCalls, 1);
        QVERIFY(c->state().poles.isEmpty());
    }

    void teamAreaWithoutCompanyEndsEmpty()
    {
        // What is taken away is the audit's row, while the live service has no area to give
        // either.
        m_fx->projects->deleteProject(QStringLiteral("audit-1"));
        auto c = loaded(true, QStringLiteral("a9"));
        QVERIFY(!c->state().area);
        QVERIFY(!c->state().project);
        QVERIFY(c->state().poles.isEmpty() && c->state().fixtures.isEmpty());
        QVERIFY(!c->state().isLoading);
        // Without an audit row nothing tells who owns the team audit, so editing stays closed. The
        // loading still has to end, or the screen would wait on an area that isn't coming.
        QVERIFY(c->state().isReadOnly());
    }

    void liveUpdates()
    {
        auto c = loaded(false, m_fx->exteriorId);
        const QString name = c->state().area->name;
        // An empty area from the stream must not wipe the one on screen: the name has to stay as
        // it was loaded.
        Q_EMIT m_live->areaDetail.areaStream(std::nullopt);
        QCOMPARE(c->state().area->name, name);

        // For an audit of this device the streamed list is only a sign: the database is what shows.
        m_fx->poles.insertPole(pole(m_fx->exteriorId, QStringLiteral("Stored"), 1, 1, 0, at(9)));
        // Both poles have different names on purpose, so the first row tells which source won: the
        // stored list or the streamed one.
        Q_EMIT m_live->areaDetail.polesStream(
            {pole(m_fx->exteriorId, QStringLiteral("Streamed"), 1, 1, 0, at(9))});
        QCOMPARE(c->state().poles.first().spaceName, QStringLiteral("Stored"));

        // For a team audit with nothing of this device's left to send, the streamed list is what shows.
        clearQueue();
        // The same area is now opened as part of a team audit. The queue has to be empty first,
        // because the inserts above left entries that count as this device's unsent changes.
        auto team = loaded(true, m_fx->exteriorId);
        Q_EMIT m_live->areaDetail.polesStream(
            {pole(m_fx->exteriorId, QStringLiteral("Streamed"), 1, 1, 0, at(9))});
        QCOMPARE(names(team->state().poles), QStringList{QStringLiteral("Streamed")});
    }

    void liveChangesApplyInPlace()
    {
        auto c = loaded(false, m_fx->exteriorId);
        QList<Pole> listed;
        // P0 is the newest at minute 30, P1 follows at 29 and P2 at 28, so the numbers give the
        // list order. The test does not store these poles; they reach the controller through
        // applyLivePole() alone.
        for (int i = 0; i < 3; ++i)
            listed << pole(m_fx->exteriorId, QStringLiteral("P%1").arg(i), 1, 1, 0, at(30 - i));
        for (const Pole& p : listed)
            c->applyLivePole(p);
        const QStringList before = names(c->state().poles);
        QCOMPARE(before.mid(0, 3), (QStringList{"P0", "P1", "P2"}));

        // The same id with another name has to replace the row where it stands. Were it taken as a
        // new pole, the list would grow by one, which the size check below catches.
        Pole renamed = listed.at(1);
        renamed.spaceName = QStringLiteral("P1 renamed");
        c->applyLivePole(renamed);
        QCOMPARE(names(c->state().poles).at(1), QStringLiteral("P1 renamed"));
        QCOMPARE(c->state().poles.size(), before.size());

        // Half a minute before minute 29 lies between P1 at 29 and P2 at 28, so a new record must
        // be sorted in by its time and not simply be put on top.
        Pole between = pole(m_fx->exteriorId, QStringLiteral("Between"), 1, 1, 0, at(29).addSecs(-30));
        c->applyLivePole(between);
        QCOMPARE(names(c->state().poles).mid(0, 4), (QStringList{"P0", "P1 renamed", "Between", "P2"}));

        // A pole that now names another area has left this one, so its row goes although the
        // change came as an update and not as a removal.
        Pole moved = listed.at(0);
        moved.areaId = QStringLiteral("elsewhere");
        c->applyLivePole(moved);
        QCOMPARE(names(c->state().poles).first(), QStringLiteral("P1 renamed"));
        c->removeLivePole(between.id);
        QVERIFY(!names(c->state().poles).contains(QStringLiteral("Between")));

        // An unknown id and a foreign area must cause no signal at all, or the screen would redraw
        // for changes that don't concern it.
        QSignalSpy changed(c.get(), &AreaDetailController::changed);
        c->removeLivePole(QStringLiteral("unknown"));
        c->applyLiveArea(Area{.id = QStringLiteral("other"), .name = QStringLiteral("Other")});
        QCOMPARE(changed.count(), 0);

        // The exterior area has no seeded fixtures, so this one is first when it is added and the
        // list is empty again once it is removed.
        Fixture f = fixture(m_fx->exteriorId, 1, 10.0);
        c->applyLiveFixture(f);
        QCOMPARE(c->state().fixtures.first().id, f.id);
        c->removeLiveFixture(f.id);
        QVERIFY(c->state().fixtures.isEmpty());
    }

    void disposeLeavesOnceAndStopsUpdates()
    {
        auto c = loaded(false, m_fx->exteriorId);
        // The second call must do nothing: leaving the area twice would show as a count of 2
        // below.
        c->dispose();
        c->dispose();
        QCOMPARE(m_live->leaveAreaCalls, 1);
        // From here a streamed list, a direct live change and a refresh all arrive late, and none
        // of them may be told. Only a new load() brings a disposed controller back, as the test
        // for an area opened again shows.
        QSignalSpy changed(c.get(), &AreaDetailController::changed);
        Q_EMIT m_live->areaDetail.polesStream({});
        c->applyLivePole(pole(m_fx->exteriorId, QStringLiteral("Late"), 1, 1, 0, at(1)));
        QCoro::waitFor(c->refresh());
        QCOMPARE(changed.count(), 0);
    }

    void editRights_data()
    {
        // A local audit can be edited whatever its row says. A team audit needs a known owner: its
        // own user may edit without a session, someone else needs one running. Team editing is
        // allowed in every row that has an audit, so the table doesn't cover that switch being
        // off.
        QTest::addColumn<bool>("isCloud");
        QTest::addColumn<bool>("hasProject");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("canEdit");
        // "me": this user's audit; "" : an audit whose owner is unknown; a name: someone else's.
        QTest::newRow("local audit without row") << false << false << "" << false << true;
        QTest::newRow("local audit of another owner") << false << true << "Sam" << false << true;
        QTest::newRow("team audit without row") << true << false << "" << false << false;
        QTest::newRow("team audit without owner") << true << true << "" << true << false;
        QTest::newRow("team audit of mine") << true << true << "me" << false << true;
        QTest::newRow("team audit of Sam, no session") << true << true << "Sam" << false << false;
        QTest::newRow("team audit of Sam, live session") << true << true << "Sam" << true << true;
    }

    void editRights()
    {
        QFETCH(bool, isCloud);
        QFETCH(bool, hasProject);
        QFETCH(QString, owner);
        QFETCH(bool, session);
        QFETCH(bool, canEdit);
        // The rights follow from the state alone, so it is filled by hand and neither a controller
        // nor the database takes part.
        AreaDetailState s;
        s.isCloud = isCloud;
        s.deviceTag = QStringLiteral("Dana_dev1");
        s.companyUserId = QStringLiteral("cu-1");
        if (hasProject) {
            Project p;
            p.allowTeamEditing = true;
            p.isCollaborationActive = session;
            // This owner matches the state in both the device tag and the user id, and the other
            // owners differ in both. The table therefore does not show which of the two is
            // decisive when they disagree.
            if (owner == QLatin1String("me")) {
                p.deviceId = QStringLiteral("Dana_dev1");
                p.creatorUserId = QStringLiteral("cu-1");
            } else if (!owner.isEmpty()) {
                p.deviceId = owner + QStringLiteral("_dev9");
                p.creatorUserId = QStringLiteral("cu-9");
            }
            s.project = p;
        }
        QCOMPARE(s.canEditAreaDetail(), canEdit);
        // Being read-only is a matter of team audits: a local one is not, even with no audit row
        // at hand.
        QCOMPARE(s.isReadOnly(), isCloud && !canEdit);
    }

    void summaryTotals_data()
    {
        // The kind names the records that summaryTotals() builds, and the expected entries give
        // label, number and unit in the order in which they are shown.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<AreaStat>>("expected");
        using L = QList<AreaStat>;
        // Three rows of quantity 2 make 6 poles, not 3. Each pole carries 2 heads and 1 flood, so
        // the last figure is 6 × 3 = 18.
        QTest::newRow("exterior, 3 poles of 2 with 2 heads and 1 flood")
            << "exterior" << L{{"Fixtures", 0, ""}, {"Poles", 6, ""}, {"Heads/Floods", 18, ""}};
        // 16.5 goes up to 17. Rounding halves to the nearest even number would give 16 here.
        QTest::newRow("interior, 16.5 W once")
            << "w16.5" << L{{"Fixtures", 1, ""}, {"Lamps", 2, ""}, {"Watts", 17, "W"}};
        // The sum rounds to 0 but keeps its unit, because a wattage is known. Compare the next
        // row, where none is known and the unit is empty.
        QTest::newRow("interior, 0.4 W")
            << "w0.4" << L{{"Fixtures", 1, ""}, {"Lamps", 2, ""}, {"Watts", 0, "W"}};
        QTest::newRow("interior, no wattages")
            << "none" << L{{"Fixtures", 1, ""}, {"Lamps", 2, ""}, {"Watts", 0, ""}};
        // The first fixture gives 3 pieces, 3 × 2 = 6 lamps and 3 × 10 = 30 W; the second has
        // quantity 0, so its 4 lamps and 500 W add nothing. The wattage counts per fixture and not
        // per lamp, or the sum would be 60.
        QTest::newRow("interior, quantity 0 counts nothing")
            << "zero" << L{{"Fixtures", 3, ""}, {"Lamps", 6, ""}, {"Watts", 30, "W"}};
        // 2.5 becomes 3, where rounding to the nearest even number would give 2.
        QTest::newRow("interior, halves away from zero")
            << "half" << L{{"Fixtures", 1, ""}, {"Lamps", 2, ""}, {"Watts", 3, "W"}};
    }

    void summaryTotals()
    {
        QFETCH(QString, kind);
        QFETCH(QList<AreaStat>, expected);
        AreaDetailState s;
        // The area's type picks the set of three totals: poles and heads for an exterior area,
        // lamps and watts for an interior one.
        s.area
            = Area{.areaType = kind == QLatin1String("exterior") ? AreaType::exterior : AreaType::interior};
        if (kind == QLatin1String("exterior")) {
            for (int i = 0; i < 3; ++i)
                s.poles << pole(QStringLiteral("a"), QStringLiteral("P"), 2, 2, 1, at(i));
        } else if (kind == QLatin1String("w16.5")) {
            s.fixtures << fixture(QStringLiteral("a"), 1, 16.5);
        } else if (kind == QLatin1String("w0.4")) {
            s.fixtures << fixture(QStringLiteral("a"), 1, 0.4);
        } else if (kind == QLatin1String("none")) {
            s.fixtures << fixture(QStringLiteral("a"), 1, std::nullopt);
        } else if (kind == QLatin1String("zero")) {
            s.fixtures << fixture(QStringLiteral("a"), 3, 10.0) << fixture(QStringLiteral("a"), 0, 500.0, 4);
        } else if (kind == QLatin1String("half")) {
            s.fixtures << fixture(QStringLiteral("a"), 1, 2.5);
        }
        QCOMPARE(s.summary(), expected);
    }

    void largeAreaShowsItsFirstRowsWithWholeTotalsThenTheRestInOrder()
    {
        // Two full runs and 7 more rows are left after the first read, so the rest also has to
        // cope with a run that isn't full. The fixtures need far less, so the two lists don't come
        // to their ends together.
        constexpr int poles = AreaDetailController::kFirstRead + 2 * AreaDetailController::kRun + 7;
        constexpr int fixtures = AreaDetailController::kFirstRead + 5;
        seedLargeArea(poles, fixtures);
        const AreaDetailState stored = wholeStored();
        auto c = controller(false, m_fx->exteriorId);
        // The spy is attached before load(), so that the signal for the first rows is counted too.
        QSignalSpy changed(c.get(), &AreaDetailController::changed);
        QCoro::waitFor(c->load());
        // The first paint: a screenful, in the list's order, with the counts and sums of the whole area.
        const AreaDetailState first = c->state();
        QVERIFY(first.isPartial());
        QCOMPARE(first.poles.size(), AreaDetailController::kFirstRead);
        QCOMPARE(idsOf(first.poles), idsOf(stored.poles).mid(0, AreaDetailController::kFirstRead));
        QCOMPARE(idsOf(first.fixtures), idsOf(stored.fixtures).mid(0, AreaDetailController::kFirstRead));
        // The list is still short here, so this number can't be its length: the controller must
        // bring the count of the whole area along with the first rows.
        QCOMPARE(first.poleCount(), stored.poles.size());
        QCOMPARE(first.fixtureCount(), stored.fixtures.size());
        // Makes sure that the seeding worked. The pole count is strictly larger because the area
        // had a pole before.
        QVERIFY(stored.poles.size() > poles && stored.fixtures.size() >= fixtures);
        QCOMPARE(first.summary(), stored.summary());
        // An exterior area shows no sums for lamps and watts. Turning both copies into interior
        // areas brings those sums out, so the fixture totals of a partly read area are checked as
        // well.
        Area interior = *first.area;
        interior.areaType = AreaType::interior;
        AreaDetailState interiorFirst = first;
        interiorFirst.area = interior;
        AreaDetailState interiorStored = stored;
        interiorStored.area = interior;
        QCOMPARE(interiorFirst.summary(), interiorStored.summary());

        // The rest comes as one list, each record once, in the order of a whole read.
        QTRY_VERIFY(!c->state().isPartial());
        verifyShowsTheDatabase(*c);
        // One signal for the first rows and one for the rest. A signal for each run would redraw
        // the screen again and again while the list is still incomplete.
        QCOMPARE(changed.count(), 2);
    }

    // A screen closed and opened again before its controller went: the new screen starts from the area's
    // first rows as stored now, in the lists' models as in the state, never from the lists it had.
    void largeAreaOpenedAgainStartsFromItsFirstRows()
    {
        seedLargeArea(AreaDetailController::kFirstRead + AreaDetailController::kRun + 3, 4);
        auto c = controller(false, m_fx->exteriorId);
        QCoro::waitFor(c->load());
        QTRY_VERIFY(!c->state().isPartial());
        c->dispose();
        // Meanwhile the newest pole is deleted elsewhere.
        const QString newest = c->state().poles.first().id;
        // Plain SQL goes round the repository, so no queue entry is made and the disposed
        // controller isn't told. Only a fresh read can find out that the pole is gone.
        m_fx->database.database().exec(QStringLiteral("DELETE FROM poles WHERE id = '%1'").arg(newest));

        // load() on a disposed controller starts over: the whole lists it had are dropped for a
        // first read, and the rest follows once more.
        QCoro::waitFor(c->load());
        const AreaDetailState stored = wholeStored();
        // A copy, because the rest of the rows will replace the lists in the live state while the
        // later checks still need the first ones.
        const AreaDetailState first = c->state();
        QVERIFY(first.isPartial());
        QCOMPARE(idsOf(first.poles), idsOf(stored.poles).mid(0, AreaDetailController::kFirstRead));
        // The row models have to go back to the first rows as well. If they kept their old rows,
        // the screen would list the deleted pole while the state no longer has it.
        QCOMPARE(idsOf(c->poleRows()->rows()), idsOf(first.poles));
        QCOMPARE(idsOf(c->fixtureRows()->rows()), idsOf(first.fixtures));
        QCOMPARE(first.poleCount(), stored.poles.size());
        QTRY_VERIFY(!c->state().isPartial());
        verifyShowsTheDatabase(*c);
        QCOMPARE(idsOf(c->poleRows()->rows()), idsOf(stored.poles));
    }

    void smallAreaIsReadWholeAtOnce()
    {
        // With the pole the audit is seeded with, a first read's worth.
        seedLargeArea(AreaDetailController::kFirstRead - 1, 3);
        auto c = loaded(false, m_fx->exteriorId);
        // Exactly kFirstRead poles are stored, the largest number that still fits. The lists must
        // count as whole straight away, so there is no waiting here; taking a full first read as a
        // sign of more to come would fail.
        verifyShowsTheDatabase(*c);
    }

    // Anything that changes the lists while the rest is being read finds them whole, and the runs still
    // due never put back what it changed.
    void changeDuringTheRestRead_data()
    {
        // Some of these changes go through the controller and some reach it as live signals; the
        // last is written to the database without a word to the controller.
        QTest::addColumn<QString>("change");
        QTest::newRow("copy of an unlisted pole") << "copy";
        QTest::newRow("delete of an unlisted fixture") << "delete";
        QTest::newRow("pole from a template") << "template";
        QTest::newRow("editor saved a listed pole") << "saved";
        QTest::newRow("live change of a listed pole") << "live in place";
        QTest::newRow("live removal of an unlisted pole") << "live removal";
        QTest::newRow("live list of the area") << "live stream";
        QTest::newRow("write by another part of the program") << "elsewhere";
    }

    void changeDuringTheRestRead()
    {
        QFETCH(QString, change);
        seedLargeArea(AreaDetailController::kFirstRead + AreaDetailController::kRun + 3,
            AreaDetailController::kFirstRead + 9);
        clearQueue();
        auto c = loaded(false, m_fx->exteriorId);
        // If the area were already whole at this point, the changes below would no longer meet a
        // running read and the test would prove nothing.
        QVERIFY(c->state().isPartial());
        const AreaDetailState stored = wholeStored();
        // The oldest pole stands at the end of the list, beyond the first read, while the second
        // one is already on screen. Between them they cover changes to rows the controller has and
        // to rows it hasn't read yet.
        const Pole unlisted = stored.poles.last();
        const Pole listed = stored.poles.at(1);
        // The screen's rows are the lists' models: they hold what the state holds at every change.
        bool modelsBehind = false;
        // Looks at every signal and not just at the end, because models that lagged behind for a
        // moment would have caught up by then. The flag keeps a mismatch once seen.
        connect(c.get(), &AreaDetailController::changed, this, [&] {
            modelsBehind = modelsBehind || rowKeys(c->poleRows()) != idsOf(c->state().poles)
                || rowKeys(c->fixtureRows()) != idsOf(c->state().fixtures);
        });
        QString made;
        if (change == QLatin1String("copy")) {
            made = QCoro::waitFor(c->copyPole(unlisted));
        } else if (change == QLatin1String("delete")) {
            QCoro::waitFor(c->deleteFixture(stored.fixtures.last().id));
        } else if (change == QLatin1String("template")) {
            // The pole's own map, turned into JSON, serves as template data. The new pole must get
            // another id, or it would stand for the listed one.
            made = QCoro::waitFor(c->createPoleFromTemplate(QString::fromUtf8(
                                      QJsonDocument(QJsonObject::fromVariantMap(listed.toMap())).toJson())))
                       .value();
        } else if (change == QLatin1String("saved")) {
            Pole renamed = listed;
            renamed.spaceName = QStringLiteral("Renamed");
            // The order is that of an editor: the record is stored first, then the controller is
            // told its id. refreshSaved() reads it back from the database and returns the id of
            // the record it showed.
            m_fx->poles.updatePole(renamed);
            QCOMPARE(c->refreshSaved(true, listed.id), std::optional(listed.id));
        } else if (change == QLatin1String("live in place")) {
            Pole renamed = listed;
            renamed.spaceName = QStringLiteral("Renamed");
            m_fx->poles.updatePole(renamed);
            c->applyLivePole(renamed);
        } else if (change == QLatin1String("live removal")) {
            m_fx->poles.deletePole(unlisted.id);
            c->removeLivePole(unlisted.id);
        } else if (change == QLatin1String("live stream")) {
            m_fx->poles.insertPole(
                pole(m_fx->exteriorId, QStringLiteral("From the team"), 1, 1, 0, at(5000)));
            // The streamed list is empty, yet the poles must stay. For an audit of this device the
            // signal is just a reason to read the database, where the new pole is waiting.
            Q_EMIT m_live->areaDetail.polesStream({});
        } else {
            m_fx->poles.insertPole(
                pole(m_fx->exteriorId, QStringLiteral("Stored behind"), 1, 1, 0, at(5000)));
        }
        QTRY_VERIFY(!c->state().isPartial());
        // Time for every run the rest read still had due.
        QTest::qWait(60);
        // By now an old run could have brought back a deleted row, listed one twice or undone a
        // rename. Comparing with a whole read catches the first two; the name check below catches
        // the third.
        verifyShowsTheDatabase(*c);
        QVERIFY(!modelsBehind);
        if (!made.isEmpty())
            QVERIFY(idsOf(c->state().poles).contains(made));
        // The creation time did not change, so the renamed pole must still be in the second place.
        if (change == QLatin1String("saved") || change == QLatin1String("live in place"))
            QCOMPARE(c->state().poles.at(1).spaceName, QStringLiteral("Renamed"));
    }

    // The area's lists are item models that tell each change by its rows: a changed record is a
    // dataChanged of its row alone, a new or gone one a row inserted or removed, never a reset; so the
    // screen's other rows, its scroll position and its focus stay. Names stand for the seeded records'
    // ids, "made" for the record the change makes. A delete reads only what it changed, not the area: a
    // pole renamed behind the controller's back before it stays as shown, and the totals follow the
    // database.
    void listsTellEachChangeByItsRows_data()
    {
        // Expected entries are a word for the kind of change and the name of a record. P0 to P2
        // and F0 to F1 are numbered from the top of their lists, and F1 stands on P1.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("poleRows");
        QTest::addColumn<QStringList>("fixtureRows");
        const QStringList none;
        QTest::newRow("live change of a pole") << "live pole" << QStringList{"changed P1"} << none;
        QTest::newRow("live change of a fixture") << "live fixture" << none << QStringList{"changed F0"};
        QTest::newRow("live new pole") << "live new" << QStringList{"inserted made"} << none;
        QTest::newRow("live removal") << "live removal" << QStringList{"removed P1"} << none;
        QTest::newRow("live move to another area") << "live move" << QStringList{"removed P1"} << none;
        QTest::newRow("live list with one row changed") << "live list" << QStringList{"changed P2"} << none;
        // The same list arriving again must touch no row, which requires comparing records and not
        // just replacing them.
        QTest::newRow("live list as shown") << "live list again" << none << none;
        // The fixture moves from P1 to P0. Saving one pole can thus change a row of the other
        // list, and both models have to tell it.
        QTest::newRow("pole saved with a fixture put on it")
            << "saved" << QStringList{"changed P0"} << QStringList{"changed F1"};
        QTest::newRow("copy") << "copy" << QStringList{"inserted made"} << none;
        QTest::newRow("delete of a fixture") << "delete fixture" << none << QStringList{"removed F0"};
        // The fixture outlives its pole: it stays in the list and is told as changed, not as
        // removed.
        QTest::newRow("delete of a pole with a fixture on it")
            << "delete pole" << QStringList{"removed P1"} << QStringList{"changed F1"};
    }

    void listsTellEachChangeByItsRows()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, poleRows);
        QFETCH(QStringList, fixtureRows);
        // An area of its own, so that no seeded pole or fixture gets among the rows that are
        // compared.
        const Area lot
            = m_fx->addArea(QStringLiteral("audit-1"), QStringLiteral("South lot"), AreaType::exterior);
        QHash<QString, QString> ids;
        QList<Pole> poles;
        // The times fall as the number rises, so P0 at minute 3 is on top and the list order
        // equals the order of building. The quantities 1, 2 and 3 make a missing pole visible in
        // the totals.
        for (int i = 0; i < 3; ++i) {
            poles << pole(lot.id, QStringLiteral("P%1").arg(i), i + 1, 1, 0, at(3 - i));
            m_fx->poles.insertPole(poles.last());
            ids.insert(poles.last().spaceName, poles.last().id);
        }
        QList<Fixture> fixtures;
        for (int i = 0; i < 2; ++i) {
            fixtures << fixture(lot.id, i + 1, 10.0);
            fixtures.last().createdAt = at(2 - i);
            if (i == 1)
                fixtures.last().poleId = poles.at(1).id;
            m_fx->fixtures.insertFixture(fixtures.last());
            ids.insert(QStringLiteral("F%1").arg(i), fixtures.last().id);
        }
        // The seeding has filled the queue. It is emptied so that the controller doesn't start
        // with unsent changes from the setup.
        clearQueue();
        auto c = loaded(false, lot.id);
        const auto mode = QAbstractItemModelTester::FailureReportingMode::QtTest;
        // The testers follow the models' signals and fail the test when rows and announcements
        // don't agree, for instance when a row goes without being announced. They are declared
        // after the controller and so are destroyed before its models.
        QAbstractItemModelTester poleTester(c->poleRows(), mode);
        QAbstractItemModelTester fixtureTester(c->fixtureRows(), mode);
        QCOMPARE(rowKeys(c->poleRows()), idsOf(poles));
        QCOMPARE(rowKeys(c->fixtureRows()), idsOf(fixtures));
        // Recording begins after loading, so the rows of the first read aren't among the changes.
        RowChanges poleChanges(c->poleRows());
        RowChanges fixtureChanges(c->fixtureRows());
        QSignalSpy changed(c.get(), &AreaDetailController::changed);

        Pole renamed = poles.at(1);
        renamed.spaceName = QStringLiteral("Renamed");
        QString made;
        if (change == QLatin1String("live pole")) {
            c->applyLivePole(renamed);
        } else if (change == QLatin1String("live fixture")) {
            Fixture more = fixtures.at(0);
            more.quantity = 5;
            c->applyLiveFixture(more);
        } else if (change == QLatin1String("live new")) {
            const Pole newest = pole(lot.id, QStringLiteral("New"), 1, 1, 0, at(9));
            made = newest.id;
            c->applyLivePole(newest);
        } else if (change == QLatin1String("live removal")) {
            c->removeLivePole(poles.at(1).id);
        } else if (change == QLatin1String("live move")) {
            // The pole is not deleted but now belongs to another area, which this list has to tell
            // as a removed row.
            renamed.areaId = m_fx->exteriorId;
            c->applyLivePole(renamed);
        } else if (change.startsWith(QLatin1String("live list"))) {
            // A local area's live list is read from the device.
            if (change == QLatin1String("live list")) {
                Pole stored = poles.at(2).copyWith();
                stored.spaceName = QStringLiteral("Renamed");
                m_fx->poles.updatePole(stored);
            }
            // The list is read again from the database, where at most P2 differs. The other rows
            // come back equal and must not be told.
            Q_EMIT m_live->areaDetail.polesStream({});
        } else if (change == QLatin1String("saved")) {
            Pole saved = poles.at(0).copyWith();
            saved.spaceName = QStringLiteral("Saved");
            m_fx->poles.updatePole(saved);
            m_fx->fixtures.updateFixture(fixtures.at(1).copyWith(std::nullopt, poles.at(0).id));
            QCOMPARE(c->refreshSaved(true, poles.at(0).id), std::optional(poles.at(0).id));
        } else if (change == QLatin1String("copy")) {
            made = QCoro::waitFor(c->copyPole(poles.at(2)));
        } else {
            // A rename the controller isn't told about. If the delete read the area again, this
            // pole would show its new name and be told as a changed row.
            Pole behind = poles.at(2).copyWith();
            behind.spaceName = QStringLiteral("Renamed behind");
            m_fx->poles.updatePole(behind);
            if (change == QLatin1String("delete pole"))
                QCoro::waitFor(c->deletePole(poles.at(1).id));
            else
                QCoro::waitFor(c->deleteFixture(fixtures.at(0).id));
            // The totals are held against the stored rows of this area, put together by hand
            // because wholeStored() reads the exterior area.
            AreaDetailState stored;
            stored.area = lot;
            stored.poles = m_fx->database.polesOfArea(lot.id);
            stored.fixtures = m_fx->database.fixturesOfArea(lot.id);
            QCOMPARE(c->state().poleCount(), stored.poles.size());
            QCOMPARE(c->state().fixtureCount(), stored.fixtures.size());
            QCOMPARE(c->state().summary(), stored.summary());
            QCOMPARE(c->poleRows()->find(behind.id)->spaceName, poles.at(2).spaceName);
        }

        // Stays empty for changes that make no record, and then no expected entry refers to it.
        ids.insert(QStringLiteral("made"), made);
        // Replaces the name behind the first space by the record's id: "changed P1" becomes
        // "changed " and the id of P1. The ids are new in every run, so the table can't hold them.
        const auto withIds = [&ids](QStringList expected) {
            for (QString& entry : expected) {
                const qsizetype space = entry.indexOf(u' ');
                entry = entry.left(space + 1) + ids.value(entry.mid(space + 1));
            }
            return expected;
        };
        QCOMPARE(poleChanges.take(), withIds(poleRows));
        QCOMPARE(fixtureChanges.take(), withIds(fixtureRows));
        QCOMPARE(rowKeys(c->poleRows()), idsOf(c->state().poles));
        QCOMPARE(rowKeys(c->fixtureRows()), idsOf(c->state().fixtures));
        // Equal ids could still hide an old record in the model, so whole records are compared
        // too.
        for (const Pole& shown : c->state().poles)
            QCOMPARE(*c->poleRows()->find(shown.id), shown);
        // Nothing changed, nothing said.
        QCOMPARE(changed.isEmpty(), poleRows.isEmpty() && fixtureRows.isEmpty());
    }

    // The rest of a large area joins the models as one run of rows after the first ones.
    void theRestOfALargeAreaJoinsTheModelsAsOneInsert()
    {
        seedLargeArea(AreaDetailController::kFirstRead + AreaDetailController::kRun + 3,
            AreaDetailController::kFirstRead + 9);
        auto c = loaded(false, m_fx->exteriorId);
        QVERIFY(c->state().isPartial());
        // The model starts with the first read and not with the full count, so row numbers on
        // screen refer to rows that are there.
        QCOMPARE(c->poleRows()->rowCount(), AreaDetailController::kFirstRead);
        const auto mode = QAbstractItemModelTester::FailureReportingMode::QtTest;
        QAbstractItemModelTester poleTester(c->poleRows(), mode);
        QAbstractItemModelTester fixtureTester(c->fixtureRows(), mode);
        // These spies count signals, while RowChanges notes one entry per row. Together they show
        // that many rows came with a single signal.
        QSignalSpy poleInserts(c->poleRows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy fixtureInserts(c->fixtureRows(), &QAbstractItemModel::rowsInserted);
        RowChanges poleChanges(c->poleRows());
        const QStringList first = rowKeys(c->poleRows());

        QTRY_VERIFY(!c->state().isPartial());
        verifyShowsTheDatabase(*c);
        QCOMPARE(rowKeys(c->poleRows()), idsOf(c->state().poles));
        QCOMPARE(rowKeys(c->fixtureRows()), idsOf(c->state().fixtures));
        // The rows already on screen keep their places, so nothing the user is looking at moves
        // when the rest arrives.
        QCOMPARE(rowKeys(c->poleRows()).mid(0, first.size()), first);
        QCOMPARE(poleInserts.count(), 1);
        QCOMPARE(fixtureInserts.count(), 1);
        const QStringList told = poleChanges.take();
        // Filtering leaves the list as it is just when every entry is an insertion. A changed or
        // removed row would drop out and make the two lists differ.
        QCOMPARE(told.filter(QStringLiteral("inserted ")), told);
        QCOMPARE(told.size(), c->state().poles.size() - first.size());
    }

    void rowActionsEnqueueAndPushOnlyWhenShared_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("isCloud");
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("pushes");
        // Six actions in three settings. The queue entry depends on the action alone, the push on
        // the setting: a purely local audit keeps its entry waiting and starts no push.
        for (const char* action : {"delete pole", "delete fixture", "copy pole", "copy fixture",
                 "pole from template", "fixture from template"}) {
            const QString a = QString::fromLatin1(action);
            // The start of the expected entry, without the record's id: "copy fixture" gives
            // "fixtures:upsert" and "delete pole" gives "poles:delete".
            const QString entry
                = (a.contains(QLatin1String("pole")) ? QStringLiteral("poles:") : QStringLiteral("fixtures:"))
                + (a.startsWith(QLatin1String("delete")) ? QStringLiteral("delete")
                                                         : QStringLiteral("upsert"));
            QTest::addRow("%s, local audit", action) << a << false << false << entry << 0;
            QTest::addRow("%s, local audit under a session", action) << a << false << true << entry << 1;
            QTest::addRow("%s, team audit", action) << a << true << false << entry << 1;
        }
    }

    void rowActionsEnqueueAndPushOnlyWhenShared()
    {
        QFETCH(QString, action);
        QFETCH(bool, isCloud);
        QFETCH(bool, session);
        QFETCH(QString, entry);
        QFETCH(int, pushes);
        const bool onPoles = action.contains(QLatin1String("pole"));
        // The seeded poles are in the exterior area and the seeded fixtures in the interior one,
        // and the delete and copy actions need a first record to work on.
        const QString areaId = onPoles ? m_fx->exteriorId : m_fx->interiorId;
        if (session)
            setSession(true);
        // A team area takes its lists from the live service, so the fake gets the stored rows.
        // This has to be done before loading.
        if (isCloud) {
            m_live->areaDetail.value = m_fx->database.areaById(areaId);
            m_live->areaDetail.poleList = m_fx->database.polesOfArea(areaId);
            m_live->areaDetail.fixtureList = m_fx->database.fixturesOfArea(areaId);
        }
        auto c = loaded(isCloud, areaId);
        // Emptied after loading and right before the action, so an entry found later must come
        // from the action itself.
        clearQueue();
        QString recordId;
        if (action == QLatin1String("delete pole")) {
            recordId = c->state().poles.first().id;
            QCoro::waitFor(c->deletePole(recordId));
        } else if (action == QLatin1String("delete fixture")) {
            recordId = c->state().fixtures.first().id;
            QCoro::waitFor(c->deleteFixture(recordId));
        } else if (action == QLatin1String("copy pole")) {
            recordId = QCoro::waitFor(c->copyPole(c->state().poles.first()));
        } else if (action == QLatin1String("copy fixture")) {
            recordId = QCoro::waitFor(c->copyFixture(c->state().fixtures.first()));
        } else if (action == QLatin1String("pole from template")) {
            recordId = QCoro::waitFor(
                c->createPoleFromTemplate(QString::fromUtf8(
                    QJsonDocument(QJsonObject::fromVariantMap(samples::fullPole().toMap())).toJson())))
                           .value();
        } else {
            recordId = QCoro::waitFor(
                c->createFixtureFromTemplate(QString::fromUtf8(
                    QJsonDocument(QJsonObject::fromVariantMap(samples::fullFixture().toMap())).toJson())))
                           .value();
        }
        // Looks for the entry among others and doesn't compare the whole queue, since an action
        // may queue further records, such as the floods of a pole.
        QVERIFY(m_fx->syncEntries().contains(entry + QLatin1Char(':') + recordId));
        QCOMPARE(m_engine->runs, pushes);
    }

    // With the backend hung, each press of a row action is on screen at once and makes one record: a
    // second press while the first push still hangs is a second record, listed like the first.
    void rowActionsShowAtOnceWhileThePushHangs_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("isCloud");
        for (const char* action : {"copy pole", "pole from template", "delete pole"}) {
            QTest::addRow("%s, team audit", action) << QString::fromLatin1(action) << true;
            QTest::addRow("%s, own audit in a live session", action) << QString::fromLatin1(action) << false;
        }
    }
    void rowActionsShowAtOnceWhileThePushHangs()
    {
        QFETCH(QString, action);
        QFETCH(bool, isCloud);
        const QString areaId = m_fx->exteriorId;
        // Two more poles, so that there are two to delete.
        m_fx->addPoles(areaId, 1);
        m_fx->addPoles(areaId, 1);
        if (isCloud) {
            m_live->areaDetail.value = m_fx->database.areaById(areaId);
            m_live->areaDetail.poleList = m_fx->database.polesOfArea(areaId);
        } else {
            setSession(true);
        }
        auto c = loaded(isCloud, areaId);
        clearQueue();
        // A push now takes 20 seconds. An action that waited for it could not come near the
        // one-second limit below.
        m_engine->runTime = std::chrono::seconds(20);
        const qsizetype before = c->state().poles.size();
        const QString data = QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(samples::fullPole().toMap())).toJson());
        QElapsedTimer clock;
        clock.start();
        // The first pole is looked up again for each press. After a delete the next one has moved
        // up, so two presses remove two different poles.
        for (int press = 0; press < 2; ++press) {
            if (action == QLatin1String("copy pole"))
                QCoro::waitFor(c->copyPole(c->state().poles.first()));
            else if (action == QLatin1String("pole from template"))
                QCoro::waitFor(c->createPoleFromTemplate(data));
            else
                QCoro::waitFor(c->deletePole(c->state().poles.first().id));
        }
        // One second for both presses together, against 20 for a single push.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        const qsizetype expected = action == QLatin1String("delete pole") ? before - 2 : before + 2;
        QCOMPARE(c->state().poles.size(), expected);
        QCOMPARE(m_fx->database.polesOfArea(areaId).size(), expected);
        // Two presses give two entries and two runs of the engine: the second push is asked for
        // although the first hasn't ended, so its record isn't left waiting without one.
        QCOMPARE(m_fx->syncEntries().size(), 2);
        QCOMPARE(m_engine->runs, 2);
    }

    // An area of a stored audit opens from the device whatever the cloud does.
    void theStoredAreaOpensWhateverTheCloudDoes_data()
    {
        QTest::addColumn<bool>("hung");
        QTest::newRow("cloud refusing") << false;
        QTest::newRow("cloud hung") << true;
    }
    void theStoredAreaOpensWhateverTheCloudDoes()
    {
        QFETCH(bool, hung);
        // A late answer stands for a hung cloud and an exception for a refusing one. The
        // controller must get over both without holding back the stored rows.
        if (hung)
            m_live->answerDelay = std::chrono::seconds(20);
        else
            m_live->onEnterArea = [] { throw std::runtime_error("Connection refused"); };
        const qsizetype stored = m_fx->database.polesOfArea(m_fx->exteriorId).size();
        for (const bool isCloud : {true, false}) {
            // An audit of this device turns to the cloud just under a session, so it needs one
            // here to meet the trouble at all. The team audit meets it without.
            setSession(!isCloud);
            QElapsedTimer clock;
            clock.start();
            auto c = loaded(isCloud, m_fx->exteriorId);
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(!c->state().isLoading);
            QCOMPARE(c->state().area->name, QStringLiteral("North Parking Lot"));
            QCOMPARE(c->state().poles.size(), stored);
        }
    }

    // A team area never stored here waits for the cloud, but not for ever: a cloud that refuses, or says
    // nothing past the wait, ends the loading with that in the state; a retry that answers shows the area.
    void aTeamAreaNeverStoredEndsItsLoadingInBoundedTime_data()
    {
        QTest::addColumn<bool>("hung");
        QTest::newRow("cloud refusing") << false;
        QTest::newRow("cloud hung") << true;
    }
    void aTeamAreaNeverStoredEndsItsLoadingInBoundedTime()
    {
        QFETCH(bool, hung);
        // The area is left out of the database, so there is nothing to show until the cloud
        // answers.
        const Area roof{.projectId = QStringLiteral("audit-1"),
            .name = QStringLiteral("Roof"),
            .areaType = AreaType::exterior};
        if (hung)
            m_live->answerDelay = std::chrono::seconds(20);
        else
            m_live->onEnterArea = [] { throw std::runtime_error("Connection refused"); };
        // Set before loaded(), which copies it into the controller. A tenth of a second keeps the
        // test short and is still far below the 20 seconds of silence.
        m_cloudWait = std::chrono::milliseconds(100);
        auto c = loaded(true, roof.id);
        // A refusal comes at once; a silence keeps the loading view until the wait is over.
        QCOMPARE(c->state().isLoading, hung);
        // The state tells the two cases apart: a refusal is a failed read, a silence that outlasts
        // the wait is a cloud that is not answering. The loading ends in both.
        QTRY_COMPARE(c->state().cloudRead, hung ? CloudRead::notAnswering : CloudRead::failed);
        QVERIFY(!c->state().isLoading);
        QVERIFY(!c->state().area);

        // The cloud is well again: it answers without delay, and the area becomes available when
        // it is entered. The refresh therefore has to enter the area anew and not rely on the
        // failed first attempt.
        m_live->answerDelay = {};
        m_live->onEnterArea = [this, roof] { m_live->areaDetail.value = roof; };
        QCoro::waitFor(c->refresh());
        QCOMPARE(c->state().cloudRead, CloudRead::answered);
        QVERIFY(!c->state().isLoading);
        QCOMPARE(c->state().area->name, QStringLiteral("Roof"));
    }

    void copyIsANewRecordFirstInTheList()
    {
        const Area lot
            = m_fx->addArea(QStringLiteral("audit-1"), QStringLiteral("South lot"), AreaType::exterior);
        // The sample pole replaces its area so that it belongs to the new lot, where it is the
        // only pole. The first row before the copy is thus the original.
        Pole original = samples::fullPole();
        original.areaId = lot.id;
        m_fx->poles.insertPole(original);
        auto c = loaded(false, lot.id);
        const QString id = QCoro::waitFor(c->copyPole(c->state().poles.first()));
        const Pole copy = c->state().poles.first();
        QCOMPARE(copy.id, id);
        QVERIFY(id != original.id);
        QCOMPARE(copy.spaceName, original.spaceName);
        // The copy takes over the description of the pole, but neither its photos nor its part
        // number.
        QVERIFY(copy.photoUrls.isEmpty() && !copy.polePhotoUrl && !copy.polePartNumber);

        const Area room
            = m_fx->addArea(QStringLiteral("audit-1"), QStringLiteral("Back room"), AreaType::interior);
        Fixture assigned = samples::fullFixture();
        assigned.areaId = room.id;
        m_fx->fixtures.insertFixture(assigned);
        auto interior = loaded(false, room.id);
        QCoro::waitFor(interior->copyFixture(assigned));
        // A copied fixture is on no pole, whatever the original was assigned to, while its room is
        // carried over.
        QVERIFY(!interior->state().fixtures.first().poleId);
        QCOMPARE(interior->state().fixtures.first().roomName, assigned.roomName);
    }

    // Floods that differ from one another live only in their rows: a copy without them would open
    // with every flood set like the first, and reach the cloud with none.
    void copiedPoleCarriesItsOwnFloods()
    {
        const Area lot
            = m_fx->addArea(QStringLiteral("audit-1"), QStringLiteral("North lot"), AreaType::exterior);
        const Pole original = pole(lot.id, QStringLiteral("P-1"), 1, 2, 2, at(1));
        m_fx->poles.insertPole(original);
        const PoleFlood first{.poleId = original.id,
            .technology = PoleLightTechnology::led,
            .wattage = 150.0,
            .createdAt = at(2)};
        // Differs from the first flood in technology, voltage, wattage and notes, so a copy that
        // repeated the first one would fail in each of them.
        const PoleFlood second{.poleId = original.id,
            .technology = PoleLightTechnology::hps,
            .voltage = PoleVoltage::v480,
            .wattage = 400.0,
            .notes = QStringLiteral("east face"),
            .createdAt = at(3)};
        m_floods->insertFlood(first);
        m_floods->insertFlood(second);
        auto c = loaded(false, lot.id);
        clearQueue();

        const QString id = QCoro::waitFor(c->copyPole(c->state().poles.first()));
        const QList<PoleFlood> copied = m_fx->database.floodsOfPole(id);
        QCOMPARE(copied.size(), 2);
        const QStringList entries = m_fx->syncEntries();
        // Copies and sources are matched by position. That relies on the floods of a pole coming
        // back in the order of their creation times, minute 2 before minute 3.
        for (int i = 0; i < 2; ++i) {
            const PoleFlood& source = i == 0 ? first : second;
            QCOMPARE(copied[i].poleId, id);
            QVERIFY(copied[i].id != first.id && copied[i].id != second.id);
            QCOMPARE(copied[i].technology, source.technology);
            QCOMPARE(copied[i].voltage, source.voltage);
            QCOMPARE(copied[i].wattage, source.wattage);
            QCOMPARE(copied[i].notes, source.notes);
            // A new flood row needs its own queue entry. The pole's entry doesn't carry it, so
            // without this one the flood would stay on the device.
            QVERIFY(entries.contains(QStringLiteral("pole_floods:upsert:") + copied[i].id));
        }
        // The floods were copied and not moved over to the new pole.
        QCOMPARE(m_fx->database.floodsOfPole(original.id).size(), 2);
    }

    // The pole row keeps only the number of floods and how the first is set; a template carries the
    // flood rows, so a pole made from it has each flood as it was.
    void poleFromTemplateCarriesItsOwnFloods()
    {
        const Area lot
            = m_fx->addArea(QStringLiteral("audit-1"), QStringLiteral("North lot"), AreaType::exterior);
        const Pole original = pole(lot.id, QStringLiteral("P-1"), 1, 2, 2, at(1));
        m_fx->poles.insertPole(original);
        const QList<PoleFlood> sources{{.poleId = original.id,
                                           .technology = PoleLightTechnology::led,
                                           .wattage = 150.0,
                                           .createdAt = at(2)},
            {.poleId = original.id,
                .technology = PoleLightTechnology::hps,
                .voltage = PoleVoltage::v480,
                .wattage = 400.0,
                .notes = QStringLiteral("east face"),
                .createdAt = at(3)}};
        for (const PoleFlood& flood : sources)
            m_floods->insertFlood(flood);
        auto c = loaded(false, lot.id);
        // The controller is given the pole alone, so it has to look up the flood rows itself and
        // put them into the template's data.
        c->savePoleAsTemplate(c->state().poles.first());
        const QString data = QCoro::waitFor(c->poleTemplates()).local.first().data;
        clearQueue();

        // A second controller on another area gets nothing but the data text. Floods that show up
        // there can't have come from the first controller.
        auto other = loaded(false, m_fx->exteriorId);
        const QString id = QCoro::waitFor(other->createPoleFromTemplate(data)).value();
        const QList<PoleFlood> made = m_fx->database.floodsOfPole(id);
        QCOMPARE(made.size(), 2);
        const QStringList entries = m_fx->syncEntries();
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(made[i].poleId, id);
            QVERIFY(made[i].id != sources[i].id);
            QCOMPARE(made[i].technology, sources[i].technology);
            QCOMPARE(made[i].voltage, sources[i].voltage);
            QCOMPARE(made[i].wattage, sources[i].wattage);
            QCOMPARE(made[i].notes, sources[i].notes);
            QVERIFY(entries.contains(QStringLiteral("pole_floods:upsert:") + made[i].id));
        }
        QCOMPARE(m_fx->database.floodsOfPole(original.id).size(), 2);
    }

    void templateNames_data()
    {
        // The name is put together from material, height and number of heads. A missing height
        // leaves out just the number, and 24.6 is rounded to 25.
        QTest::addColumn<std::optional<double>>("height");
        QTest::addColumn<QString>("name");
        QTest::newRow("25 ft") << std::optional<double>(25.0) << "Aluminum 25ft 2H";
        QTest::newRow("no height") << std::optional<double>() << "Aluminum ft 2H";
        QTest::newRow("24.6 ft") << std::optional<double>(24.6) << "Aluminum 25ft 2H";
    }

    void templateNames()
    {
        QFETCH(std::optional<double>, height);
        QFETCH(QString, name);
        Pole p{.material = PoleMaterial::aluminum, .height = height, .headsPerPole = 2};
        QCOMPARE(AreaDetailController::templateName(p), name);
    }

    void savedTemplateCreatesARecordInThisArea()
    {
        Pole original = samples::fullPole();
        original.areaId = m_fx->exteriorId;
        // Shape and width are set to known values here, so the pole made further down can be
        // checked for them.
        original.shape = PoleShape::square;
        original.width = 6.0;
        auto c = loaded(false, m_fx->exteriorId);
        clearQueue();
        const QString name = c->savePoleAsTemplate(original).value();
        QCOMPARE(name, AreaDetailController::templateName(original));
        // Local templates stay on the device: no queue entry.
        QVERIFY(m_fx->syncEntries().isEmpty());
        const TemplateChoices choices = QCoro::waitFor(c->poleTemplates());
        QCOMPARE(choices.local.size(), 1);
        QCOMPARE(choices.local.first().name, name);
        // Reads the template's text back as a pole to see what was kept: the photos are gone
        // already, but the part number is still in it.
        const Pole stored = Pole::fromMap(
            QJsonDocument::fromJson(choices.local.first().data.toUtf8()).object().toVariantMap());
        QVERIFY(stored.photoUrls.isEmpty() && !stored.polePhotoUrl && !stored.lampPhotoUrl
            && !stored.headFixturePhotoUrl);
        QCOMPARE(stored.polePartNumber, original.polePartNumber);

        // Made from another area's template, the pole lands here.
        auto other = loaded(false, m_fx->panelId);
        const QString id = QCoro::waitFor(other->createPoleFromTemplate(choices.local.first().data)).value();
        const Pole made = other->state().poles.first();
        QCOMPARE(made.id, id);
        QCOMPARE(made.areaId, m_fx->panelId);
        QVERIFY(made.id != original.id);
        QCOMPARE(made.shape, PoleShape::square);
        QCOMPARE(made.width, 6.0);
        // The part number is dropped when a pole is made, not when the template is saved, where it
        // was still present.
        QVERIFY(!made.polePartNumber);

        Fixture assigned = samples::fullFixture();
        assigned.areaId = m_fx->interiorId;
        // A technology outside the fixed choices has its name in a separate text, which has to
        // survive the way through the template too.
        assigned.lampTechnology = LampTechnology::other;
        assigned.customLampTechnology = QStringLiteral("Induction");
        auto interior = loaded(false, m_fx->interiorId);
        // Fixture templates are named after the fixture's display title, while poles have the
        // separate templateName().
        QCOMPARE(interior->saveFixtureAsTemplate(assigned).value(), assigned.displayTitle());
        const TemplateChoices fixtures = QCoro::waitFor(interior->fixtureTemplates());
        QCoro::waitFor(interior->createFixtureFromTemplate(fixtures.local.first().data));
        const Fixture fromTemplate = interior->state().fixtures.first();
        QVERIFY(!fromTemplate.poleId);
        QCOMPARE(fromTemplate.customLampTechnology, QStringLiteral("Induction"));
        QVERIFY(fromTemplate.photoUrls.isEmpty() && !fromTemplate.fixturePhotoUrl);
    }

    void templateDataAndBadData()
    {
        // With both spellings of the key present, the one with the underscore wins. The other is
        // used when it stands alone, and a value that isn't text, such as the 5 below, gives an
        // empty string.
        const QVariantMap both{{QStringLiteral("fixture_data"), QStringLiteral("{\"a\":1}")},
            {QStringLiteral("fixtureData"), QStringLiteral("{\"b\":2}")}};
        QCOMPARE(AreaDetailController::templateData(both, false), QStringLiteral("{\"a\":1}"));
        QCOMPARE(
            AreaDetailController::templateData({{QStringLiteral("poleData"), QStringLiteral("x")}}, true),
            QStringLiteral("x"));
        QVERIFY(AreaDetailController::templateData({{QStringLiteral("pole_data"), 5}}, true).isEmpty());

        auto c = loaded(false, m_fx->exteriorId);
        clearQueue();
        const qsizetype before = c->state().poles.size();
        // An empty text, a text that is no JSON and a JSON array all end the same way, since a
        // template has to be an object.
        for (const QString& data : {QString(), QStringLiteral("not json"), QStringLiteral("[1,2]")})
            QCOMPARE(QCoro::waitFor(failureOf(c->createPoleFromTemplate(data))), QStringLiteral("template"));
        // This one is a proper object, but its quantity is text where a number is needed. It gets
        // as far as reading the record and therefore fails with the other code.
        QCOMPARE(
            QCoro::waitFor(failureOf(c->createPoleFromTemplate(QStringLiteral("{\"quantity\":\"many\"}")))),
            QStringLiteral("row"));
        // A refused template must leave no trace: no pole in the list and nothing waiting to be
        // pushed.
        QCOMPARE(c->state().poles.size(), before);
        QVERIFY(m_fx->syncEntries().isEmpty());
    }

    // The company's templates are offered while a cloud company is signed in, and go when it leaves.
    void globalTemplatesOnlyWhenSignedIn_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("signed out") << "signed out";
        QTest::newRow("demo mode") << "demo";
    }

    void globalTemplatesOnlyWhenSignedIn()
    {
        QFETCH(QString, leave);
        QJsonObject row{{QStringLiteral("id"), QStringLiteral("g1")},
            {QStringLiteral("name"), QStringLiteral("Company pole")},
            {QStringLiteral("pole_data"), QStringLiteral("{}")},
            {QStringLiteral("created_at"), QStringLiteral("2026-12-01T00:00:00Z")}};
        // The table name begins with the schema that init() sets for the template repository.
        m_fx->cloud->tables[QStringLiteral("acme_pole_templates")] = {row};
        auto c = loaded(false, m_fx->exteriorId);
        TemplateChoices choices = QCoro::waitFor(c->poleTemplates());
        QVERIFY(choices.local.isEmpty());
        QCOMPARE(choices.global.size(), 1);
        QCOMPARE(choices.global.first().name, QStringLiteral("Company pole"));
        QVERIFY(choices.global.first().isGlobal);
        QVERIFY(c->offersCompanyTemplates());

        if (leave == QLatin1String("demo")) {
            // The company counts as a demo one when its id begins with this prefix, so "demo-1"
            // fits. Both the prefix and the saved id are needed.
            setDemoCompanyPrefix(QStringLiteral("demo-"));
            m_fx->settings.save(m_fx->settings.load().copyWith({.companyId = QStringLiteral("demo-1")}));
        } else {
            saveDisconnected(m_fx->settings, std::nullopt);
        }
        // The controller isn't loaded again in between. It must look at the settings at the time
        // of the call, or the templates would outlast the sign-out.
        QVERIFY(!c->offersCompanyTemplates());
        choices = QCoro::waitFor(c->poleTemplates());
        QVERIFY(choices.isEmpty());
    }

    void areaEditQueuesOnlyNewPanelPhotos()
    {
        Area panel = *m_fx->database.areaById(m_fx->panelId);
        panel.panelPhotoUrls = {QStringLiteral("/photos/one.jpg")};
        // Storing through the repository adds no upload row, so the first photo counts as one that
        // is not waiting.
        m_fx->areas->saveArea(panel);
        auto c = loaded(false, m_fx->panelId);
        const Area edited = c->state().area->copyWith({.panelNotes = QStringLiteral("Labelled"),
            .panelPhotoUrls = QStringList{"/photos/one.jpg", "/photos/two.jpg", "/photos/three.jpg"}});
        // Of the three photos on the edited area one was there before, so two upload rows are
        // expected. Queuing the whole list would give three.
        QCoro::waitFor(c->saveArea(edited));
        QCOMPARE(c->state().area->panelNotes, QStringLiteral("Labelled"));
        QCOMPARE(m_photos->pendingCount(), 2);
        QVERIFY(m_fx->syncEntries().contains(QStringLiteral("areas:upsert:") + m_fx->panelId));

        // A photo the form took out leaves the upload queue, or the photo pass would link it back.
        const Area trimmed = c->state().area->copyWith(
            {.panelPhotoUrls = QStringList{"/photos/one.jpg", "/photos/three.jpg"}});
        QCoro::waitFor(c->saveArea(trimmed));
        QCOMPARE(m_photos->pendingCount(), 1);
        QCOMPARE(m_photos->pending().first().localPath, QStringLiteral("/photos/three.jpg"));
    }

    // An area edit that fails at any statement leaves the stored panel photos and their upload rows
    // matching: a photo stored without its row would never reach the cloud, a removed one keeping its
    // row would be linked back.
    void panelPhotoEditsStandOrFallWithTheirUploadRows()
    {
        // Each round lets the next statement of the save fail: the first, then the second, and so
        // on. It ends with the round in which the injector found nothing left to fail, so the
        // number of statements needn't be known here.
        for (int failAt = 0;; ++failAt) {
            // A round needs an untouched database, so the test's own setup and cleanup are called
            // by hand. The cleanup that the framework runs afterwards finds the pointers already
            // empty.
            init();
            Area panel = *m_fx->database.areaById(m_fx->panelId);
            panel.panelPhotoUrls = {QStringLiteral("/photos/one.jpg")};
            m_fx->areas->saveArea(panel);
            // Stored photos and upload rows match from the start, with one.jpg in both.
            m_photos->enqueue(
                panel.id, panel.id, QStringLiteral("panel"), QStringLiteral("/photos/one.jpg"), "audit-1");
            auto c = loaded(false, m_fx->panelId);
            const Area edited = c->state().area->copyWith({.panelPhotoUrls = QStringList{"/photos/two.jpg"}});
            // Set after loading, so the count starts with the statements of the save and not with
            // those of the read.
            FaultInjector faults(failAt);
            m_fx->database.database().setFaultInjector(&faults);
            // The controller and the area come in as parameters, which the coroutine keeps in its
            // own frame; captures would live in the lambda object instead. An injected fault may
            // come out as an exception, which is expected and dropped here.
            QCoro::waitFor([](AreaDetailController* controller, Area area) -> QCoro::Task<> {
                try {
                    QCoro::Task<Result<std::monostate>> saving = controller->saveArea(area);
                    co_await saving;
                } catch (const std::exception&) { }
            }(c.get(), edited));
            // Taken off before the checks, as their own reads would otherwise run into it, and
            // before the injector itself goes out of scope.
            m_fx->database.database().setFaultInjector(nullptr);

            QStringList queued;
            for (const PhotoUploadEntry& entry : m_photos->pending())
                queued << entry.localPath;
            // Two outcomes are allowed: one.jpg in both places when the save was undone, or
            // two.jpg in both when it went through. A mixture fails the test.
            QCOMPARE(queued, m_fx->database.areaById(m_fx->panelId)->panelPhotoUrls);
            const bool done = !faults.hit();
            // The controller uses the services, so it has to go before cleanup() takes them down.
            c.reset();
            cleanup();
            if (done)
                break;
        }
    }

    // The echo of the area's own push carries no panel photo still waiting for its upload. The panel's
    // photo actions write the area on screen back, so that area keeps the waiting photo as well.
    void panelPhotoStillWaitingOutlivesTheEchoOfItsArea()
    {
        const QString source = labelPhoto();
        Area panel = *m_fx->database.areaById(m_fx->panelId);
        panel.panelPhotoUrls = {QStringLiteral("/photos/one.jpg")};
        m_fx->areas->saveArea(panel);
        m_photos->enqueue(
            panel.id, panel.id, QStringLiteral("panel"), QStringLiteral("/photos/one.jpg"), "audit-1");
        clearQueue();
        auto c = loaded(false, m_fx->panelId);

        // Sending the area to the cloud and back shows what an echo looks like: the path on this
        // device isn't in it, as the next check confirms.
        const Area echo = Area::fromJson(panel.toCloudRow(QStringLiteral("Dana_dev1")));
        QVERIFY(echo.panelPhotoUrls.isEmpty());
        Q_EMIT m_live->areaDetail.areaStream(echo);
        QCOMPARE(c->state().area->panelPhotoUrls, QStringList{QStringLiteral("/photos/one.jpg")});
        // An empty result means that no error happened. The call writes the area on screen back
        // with the new photo added, so a waiting photo lost from the screen would now be lost from
        // the database too.
        QVERIFY(!c->addPanelPhotos({source}));
        const QStringList stored = m_fx->database.areaById(m_fx->panelId)->panelPhotoUrls;
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.first(), QStringLiteral("/photos/one.jpg"));
    }

    void panelPhotosAreNumberedAndLeaveTheQueueWhenRemoved()
    {
        const QString source = labelPhoto();
        Area panel = *m_fx->database.areaById(m_fx->panelId);
        panel.panelPhotoUrls = {QStringLiteral("/elsewhere/1.jpg"), QStringLiteral("/elsewhere/2.jpg")};
        m_fx->areas->saveArea(panel);
        auto c = loaded(false, m_fx->panelId);
        const QString missing = m_fx->dir.filePath(QStringLiteral("missing.jpg"));
        // The third source doesn't exist. The two before it are kept and the one after it isn't
        // added, so 2 old and 2 new photos make 4. The error tells that the batch was cut short.
        const std::optional<Error> refused = c->addPanelPhotos({source, source, missing, source});
        QVERIFY(refused);
        QStringList photos = c->state().area->panelPhotoUrls;
        QCOMPARE(photos.size(), 4);
        // The number continues from the photos already listed: after two of them the next are 003
        // and 004, even though the old files have other names.
        QVERIFY(photos.at(2).contains(QStringLiteral("_PANEL_003_")));
        QVERIFY(photos.at(3).contains(QStringLiteral("_PANEL_004_")));
        QCOMPARE(m_fx->database.areaById(m_fx->panelId)->panelPhotoUrls, photos);
        QCOMPARE(m_photos->pendingCount(), 2);

        // The index counts from 0, so this takes out the photo numbered 003 and the later one
        // moves up.
        c->removePanelPhoto(2);
        QCOMPARE(c->state().area->panelPhotoUrls, (QStringList{photos.at(0), photos.at(1), photos.at(3)}));
        QCOMPARE(m_photos->pendingCount(), 1);
        QCOMPARE(m_photos->pending().first().localPath, photos.at(3));
        // Removing a photo takes it off the area and out of the upload queue, but the file itself
        // stays on the device.
        QVERIFY(QFileInfo::exists(photos.at(2)));
        // The next photo counts the list as it is now.
        QVERIFY(!c->addPanelPhotos({source}));
        // Three photos are left, so the next is number 004 again, the same as the one still
        // listed. The number alone therefore does not identify a photo.
        QVERIFY(c->state().area->panelPhotoUrls.last().contains(QStringLiteral("_PANEL_004_")));
    }
};

// A core application is enough: it gives the tasks and timers their event loop, and QImage needs
// no window system.
QTEST_GUILESS_MAIN(TestAreaDetailController)
#include "tst_areadetailcontroller.moc"
