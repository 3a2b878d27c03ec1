#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include "core/database/DatabaseService.h"
#include "core/repositories/SyncQueue.h"
#include "core/repositories/TemplateRepository.h"
#include "core/settings/SettingsStore.h"
#include "core/state/AreaDetailController.h"
#include "core/state/CoreProviders.h"
#include "core/state/FixtureEditorController.h"
#include "core/state/PoleEditorController.h"
#include "core/state/ProjectDetailController.h"
#include "core/state/TemplateLibraryController.h"
#include "core/state/services/ServiceProviders.h"
#include "core/state/services/SyncEngine.h"
#include "core/tasks/Detached.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "model/TemplateData.h"
#include "support/BackendStandIn.h"
#include "ui/editor/EditorDependencies.h"
#include "support/LiveDevice.h"
#include "support/network/NetworkConditions.h"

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

    void everyFlowShowsTheDevicesResultFirst_data()
    {
        QTest::addColumn<Condition>("condition");
        QTest::newRow("refusing") << Condition::refusing;
        QTest::newRow("hung") << Condition::hung;
        QTest::newRow("slow") << Condition::slow;
    }
    void everyFlowShowsTheDevicesResultFirst()
    {
        QFETCH(Condition, condition);
        BackendStandIn standIn;
        QVERIFY(standIn.start());
        const QString company = standIn.addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        const auto ann = standIn.addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), company);
        NetworkConditions network(standIn.port());
        QVERIFY(network.start());
        LiveDevice device(
            standIn, LiveDevice::Account{ann.email, QStringLiteral("Ann"), company, ann.companyUserId}, network.url());

        // Ann's audit in a live session, in the cloud already: every change of it is pushed at once.
        Project audit;
        audit.name = QStringLiteral("Harbor View Hotel");
        audit.deviceId = device.deviceTag();
        audit.creatorName = QStringLiteral("Ann");
        audit.creatorUserId = ann.companyUserId;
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
            ->insertLocalPoleTemplate(audit.id, QStringLiteral("Lot pole"), templateDataOf(Pole{.height = 25}));
        SyncQueue queue(device.database());
        QCOMPARE(queue.pendingCount(), 0);

        network.set(condition);
        QObject screen;
        QElapsedTimer clock;

        // The audit: opened, and an area added.
        auto auditHeld = providers.listen(projectDetailControllerProvider({false, audit.id}), &screen,
            [](const std::shared_ptr<ProjectDetailController>&) { });
        const auto project = providers.read(projectDetailControllerProvider({false, audit.id}));
        clock.start();
        QCoro::waitFor(project->load());
        QCOMPARE(project->state().areas.size(), 2);
        const Area roof{.projectId = audit.id, .name = QStringLiteral("Roof"), .areaType = AreaType::exterior};
        QCoro::waitFor(project->addArea(roof));
        QCOMPARE(project->state().areas.size(), 3);
        QVERIFY2(clock.elapsed() < kOnScreenMs, qPrintable(QString::number(clock.elapsed())));

        // The area: a copy, one from a template and a delete.
        const AreaDetailArgs areaArgs{lot.id, false, audit.id};
        auto areaHeld = providers.listen(areaDetailControllerProvider(areaArgs), &screen,
            [](const std::shared_ptr<AreaDetailController>&) { });
        const auto area = providers.read(areaDetailControllerProvider(areaArgs));
        clock.restart();
        QCoro::waitFor(area->load());
        QCOMPARE(area->state().poles.size(), 1);
        const QString copy = QCoro::waitFor(area->copyPole(area->state().poles.first()));
        const TemplateChoices picked = area->localTemplates(true);
        QCOMPARE(picked.local.size(), 1);
        const QString fromTemplate = QCoro::waitFor(area->createPoleFromTemplate(picked.local.first().data));
        QCOMPARE(area->state().poles.size(), 3);
        QCoro::waitFor(area->deletePole(copy));
        QCOMPARE(area->state().poles.size(), 2);
        QVERIFY2(clock.elapsed() < kOnScreenMs, qPrintable(QString::number(clock.elapsed())));

        // The editors: a new pole and a new fixture saved, each closing on the stored record.
        PoleEditorController poleEditor(audit.id, lot.id, std::nullopt, false, poleEditorDependencies(providers));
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
            [](const std::shared_ptr<TemplateLibraryController>&) { });
        const auto library = providers.read(templateLibraryControllerProvider({audit.id}));
        clock.restart();
        runDetached(library->loadLibrary(), lcSweep, "[Sweep] Library load failed:");
        QTRY_VERIFY_WITH_TIMEOUT(!library->state().isLoading, int(kOnScreenMs));
        QCOMPARE(library->state().localPoleTemplates.size(), 1);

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
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(standIn.rows(QStringLiteral("acme_poles")), QStringLiteral("area_id"), lot.id),
            idsOf(db.polesOfArea(lot.id)), 10000);
        QCOMPARE(idsOf(standIn.rows(QStringLiteral("acme_areas")), QStringLiteral("project_id"), audit.id),
            idsOf(db.areasOfProject(audit.id)));
        QCOMPARE(idsOf(standIn.rows(QStringLiteral("acme_fixtures")), QStringLiteral("area_id"), lobby.id),
            idsOf(db.fixturesOfArea(lobby.id)));
        QVERIFY(idsOf(db.polesOfArea(lot.id)).contains(fromTemplate));
    }
};

QTEST_MAIN(TestNetworkConditions)
#include "tst_networkconditions.moc"
