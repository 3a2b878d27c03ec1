#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

#include "core/controllers/HomeScreenController.h"
#include "core/controllers/ProjectsNotifier.h"
#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/records/HomePrompts.h"
#include "core/records/SearchMatch.h"
#include "core/services/AuditListProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/AppSettings.h"
#include "support/home/AuditSeeds.h"
#include "support/home/HomeFixture.h"
#include "support/services/FakeSyncEngine.h"

namespace {
// Answers the flows' questions from a script and records what was asked.
class ScriptedPrompts : public HomePrompts
{
public:
    QStringList asked;
    QStringList messages;
    QStringList failures;
    bool overage = true;
    bool confirm = true;
    // What the auditor saves in the new-audit form, in turn; the form closes once a save is kept, or
    // when the list runs out.
    QList<Project> typed;
    QList<bool> storeAnswers;
    bool formFails = false;

    QCoro::Task<bool> confirmOverage(double auditRate) override
    {
        asked << QStringLiteral("overage %1").arg(auditRate);
        co_return overage;
    }
    QCoro::Task<std::optional<Project>> newAuditForm(StoreAudit store) override
    {
        asked << QStringLiteral("form");
        if (formFails) {
            throw std::runtime_error("the form broke");
        }
        for (const Project& project : std::as_const(typed)) {
            auto storing = store(project);
            const bool kept = co_await storing;
            storeAnswers << kept;
            if (kept) {
                co_return project;
            }
        }
        co_return std::nullopt;
    }
    QCoro::Task<bool> confirmDelete(Project audit) override
    {
        asked << "delete " + audit.name;
        co_return confirm;
    }
    QCoro::Task<bool> confirmEndSession(Project audit) override
    {
        asked << "end " + audit.name;
        co_return confirm;
    }
    QCoro::Task<> sessionStarted(Project audit) override
    {
        asked << "started " + audit.name;
        co_return;
    }
    void showMessage(const QString& text) override { messages << text; }
    void showFailure(const QString& text) override { failures << text; }
};

// The providers with the stored settings read, as they are once the home screen shows.
ProviderContainer& loadedProviders(HomeFixture& fixture)
{
    ProviderContainer& providers = fixture.makeProviders();
    QCoro::waitFor(providers.notifier(settingsProvider).load());
    return providers;
}

Project draft(const QString& name)
{
    Project project;
    project.name = name;
    return project;
}

Project owned(const AppSettings& settings, const QString& name)
{
    return draft(name).copyWith({.deviceId = settings.deviceTag(),
        .creatorName = settings.userName,
        .creatorUserId = settings.companyUserId});
}

// Runs a flow to its end; whether it failed. A flow that throws is awaited inside a coroutine, since
// waiting on it directly does not return.
bool throwsOut(QCoro::Task<> flow)
{
    bool thrown = false;
    QCoro::waitFor([](QCoro::Task<> running, bool& failed) -> QCoro::Task<> {
        try {
            co_await running;
        } catch (const std::exception&) {
            failed = true;
        }
    }(std::move(flow), thrown));
    return thrown;
}

// A row of a company's projects table, saved by another auditor of that company.
QJsonObject teamRow(const QString& id, const QString& name, const QString& creator)
{
    Project project = draft(name);
    project.id = id;
    return project.toCloudRow(creator + "_tablet", creator, "u-" + creator);
}
} // namespace

// The home screen's flows without a screen: the questions they ask, what they store, and that live
// sync is paused for exactly as long as a flow runs.
class TestHomeScreenController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newAuditAsksAboutBillingOnlyWhenPrepaidIsUsedUp_data()
    {
        QTest::addColumn<QString>("companyId");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("credits");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("billingReads");
        QTest::newRow("prepaid, none left, cancel")
            << "c-acme"
            << "prepaid" << 0 << false << QStringList{"overage 49.6"} << 1;
        QTest::newRow("prepaid, none left, continue")
            << "c-acme"
            << "prepaid" << 0 << true << QStringList{"overage 49.6", "form"} << 1;
        QTest::newRow("prepaid, one left") << "c-acme"
                                           << "prepaid" << 1 << true << QStringList{"form"} << 1;
        QTest::newRow("usage") << "c-acme"
                               << "usage" << 0 << true << QStringList{"form"} << 1;
        QTest::newRow("demo company") << "demo-acme"
                                      << "prepaid" << 0 << true << QStringList{"form"} << 0;
        QTest::newRow("no company") << ""
                                    << "prepaid" << 0 << true << QStringList{"form"} << 0;
    }
    void newAuditAsksAboutBillingOnlyWhenPrepaidIsUsedUp()
    {
        QFETCH(QString, companyId);
        QFETCH(QString, mode);
        QFETCH(int, credits);
        QFETCH(bool, goOn);
        QFETCH(QStringList, asked);
        QFETCH(int, billingReads);
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        auto resetPrefix = qScopeGuard([] { setDemoCompanyPrefix(std::nullopt); });
        HomeFixture fixture;
        AppSettings settings = fixture.signedIn();
        settings.companyId = companyId.isEmpty() ? std::nullopt : std::optional(companyId);
        fixture.saveSettings(settings);
        QList<QJsonObject> companies;
        for (const QString id : {"c-acme", "demo-acme"}) {
            companies.append(
                {{"id", id}, {"billing_mode", mode}, {"prepaid_credits", credits}, {"audit_rate", 49.6}});
        }
        fixture.cloud->tables["companies"] = companies;
        ScriptedPrompts prompts;
        prompts.overage = goOn;
        // The settings are still being read: the flow waits for them rather than skip the billing check.
        HomeScreenController state(fixture.makeProviders(), prompts);
        QCoro::waitFor(state.createAudit());
        QCOMPARE(prompts.asked, asked);
        QCOMPARE(fixture.cloud->calls.filter("companies").size(), billingReads);
        QCOMPARE(fixture.live->pauses, 1);
        QCOMPARE(fixture.live->resumes, 1);
    }

    void newAuditIsStoredFromTheFormAndARefusalKeepsTheFormOpen()
    {
        HomeFixture fixture;
        const AppSettings settings = fixture.signedIn();
        fixture.saveSettings(settings);
        ScriptedPrompts prompts;
        // First an audit without owner (refused by the owner guard), then the same one with its owner.
        prompts.typed = {draft("Riverside Garage"), owned(settings, "Riverside Garage")};
        ProviderContainer& providers = loadedProviders(fixture);
        HomeScreenController state(providers, prompts);
        QCoro::waitFor(state.createAudit());
        QCOMPARE(prompts.storeAnswers, (QList<bool>{false, true}));
        QCOMPARE(prompts.messages, QStringList{"The audit could not be saved. Please try again."});
        const QList<Project> stored = fixture.database->allProjects();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().creatorName, settings.userName);
        // The list shows it without a refresh.
        QCOMPARE(providers.read(projectsProvider).projects.size(), 1);
        QCOMPARE(fixture.live->pauses, 1);
        QCOMPARE(fixture.live->resumes, 1);
    }

    // A second tap on New Audit while the billing read is still out opens no second notice or form, from
    // which a second audit would be saved and billed.
    void newAuditTappedAgainWhileItsFlowRunsStartsNoSecondFlow()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.cloud->tables["companies"]
            = {{{"id", "c-acme"}, {"billing_mode", "prepaid"}, {"prepaid_credits", 0}, {"audit_rate", 50}}};
        fixture.cloud->answerDelay = std::chrono::milliseconds(50);
        ScriptedPrompts prompts;
        HomeScreenController state(loadedProviders(fixture), prompts);
        QCoro::Task<> first = state.createAudit();
        QCoro::Task<> second = state.createAudit();
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QCOMPARE(prompts.asked, (QStringList{"overage 50", "form"}));
        QCOMPARE(fixture.cloud->calls.filter("companies").size(), 1);
        QCOMPARE(fixture.live->pauses, fixture.live->resumes);
        // Once it has ended, the button starts the flow again.
        QCoro::waitFor(state.createAudit());
        QCOMPARE(prompts.asked.count("form"), 2);
    }

    void liveSyncResumesWhenTheFormFails()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        ScriptedPrompts prompts;
        prompts.formFails = true;
        HomeScreenController state(loadedProviders(fixture), prompts);
        // The failure goes on to the caller.
        QVERIFY(throwsOut(state.createAudit()));
        QCOMPARE(fixture.live->pauses, 1);
        QCOMPARE(fixture.live->resumes, 1);
        QVERIFY(fixture.database->allProjects().isEmpty());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const Project depot = fixture.addAudit("Depot", AuditStatus::inProgress);
        ScriptedPrompts prompts;
        prompts.confirm = confirm;
        ProviderContainer& providers = loadedProviders(fixture);
        HomeScreenController state(providers, prompts);
        QCoro::waitFor(providers.notifier(projectsProvider).reload());
        QCoro::waitFor(state.confirmDeleteAudit(depot));
        QCOMPARE(prompts.asked, QStringList{"delete Depot"});
        QCOMPARE(fixture.database->allProjects().isEmpty(), confirm);
        QCOMPARE(providers.read(projectsProvider).projects.isEmpty(), confirm);
        // Live sync pauses only while the question is open.
        QCOMPARE(fixture.live->pauses, 1);
        QCOMPARE(fixture.live->resumes, 1);
    }

    // A delete the database refuses keeps the audit, and says so rather than closing without a word.
    void deleteThatFailsKeepsTheAuditAndSaysSo()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const Project depot = fixture.addAudit("Depot", AuditStatus::inProgress);
        fixture.database->database().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON projects "
                                                         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        ScriptedPrompts prompts;
        ProviderContainer& providers = loadedProviders(fixture);
        HomeScreenController state(providers, prompts);
        QCoro::waitFor(providers.notifier(projectsProvider).reload());
        QVERIFY(!throwsOut(state.confirmDeleteAudit(depot)));
        QCOMPARE(fixture.database->allProjects().size(), 1);
        QCOMPARE(providers.read(projectsProvider).projects.size(), 1);
        QCOMPARE(prompts.failures, QStringList{"The audit could not be deleted. Please try again."});
        QCOMPARE(fixture.live->pauses, fixture.live->resumes);
    }

    void refusedSessionStartIsSaidAndNotCelebrated()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const Project depot = fixture.addAudit("Depot", AuditStatus::inProgress, {.allowTeamEditing = true});
        fixture.cloud->tables["acme_projects"] = {QJsonObject{{"id", depot.id}}};
        ScriptedPrompts prompts;
        ProviderContainer& providers = loadedProviders(fixture);
        HomeScreenController state(providers, prompts);
        QCoro::waitFor(providers.notifier(projectsProvider).reload());
        fixture.cloud->failures.push_back(Error{"XX000", "boom", {}, Error::Kind::Rest, 500});
        QCoro::waitFor(state.startCollaboration(depot));
        QVERIFY(prompts.asked.isEmpty());
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY(prompts.messages.first().startsWith("Could not start the live session"));
        QCoro::waitFor(state.startCollaboration(depot));
        QCOMPARE(prompts.asked, QStringList{"started Depot"});
        QVERIFY(fixture.database->projectById(depot.id)->isCollaborationActive);
    }

    // The team list is the signed-in company's: once the device is signed in elsewhere, the audits of the
    // company it left are not offered, not even for as long as the new company's list takes to come.
    void theTeamListOfACompanyLeftIsNotShown_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("leaveWhileLoading");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("another company") << "bolt" << false << QStringList{"Bolt Yard"};
        QTest::newRow("another company, the old list still coming")
            << "bolt" << true << QStringList{"Bolt Yard"};
        QTest::newRow("the demo company") << "demo" << false << QStringList{};
        QTest::newRow("the demo company, the old list still coming") << "demo" << true << QStringList{};
        QTest::newRow("signed out, the old list still coming") << "" << true << QStringList{};
    }
    void theTeamListOfACompanyLeftIsNotShown()
    {
        QFETCH(QString, to);
        QFETCH(bool, leaveWhileLoading);
        QFETCH(QStringList, expected);
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        auto resetPrefix = qScopeGuard([] { setDemoCompanyPrefix(std::nullopt); });
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.cloud->tables["acme_projects"] = {teamRow("t-acme", "Acme Depot", "Carla")};
        fixture.cloud->tables["bolt_projects"] = {teamRow("t-bolt", "Bolt Yard", "Dan")};
        fixture.cloud->answerDelay = std::chrono::milliseconds(50);
        ScriptedPrompts prompts;
        ProviderContainer& providers = loadedProviders(fixture);
        HomeScreenController state(providers, prompts);
        const auto listedNames = [&state] {
            QStringList listed;
            for (const CloudAudit& audit : state.visibleTeamAudits()) {
                listed << audit.name;
            }
            return listed;
        };
        state.firstFrame();
        if (leaveWhileLoading) {
            QTRY_VERIFY(providers.read(cloudAuditsProvider).isLoading);
        } else {
            QTRY_COMPARE(listedNames(), QStringList{"Acme Depot"});
        }
        if (to.isEmpty()) {
            AppSettings signedOut;
            signedOut.deviceId = fixture.store->deviceId();
            fixture.saveSettings(signedOut);
        } else {
            fixture.saveSettings(fixture.signedIn({.companyCode = to.toUpper(),
                .companyId = (to == "demo" ? "demo-" : "c-") + to,
                .companySchema = to,
                .companyUserId = "u-ana-" + to}));
        }
        QVERIFY(!listedNames().contains("Acme Depot"));
        // Long enough for both lists to have come.
        QTest::qWait(300);
        QCOMPARE(listedNames(), expected);
    }

    // A search typed while a large list is still being read finds every audit on the device that matches,
    // at once and without reading the whole list first: audits beyond the newest in capitals or letters
    // beyond ASCII among them, and so does a reload while it stays; cleared, the list is read newest first
    // again.
    void aSearchSeesEveryAuditWhileTheListIsStillBeingRead()
    {
        HomeFixture fixture;
        AuditSeeds seeds;
        seeds.count = int(ProjectsNotifier::kFirstRead + ProjectsNotifier::kRun + 7);
        seeds.writeTo(*fixture.database);
        fixture.database->database().exec(
            QStringLiteral("UPDATE projects SET name = 'ÄRZTEHAUS 1' WHERE id = 'seed-3';"
                           "UPDATE projects SET clientName = 'DEPOT Partners' WHERE id = 'seed-4'"));
        ProviderContainer& providers = loadedProviders(fixture);
        const ProviderSubscription listening = providers.hold(projectsProvider, this);
        ScriptedPrompts prompts;
        HomeScreenController state(providers, prompts);
        const auto reload = [&] { QCoro::waitFor(providers.notifier(projectsProvider).reload()); };
        const auto listed = [&] { return providers.read(projectsProvider).projects.size(); };
        const auto matching = [](const QList<Project>& projects, const QString& query) {
            QStringList ids;
            for (const Project& project : projects) {
                if (SearchMatch::projectMatches(project, query.toLower()))
                    ids << project.id;
            }
            return ids;
        };
        reload();
        QVERIFY(!providers.read(projectsProvider).isWhole());

        for (const QString& query : {QStringLiteral("ärzte"), QStringLiteral("depot p"),
                 QStringLiteral(" 1 "), QStringLiteral("none such")}) {
            state.setSearchQuery(query);
            const QStringList expected = matching(fixture.database->allProjects(), query.trimmed());
            QVERIFY(!providers.read(projectsProvider).isWhole());
            QCOMPARE(matching(providers.read(projectsProvider).projects, query.trimmed()), expected);
            QCOMPARE(expected.isEmpty(), query == u"none such");
        }
        state.setSearchQuery(" 1 ");
        reload();
        QCOMPARE(matching(providers.read(projectsProvider).projects, "1"),
            matching(fixture.database->allProjects(), "1"));

        state.setSearchQuery("");
        reload();
        QVERIFY(!providers.read(projectsProvider).isWhole());
        QTRY_VERIFY(providers.read(projectsProvider).isWhole());
        QCOMPARE(listed(), seeds.count);
    }

    // A home closed while a search is typed leaves the list as read, not its search, to the list's other
    // listeners.
    void aHomeClosedDuringASearchLeavesTheListAsRead()
    {
        HomeFixture fixture;
        AuditSeeds seeds;
        seeds.count = int(ProjectsNotifier::kFirstRead + ProjectsNotifier::kRun + 7);
        seeds.writeTo(*fixture.database);
        ProviderContainer& providers = loadedProviders(fixture);
        const ProviderSubscription listening = providers.hold(projectsProvider, this);
        ScriptedPrompts prompts;
        QCoro::waitFor(providers.notifier(projectsProvider).reload());
        QCOMPARE(providers.read(projectsProvider).projects.size(), ProjectsNotifier::kFirstRead);
        {
            HomeScreenController state(providers, prompts);
            state.setSearchQuery("depot 1");
            QCOMPARE_NE(providers.read(projectsProvider).projects.size(), ProjectsNotifier::kFirstRead);
        }
        QCOMPARE(providers.read(projectsProvider).projects.size(), ProjectsNotifier::kFirstRead);
        QTRY_VERIFY(providers.read(projectsProvider).isWhole());
        QCOMPARE(providers.read(projectsProvider).projects.size(), seeds.count);
    }

    // The home's lists are the visible audits by status and the search's matches; an audit added or
    // deleted reaches them as rows inserted or removed, never as a reset that would lose a view's place.
    void theListsFollowTheAuditsAndTheSearch()
    {
        HomeFixture fixture;
        const AppSettings settings = fixture.signedIn();
        fixture.saveSettings(settings);
        AuditSeeds seeds;
        seeds.count = 9;
        seeds.deviceTag = settings.deviceTag();
        seeds.creatorName = settings.userName;
        seeds.creatorUserId = settings.companyUserId;
        seeds.writeTo(*fixture.database);
        ProviderContainer& providers = loadedProviders(fixture);
        ScriptedPrompts prompts;
        HomeScreenController state(providers, prompts);
        HomeAuditLists& lists = state.lists();
        const auto mode = QAbstractItemModelTester::FailureReportingMode::QtTest;
        QAbstractItemModelTester inProgressTester(&lists.inProgress(), mode);
        QAbstractItemModelTester completedTester(&lists.completed(), mode);
        QAbstractItemModelTester matchesTester(&lists.ownMatches(), mode);
        QCoro::waitFor(providers.notifier(projectsProvider).reload());
        const auto ids = [](const AuditListModel& model) {
            QStringList listed;
            for (const Project& project : model.rows()) {
                listed << project.id;
            }
            return listed;
        };
        QStringList inProgress;
        QStringList completed;
        for (const Project& project : state.visibleProjects()) {
            (project.status == AuditStatus::completed ? completed : inProgress) << project.id;
        }
        QVERIFY(!inProgress.isEmpty() && !completed.isEmpty());
        QCOMPARE(ids(lists.inProgress()), inProgress);
        QCOMPARE(ids(lists.completed()), completed);
        QVERIFY(lists.ownMatches().rows().isEmpty());

        QSignalSpy reset(&lists.inProgress(), &QAbstractItemModel::modelReset);
        const QPersistentModelIndex kept(lists.inProgress().index(1));
        const Project added = owned(settings, "Zed Yard");
        QCoro::waitFor(providers.notifier(projectsProvider).createProject(added));
        QTRY_VERIFY(ids(lists.inProgress()).contains(added.id));
        QCOMPARE(kept.data(KeyedListModelBase::KeyRole).toString(), inProgress.at(1));
        // Another auditor's audit on this device comes as a change of the list, and is not listed.
        const Project others = draft("Other Site")
                                   .copyWith({.deviceId = QStringLiteral("Other_tablet"),
                                       .creatorName = QStringLiteral("Other"),
                                       .creatorUserId = QStringLiteral("u-other")});
        DatabaseService::insertRow(fixture.database->database(), QStringLiteral("projects"), others.toMap());
        QCoro::waitFor(providers.notifier(projectsProvider).reload());
        QVERIFY(!providers.read(projectsProvider).changes.isEmpty());
        QCOMPARE(state.projects().projects.size(), state.visibleProjects().size() + 1);
        QVERIFY(!ids(lists.inProgress()).contains(others.id));
        QVERIFY(ids(lists.inProgress()).contains(added.id));

        state.setSearchQuery(" zed ");
        QCOMPARE(ids(lists.ownMatches()), QStringList{added.id});
        QCoro::waitFor(providers.notifier(projectsProvider).deleteProject(added.id));
        QTRY_VERIFY(!ids(lists.inProgress()).contains(added.id));
        QVERIFY(lists.ownMatches().rows().isEmpty());
        QCOMPARE(ids(lists.inProgress()), inProgress);
        QVERIFY(kept.isValid());
        QCOMPARE(reset.count(), 0);
    }

    void theRememberedAuditFollowsOpeningAndDismissing()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.lastOpened->save({"p-1", "Depot", false});
        ScriptedPrompts prompts;
        HomeScreenController state(loadedProviders(fixture), prompts);
        QSignalSpy changed(&state, &HomeScreenController::lastOpenedChanged);
        QVERIFY(!state.lastOpenedAudit());
        state.firstFrame();
        QCOMPARE(state.lastOpenedAudit(), std::optional(LastOpenedAudit{"p-1", "Depot", false}));
        // Opening another audit remembers it; the card stays offered.
        state.auditOpening("t-9", true, "Harbor");
        QCOMPARE(fixture.lastOpened->read(), std::optional(LastOpenedAudit{"t-9", "Harbor", true}));
        QVERIFY(!state.continueCardDismissed());
        // Opening the remembered one again puts the card away for this run.
        state.auditOpening("t-9", true, "Harbor");
        QVERIFY(state.continueCardDismissed());
        state.dismissContinueCard();
        QVERIFY(!state.lastOpenedAudit());
        QVERIFY(!fixture.lastOpened->read());
        QCOMPARE(changed.size(), 4);
    }

    // What the screen shows of presence and the sync engine: the engine's own status until it says another,
    // nobody online until presence speaks, and among those online the others counted by device id (this
    // device's tag carries the user's name; presence reports the bare id). Each says a change once.
    void presenceAndTheSyncStatusReachTheScreenAsTheySpeak()
    {
        HomeFixture fixture;
        const AppSettings settings = fixture.signedIn();
        fixture.saveSettings(settings);
        fixture.engine->current = SyncStatus::offline;
        ScriptedPrompts prompts;
        HomeScreenController state(loadedProviders(fixture), prompts);
        QSignalSpy statuses(&state, &HomeScreenController::syncStatusChanged);
        QSignalSpy online(&state, &HomeScreenController::onlineCollaboratorsChanged);
        QSignalSpy others(&state, &HomeScreenController::othersOnlineChanged);
        QCOMPARE(state.syncStatus(), SyncStatus::offline);
        QVERIFY(state.onlineCollaborators().isEmpty());

        for (SyncStatus status : {SyncStatus::syncing, SyncStatus::syncing, SyncStatus::success}) {
            Q_EMIT fixture.engine->statusStream(status);
        }
        QCOMPARE(statuses.size(), 2);
        QCOMPARE(state.syncStatus(), SyncStatus::success);

        fixture.presence->publish({{"Ana Lopez", settings.deviceId, "p1"}});
        QCOMPARE(state.onlineCollaborators().size(), 1);
        QCOMPARE(state.othersOnline(), 0);
        fixture.presence->publish({{"Ana Lopez", settings.deviceId, "p1"}, {"Dana", "dev-2", "p1"},
            {"Sam", "dev-3", std::nullopt}});
        QCOMPARE(state.othersOnline(), 2);
        QCOMPARE(collaboratorsByAudit(state.onlineCollaborators()).value("p1").size(), 2);
        fixture.presence->publish({{"Ana Lopez", settings.deviceId, "p1"}, {"Dana", "dev-2", "p1"},
            {"Sam", "dev-3", std::nullopt}});
        QCOMPARE(online.size(), 2);
        QCOMPARE(others.size(), 1);
        QCOMPARE(others.first().first().toInt(), 2);
    }

    // The live audits are the team audits this user may see that are in a session with team editing on;
    // the visible ones follow the access allowed.
    void liveAuditsAreTheVisibleTeamAuditsInALiveSession()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn({.accessType = AccessType::limited,
            .allowedProjectIds = QSet<QString>{"live", "quiet", "solo"}}));
        ScriptedPrompts prompts;
        ProviderContainer& providers = loadedProviders(fixture);
        HomeScreenController state(providers, prompts);
        QSignalSpy live(&state, &HomeScreenController::liveAuditsChanged);
        const auto inSession = [](const QString& id, bool active, bool teamEditing) {
            CloudAudit audit = HomeFixture::teamAudit(id, id, "Carla");
            audit.isCollaborationActive = active;
            audit.allowTeamEditing = teamEditing;
            return audit;
        };
        providers.notifier(cloudAuditsProvider)
            .applyCloudAudits({inSession("live", true, true), inSession("hidden", true, true),
                inSession("quiet", false, true), inSession("solo", true, false)});
        QCOMPARE(state.visibleTeamAudits().size(), 3);
        QCOMPARE(state.liveAudits().size(), 1);
        QCOMPARE(state.liveAudits().first().id, QStringLiteral("live"));
        QCOMPARE(live.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHomeScreenController)
#include "tst_homescreencontroller.moc"
