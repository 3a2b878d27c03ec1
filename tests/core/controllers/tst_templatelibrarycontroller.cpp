/*
 * Drives a template library controller through loading, refreshing, sharing, taking back and
 * deleting templates, and after an action compares the state it publishes with the rows in the
 * local database and in the test cloud's tables. Each test gets a new fixture from init(), seeds
 * its rows, then signs a user in and loads, because the actions take their rows from the loaded
 * state. Asynchronous calls run to their end in QCoro::waitFor, so the checks after it see the
 * finished result. Tests of delays and cancellation let the event loop run instead and count what
 * a spy on stateChanged collected.
 */
#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "cloud/backend/BackendClient.h"
#include "core/database/Database.h"
#include "core/database/FaultInjector.h"
#include "core/records/TemplateLibraryCards.h"
#include "model/TemplateData.h"
#include "support/RowKeys.h"
#include "support/model/ModelSamples.h"
#include "support/templates/TemplateLibraryFixture.h"

namespace {

using User = TemplateLibraryFixture::User;
using Outcome = TemplateActionResult::Outcome;

// The height is the mark by which tests recognise the pole's data after it has moved between the
// stores: one gives 31, which the default of 25 could not be mistaken for.
Pole lotPole(double height = 25)
{
    Pole pole = samples::minimalPole();
    pole.height = height;
    return pole;
}

// Sorted, unlike the two overloads below, because these rows come straight from the cloud's table
// and their order there is not what the tests check.
QStringList names(const QJsonArray& rows)
{
    QStringList out;
    for (const QJsonValue& row : rows)
        out << row.toObject().value(QStringLiteral("name")).toString();
    out.sort();
    return out;
}

// Keeps the order of the rows, so comparing with a list of names checks the order as well as the
// content.
QStringList names(const QList<QVariantMap>& rows)
{
    QStringList out;
    for (const QVariantMap& row : rows)
        out << row.value(QStringLiteral("name")).toString();
    return out;
}

// Keeps the order too; the tests rely on it to see that the company's templates come newest first.
QStringList names(const QList<QJsonObject>& rows)
{
    QStringList out;
    for (const QJsonObject& row : rows)
        out << row.value(QStringLiteral("name")).toString();
    return out;
}

// Counts the refreshes a controller starts: each publishes a loading state first.
int refreshesIn(const QSignalSpy& spy)
{
    int count = 0;
    // A refresh that publishes a loading state and then its result adds two entries to the spy but
    // one to this count.
    for (const QList<QVariant>& arguments : spy)
        count += arguments.at(0).value<TemplateLibraryState>().isLoading ? 1 : 0;
    return count;
}

// The code a refresh failed with, "" when it succeeded.
QCoro::Task<QString> refreshFailure(std::shared_ptr<TemplateLibraryController> controller)
{
    // The controller comes in as a shared pointer by value and the task is a named local, so both
    // live in the coroutine's frame until the refresh has ended.
    QCoro::Task<Result<TemplateLibraryState>> refreshing = controller->refresh();
    const Result<TemplateLibraryState> refreshed = co_await refreshing;
    co_return refreshed ? QString() : refreshed.error().code;
}

} // namespace

// Lets the spy keep the state in a QVariant and value<TemplateLibraryState>() take it out again.
// The macro has to stand at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(TemplateLibraryState)

// The library's state, loading and actions against the stand-in, where the cloud's row rules hold as
// well as the controller's own checks.
class TestTemplateLibraryController : public QObject
{
    Q_OBJECT

private:
    // One fixture per test. The tests hold their controllers in locals, so those handles are
    // released before cleanup() destroys the fixture.
    std::unique_ptr<TemplateLibraryFixture> f;

    // Returns a controller whose first load has ended, or null when the sign-in fails. The load's
    // own result is dropped, so a test that cares how it went reads state(). Rows meant for the
    // first lists must be added before this call.
    std::shared_ptr<TemplateLibraryController> loaded(User user)
    {
        if (!f->signIn(user))
            return nullptr;
        auto controller = f->makeController();
        QCoro::waitFor(controller->loadLibrary());
        return controller;
    }

    // The audit's "Lot pole" and the company's "Old" and "New", newest first.
    void addLotPoleAndTwoGlobals()
    {
        f->addLocalPole(QStringLiteral("Lot pole"), lotPole());
        // The old template goes in first and is dated a month before the new one. The expected
        // order "New", "Old" is therefore that of the dates and the reverse of the order of
        // insertion.
        f->addGlobalPole(QStringLiteral("g-old"), QStringLiteral("Old"), lotPole(), f->ann.companyUserId,
            QStringLiteral("2026-11-01T08:00:00Z"));
        f->addGlobalPole(QStringLiteral("g-new"), QStringLiteral("New"), lotPole(), f->ann.companyUserId,
            QStringLiteral("2026-12-01T08:00:00Z"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode points QStandardPaths at separate folders, so the run does not touch the
        // settings and data of the user who starts it.
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<TemplateLibraryState>();
    }

    void init()
    {
        f = std::make_unique<TemplateLibraryFixture>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs on a
        // fixture that did not start.
        QVERIFY(f->started());
    }

    void cleanup()
    {
        f.reset();
        // This is a static call, so what it resets does not go away with the fixture. It comes
        // second, once the fixture that worked with the client has been destroyed.
        BackendClient::resetForTests();
    }

    void loadsTheAuditsAndTheCompanysTemplates()
    {
        addLotPoleAndTwoGlobals();
        QVERIFY(f->signIn(User::ben));
        auto controller = f->makeController();
        // A controller reports loading before it is asked to load, so a screen opened on it does
        // not show empty lists as if there were no templates.
        QCOMPARE(controller->state().isLoading, true);
        QSignalSpy states(controller.get(), &TemplateLibraryController::stateChanged);

        const TemplateLibraryState state = QCoro::waitFor(controller->loadLibrary()).value();
        QVERIFY(!state.isLoading);
        QVERIFY(state.cloudEnabled);
        QVERIFY(!state.isCompanyAdmin);
        QCOMPARE(state.companyUserId, std::optional<QString>(f->ben.companyUserId));
        QCOMPARE(names(state.localPoleTemplates), QStringList{"Lot pole"});
        QCOMPARE(names(state.cloudPoleTemplates), (QStringList{"New", "Old"}));
        // Comparing the whole list checks two things: that the company's channel was joined, and
        // that it was joined once.
        QCOMPARE(f->channel->subscribed, QStringList{"acme"});
        QCOMPARE(f->company.schema(), std::optional<QString>(QStringLiteral("acme")));
        QCOMPARE(f->company.companyId(), std::optional<QString>(f->companyId));
        // Joining the channel and reading the lists belong to one load, which must give one
        // refresh and not one for each step.
        QCOMPARE(refreshesIn(states), 1);
        // The last signal has to carry the finished lists. A listener that goes by the signal
        // alone would otherwise stay on the loading state.
        QCOMPARE(states.last().at(0).value<TemplateLibraryState>().cloudPoleTemplates.size(), 2);
    }

    void withoutCompanyNoChannelAndNoGlobalTemplates()
    {
        f->addLocalFixture(QStringLiteral("Troffer"), samples::minimalFixture());
        // A shared template does exist in the cloud, so the empty cloud list checked below means
        // that it was not read for this user, not that there was nothing to read.
        f->addGlobalPole(QStringLiteral("g1"), QStringLiteral("Shared"), lotPole(), f->ann.companyUserId);
        auto controller = loaded(User::nobody);
        QVERIFY(controller);
        QVERIFY(!controller->state().cloudEnabled);
        QVERIFY(f->channel->subscribed.isEmpty());
        QVERIFY(controller->state().cloudPoleTemplates.isEmpty());
        QCOMPARE(names(controller->state().localFixtureTemplates), QStringList{"Troffer"});
        QVERIFY(!f->company.schema());
        const TemplateActionResult upload = QCoro::waitFor(
            controller->uploadFixtureTemplate(controller->state().localFixtureTemplates.first()));
        // Without a company the upload is turned down as refused, not failed, and the count of 1
        // below shows that the local template was not removed on the way.
        QCOMPARE(upload.outcome, Outcome::refused);
        QCOMPARE(f->database.fixtureTemplatesOfProject(QStringLiteral("audit-1")).size(), 1);
    }

    void makeGlobalMovesTheTemplateWithoutLocalPhotoPaths()
    {
        // The five photo references are of two kinds. The web address and the storage path mean
        // the same on another device, while the Unix path, the Windows path and the file:
        // reference mean something on this one only. The first kind has to survive the upload and
        // the second has to be left out.
        Pole pole = lotPole();
        pole.polePhotoUrl = QStringLiteral("/home/dana/VORDA Audits/p1.jpg");
        pole.lampPhotoUrl = QStringLiteral("https://cdn.example.com/lamp.jpg");
        pole.headFixturePhotoUrl = QStringLiteral("C:\\Users\\dana\\head.jpg");
        pole.photoUrls
            = {QStringLiteral("file:///tmp/a.jpg"), QStringLiteral("acme/audit-1/area-1/pole/p1/b.jpg")};
        f->addLocalPole(QStringLiteral("Lot pole"), pole);
        auto controller = loaded(User::ben);
        QSignalSpy states(controller.get(), &TemplateLibraryController::stateChanged);

        const TemplateActionResult result
            = QCoro::waitFor(controller->uploadPoleTemplate(controller->state().localPoleTemplates.first()));
        QCOMPARE(result.outcome, Outcome::done);
        // Making a template global is a move: once the cloud has the row, the local one is gone.
        QVERIFY(f->database.poleTemplatesOfProject(QStringLiteral("audit-1")).isEmpty());
        QCOMPARE(f->globalPoles().size(), 1);
        const QJsonObject row = f->globalPoles().first().toObject();
        QCOMPARE(row.value(QStringLiteral("created_by_id")).toString(), f->ben.companyUserId);
        QCOMPARE(row.value(QStringLiteral("created_by_name")).toString(), QStringLiteral("Ben"));
        QCOMPARE(row.value(QStringLiteral("created_by_device")).toString(), f->settings.load().deviceTag());
        const QString data = row.value(QStringLiteral("pole_data")).toString();
        // The stored JSON is searched as plain text, so a local path is found in whatever field it
        // sits, also in one that this test does not compare after parsing.
        QVERIFY(!data.contains(QStringLiteral("dana")));
        QVERIFY(!data.contains(QStringLiteral("file:")));
        const Pole shared = poleFromTemplateData(data);
        QCOMPARE(shared.lampPhotoUrl, pole.lampPhotoUrl);
        // Of the two entries in the list one is left; the file: entry is taken out, not replaced
        // by an empty text.
        QCOMPARE(shared.photoUrls, QStringList{"acme/audit-1/area-1/pole/p1/b.jpg"});
        QCOMPARE(shared.height, pole.height);

        // The library shows it where it went, as the user's own.
        QCOMPARE(refreshesIn(states), 1);
        const TemplateTab tab = templateTab(controller->state(), TemplateKind::pole);
        QVERIFY(tab.local.isEmpty());
        QCOMPARE(tab.global.size(), 1);
        // The row was written with the signed-in user's company id in created_by_id, which makes
        // it the user's own in the library.
        QVERIFY(tab.global.first().isOwn);
        QCOMPARE(tab.global.first().creatorName, std::optional<QString>(QStringLiteral("Ben")));
    }

    // A tab's list is a header, the cards of each section and a gap between the sections; a template
    // made global moves between them as removed and inserted rows, and the global header's new count
    // is a change of its row.
    void theTabRowsFollowTheState()
    {
        addLotPoleAndTwoGlobals();
        auto controller = loaded(User::ben);
        QAbstractItemModel* rows = controller->rows(TemplateKind::pole);
        // The tester checks the model's row counts, indexes and signals as the rows change, and
        // reports a contradiction as a failure of this test.
        QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The local template's id is not known beforehand, so the key is put together from the
        // tab. The global ones were added with fixed ids.
        const QString local = QStringLiteral("local:") + controller->tab(TemplateKind::pole).local.first().id;
        QCOMPARE(rowKeys(rows),
            (QStringList{"local-header", local, "gap", "global-header", "global:g-new", "global:g-old"}));
        QCOMPARE(controller->row(TemplateKind::pole, QStringLiteral("global-header"))->count, 2);
        QCOMPARE(controller->row(TemplateKind::pole, local)->card.name, QStringLiteral("Lot pole"));
        // Both spies start after the load, so they see what the upload does to the rows and
        // nothing from the first filling.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);

        const TemplateActionResult result
            = QCoro::waitFor(controller->uploadPoleTemplate(controller->state().localPoleTemplates.first()));
        QCOMPARE(result.outcome, Outcome::done);
        // Six rows become four: the local header, its card and the gap go, which leaves the global
        // header with two cards, and the uploaded template comes in as a third card.
        QCOMPARE(rowKeys(rows).size(), 4);
        QCOMPARE(rowKeys(rows).first(), QStringLiteral("global-header"));
        QCOMPARE(controller->row(TemplateKind::pole, QStringLiteral("global-header"))->count, 3);
        QVERIFY(!controller->row(TemplateKind::pole, local));
        QCOMPARE(changed.size(), 1);
        // The spy keeps the index as it was when the signal came. Row 0 means that the three local
        // rows had been removed by then; before that the global header stood at row 3.
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        // A reset would make an attached view drop its selection and build all rows anew, which
        // single inserts and removals avoid.
        QVERIFY(reset.isEmpty());
    }

    void makeGlobalIntoATableWithoutTheUploaderColumn()
    {
        // Dropped before the controller loads, so the whole run meets a company table that has no
        // place for the uploader's id. The upload still has to end as done, with the row written
        // without that field.
        f->standIn.tables().dropColumn(
            QStringLiteral("acme_fixture_templates"), QStringLiteral("created_by_id"));
        f->addLocalFixture(QStringLiteral("Troffer"), samples::minimalFixture());
        auto controller = loaded(User::ann);
        const TemplateActionResult result = QCoro::waitFor(
            controller->uploadFixtureTemplate(controller->state().localFixtureTemplates.first()));
        QCOMPARE(result.outcome, Outcome::done);
        QCOMPARE(f->globalFixtures().size(), 1);
        QVERIFY(!f->globalFixtures().first().toObject().contains(QStringLiteral("created_by_id")));
        const TemplateTab tab = templateTab(controller->state(), TemplateKind::fixture);
        QCOMPARE(tab.global.size(), 1);
        // Ownership is read from the row. With no uploader stored the template does not count as
        // the user's own, although this same user has just uploaded it.
        QVERIFY(!tab.global.first().isOwn);
    }

    void makeGlobalWithoutNameOrDeviceTag()
    {
        QVERIFY(f->signIn(User::ben));
        f->addLocalPole(QStringLiteral("Lot pole"), lotPole());
        auto controller = f->makeController();
        // configure() takes the place of loadLibrary(), because it lets the test leave out the
        // name and the device tag. It fills the lists as well: the next statement takes the first
        // local template from the state.
        QCoro::waitFor(controller->configure(
            QStringLiteral("acme"), f->ben.companyUserId, std::nullopt, false, true, std::nullopt));
        QCOMPARE(
            QCoro::waitFor(controller->uploadPoleTemplate(controller->state().localPoleTemplates.first()))
                .outcome,
            Outcome::done);
        const QJsonObject row = f->globalPoles().first().toObject();
        // The two fallbacks differ in case, "Unknown" for the name and "unknown" for the device.
        // Code that compares with either has to keep that apart.
        QCOMPARE(row.value(QStringLiteral("created_by_name")).toString(), QStringLiteral("Unknown"));
        QCOMPARE(row.value(QStringLiteral("created_by_device")).toString(), QStringLiteral("unknown"));
    }

    void makeLocalOnlyOfOwnTemplates_data()
    {
        QTest::addColumn<QString>("createdBy"); // "ben", "ann" or "" for none
        QTest::addColumn<bool>("moved");
        QTest::newRow("own") << "ben" << true;
        QTest::newRow("a teammate's") << "ann" << false;
        QTest::newRow("no uploader") << "" << false;
    }

    void makeLocalOnlyOfOwnTemplates()
    {
        QFETCH(QString, createdBy);
        QFETCH(bool, moved);
        // An empty text in the table becomes no uploader at all, not an uploader with an empty id.
        const std::optional<QString> creator = createdBy == QLatin1String("ben")
            ? std::optional(f->ben.companyUserId)
            : createdBy == QLatin1String("ann") ? std::optional(f->ann.companyUserId)
                                                : std::nullopt;
        f->addGlobalPole(QStringLiteral("g1"), QStringLiteral("Shared"), lotPole(31), creator);
        auto controller = loaded(User::ben);
        // value(0) gives an empty object when the list is empty, so a failed load shows up as a
        // failed comparison and not as an assertion inside first().
        const QJsonObject row = controller->state().cloudPoleTemplates.value(0);
        // The question whether the user may change the template and the action itself must give
        // the same answer, or a screen would offer what the action then refuses.
        QCOMPARE(controller->canModifyTemplate(row), moved);

        const TemplateActionResult result = QCoro::waitFor(controller->saveCloudPoleTemplateLocally(row));
        QCOMPARE(result.outcome, moved ? Outcome::done : Outcome::refused);
        // The template is in one store at a time: moved, the counts go from 1 global and 0 local
        // to 0 and 1; refused, they stay as they were.
        QCOMPARE(f->globalPoles().size(), moved ? 0 : 1);
        const QList<QVariantMap> local = f->database.poleTemplatesOfProject(QStringLiteral("audit-1"));
        QCOMPARE(local.size(), moved ? 1 : 0);
        if (moved) {
            QCOMPARE(local.first().value(QStringLiteral("name")).toString(), QStringLiteral("Shared"));
            // The local copy gets an id of its own and does not take over the cloud row's.
            QVERIFY(local.first().value(QStringLiteral("id")).toString() != QLatin1String("g1"));
            QCOMPARE(poleFromTemplateData(local.first().value(QStringLiteral("poleData")).toString()).height,
                std::optional<double>(31));
            QCOMPARE(names(controller->state().localPoleTemplates), QStringList{"Shared"});
        }
    }

    void makeLocalRefusesDataTheRecordCannotRead()
    {
        QVERIFY(f->signIn(User::ben));
        // Written straight into the table, because addGlobalPole() takes a Pole and so could not
        // produce data with a key the record does not know.
        f->standIn.tables().insertRow(QStringLiteral("acme_pole_templates"),
            {{QStringLiteral("id"), QStringLiteral("g1")}, {QStringLiteral("name"), QStringLiteral("Odd")},
                {QStringLiteral("pole_data"), QStringLiteral("{\"id\":\"x\",\"areaId\":\"a\",\"evil\":1}")},
                {QStringLiteral("created_by_id"), f->ben.companyUserId}});
        auto controller = loaded(User::ben);
        const TemplateActionResult result = QCoro::waitFor(
            controller->saveCloudPoleTemplateLocally(controller->state().cloudPoleTemplates.value(0)));
        // The user owns the row, so the rights check lets the action through and it is the reading
        // of the data that fails. The global row is still there below, so the data has to be read
        // before the cloud's copy is deleted.
        QCOMPARE(result.outcome, Outcome::failed);
        QVERIFY(f->database.poleTemplatesOfProject(QStringLiteral("audit-1")).isEmpty());
        QCOMPARE(f->globalPoles().size(), 1);
    }

    // The controller's checks, and behind them the cloud's own row rules.
    void deleteRights_data()
    {
        // The expected outcome travels as an int, which Qt Test can store in a column and print
        // without the enum being declared as a metatype.
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("isCloud");
        QTest::addColumn<int>("outcome");
        QTest::newRow("admin, global") << true << true << int(Outcome::done);
        QTest::newRow("member, global") << false << true << int(Outcome::refused);
        QTest::newRow("member, local") << false << false << int(Outcome::done);
    }

    void deleteRights()
    {
        QFETCH(bool, admin);
        QFETCH(bool, isCloud);
        QFETCH(int, outcome);
        const QString localId = f->addLocalPole(QStringLiteral("Lot pole"), lotPole());
        f->addGlobalPole(QStringLiteral("g1"), QStringLiteral("Shared"), lotPole(), f->ben.companyUserId);
        f->addGlobalPole(QStringLiteral("g2"), QStringLiteral("Ann's"), lotPole(), f->ann.companyUserId);
        auto controller = loaded(admin ? User::ann : User::ben);
        // g2 belongs to the admin. Deleting it is therefore within the admin's rights, while for
        // the member it is a teammate's template.
        const QString id = isCloud ? QStringLiteral("g2") : localId;
        const TemplateActionResult result = QCoro::waitFor(controller->deletePoleTemplate(id, isCloud));
        QCOMPARE(int(result.outcome), outcome);
        const bool deleted = result.acted();
        // With the admin the globals go from 2 to 1. With the member they stay at 2, either
        // because the delete was refused or because it was the local template that went.
        QCOMPARE(f->globalPoles().size(), isCloud && deleted ? 1 : 2);
        QCOMPARE(f->database.poleTemplatesOfProject(QStringLiteral("audit-1")).size(),
            !isCloud && deleted ? 0 : 1);
        // The refreshed state starts from 1 local and 2 global templates, so after one delete it
        // holds 2 in all, whichever store the row was taken from.
        if (deleted)
            QCOMPARE(
                controller->state().localPoleTemplates.size() + controller->state().cloudPoleTemplates.size(),
                2);
    }

    void cloudRefusesAMembersDeleteOfATeammatesTemplate()
    {
        f->addGlobalPole(QStringLiteral("g1"), QStringLiteral("Ann's"), lotPole(), f->ann.companyUserId);
        f->addGlobalPole(QStringLiteral("g2"), QStringLiteral("Ben's"), lotPole(), f->ben.companyUserId);
        QVERIFY(f->signIn(User::ben));
        const CloudScope scope{f->companyId, QStringLiteral("acme")};
        // These calls go to the cloud without the controller, so its own check cannot answer
        // first. What each returns is not looked at; the table afterwards tells which delete took
        // effect.
        QCoro::waitFor(f->templates->deleteCloudPoleTemplate(scope, QStringLiteral("g1")));
        QCoro::waitFor(f->templates->deleteCloudPoleTemplate(scope, QStringLiteral("g2")));
        // The member's own row is gone and the other is still there, so the cloud tells rows apart
        // by their uploader and does not turn down deletes as such.
        QCOMPARE(names(f->globalPoles()), QStringList{"Ann's"});
    }

    void deletingAGlobalTemplateWithoutCompanyScopeFails()
    {
        f->addGlobalPole(QStringLiteral("g1"), QStringLiteral("Shared"), lotPole(), f->ann.companyUserId);
        auto controller = f->makeController();
        // The first argument, where another test passes the company's schema, is empty here. The
        // controller knows a user but no tables it could delete from.
        QCoro::waitFor(controller->configure(
            std::nullopt, f->ann.companyUserId, std::nullopt, true, true, std::nullopt));
        const TemplateActionResult result
            = QCoro::waitFor(controller->deletePoleTemplate(QStringLiteral("g1"), true));
        QCOMPARE(result.outcome, Outcome::failed);
        // A missing scope has to be told apart from an expired session, since signing in again is
        // the remedy for the latter only.
        QVERIFY(!result.isSessionExpired());
        QCOMPARE(f->globalPoles().size(), 1);
    }

    // A refusal that outlasts the session retry is the expired session; each action keeps what the
    // user had, as far as it got.
    void sessionExpired_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("localAfter");
        QTest::addColumn<int>("globalAfter");
        QTest::newRow("delete") << "delete" << 1 << 1;
        // The cloud insert comes first and is refused, so the local template has not been deleted
        // yet: 1 local, 1 global.
        QTest::newRow("make global") << "global" << 1 << 1;
        // The local copy is written before the cloud row is deleted. When that delete is refused
        // the template is in both places, which gives 2 local with "Lot pole" and 1 global, and
        // nothing is lost.
        QTest::newRow("make local") << "local" << 2 << 1;
    }

    void sessionExpired()
    {
        QFETCH(QString, action);
        QFETCH(int, localAfter);
        QFETCH(int, globalAfter);
        f->addLocalPole(QStringLiteral("Lot pole"), lotPole());
        f->addGlobalPole(QStringLiteral("g1"), QStringLiteral("Shared"), lotPole(), f->ann.companyUserId);
        auto controller = loaded(User::ann);
        // Two refusals, one for the first try and one for the retry; with a single one the retry
        // would go through. They are set after the load.
        f->standIn.refuseNextWritesWithRowLevelSecurity(QStringLiteral("acme_pole_templates"), 2);
        // This is a copy, so the rows handed to the actions stay valid when the refresh at an
        // action's end replaces the controller's lists.
        const TemplateLibraryState state = controller->state();
        TemplateActionResult result;
        if (action == QLatin1String("delete"))
            result = QCoro::waitFor(controller->deletePoleTemplate(QStringLiteral("g1"), true));
        else if (action == QLatin1String("global"))
            result = QCoro::waitFor(controller->uploadPoleTemplate(state.localPoleTemplates.first()));
        else
            result
                = QCoro::waitFor(controller->saveCloudPoleTemplateLocally(state.cloudPoleTemplates.first()));
        QCOMPARE(result.outcome, Outcome::failed);
        QVERIFY(result.isSessionExpired());
        QCOMPARE(f->database.poleTemplatesOfProject(QStringLiteral("audit-1")).size(), localAfter);
        QCOMPARE(f->globalPoles().size(), globalAfter);
        // The library shows what the stores hold after it.
        QCOMPARE(controller->state().localPoleTemplates.size(), localAfter);
        QVERIFY(!controller->state().isLoading);
    }

    void threeChangesGiveOneRefreshAfterTheLast()
    {
        auto controller = loaded(User::ann);
        QSignalSpy states(controller.get(), &TemplateLibraryController::stateChanged);
        QElapsedTimer clock;
        clock.start();
        // Each change comes 100 ms after the one before, while a refresh is still waiting, and has
        // to put it off again instead of adding a second one.
        for (int i = 0; i < 3; ++i) {
            f->channel->change();
            QTest::qWait(100);
        }
        // The loop waits once more after the last change, so that 100 ms is taken off: with
        // changes at 0, 100 and 200 the clock stands at 300 and the last change was at 200.
        const qint64 lastChange = clock.elapsed() - 100;
        QTRY_COMPARE_WITH_TIMEOUT(refreshesIn(states), 1, 2000);
        // The delay has to run from the last change. Counted from the first, the same refresh
        // would come about 200 ms sooner.
        QVERIFY2(
            clock.elapsed() - lastChange >= 340, qPrintable(QString::number(clock.elapsed() - lastChange)));
        // Gives a second refresh time to show itself before the count is checked again.
        QTest::qWait(500);
        QCOMPARE(refreshesIn(states), 1);
    }

    void disposalCancelsThePendingRefreshAndLeavesTheChannel()
    {
        auto controller = loaded(User::ann);
        QSignalSpy states(controller.get(), &TemplateLibraryController::stateChanged);
        f->channel->change();
        QVERIFY(controller->isRefreshPending());
        controller->dispose();
        QVERIFY(!controller->isRefreshPending());
        // A change that still arrives after the disposal must not schedule anything either.
        f->channel->change();
        // Runs the event loop, so a refresh that was still scheduled would get its chance to start
        // and be seen by the spy.
        QTest::qWait(500);
        QCOMPARE(states.size(), 0);
        QCOMPARE(f->channel->unsubscribed, 1);
    }

    // A library left while its channel was still joining reads nothing once the join ends: the device it
    // would read may be gone with the screen.
    void aLibraryLeftDuringItsJoinReadsNothingAfterIt()
    {
        QVERIFY(f->signIn(User::ann));
        auto controller = f->makeController();
        // Holds the join open, which leaves loadLibrary() suspended at that point until the flag
        // is cleared.
        f->channel->holdSubscribe = true;
        QCoro::Task<Result<TemplateLibraryState>> loading = controller->loadLibrary();
        // Waits until the join has really been asked for; a disposal before that would test a load
        // that had not begun.
        QTRY_COMPARE(f->channel->subscribed, QStringList{"acme"});
        // The spy starts here, so states published before the disposal do not count.
        QSignalSpy states(controller.get(), &TemplateLibraryController::stateChanged);
        controller->dispose();
        f->channel->holdSubscribe = false;
        // Lets the suspended load run to its end, so whatever it would do after the join has
        // happened before the spy is checked.
        QCoro::waitFor(loading);
        QCOMPARE(states.size(), 0);
    }

    // After a read that worked, a failed one keeps the lists it showed; a first one that fails has none
    // to show, and empty lists would say the audit has no templates, so it stays loading.
    // A company read that fails takes nothing off the screen: the templates last read stay, in this
    // library and in one opened meanwhile, with the device's, and the state says the read failed.
    void aFailedCompanyReadKeepsTheTemplatesLastRead()
    {
        addLotPoleAndTwoGlobals();
        auto controller = loaded(User::ben);
        QVERIFY(controller);
        QVERIFY(!controller->state().cloudFailed);
        QCOMPARE(names(controller->state().cloudPoleTemplates), (QStringList{"New", "Old"}));

        // The four failures are meant for the two reads below, the refresh and the load of the
        // reopened library. They have to be used up by then, because the last refresh of this test
        // must get an answer.
        f->standIn.failNextRequests(4, 503, {}, QStringLiteral("/rest/v1/acme_"));
        const auto keptAfterFailure = [](const TemplateLibraryState& state) {
            QVERIFY(state.cloudFailed);
            QVERIFY(!state.isLoading);
            QCOMPARE(names(state.cloudPoleTemplates), (QStringList{"New", "Old"}));
            QCOMPARE(names(state.localPoleTemplates), QStringList{"Lot pole"});
        };
        keptAfterFailure(QCoro::waitFor(controller->refresh()).value());
        // This controller has not read the cloud successfully itself, so the templates it shows
        // after the failure must have been kept outside the first controller.
        auto reopened = f->makeController();
        keptAfterFailure(QCoro::waitFor(reopened->loadLibrary()).value());

        // The cloud answers again: the notice goes and the list is the cloud's.
        f->addGlobalPole(QStringLiteral("g-later"), QStringLiteral("Later"), lotPole(), f->ann.companyUserId,
            QStringLiteral("2026-12-10T08:00:00Z"));
        const TemplateLibraryState answered = QCoro::waitFor(controller->refresh()).value();
        QVERIFY(!answered.cloudFailed);
        // "Later" is dated after "New" and comes first, so the cloud's answer has replaced the
        // kept list in its own order and was not added at its end.
        QCOMPARE(names(answered.cloudPoleTemplates), (QStringList{"Later", "New", "Old"}));
    }

    void aFailedLocalRead_data()
    {
        QTest::addColumn<bool>("loadedBefore");
        QTest::newRow("after a load") << true;
        QTest::newRow("the first read") << false;
    }

    void aFailedLocalRead()
    {
        QFETCH(bool, loadedBefore);
        f->addLocalPole(QStringLiteral("Lot pole"), lotPole());
        // Without a company there are no cloud templates in play, so the failure below comes from
        // the local database alone.
        auto controller = loadedBefore ? loaded(User::nobody) : f->makeController();
        FaultInjector faults(0);
        f->database.database().setFaultInjector(&faults);
        QCOMPARE(QCoro::waitFor(refreshFailure(controller)), QStringLiteral("read"));
        // The database was given a pointer to the local injector. Taking it off ends the failures,
        // and the second refresh can read.
        f->database.database().setFaultInjector(nullptr);
        // After a load the old list of 1 stays and loading ends; on a first read there are 0 rows
        // and the state goes on loading.
        QCOMPARE(controller->state().isLoading, !loadedBefore);
        QCOMPARE(controller->state().localPoleTemplates.size(), loadedBefore ? 1 : 0);
        // The same controller recovers with a plain refresh; it does not have to be made or loaded
        // again.
        QCOMPARE(QCoro::waitFor(refreshFailure(controller)), QString());
        QVERIFY(!controller->state().isLoading);
        QCOMPARE(controller->state().localPoleTemplates.size(), 1);
    }
};

// The application has an event loop, which timers and coroutines need, but no window system. The
// moc file is included below because the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestTemplateLibraryController)
#include "tst_templatelibrarycontroller.moc"
