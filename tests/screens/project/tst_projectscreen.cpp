#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "core/app/AppFonts.h"
#include "core/app/AppRoutes.h"
#include "core/app/AppTheme.h"
#include "core/state/CoreProviders.h"
#include "core/state/ProjectDetailController.h"
#include "core/state/services/ServiceProviders.h"
#include "core/widgets/DeleteConfirmationDialog.h"
#include "core/widgets/PlainLabel.h"
#include "platform/lookup/LookupProviders.h"
#include "platform/overlays/Overlays.h"
#include "platform/overlays/SnackBarHost.h"
#include "platform/providers/ProviderContainer.h"
#include "platform/router/Navigator.h"
#include "screens/project/AreaCard.h"
#include "screens/project/ProjectFormController.h"
#include "screens/project/ProjectFormSheet.h"
#include "screens/project/ProjectScreen.h"
#include "screens/project/QuickAreaForm.h"
#include "support/project/AuditFixture.h"
#include "support/project/FakeLiveSyncService.h"

namespace {

const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));

// Every text a person can read in a widget tree, visible ones only.
QStringList visibleTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        if (auto* plain = qobject_cast<PlainLabel*>(label))
            texts << plain->fullText();
        else
            texts << label->text();
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(root) && !button->text().isEmpty())
            texts << button->text();
    }
    return texts;
}

} // namespace

class TestProjectScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuditFixture> m_fx;
    std::shared_ptr<AuditLiveSyncFake> m_live;
    std::shared_ptr<AuditPresenceFake> m_presence;
    std::shared_ptr<AuditSyncEngineFake> m_engine;
    QStringList m_log;
    std::unique_ptr<ProviderContainer> m_providers;
    std::unique_ptr<QWidget> m_window;
    Navigator* m_navigator = nullptr;
    QList<QWidget*> m_answered;

    ProjectScreen* open(const QString& projectId, bool isCloud)
    {
        m_navigator->push(AppRoutes::projectLocation(projectId, isCloud));
        auto* screen = qobject_cast<ProjectScreen*>(m_navigator->currentPage());
        if (!screen)
            return nullptr;
        if (screen->state().isLoading) {
            QSignalSpy loaded(screen, &ProjectScreen::stateChanged);
            loaded.wait(3000);
        }
        return screen;
    }

    // Answers the next dialog or sheet with a value, keeping the content for a look at it.
    void answerWith(std::function<std::optional<QVariant>(QWidget*)> answer)
    {
        setModalResponder([this, answer](QWidget* content) {
            m_answered.append(content);
            return answer(content);
        });
    }

    static void settle(ProjectScreen* screen)
    {
        QSignalSpy changed(screen, &ProjectScreen::stateChanged);
        changed.wait(300);
    }

    QString snackText() const { return SnackBarHost::of(m_window.get())->currentText(); }

    // A team audit that Sam (another device) may only look at.
    void makeTeamAuditOfSam(
        bool allowTeamEditing, bool live, const QString& creatorName = QStringLiteral("Sam"))
    {
        Project p = *m_fx->database.projectById(QStringLiteral("audit-1"));
        p.deviceId = QStringLiteral("Sam_dev9");
        p.creatorName
            = creatorName.isEmpty() ? std::optional<QString>() : std::optional<QString>(creatorName);
        p.creatorUserId = QStringLiteral("cu-9");
        p.allowTeamEditing = allowTeamEditing;
        p.isCollaborationActive = live;
        m_fx->projects->updateProjectRow(p);
        const Project stored = *m_fx->database.projectById(QStringLiteral("audit-1"));
        m_live->onEnter = [this, stored] {
            m_live->project.value = stored;
            m_live->areas.list = m_fx->database.areasOfProject(stored.id);
            m_live->areas.fixtures = {{m_fx->interiorId, 12}};
            m_live->areas.poles = {{m_fx->exteriorId, 6}};
        };
        m_live->onSyncAll = m_live->onEnter;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    void init()
    {
        m_fx = std::make_unique<AuditFixture>();
        m_fx->signIn();
        m_live = std::make_shared<AuditLiveSyncFake>();
        m_presence = std::make_shared<AuditPresenceFake>();
        m_engine = std::make_shared<AuditSyncEngineFake>();
        m_log.clear();
        m_live->log = &m_log;
        m_engine->log = &m_log;
        OutsideServiceSettings offline;
        offline.places.apiKey.clear();
        offline.chatCompletions.apiKey.clear();
        m_providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            localDbProvider.overrideWithValue(&m_fx->database),
            settingsStoreProvider.overrideWithValue(&m_fx->settings),
            areaRepositoryProvider.overrideWithValue(m_fx->areas),
            projectRepositoryProvider.overrideWithValue(m_fx->projects),
            liveSyncProvider.overrideWithValue(m_live),
            presenceServiceProvider.overrideWithValue(m_presence),
            syncEngineProvider.overrideWithValue(m_engine),
            outsideServicesProvider.overrideWithValue(std::make_shared<OutsideServices>(offline)),
        });
        m_window = std::make_unique<QWidget>();
        m_window->resize(1100, 820);
        m_navigator = new Navigator(m_providers.get(),
            {{AppRoutes::home, RouteTransition::Fade, [](const ScreenContext&) { return new QWidget; }},
                {AppRoutes::project, RouteTransition::Fade, &ProjectScreen::build},
                {AppRoutes::templates, RouteTransition::Fade,
                    [](const ScreenContext&) { return new QWidget; }},
                {AppRoutes::area, RouteTransition::Fade, [](const ScreenContext&) { return new QWidget; }}},
            NavigatorOptions{0, 0}, m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_navigator);
        m_navigator->push(AppRoutes::home);
        m_window->show();
        m_answered.clear();
    }

    void cleanup()
    {
        setModalResponder({});
        m_window.reset();
        m_providers.reset();
        m_fx.reset();
    }

    void rendersTheAuditWithItsAreas()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        QVERIFY(screen);
        QVERIFY(!screen->state().isLoading);
        QTest::qWait(250); // the floating buttons fade in
        const QImage image = m_window->grab().toImage();
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        QVERIFY(image.save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/project_screen.png")));

        const QStringList texts = visibleTexts(screen);
        for (const char* expected : {"Main Street Plaza", "In Progress", "Retail", "12 Oak Street",
                 "Springfield, IL, 62704", "12.5k sq ft", "Ameren Illinois", "Acme Properties", "Areas",
                 "3 areas", "Lobby and Offices", "Level 2 \u00B7 12 fixtures", "North Parking Lot", "6 poles",
                 "Main Electrical Room", "120/208V \u00B7 200A \u00B7 Three Phase", "Interior", "Exterior",
                 "Panel", "Edit Audit", "Templates", "Complete", "Add Area"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        // The dark page, and the gold of "Add Area" at the lower right.
        QCOMPARE(image.pixelColor(5, image.height() / 2).rgb(), QColor(0xFF0D0D0D).rgb());
        auto* add = screen->findChild<QPushButton*>(QStringLiteral("project_add_area"));
        QVERIFY(add && add->isVisible());
        const QPoint inAdd = add->mapTo(m_window.get(), QPoint(6, add->height() / 2));
        QCOMPARE(image.pixelColor(inAdd).rgb(), QColor(0xFFD4A45A).rgb());
    }

    void floatingButtons_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("editedAfterCompletion");
        QTest::addColumn<bool>("withAreas");
        QTest::addColumn<QStringList>("labels");
        const QStringList addOnly{QStringLiteral("Add Area")};
        QTest::newRow("in progress") << int(AuditStatus::inProgress) << false << true
                                     << QStringList{QStringLiteral("Complete"), QStringLiteral("Add Area")};
        QTest::newRow("completed, untouched") << int(AuditStatus::completed) << false << true << addOnly;
        QTest::newRow("completed, changed later")
            << int(AuditStatus::completed) << true << true
            << QStringList{QStringLiteral("Complete Changes"), QStringLiteral("Add Area")};
        QTest::newRow("draft") << int(AuditStatus::draft) << false << false << addOnly;
        QTest::newRow("in progress without areas")
            << int(AuditStatus::inProgress) << false << false << addOnly;
    }
    void floatingButtons()
    {
        QFETCH(int, status);
        QFETCH(bool, editedAfterCompletion);
        QFETCH(bool, withAreas);
        Project p;
        p.id = QStringLiteral("audit-1");
        p.name = QStringLiteral("Site");
        p.deviceId = m_fx->settings.load().deviceTag();
        p.creatorName = QStringLiteral("Dana");
        m_fx->projects->createProject(p);
        if (withAreas)
            m_fx->addArea(p.id, QStringLiteral("Lobby"), AreaType::interior);
        Project stored = *m_fx->database.projectById(p.id);
        stored.status = static_cast<AuditStatus>(status);
        m_fx->projects->updateProjectRow(stored);
        if (status == int(AuditStatus::completed))
            m_fx->projects->markComplete(p.id);
        if (editedAfterCompletion) {
            QTest::qWait(5);
            m_fx->projects->updateProject(*m_fx->database.projectById(p.id));
        }
        ProjectScreen* screen = open(p.id, false);
        QTEST(screen->floatingActionLabels(), "labels");
    }

    void completeAsksThenMarksTheAuditComplete()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        answerWith([](QWidget*) { return QVariant(true); });
        for (const SyncQueueEntry& entry : m_fx->queue.pending())
            m_fx->queue.remove(entry.id);
        QCoro::waitFor(screen->confirmComplete());
        QCOMPARE(m_answered.size(), 1);
        QVERIFY(visibleTexts(m_answered.first()).contains(QStringLiteral("Complete Audit?")));
        QVERIFY(visibleTexts(m_answered.first()).contains(QStringLiteral("3 areas")));
        QCOMPARE(screen->state().project->status, AuditStatus::completed);
        QCOMPARE(screen->floatingActionLabels(), QStringList{QStringLiteral("Add Area")});
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Completed today")));
        QCOMPARE(m_fx->syncEntries(), QStringList{QStringLiteral("projects:upsert:audit-1")});
        // A local audit without a session is not pushed at once.
        QCOMPARE(m_engine->runs, 0);
        QCOMPARE(m_live->pauseCalls, 1);
        QCOMPARE(m_live->resumeCalls, 1);
    }

    void cancelledCompletionWritesNothing()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        answerWith([](QWidget*) { return QVariant(false); });
        QCoro::waitFor(screen->confirmComplete());
        QCOMPARE(screen->state().project->status, AuditStatus::inProgress);
        QCOMPARE(m_live->resumeCalls, 1);
    }

    void completeChangesDialog()
    {
        m_fx->seedAudit(AuditStatus::completed);
        QTest::qWait(5);
        m_fx->projects->updateProject(*m_fx->database.projectById(QStringLiteral("audit-1")));
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        answerWith([](QWidget*) { return QVariant(false); });
        QCoro::waitFor(screen->confirmComplete());
        const QStringList texts = visibleTexts(m_answered.first());
        QVERIFY(texts.contains(QStringLiteral("Complete Changes?")));
        QVERIFY(texts.contains(QStringLiteral("This will mark all recent changes as complete")));
    }

    void teamAuditIsPushedBeforeTheReload()
    {
        m_fx->seedAudit();
        makeTeamAuditOfSam(true, true);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), true);
        QVERIFY(!screen->isReadOnly());
        m_log.clear();
        answerWith([](QWidget*) { return QVariant(true); });
        QCoro::waitFor(screen->confirmComplete());
        QCOMPARE(
            m_log, (QStringList{QStringLiteral("syncEngine.syncNow"), QStringLiteral("liveSync.syncAll")}));
    }

    void deleteNotes_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("note");
        QTest::newRow("exterior with poles") << "exterior"
                                             << "6 poles will also be deleted";
        QTest::newRow("interior with fixtures") << "interior"
                                                << "12 fixtures will also be deleted";
        QTest::newRow("panel") << "panel"
                               << "";
    }
    void deleteNotes()
    {
        QFETCH(QString, which);
        QFETCH(QString, note);
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        const QString id = which == QLatin1String("exterior") ? m_fx->exteriorId
            : which == QLatin1String("interior")              ? m_fx->interiorId
                                                              : m_fx->panelId;
        const Area area = *m_fx->database.areaById(id);
        answerWith([](QWidget*) { return QVariant(true); });
        QCoro::waitFor(screen->deleteArea(area));
        QVERIFY(qobject_cast<DeleteConfirmationDialog*>(m_answered.first()));
        const QStringList texts = visibleTexts(m_answered.first());
        QVERIFY(texts.contains(QStringLiteral("Delete area?")));
        QVERIFY(texts.contains(area.name));
        if (note.isEmpty()) {
            for (const QString& text : texts)
                QVERIFY2(!text.contains(QLatin1String("will also be deleted")), qPrintable(text));
        } else {
            QVERIFY(texts.contains(note));
        }
        QCOMPARE(screen->state().areas.size(), 2);
        QVERIFY(!m_fx->database.areaById(id));
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("2 areas")));
    }

    void addAreaStoresTheNewArea()
    {
        Project p;
        p.id = QStringLiteral("audit-1");
        p.name = QStringLiteral("Site");
        p.deviceId = m_fx->settings.load().deviceTag();
        p.creatorName = QStringLiteral("Dana");
        m_fx->projects->createProject(p);
        ProjectScreen* screen = open(p.id, false);
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("No Areas Yet")));
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("0 areas")));
        answerWith([](QWidget* content) -> std::optional<QVariant> {
            auto* form = qobject_cast<QuickAreaForm*>(content);
            if (!form)
                return QVariant();
            form->nameField()->setText(QStringLiteral("Warehouse Floor"));
            QTimer::singleShot(0, form, [form] {
                QTest::mouseClick(
                    form->findChild<QPushButton*>(QStringLiteral("area_form_save")), Qt::LeftButton);
            });
            return std::nullopt;
        });
        QCoro::waitFor(screen->addArea());
        QCOMPARE(screen->state().areas.size(), 1);
        QCOMPARE(screen->state().project->status, AuditStatus::inProgress);
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("1 area")));
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Warehouse Floor")));
        QCOMPARE(m_live->pauseCalls, 1);
        QCOMPARE(m_live->resumeCalls, 1);
    }

    void readOnlyTeamAuditRefuses_data()
    {
        QTest::addColumn<bool>("teamEditing");
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("editText");
        QTest::addColumn<QString>("addText");
        QTest::newRow("team editing off")
            << false << "Sam"
            << "Only the audit owner can edit project details"
            << "Collaboration must be active to add areas. Ask Sam to start a live session.";
        QTest::newRow("team editing on, no session")
            << true << "Sam"
            << "Collaboration must be active to edit. Ask Sam to start a live session."
            << "Collaboration must be active to add areas. Ask Sam to start a live session.";
        QTest::newRow("owner unknown")
            << true << ""
            << "Collaboration must be active to edit. Ask the owner to start a live session."
            << "Collaboration must be active to add areas. Ask the owner to start a live session.";
    }
    void readOnlyTeamAuditRefuses()
    {
        QFETCH(bool, teamEditing);
        QFETCH(QString, creator);
        m_fx->seedAudit();
        makeTeamAuditOfSam(teamEditing, false, creator);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), true);
        QVERIFY(screen->isReadOnly());
        QVERIFY(screen->floatingActionLabels().isEmpty());
        for (AreaCard* card : screen->findChildren<AreaCard*>())
            QCOMPARE(card->actionLabels(), QStringList{QStringLiteral("View")});
        answerWith([](QWidget*) { return QVariant(); });
        QCoro::waitFor(screen->editProject());
        QTEST(snackText(), "editText");
        SnackBarHost::of(m_window.get())->hideCurrent();
        QCoro::waitFor(screen->addArea());
        QTEST(snackText(), "addText");
        QVERIFY(m_answered.isEmpty());
        SnackBarHost::of(m_window.get())->hideCurrent();
        QCoro::waitFor(screen->deleteArea(*m_fx->database.areaById(m_fx->panelId)));
        QVERIFY(m_answered.isEmpty());
        QVERIFY(m_fx->database.areaById(m_fx->panelId));
    }

    void viewersAreReplacedWhenTheyChange()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        const Collaborator ann{QStringLiteral("Ann"), QStringLiteral("d1"), QStringLiteral("audit-1")};
        const Collaborator bob{QStringLiteral("Bob"), QStringLiteral("d2"), QStringLiteral("audit-1")};
        const Collaborator elsewhere{QStringLiteral("Cy"), QStringLiteral("d3"), QStringLiteral("other")};
        m_presence->publish({ann, elsewhere});
        QCOMPARE(screen->collaborators(), QList<Collaborator>{ann});
        m_presence->publish({bob, elsewhere});
        QCOMPARE(screen->collaborators(), QList<Collaborator>{bob});
    }

    void leavingClearsPresenceAndDisposesOnce()
    {
        m_fx->seedAudit();
        makeTeamAuditOfSam(true, true);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), true);
        QCOMPARE(m_presence->current.currentProjectId, std::optional<QString>(QStringLiteral("audit-1")));
        QCoro::waitFor(screen->onBack());
        QTRY_COMPARE(m_navigator->depth(), 1);
        QCOMPARE(m_live->leaveProjectCalls, 1);
        QCOMPARE(m_presence->current.currentProjectId, std::optional<QString>());
        // The screen going away afterwards does not dispose again.
        QTest::qWait(20);
        m_providers->disposeUnused();
        QCOMPARE(m_live->leaveProjectCalls, 1);
    }

    void systemBackAlsoLeavesOnce()
    {
        m_fx->seedAudit();
        makeTeamAuditOfSam(true, true);
        open(QStringLiteral("audit-1"), true);
        m_navigator->pop();
        QTRY_COMPARE(m_navigator->depth(), 1);
        QTest::qWait(20);
        m_providers->disposeUnused();
        QCOMPARE(m_live->leaveProjectCalls, 1);
        QCOMPARE(m_presence->current.currentProjectId, std::optional<QString>());
    }

    void lifecycleResumeReloadsOnlySharedAudits()
    {
        m_fx->seedAudit();
        ProjectScreen* local = open(QStringLiteral("audit-1"), false);
        local->onLifecycleResumed();
        QCOMPARE(m_live->syncAllCalls, 0);
        m_navigator->pop();
        makeTeamAuditOfSam(true, false);
        ProjectScreen* team = open(QStringLiteral("audit-1"), true);
        team->onLifecycleResumed();
        QTRY_COMPARE(m_live->syncAllCalls, 1);
    }

    void unknownAuditShowsNotFound()
    {
        ProjectScreen* screen = open(QStringLiteral("missing"), false);
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Project not found")));
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("project_back")));
    }

    void editAuditStoresTheForm()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        answerWith([](QWidget* content) -> std::optional<QVariant> {
            auto* sheet = qobject_cast<ProjectFormSheet*>(content);
            if (!sheet)
                return QVariant();
            sheet->controller()->userEdited(ProjectFormController::Field::Name, QStringLiteral("Plaza East"));
            sheet->controller()->userEdited(ProjectFormController::Field::SummaryNotes, QString());
            return QVariant::fromValue(*sheet->controller()->save(QDateTime::currentDateTime()));
        });
        QCoro::waitFor(screen->editProject());
        QCOMPARE(screen->state().project->name, QStringLiteral("Plaza East"));
        QCOMPARE(screen->state().project->summaryNotes, std::optional<QString>());
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Plaza East")));
        QCOMPARE(m_live->pauseCalls, 1);
        QCOMPARE(m_live->resumeCalls, 1);
    }
};

QTEST_MAIN(TestProjectScreen)
#include "tst_projectscreen.moc"
