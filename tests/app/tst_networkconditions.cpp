#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "core/controllers/AreaDetailController.h"
#include "core/controllers/FixtureEditorController.h"
#include "core/controllers/HomeScreenController.h"
#include "core/controllers/PoleEditorController.h"
#include "core/controllers/ProjectDetailController.h"
#include "core/controllers/ProjectsNotifier.h"
#include "core/controllers/SyncStatusSectionController.h"
#include "core/controllers/TemplateLibraryController.h"
#include "core/database/DatabaseService.h"
#include "core/records/HomePrompts.h"
#include "core/records/SearchMatch.h"
#include "core/repositories/SyncQueue.h"
#include "core/repositories/TemplateRepository.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncEngine.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "model/TemplateData.h"
#include "support/BackendStandIn.h"
#include "support/LiveDevice.h"
#include "support/network/NetworkConditions.h"
#include "ui/editor/EditorDependencies.h"

Q_LOGGING_CATEGORY(lcSweep, "vorda.test.networkconditions")

namespace {

using Condition = NetworkConditions::Condition;

// The longest a flow's local result may take to be on screen here: far below any answer of a slow
// backend (2 s), generous for a loaded machine.
constexpr qint64 kOnScreenMs = 1000;

QSet<QString> idsOf(const QJsonArray& rows, const QString& key = {}, const QString& value = {})
{
    QSet<QString> ids;
    for (const QJsonValue& row : rows)
        if (key.isEmpty() || row.toObject().value(key).toString() == value)
            ids.insert(row.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

template <typename Record> QSet<QString> idsOf(const QList<Record>& records)
{
    QSet<QString> ids;
    for (const Record& record : records)
        ids.insert(record.id);
    return ids;
}

// Ann of ACME signed in on a device whose every call to the backend passes through `network`.
struct Sweep
{
    BackendStandIn standIn;
    BackendStandIn::User ann;
    std::unique_ptr<NetworkConditions> network;
    std::unique_ptr<LiveDevice> device;

    bool start()
    {
        if (!standIn.start())
            return false;
        const QString company = standIn.addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        ann = standIn.addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), company);
        network = std::make_unique<NetworkConditions>(standIn.port());
        if (!network->start())
            return false;
        device = std::make_unique<LiveDevice>(standIn,
            LiveDevice::Account{ann.email, QStringLiteral("Ann"), company, ann.companyUserId},
            network->url());
        return true;
    }

    // A new audit of Ann's on this device.
    Project annsAudit(const QString& name) const
    {
        Project audit;
        audit.name = name;
        audit.deviceId = device->deviceTag();
        audit.creatorName = QStringLiteral("Ann");
        audit.creatorUserId = ann.companyUserId;
        return audit;
    }
};

void conditions()
{
    QTest::addColumn<Condition>("condition");
    QTest::newRow("refusing") << Condition::refusing;
    QTest::newRow("hung") << Condition::hung;
    QTest::newRow("slow") << Condition::slow;
}

// The auditor answering the home screen's questions: yes to each, and the new-audit form saved at once
// with `typed`; when the form opened is kept for the clock.
class AnsweringPrompts : public HomePrompts
{
public:
    Project typed;
    std::optional<qint64> formOpenedAt;
    QStringList failures;
    QElapsedTimer* clock = nullptr;

    QCoro::Task<bool> confirmOverage(double) override { co_return true; }
    QCoro::Task<std::optional<Project>> newAuditForm(StoreAudit store) override
    {
        formOpenedAt = clock->elapsed();
        auto storing = store(typed);
        const bool kept = co_await storing;
        co_return kept ? std::optional<Project>(typed) : std::nullopt;
    }
    QCoro::Task<bool> confirmDelete(Project) override { co_return true; }
    QCoro::Task<bool> confirmEndSession(Project) override { co_return true; }
    QCoro::Task<> sessionStarted(Project) override { co_return; }
    void showMessage(const QString& text) override { failures << text; }
    void showFailure(const QString& text) override { failures << text; }
};

} // namespace

// Each user flow of the audit, area, pole and fixture editors and the template library, run by a
// signed-in device in a live session while its backend refuses connections, hangs (takes them and
// never answers) or answers after two seconds: the local result is on screen before any answer, nothing
// is made twice, the queue holds the change, and once the backend answers again the cloud holds what
// the device holds.
class TestNetworkConditions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void everyFlowShowsTheDevicesResultFirst_data() { conditions(); }
    void everyFlowShowsTheDevicesResultFirst()
    {
        QFETCH(Condition, condition);
        Sweep world;
        QVERIFY(world.start());
        BackendStandIn& standIn = world.standIn;
        NetworkConditions& network = *world.network;
        LiveDevice& device = *world.device;

        // Ann's audit in a live session, in the cloud already: every change of it is pushed at once.
        Project audit = world.annsAudit(QStringLiteral("Harbor View Hotel"));
        audit.isCollaborationActive = true;
        audit.activeCollaborationId = QStringLiteral("1765000000000");
        device.saveProject(audit);
        Area lot{.projectId = audit.id, .name = QStringLiteral("North lot"), .areaType = AreaType::exterior};
        device.saveArea(lot);
        Area lobby{.projectId = audit.id, .name = QStringLiteral("Lobby"), .areaType = AreaType::interior};
        device.saveArea(lobby);
        Pole first{.areaId = lot.id, .spaceName = QStringLiteral("P1")};
        device.savePole(first);
        QVERIFY(device.push());
        ProviderContainer& providers = device.providers();
        providers.read(templateRepositoryProvider)
            ->insertLocalPoleTemplate(
                audit.id, QStringLiteral("Lot pole"), templateDataOf(Pole{.height = 25}));
        SyncQueue queue(device.database());
        QCOMPARE(queue.pendingCount(), 0);
        // A company template, read once while the backend answers.
        standIn.tables().insertRow(QStringLiteral("acme_pole_templates"),
            QJsonObject{{QStringLiteral("id"), QStringLiteral("g-lot")},
                {QStringLiteral("name"), QStringLiteral("Company lot pole")},
                {QStringLiteral("pole_data"), templateDataOf(Pole{.height = 30})},
                {QStringLiteral("created_at"), QStringLiteral("2026-12-01T08:00:00Z")}});
        const auto earlier = QCoro::waitFor(providers.read(templateRepositoryProvider)
                                                ->readCloudTemplates(CloudScope{{}, QStringLiteral("acme")},
                                                    QStringLiteral("pole_templates")));
        QCOMPARE(earlier.value_or(QList<QJsonObject>()).size(), 1);
        QObject screen;

        network.set(condition);
        QElapsedTimer clock;

        // The audit: opened, and an area added.
        auto auditHeld = providers.listen(projectDetailControllerProvider({false, audit.id}), &screen,
            [](const std::shared_ptr<ProjectDetailController>&) {});
        const auto project = providers.read(projectDetailControllerProvider({false, audit.id}));
        clock.start();
        QCoro::waitFor(project->load());
        QCOMPARE(project->state().areas.size(), 2);
        const Area roof{
            .projectId = audit.id, .name = QStringLiteral("Roof"), .areaType = AreaType::exterior};
        QCoro::waitFor(project->addArea(roof));
        QCOMPARE(project->state().areas.size(), 3);
        QVERIFY2(clock.elapsed() < kOnScreenMs, qPrintable(QString::number(clock.elapsed())));

        // The area: a copy, one from a template and a delete.
        const AreaDetailArgs areaArgs{lot.id, false, audit.id};
        auto areaHeld = providers.listen(areaDetailControllerProvider(areaArgs), &screen,
            [](const std::shared_ptr<AreaDetailController>&) {});
        const auto area = providers.read(areaDetailControllerProvider(areaArgs));
        clock.restart();
        QCoro::waitFor(area->load());
        QCOMPARE(area->state().poles.size(), 1);
        const QString copy = QCoro::waitFor(area->copyPole(area->state().poles.first()));
        const TemplateChoices picked = area->localTemplates(true);
        QCOMPARE(picked.local.size(), 1);
        const QString fromTemplate
            = QCoro::waitFor(area->createPoleFromTemplate(picked.local.first().data)).value();
        QCOMPARE(area->state().poles.size(), 3);
        QCoro::waitFor(area->deletePole(copy));
        QCOMPARE(area->state().poles.size(), 2);
        QVERIFY2(clock.elapsed() < kOnScreenMs, qPrintable(QString::number(clock.elapsed())));

        // The editors: a new pole and a new fixture saved, each closing on the stored record.
        PoleEditorController poleEditor(
            audit.id, lot.id, std::nullopt, false, poleEditorDependencies(providers));
        QSignalSpy poleSaved(&poleEditor, &EditorController::finished);
        clock.restart();
        poleEditor.load();
        poleEditor.setText(PoleEditorController::Text::spaceName, QStringLiteral("P9"));
        QCoro::waitFor(poleEditor.save());
        QCOMPARE(poleSaved.size(), 1);
        QVERIFY2(clock.elapsed() < kOnScreenMs, qPrintable(QString::number(clock.elapsed())));

        FixtureEditorController fixtureEditor(
            audit.id, lobby.id, std::nullopt, false, fixtureEditorDependencies(providers));
        QSignalSpy fixtureSaved(&fixtureEditor, &EditorController::finished);
        clock.restart();
        fixtureEditor.load();
        fixtureEditor.setText(FixtureEditorController::Text::quantity, QStringLiteral("8"));
        fixtureEditor.setText(FixtureEditorController::Text::wattage, QStringLiteral("40"));
        QCoro::waitFor(fixtureEditor.save());
        QCOMPARE(fixtureSaved.size(), 1);
        QVERIFY2(clock.elapsed() < kOnScreenMs, qPrintable(QString::number(clock.elapsed())));

        // The template library: the device's templates shown before the company's answer.
        auto libraryHeld = providers.listen(templateLibraryControllerProvider({audit.id}), &screen,
            [](const std::shared_ptr<TemplateLibraryController>&) {});
        const auto library = providers.read(templateLibraryControllerProvider({audit.id}));
        clock.restart();
        runDetached(library->loadLibrary(), lcSweep, "[Sweep] Library load failed:");
        QTRY_VERIFY_WITH_TIMEOUT(!library->state().isLoading, int(kOnScreenMs));
        QCOMPARE(library->state().localPoleTemplates.size(), 1);
        // The company's, as last read, are listed while they are read again and stay when that fails.
        QCOMPARE(library->state().cloudPoleTemplates.size(), 1);
        if (condition == Condition::refusing) {
            QTRY_VERIFY(library->state().cloudFailed);
            QCOMPARE(library->state().cloudPoleTemplates.size(), 1);
        }

        // Nothing made twice, and every change waits in the queue.
        DatabaseService& db = device.database();
        QCOMPARE(db.areasOfProject(audit.id).size(), 3);
        QCOMPARE(db.polesOfArea(lot.id).size(), 3);
        QCOMPARE(db.fixturesOfArea(lobby.id).size(), 1);
        QCOMPARE(db.fixturesOfArea(lobby.id).first().quantity, 8);
        if (condition != Condition::slow)
            QVERIFY(queue.pendingCount() >= 5);

        // The backend answers again: the cloud ends with what the device holds.
        network.set(Condition::good);
        const std::shared_ptr<SyncEngine> engine = providers.read(syncEngineProvider);
        // A run still waiting on the old network ends with its connections; the next one pushes the rest.
        const auto drained = [&] {
            if (queue.pendingCount() == 0)
                return true;
            runDetached(engine->syncNow(), lcSweep, "[Sweep] Sync failed:");
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drained(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            idsOf(standIn.rows(QStringLiteral("acme_poles")), QStringLiteral("area_id"), lot.id),
            idsOf(db.polesOfArea(lot.id)), 10000);
        QCOMPARE(idsOf(standIn.rows(QStringLiteral("acme_areas")), QStringLiteral("project_id"), audit.id),
            idsOf(db.areasOfProject(audit.id)));
        QCOMPARE(idsOf(standIn.rows(QStringLiteral("acme_fixtures")), QStringLiteral("area_id"), lobby.id),
            idsOf(db.fixturesOfArea(lobby.id)));
        QVERIFY(idsOf(db.polesOfArea(lot.id)).contains(fromTemplate));
    }

    // One save in a big live area costs what it changed: its push and the echo of its own row, never a
    // read of the area's or the audit's whole lists.
    void aSaveInALiveAreaReadsOnlyWhatItSaved()
    {
        Sweep world;
        QVERIFY(world.start());
        LiveDevice& device = *world.device;
        Project audit = world.annsAudit(QStringLiteral("Harbor View Hotel"));
        audit.isCollaborationActive = true;
        audit.activeCollaborationId = QStringLiteral("1765000000000");
        device.saveProject(audit);
        const Area lot{
            .projectId = audit.id, .name = QStringLiteral("North lot"), .areaType = AreaType::exterior};
        device.saveArea(lot);
        QList<Pole> poles;
        for (int i = 0; i < 40; ++i) {
            poles.append(Pole{.areaId = lot.id, .spaceName = QStringLiteral("P%1").arg(i)});
            device.savePole(poles.last());
        }
        QVERIFY(device.push());
        ProviderContainer& providers = device.providers();
        QObject screen;
        const AreaDetailArgs areaArgs{lot.id, false, audit.id};
        auto areaHeld = providers.listen(areaDetailControllerProvider(areaArgs), &screen,
            [](const std::shared_ptr<AreaDetailController>&) {});
        const auto area = providers.read(areaDetailControllerProvider(areaArgs));
        QCoro::waitFor(area->load());
        QTRY_VERIFY(!area->state().isReadingCloud);
        QTest::qWait(300); // the reads of entering the area have all answered
        const qsizetype before = world.standIn.requests().size();

        PoleEditorController editor(
            audit.id, lot.id, poles.first().id, false, poleEditorDependencies(providers));
        editor.load();
        editor.setText(PoleEditorController::Text::spaceName, QStringLiteral("P0 north"));
        QCoro::waitFor(editor.save());
        QCOMPARE(area->refreshSaved(true, poles.first().id), std::optional<QString>(poles.first().id));
        QCOMPARE(area->state().poles.size(), 40);
        SyncQueue queue(device.database());
        QTRY_COMPARE(queue.pendingCount(), 0);
        QTest::qWait(500); // the echo of the save and anything the save would have started behind it

        QStringList wholeReads;
        const auto& requests = world.standIn.requests();
        for (qsizetype i = before; i < requests.size(); ++i)
            if (requests.at(i).method == "GET")
                for (const QString& part : requests.at(i).query.split(QLatin1Char('&')))
                    if (part.startsWith(QLatin1String("area_id="))
                        || part.startsWith(QLatin1String("project_id=")))
                        wholeReads << requests.at(i).path + QLatin1Char('?') + requests.at(i).query;
        QVERIFY2(wholeReads.isEmpty(), qPrintable(wholeReads.join(QLatin1Char('\n'))));
    }

    // The home screen's New Audit (its billing read included), search, delete and open, and the settings
    // screen's sync status section with its Sync Now.
    void homeAndSettingsShowTheDevicesResultFirst_data() { conditions(); }
    void homeAndSettingsShowTheDevicesResultFirst()
    {
        QFETCH(Condition, condition);
        Sweep world;
        QVERIFY(world.start());
        LiveDevice& device = *world.device;

        // Two audits of Ann's, in the cloud already.
        const Project kept = world.annsAudit(QStringLiteral("Harbor View Hotel"));
        device.saveProject(kept);
        const Project dropped = world.annsAudit(QStringLiteral("Old depot"));
        device.saveProject(dropped);
        QVERIFY(device.push());
        SyncQueue queue(device.database());
        QCOMPARE(queue.pendingCount(), 0);

        world.network->set(condition);
        ProviderContainer& providers = device.providers();
        QElapsedTimer clock;
        AnsweringPrompts prompts;
        prompts.clock = &clock;
        prompts.typed = world.annsAudit(QStringLiteral("Riverside Mall"));
        HomeScreenController home(providers, prompts);
        // The home screen's list, held as the screen holds it.
        auto listHeld = providers.hold(projectsProvider, &home);
        ProjectsNotifier& projects = providers.notifier(projectsProvider);
        QCoro::waitFor(projects.reload());
        QCOMPARE(providers.read(projectsProvider).projects.size(), 2);

        // New Audit: the form opens and the audit is listed before the billing read answers.
        clock.start();
        runDetached(home.createAudit(), lcSweep, "[Sweep] New audit failed:");
        QTRY_VERIFY_WITH_TIMEOUT(providers.read(projectsProvider).projects.size() == 3, int(kOnScreenMs));
        QVERIFY(prompts.formOpenedAt);
        QVERIFY2(*prompts.formOpenedAt < kOnScreenMs, qPrintable(QString::number(*prompts.formOpenedAt)));
        QVERIFY(prompts.failures.isEmpty());

        // Search narrows the list at once.
        QSignalSpy listed(&home, &HomeScreenController::listStateChanged);
        home.setSearchQuery(QStringLiteral("RIVER"));
        QCOMPARE(listed.size(), 1);
        int matching = 0;
        for (const Project& audit : providers.read(projectsProvider).projects)
            matching += SearchMatch::lowerContains(audit.name, home.searchQuery().toLower()) ? 1 : 0;
        QCOMPARE(matching, 1);

        // Delete of an own audit, and the open of another.
        clock.restart();
        QCoro::waitFor(home.confirmDeleteAudit(dropped));
        QCOMPARE(providers.read(projectsProvider).projects.size(), 2);
        home.auditOpening(kept.id, false, kept.name);
        QVERIFY(home.lastOpenedAudit());
        QCOMPARE(home.lastOpenedAudit()->id, kept.id);
        const auto auditHeld = providers.listen(projectDetailControllerProvider({false, kept.id}), &home,
            [](const std::shared_ptr<ProjectDetailController>&) {});
        const auto opened = providers.read(projectDetailControllerProvider({false, kept.id}));
        QCoro::waitFor(opened->load());
        QCOMPARE(opened->state().project ? opened->state().project->name : QString(), kept.name);
        QVERIFY2(clock.elapsed() < kOnScreenMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(prompts.failures.isEmpty());

        // Nothing made twice, and both changes wait in the queue.
        DatabaseService& db = device.database();
        QCOMPARE(db.allProjects().size(), 2);
        if (condition != Condition::slow)
            QVERIFY(queue.pendingCount() >= 2);

        // The settings screen: the section shows the queue and its Sync Now starts at once.
        SyncStatusSectionController section(SyncStatusSectionController::depsFrom(providers));
        clock.restart();
        section.reload();
        if (condition != Condition::slow)
            QCOMPARE(section.pendingCount(), queue.pendingCount());
        bool syncingShown = false;
        connect(&section, &SyncStatusSectionController::changed, &section, [&] {
            syncingShown = syncingShown || section.button() == SyncStatusSectionController::Button::syncing;
        });
        runDetached(section.syncNow(), lcSweep, "[Sweep] Sync Now failed:");
        QTRY_VERIFY_WITH_TIMEOUT(syncingShown, int(kOnScreenMs));
        QVERIFY(!section.errorMessage());

        // The backend answers again: the cloud ends with the device's audits, and the section says so.
        world.network->set(Condition::good);
        const auto drained = [&] {
            if (queue.pendingCount() == 0)
                return true;
            runDetached(section.syncNow(), lcSweep, "[Sweep] Sync Now failed:");
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drained(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            idsOf(world.standIn.rows(QStringLiteral("acme_projects"))), idsOf(db.allProjects()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(section.button() != SyncStatusSectionController::Button::syncing, 10000);
        section.reload();
        QCOMPARE(section.pendingCount(), 0);
    }
};

QTEST_MAIN(TestNetworkConditions)
#include "tst_networkconditions.moc"
