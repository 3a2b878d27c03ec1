/*
 * Drives the project screen inside a real window and navigator, over the fixture's database, and
 * checks what it shows, stores, queues and pushes. The usual path is the same throughout: seed the
 * audit, perhaps share it through shareAudit(), load the page with open(), act by key, click or
 * awaited coroutine, then compare the visible texts with the stored rows. Live sync, presence and
 * the sync engine are fakes whose hooks decide what the cloud answers and whose counters show how
 * often the screen called them. Dialogs go through m_answers, so its handler has to be set before
 * the action that opens one. The order of set-up matters, because the page reads the stored audit
 * as it opens: later changes reach it only by a stream, a published viewer list or a refresh.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "cloud/lookup/LookupProviders.h"
#include "core/controllers/AreaFormController.h"
#include "core/controllers/ProjectDetailController.h"
#include "core/controllers/ProjectFormController.h"
#include "core/database/Database.h"
#include "core/database/Statement.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "screens/project/AreaCard.h"
#include "screens/project/ProjectNotesView.h"
#include "screens/project/ProjectScreen.h"
#include "support/AuditFixture.h"
#include "support/FocusWalk.h"
#include "support/VisibleTexts.h"
#include "support/screens/ModalAnswers.h"
#include "support/screens/ScreenHarness.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakePresenceService.h"
#include "support/services/FakeSyncEngine.h"
#include "ui/areaform/AreaFormSheet.h"
#include "ui/collaboration/CollaborationBanner.h"
#include "ui/collaboration/CollaborationDialogs.h"
#include "ui/collaboration/LiveBadge.h"
#include "ui/collaboration/LiveSessionSheet.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/overlays/Overlays.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/projectform/ProjectFormSheet.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/DeleteConfirmationDialog.h"
#include "ui/widgets/FadeInOnMount.h"
#include "ui/widgets/KeyedList.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));

// The widget of that kind on screen now; replaced pages linger hidden until they are deleted.
template <typename T> T* shown(QWidget* root, const QString& name = QString())
{
    // The search covers the whole subtree, hidden widgets included, and the default name matches
    // widgets of any name. isVisibleTo(root) asks whether the widget would show if root did, so
    // the answer does not depend on the window itself being on screen. With two matches visible at
    // once the first one found wins.
    for (T* widget : root->findChildren<T*>(name)) {
        if (widget->isVisibleTo(root))
            return widget;
    }
    // Null is a result that callers use: they assert with it that a banner, a badge or a notice is
    // absent.
    return nullptr;
}

} // namespace

// Qt Test runs the private slots, each one once for every row of the slot with the same name and
// "_data", and calls init() and cleanup() around each row. The members used here without being
// declared, such as m_fx, m_live and m_presence, come from the second base class; init() refreshes
// them through pointAt() for each new harness.
class TestProjectScreen : public QObject, AuditServiceMembers
{
    Q_OBJECT

    std::unique_ptr<ScreenHarness> m_h;
    // The harness is given the address of this list in init(), and cleanup() destroys the harness
    // while the list still exists. It is emptied before each run, and again in the middle of a
    // test that counts only the calls made from there on.
    QStringList m_log;
    // Borrowed from the harness, as the navigator is: usable from init() to cleanup() and owned by
    // neither.
    ProviderContainer* m_providers = nullptr;
    QPointer<QWidget> m_window;
    Navigator* m_navigator = nullptr;
    // Handles each modal content as it opens and lists it in answered. A handler that returns a
    // QVariant closes the dialog with that result, a null QVariant being what a tap outside gives;
    // one that returns std::nullopt leaves the dialog open, and the test then has to close it by
    // keys or clicks.
    ModalAnswers m_answers;

    // Waits for the first load however long a busy machine takes; the spy returns as soon as it lands.
    ProjectScreen* open(const QString& projectId, bool isCloud)
    {
        // Pushing makes the new page current at once, while its content may still be loading. The
        // cast gives null when the route led to some other page, and that null goes back to the
        // caller.
        m_navigator->push(AppRoutes::projectLocation(projectId, isCloud));
        auto* screen = qobject_cast<ProjectScreen*>(m_navigator->currentPage());
        if (!screen)
            return nullptr;
        // The spy exists before the state is read and no events run between the two, so a load
        // that ends quickly is not missed. The state is read again after each signal because a
        // change can arrive while the audit is still loading. After 30 seconds without a signal
        // the loop gives up and returns a screen whose isLoading is still true.
        QSignalSpy changed(screen, &ProjectScreen::stateChanged);
        while (screen->state().isLoading && changed.wait(30000)) { }
        return screen;
    }

    // The floating buttons fade in only after the screen's first frame; a picture taken before the fade
    // has ended shows them half drawn.
    static bool waitForFloatingButtons(ProjectScreen* screen)
    {
        // Call this once for each opened screen, before the fade has ended: the spy counts only
        // signals sent after its creation, so a late call would wait the full 30 seconds and
        // return false. Screens that are read-only have no floating buttons, and callers skip the
        // wait for them.
        auto* fade = screen->findChild<FadeInOnMount*>();
        if (!fade)
            return false;
        QSignalSpy faded(fade, &FadeInOnMount::fadeFinished);
        return faded.wait(30000);
    }

    bool savePicture(const QString& name) { return ScreenHarness::savePictureNow(*m_window, name); }

    QString snackText() const { return SnackBarHost::of(m_window.get())->currentText(); }

    // The seeded audit shared with the team: Sam's (another device) or this user's own. Live sync hands
    // out the stored audit as it is at each entry, as the cloud would after a save.
    void shareAudit(
        bool ofSam, bool allowTeamEditing, bool live, const QString& creatorName = QStringLiteral("Sam"))
    {
        // The row is dereferenced unchecked, so the audit has to be seeded before it is shared.
        // Without ofSam its owner stays as seeded, which is this device; the other two flags are
        // written in both cases.
        Project p = *m_fx->database.projectById(QStringLiteral("audit-1"));
        if (ofSam) {
            // The device, the name and the user id change together, so that nothing in the row
            // still points to this device as the owner. An empty creatorName is stored as no name
            // at all, which makes the screen's messages say "the owner" where they would say
            // "Sam".
            p.deviceId = QStringLiteral("Sam_dev9");
            p.creatorName
                = creatorName.isEmpty() ? std::optional<QString>() : std::optional<QString>(creatorName);
            p.creatorUserId = QStringLiteral("cu-9");
        }
        p.allowTeamEditing = allowTeamEditing;
        p.isCollaborationActive = live;
        m_fx->projects->updateProjectRow(p);
        // The hook reads the database when it is called, not when it is set, so a row changed
        // between two visits is handed out in its new form. The totals, 12 fixtures and 6 poles,
        // are the ones the seeded cards show, so entering a live audit changes none of the
        // subtitles.
        m_live->onEnter = [this] {
            const Project stored = *m_fx->database.projectById(QStringLiteral("audit-1"));
            m_live->project.value = stored;
            m_live->areas.list = m_fx->database.areasOfProject(stored.id);
            m_live->areas.fixtures = {{m_fx->interiorId, 12}};
            m_live->areas.poles = {{m_fx->exteriorId, 6}};
        };
        // A full sync gives the same answer as entering, so a refresh of a shared audit does not
        // undo what the first load brought.
        m_live->onSyncAll = m_live->onEnter;
    }

    // The seeded audit of this device in a live session, all of it sent (so that a teammate's change
    // shows as the cloud has it), open in the active window; null when the window did not become active.
    ProjectScreen* openLiveAuditAllSent()
    {
        shareAudit(false, true, true);
        // The count is asked again after each pass, so the queue is truly empty at the end even if
        // one call of pending() does not list every entry.
        while (m_fx->queue.pendingCount() > 0)
            for (const SyncQueueEntry& entry : m_fx->queue.pending())
                m_fx->queue.remove(entry.id);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        m_window->activateWindow();
        // Waiting for activation is needed because QApplication::focusWidget() gives a widget only
        // while a window of the application is active. Callers turn the null into a failure with
        // QVERIFY before they touch the screen.
        return QTest::qWaitForWindowActive(m_window.get()) ? screen : nullptr;
    }

    void makeTeamAuditOfSam(
        bool allowTeamEditing, bool live, const QString& creatorName = QStringLiteral("Sam"))
    {
        shareAudit(true, allowTeamEditing, live, creatorName);
    }

    QJsonObject cloudAuditRow() const
    {
        // Takes the first row without looking at its id, so it is of use only while the seeded
        // audit heads that table.
        return m_fx->cloud->tables.value(QStringLiteral("acme_projects")).value(0);
    }

    // What Tab meets from the bar's back arrow round to it again: a card's buttons named after their card
    // ("<area id>/area_card_open").
    QStringList tabOrder(ProjectScreen* screen) const
    {
        // A list with a readable marker is returned instead of an empty one, so that a screen
        // without its back arrow shows up in the comparison's message.
        QWidget* back = shown<QWidget>(screen, QStringLiteral("project_back"));
        if (!back)
            return {QStringLiteral("(no back arrow)")};
        // The buttons of all cards share the same object names; the area id put before them tells
        // the cards apart. As those ids come from the stored areas, the list of one screen can be
        // compared with that of another screen of the same audit.
        return tabStopsFrom(back, 40, [](const QWidget* up) {
            const auto* card = qobject_cast<const AreaCard*>(up);
            return card ? card->area().id : QString();
        });
    }

    // Builds "Viewer 0" with device "dv0", "Viewer 1" with "dv1" and so on, all of them on the
    // seeded audit so that the screen counts them. Each name starts with V, which is why the
    // badge's first circle can be checked for that letter.
    static QList<Collaborator> viewers(int count)
    {
        QList<Collaborator> list;
        for (int i = 0; i < count; ++i)
            list.append({QStringLiteral("Viewer %1").arg(i), QStringLiteral("dv%1").arg(i),
                QStringLiteral("audit-1")});
        return list;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode sends QStandardPaths to separate locations, so a run leaves the user's own
        // application data alone. Fonts and theme come before any widget is built, since several
        // tests measure text widths and compare colours.
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    void init()
    {
        m_log.clear();
        // Both outside services are set up without a key, and the override further down hands
        // these settings to the screens in place of the provider's own value.
        OutsideServiceSettings offline;
        offline.places.apiKey.clear();
        offline.chatCompletions.apiKey.clear();
        // No audit is seeded here, so that each test picks its status or starts from nothing. The
        // templates and area routes lead to bare widgets: it is enough that they raise the
        // navigator's depth. The first page counts 1, the audit on top of it 2, and a page opened
        // from the audit 3, which are the depths the tests compare.
        m_h = std::make_unique<ScreenHarness>(ScreenHarness::Options{.window = {1100, 820},
            .seedAudit = false,
            .log = &m_log,
            .routes = {{AppRoutes::project, RouteTransition::Fade, &ProjectScreen::build},
                {AppRoutes::templates, RouteTransition::Fade,
                    [](const ScreenContext&) { return new QWidget; }},
                {AppRoutes::area, RouteTransition::Fade, [](const ScreenContext&) { return new QWidget; }}},
            .moreProviders = [offline](const ScreenHarness&) {
                return std::vector<ProviderOverride>{
                    outsideServicesProvider.overrideWithValue(std::make_shared<OutsideServices>(offline))};
            }});
        // Has to follow the making of the harness and come before any use of m_fx or the fakes,
        // which belong to the harness of this run.
        pointAt(*m_h);
        m_providers = m_h->providers.get();
        m_window = m_h->window.get();
        m_navigator = m_h->navigator;
        // m_answers outlives the harness. Contents left from the run before would spoil the checks
        // on the number of dialogs and would be taken for the first answer.
        m_answers.answered.clear();
    }

    // Takes the window, the navigator and the providers down together after each row, passed or
    // failed; m_window turns null by itself, being a QPointer.
    void cleanup() { m_h.reset(); }

    void rendersTheAuditWithItsAreas()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        QVERIFY(screen);
        QVERIFY(!screen->state().isLoading);
        QVERIFY(waitForFloatingButtons(screen));
        // Grabbed after the fade, so that the gold sampled below is the full colour and not a
        // blend with the page behind it.
        const QImage image = m_window->grab().toImage();
        QVERIFY(savePicture(QStringLiteral("project_screen.png")));

        const QStringList texts = visibleTexts(screen);
        // contains() compares whole strings, so "Interior" has to be a text of its own, here the
        // chip of a card, and is not satisfied by a longer label. The literals hold characters
        // beyond ASCII, such as the middle dot, and are therefore read as UTF-8.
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
        // Six pixels in from the left edge at half height lies on the button's fill, beside its
        // label and away from the rounded corners. The point is in window coordinates and is used
        // as an image pixel as it is, which holds at a device pixel ratio of 1.
        const QPoint inAdd = add->mapTo(m_window.get(), QPoint(6, add->height() / 2));
        QCOMPARE(image.pixelColor(inAdd).rgb(), QColor(0xFFD4A45A).rgb());
    }

    // An area whose row cannot be read is left out, and the screen says so instead of hiding it.
    void unreadableAreaIsNamedNotHidden()
    {
        m_fx->seedAudit();
        // Written as plain SQL, since the typed repository call takes an AreaType and 9 is not one
        // that can be read back. One of the three seeded areas drops out by this, so the count
        // reads "2 areas" and the notice speaks of one.
        m_fx->database.database().exec(
            QStringLiteral("UPDATE areas SET areaType = 9 WHERE id = '%1'").arg(m_fx->panelId));
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        QVERIFY(screen);
        QVERIFY(waitForFloatingButtons(screen));
        QVERIFY(savePicture(QStringLiteral("project_screen_unreadable_area.png")));
        const QStringList texts = visibleTexts(screen);
        QVERIFY(texts.contains(QStringLiteral("2 areas")));
        QVERIFY(texts.contains(QStringLiteral("1 area could not be read and is not shown.")));
        QVERIFY(!texts.contains(QStringLiteral("Main Electrical Room")));
    }

    // Column and row order have to match, as QFETCH finds values by column name but the rows are
    // filled by position. A plain literal streamed into a QString column is turned into a QString
    // by Qt Test.
    void rendersTheLiveControls_data()
    {
        QTest::addColumn<bool>("teamAudit");
        QTest::addColumn<bool>("ofSam");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("viewerCount");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("own audit, live") << false << false << true << 5 << "project_screen_live.png"
                                         << QStringList{QStringLiteral("Live Collaboration Active"),
                                                QStringLiteral("End"), QStringLiteral("Complete")};
        QTest::newRow("team audit, view only")
            << true << true << false << 2 << "project_screen_team.png"
            << QStringList{
                   QStringLiteral("View Only"), QStringLiteral("Ask Sam to start a live session to edit")};
    }
    void rendersTheLiveControls()
    {
        QFETCH(bool, teamAudit);
        QFETCH(bool, ofSam);
        QFETCH(bool, live);
        QFETCH(int, viewerCount);
        QFETCH(QString, picture);
        QFETCH(QStringList, expected);
        m_fx->seedAudit();
        shareAudit(ofSam, true, live);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), teamAudit);
        // Viewers are published once the screen is open, so the badge has to come from an update
        // of the running page and not from its first build.
        m_presence->publish(viewers(viewerCount));
        // The view-only audit has no floating actions, hence no fade to wait for.
        if (!screen->floatingActionLabels().isEmpty())
            QVERIFY(waitForFloatingButtons(screen));
        QVERIFY(savePicture(picture));

        const QStringList texts = visibleTexts(screen);
        for (const QString& text : expected)
            QVERIFY2(texts.contains(text), qPrintable(text));
        // The banner heads the body, above the audit's card; the badge sits before "Edit Audit".
        auto* banner = shown<CollaborationBanner>(screen);
        auto* card = shown<QWidget>(screen, QStringLiteral("project_card"));
        QVERIFY(banner && banner->isVisible());
        QVERIFY(banner->mapTo(screen, QPoint()).y() < card->mapTo(screen, QPoint()).y());
        auto* badge = shown<LiveBadge>(screen);
        auto* edit = shown<QWidget>(screen, QStringLiteral("project_edit"));
        QVERIFY(badge && badge->isVisible());
        // The right edge of the badge, mapped into the screen, may touch the left edge of "Edit
        // Audit" but not pass it.
        QVERIFY(badge->mapTo(screen, QPoint(badge->width(), 0)).x() <= edit->mapTo(screen, QPoint()).x());
        // The first circle takes 20 pixels and each further one adds 14, so two viewers give 14 *
        // 2 + 6 = 34 and three give 48. Beyond three the stack grows no more: five viewers give 48
        // as well.
        QCOMPARE(badge->stackWidth(), viewerCount > 3 ? 48 : 14 * viewerCount + 6);
    }

    // "Complete" needs both an audit in progress and at least one area; a completed audit offers
    // "Complete Changes" only when something changed after the completion. "Add Area" is there in
    // all five rows, and last in the list, which is the lowest button.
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
        // The audit is made by hand because the seeded one comes with three areas, and two of the
        // rows need none. Carrying this device's tag makes it an audit of one's own, so it is
        // editable.
        Project p;
        p.id = QStringLiteral("audit-1");
        p.name = QStringLiteral("Site");
        p.deviceId = m_fx->settings.load().deviceTag();
        p.creatorName = QStringLiteral("Dana");
        m_fx->projects->createProject(p);
        if (withAreas)
            m_fx->addArea(p.id, QStringLiteral("Lobby"), AreaType::interior);
        // Read back and given its status after the area was added, so that nothing the insertion
        // does to the audit can replace the status under test.
        Project stored = *m_fx->database.projectById(p.id);
        stored.status = static_cast<AuditStatus>(status);
        m_fx->projects->updateProjectRow(stored);
        // Besides the status in the row, the completion itself is recorded the way the application
        // does it, which gives a later edit something to be compared with.
        if (status == int(AuditStatus::completed))
            m_fx->projects->markComplete(p.id);
        if (editedAfterCompletion) {
            // A few milliseconds put the edit clearly after the completion; with both in the same
            // millisecond the audit could pass for untouched.
            QTest::qWait(5);
            m_fx->projects->updateProject(*m_fx->database.projectById(p.id));
        }
        ProjectScreen* screen = open(p.id, false);
        // QTEST compares with the column of that name in the current row, so "labels" needs no
        // QFETCH.
        QTEST(screen->floatingActionLabels(), "labels");
    }

    // A floating button that comes takes its place above the others, which stay the same widgets: the
    // focused one keeps the keyboard, and they all keep one width.
    void floatingButtonKeepsTheFocusWhenAnotherComes()
    {
        const QString tag = m_fx->settings.load().deviceTag();
        m_fx->projects->createProject({.id = QStringLiteral("site"),
            .name = QStringLiteral("Site"),
            .deviceId = tag,
            .creatorName = QStringLiteral("Dana")});
        // In progress but still without an area, the audit offers only "Add Area"; the area added
        // further down is what brings "Complete".
        Project site = *m_fx->database.projectById(QStringLiteral("site"));
        site.status = AuditStatus::inProgress;
        m_fx->projects->updateProjectRow(site);
        ProjectScreen* screen = open(site.id, false);
        QVERIFY(waitForFloatingButtons(screen));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QCOMPARE(screen->floatingActionLabels(), QStringList{QStringLiteral("Add Area")});
        auto* add = screen->findChild<QPushButton*>(QStringLiteral("project_add_area"));
        add->setFocus(Qt::TabFocusReason);

        // The area goes straight into the database, which the open page does not notice by itself.
        // Awaiting refresh() makes sure the buttons have been worked out again before they are
        // compared.
        m_fx->addArea(site.id, QStringLiteral("Lobby"), AreaType::interior);
        QCoro::waitFor(screen->refresh());

        QCOMPARE(screen->floatingActionLabels(),
            (QStringList{QStringLiteral("Complete"), QStringLiteral("Add Area")}));
        auto* complete = screen->findChild<QPushButton*>(QStringLiteral("project_complete"));
        QVERIFY(complete && complete->isVisible());
        // The same pointer as before shows that the button was kept. A rebuilt button would carry
        // the same name and text but would have lost the keyboard focus.
        QCOMPARE(screen->findChild<QPushButton*>(QStringLiteral("project_add_area")), add);
        QCOMPARE(QApplication::focusWidget(), add);
        // Retried, because the layout places the new button only when events run; comparing at
        // once could see both at their old positions.
        QTRY_VERIFY(complete->mapTo(screen, QPoint()).y() < add->mapTo(screen, QPoint()).y());
        QCOMPARE(complete->width(), add->width());
    }

    // Every stop that Tab reaches shows where the keyboard is, the floating buttons too.
    void everyTabStopShowsItsFocus()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        QVERIFY(waitForFloatingButtons(screen));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Every stop shows its focus, and each button among them takes Enter as it takes Space.
        const TabWalk walk = walkTabStops(m_window.get());
        // Each list holds the names of the stops that failed one check, so an empty list passes
        // and a failing one prints the widgets to look at.
        QVERIFY2(walk.unseen.isEmpty(), qPrintable(walk.unseen.join(u' ')));
        QVERIFY2(walk.enterDoesNotPress.isEmpty(), qPrintable(walk.enterDoesNotPress.join(u' ')));
        QVERIFY2(walk.spaceDoesNotPress.isEmpty(), qPrintable(walk.spaceDoesNotPress.join(u' ')));
        auto* add = screen->findChild<QPushButton*>(QStringLiteral("project_add_area"));
        add->setFocus(Qt::TabFocusReason);
        QVERIFY(savePicture(QStringLiteral("project_add_area_focused.png")));
    }

    // The floating buttons sit below the list: in a window too short for it, Tab reaches them after the
    // cards, those made as the list scrolls too, and Shift+Tab from the top reaches them and then the last
    // card: each card and button it reaches is scrolled into view and clear of the buttons.
    void shiftTabScrollsEachStopClearOfTheFloatingButtons()
    {
        m_fx->seedAudit();
        // Five more areas make eight in all, and the lower window makes sure they do not fit. The
        // wait for a scroll range further down confirms it; without one, scrolling into view would
        // be tested on nothing.
        for (int i = 0; i < 5; ++i)
            m_fx->addArea(QStringLiteral("audit-1"), QStringLiteral("Dock %1").arg(i), AreaType::interior);
        m_window->resize(900, 640);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        QVERIFY(waitForFloatingButtons(screen));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("project_area_list"));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        auto* back = screen->findChild<QWidget*>(QStringLiteral("project_back"));
        // The walk starts on the back arrow, so a full round ends on it again. That is why the
        // arrow is expected as the last of the three closing stops, after the two floating
        // buttons.
        back->setFocus(Qt::TabFocusReason);
        const TabWalk walk = walkTabStops(m_window.get());
        QVERIFY2(walk.unreached.isEmpty(), qPrintable(walk.unreached.join(u' ')));
        // The size is checked first, so that mid() starts inside the list and at least one stop
        // lies before the last three.
        QVERIFY2(walk.stops.size() > 3
                && walk.stops.mid(walk.stops.size() - 3)
                    == QStringList({"project_complete", "project_add_area", "project_back"}),
            qPrintable(walk.stops.join(u' ')));
        // The walk has moved the focus, so it is put back on the arrow before each of the two
        // backward checks. The first press has to land on "Add Area", the end of the chain.
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("project_add_area"));
        back->setFocus(Qt::TabFocusReason);
        // Both the view's edge and the floating buttons can hide a stop, so the helper is given
        // the scroll area and the container of the buttons. It returns the stops it found hidden.
        const QStringList hidden = stopsOutOfView(m_window.get(), scroll,
            screen->findChild<QWidget*>(QStringLiteral("project_floating_actions")), Qt::Key_Backtab, 12);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u' ')));
        QVERIFY(savePicture(QStringLiteral("project_shift_tab.png")));

        // A click is no keyboard: a card cut by the view's end stays where it is under the mouse, and
        // opens.
        QScrollBar* bar = scroll->verticalScrollBar();
        // From the top, the last card that begins inside the view but ends below it is the one
        // wanted. With a viewport 400 high, a card at 350 that is 100 high ends at row 449 and so
        // counts as cut; one ending at row 399 is whole.
        bar->setValue(0);
        QWidget* viewport = scroll->viewport();
        QWidget* cut = nullptr;
        for (auto* card : screen->findChildren<AreaCard*>()) {
            const QRect at(card->mapTo(viewport, QPoint(0, 0)), card->size());
            if (at.top() < viewport->height() && at.bottom() >= viewport->height())
                cut = card;
        }
        QVERIFY(cut);
        // The point lies near the card's upper left corner, in the part that is still in view. The
        // bar is read right after the click, as a focus taken by the mouse would already have
        // scrolled the card by then.
        QTest::mouseClick(cut, Qt::LeftButton, {}, QPoint(40, 20));
        QCOMPARE(bar->value(), 0);
        QTRY_COMPARE(m_navigator->depth(), 3);
    }

    // Outside a dialog a push button took only Space: Enter on a focused floating button did nothing.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("asked");
        QTest::newRow("Add Area") << QStringLiteral("project_add_area")
                                  << QStringLiteral("New Interior Area");
        QTest::newRow("Complete") << QStringLiteral("project_complete") << QStringLiteral("Complete Audit?");
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, asked);
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        // Answering false cancels either dialog, so the audit stays unchanged and only the dialog
        // that came up matters.
        m_answers.answerWith([](QWidget*) { return QVariant(false); });
        QPushButton* pressed = nullptr;
        // The button is looked up anew on each try and kept in the variable, so the wait ends with
        // a pointer to a button that is already visible.
        QTRY_VERIFY((pressed = screen->findChild<QPushButton*>(button)) && pressed->isVisible());
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, Qt::Key_Return);
        QTRY_COMPARE(m_answers.answered.size(), 1);
        QVERIFY2(visibleTexts(m_answers.answered.first()).contains(asked),
            qPrintable(visibleTexts(m_answers.answered.first()).join(u'|')));
    }

    void enterConfirmsTheCompletion()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        m_answers.answerWith([](QWidget* content) -> std::optional<QVariant> {
            // Posted with no delay, so it runs when the handler has returned and the dialog is in
            // place. Key_Enter is the keypad's key, where the test above sends Key_Return; both
            // have to press the button. Passing content as the context drops both timers if the
            // dialog is deleted before they are due.
            QTimer::singleShot(0, content, [content] {
                auto* confirm = content->findChild<QPushButton*>(QStringLiteral("project_complete_confirm"));
                confirm->setFocus(Qt::TabFocusReason);
                QTest::keyClick(confirm, Qt::Key_Enter);
            });
            // Closes a dialog that Enter left open, so that the failure is seen at once.
            QTimer::singleShot(3000, content, [content] { dismissWithFalse(content); });
            return std::nullopt;
        });
        QCoro::waitFor(screen->confirmComplete());
        QCOMPARE(screen->state().project->status, AuditStatus::completed);
    }

    void completeAsksThenMarksTheAuditComplete()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        m_answers.answerWith([](QWidget*) { return QVariant(true); });
        // Removes what seeding and opening left in the queue, so the single entry expected below
        // can only come from the completion.
        for (const SyncQueueEntry& entry : m_fx->queue.pending())
            m_fx->queue.remove(entry.id);
        QCoro::waitFor(screen->confirmComplete());
        QCOMPARE(m_answers.answered.size(), 1);
        QVERIFY(visibleTexts(m_answers.answered.first()).contains(QStringLiteral("Complete Audit?")));
        QVERIFY(visibleTexts(m_answers.answered.first()).contains(QStringLiteral("3 areas")));
        QCOMPARE(screen->state().project->status, AuditStatus::completed);
        QCOMPARE(screen->floatingActionLabels(), QStringList{QStringLiteral("Add Area")});
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Completed today")));
        QCOMPARE(m_fx->syncEntries(), QStringList{QStringLiteral("projects:upsert:audit-1")});
        // A local audit without a session is not pushed at once.
        QCOMPARE(m_engine->runs, 0);
        // Live sync is held while the dialog is open and let go once afterwards. An unequal count
        // would leave it paused for good or resume it too early.
        QCOMPARE(m_live->pauses, 1);
        QCOMPARE(m_live->resumes, 1);
    }

    void cancelledCompletionWritesNothing()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        m_answers.answerWith([](QWidget*) { return QVariant(false); });
        QCoro::waitFor(screen->confirmComplete());
        QCOMPARE(screen->state().project->status, AuditStatus::inProgress);
        // Cancelling has to release live sync too, since the pause comes before the answer is
        // known.
        QCOMPARE(m_live->resumes, 1);
    }

    void completeChangesDialog()
    {
        // A completed audit changed a moment later: the wait separates the two times, and
        // updateProject() records the edit that turns the question into "Complete Changes?".
        m_fx->seedAudit(AuditStatus::completed);
        QTest::qWait(5);
        m_fx->projects->updateProject(*m_fx->database.projectById(QStringLiteral("audit-1")));
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        m_answers.answerWith([](QWidget*) { return QVariant(false); });
        QCoro::waitFor(screen->confirmComplete());
        const QStringList texts = visibleTexts(m_answers.answered.first());
        QVERIFY(texts.contains(QStringLiteral("Complete Changes?")));
        QVERIFY(texts.contains(QStringLiteral("This will mark all recent changes as complete")));
    }

    // The completion of a team audit is on screen at once; its push is started behind it.
    void teamAuditIsPushedBehindTheScreen()
    {
        m_fx->seedAudit();
        makeTeamAuditOfSam(true, true);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), true);
        // Sam's audit is editable here because both conditions hold: he allows team editing and
        // his session is live.
        QVERIFY(!screen->isReadOnly());
        // Opening may have logged calls of its own; only those made by the completion are to be
        // compared.
        m_log.clear();
        // The fake push takes 20 seconds while the completion has to return within one. A screen
        // that awaited the push would miss the limit by far, and one that forgot it would leave
        // the log empty.
        m_engine->runTime = std::chrono::seconds(20);
        m_answers.answerWith([](QWidget*) { return QVariant(true); });
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(screen->confirmComplete());
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(screen->state().project->status, AuditStatus::completed);
        QCOMPARE(m_log, QStringList{QStringLiteral("syncEngine.syncNow")});
    }

    // The audit this device holds opens from it when the cloud refuses, in a live session of its own or
    // as a stored team audit: a notice says the cloud is not answering, and its Retry reads it again.
    void aRefusingCloudShowsTheStoredAuditWithANotice_data()
    {
        QTest::addColumn<bool>("teamAudit");
        QTest::newRow("own audit in a live session") << false;
        QTest::newRow("stored team audit") << true;
    }
    void aRefusingCloudShowsTheStoredAuditWithANotice()
    {
        QFETCH(bool, teamAudit);
        m_fx->seedAudit();
        shareAudit(teamAudit, true, true);
        // A copy of the hook that answers, kept so that the cloud can be made to work again before
        // Retry is pressed.
        const std::function<void()> answering = m_live->onEnter;
        // The exception leaves the hook as the failure of the cloud call. Both hooks refuse, as
        // the screen may reach the cloud by entering the project or by a full sync.
        m_live->onEnter = [] { throw std::runtime_error("Connection refused"); };
        m_live->onSyncAll = m_live->onEnter;
        ProjectScreen* screen = open(QStringLiteral("audit-1"), teamAudit);
        QVERIFY(screen);
        QTRY_VERIFY(shown<PlainLabel>(screen, QStringLiteral("project_notice_text")));
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Main Street Plaza")));
        QVERIFY(!visibleTexts(screen).contains(QStringLiteral("This audit could not be loaded.")));
        // The three areas can come only from the database, since the refusing hooks never fill the
        // live lists.
        QCOMPARE(screen->state().areas.size(), 3);
        QVERIFY(savePicture(teamAudit ? QStringLiteral("project_team_audit_cloud_not_answering.png")
                                      : QStringLiteral("project_live_audit_cloud_not_answering.png")));
        m_live->onEnter = answering;
        m_live->onSyncAll = answering;
        auto* retry = shown<TintedBox>(screen, QStringLiteral("project_notice_retry"));
        QVERIFY(retry);
        // Retry is a TintedBox and no push button, so pressing Return on it also shows that it
        // works from the keyboard.
        retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retry, Qt::Key_Return);
        QTRY_VERIFY(!shown<PlainLabel>(screen, QStringLiteral("project_notice_text")));
    }

    // A team audit never stored here: the loading view keeps the way back, and a cloud that refuses
    // ends it with a message and a Retry that reads it again.
    void aTeamAuditNeverStoredLoadsWithBackThenRetry()
    {
        // Nothing is seeded, so there is no stored copy to show, and the long delay keeps the page
        // in its loading state while it is examined. The page is pushed by hand because open()
        // would wait for that load to end.
        m_live->answerDelay = std::chrono::seconds(20);
        m_navigator->push(AppRoutes::projectLocation(QStringLiteral("audit-1"), true));
        auto* screen = qobject_cast<ProjectScreen*>(m_navigator->currentPage());
        QVERIFY(screen);
        QVERIFY(screen->state().isLoading);
        QVERIFY(shown<QToolButton>(screen, QStringLiteral("project_back")));
        QVERIFY(savePicture(QStringLiteral("project_team_audit_loading.png")));
        // Leaves while the first answer is still outstanding; the second page is then opened with
        // a cloud that refuses without delay.
        m_navigator->pop();

        m_live->answerDelay = {};
        m_live->onEnter = [] { throw std::runtime_error("Connection refused"); };
        m_navigator->push(AppRoutes::projectLocation(QStringLiteral("audit-1"), true));
        screen = qobject_cast<ProjectScreen*>(m_navigator->currentPage());
        QTRY_VERIFY(visibleTexts(screen).contains(QStringLiteral("This audit could not be loaded.")));
        QVERIFY(shown<QToolButton>(screen, QStringLiteral("project_back")));
        QVERIFY(savePicture(QStringLiteral("project_team_audit_not_loaded.png")));
        // Only the project is supplied, under the id the page asked for. Its name is not in the
        // database, so seeing it proves that Retry went to the cloud again.
        m_live->onEnter = [this] {
            Project theirs;
            theirs.id = QStringLiteral("audit-1");
            theirs.name = QStringLiteral("Harbor View Hotel");
            theirs.deviceId = QStringLiteral("Sam_dev9");
            theirs.creatorName = QStringLiteral("Sam");
            m_live->project.value = theirs;
        };
        auto* retry = shown<TintedBox>(screen, QStringLiteral("project_retry"));
        QVERIFY(retry);
        retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retry, Qt::Key_Return);
        QTRY_VERIFY(visibleTexts(screen).contains(QStringLiteral("Harbor View Hotel")));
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
        // The three ids belong to the seeded areas: the exterior one with 6 poles, the interior
        // one with 12 fixtures and the panel, which has nothing under it to be counted.
        const QString id = which == QLatin1String("exterior") ? m_fx->exteriorId
            : which == QLatin1String("interior")              ? m_fx->interiorId
                                                              : m_fx->panelId;
        // Copied before the deletion, as the name is still needed for the dialog check when the
        // row is gone.
        const Area area = *m_fx->database.areaById(id);
        m_answers.answerWith([](QWidget*) { return QVariant(true); });
        QCoro::waitFor(screen->deleteArea(area));
        QVERIFY(qobject_cast<DeleteConfirmationDialog*>(m_answers.answered.first()));
        const QStringList texts = visibleTexts(m_answers.answered.first());
        QVERIFY(texts.contains(QStringLiteral("Delete area?")));
        QVERIFY(texts.contains(area.name));
        // An empty note stands for a dialog without any such line, so every text is searched for
        // the phrase instead of one text being looked up.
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

    // By keyboard: the audit stays open under its "Delete area?" dialog whatever keys reach it, and
    // the dialog's own Delete still deletes.
    void deleteAreaByKeyboard_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<Qt::Key>("then");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Tab three times, Escape") << 3 << Qt::Key_Escape << false;
        QTest::newRow("Tab once, Space on Delete") << 1 << Qt::Key_Space << true;
        QTest::newRow("Tab twice, Enter on Cancel") << 2 << Qt::Key_Return << false;
    }
    void deleteAreaByKeyboard()
    {
        QFETCH(int, tabs);
        QFETCH(Qt::Key, then);
        QFETCH(bool, deleted);
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        QVERIFY(screen);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const Area area = *m_fx->database.areaById(m_fx->exteriorId);
        // The coroutine is kept and not awaited, because the test itself has to answer the open
        // dialog by keys. It is ready once the dialog has closed and the deletion, if any, is
        // done.
        auto task = screen->deleteArea(area);
        // Once the dialog has faded in, with the focus on its first button.
        QTRY_VERIFY(!ModalRoute::openRoutes(m_window.get()).isEmpty()
            && ModalRoute::openRoutes(m_window.get())
                   .first()
                   ->content()
                   ->isAncestorOf(QApplication::focusWidget()));
        // Sent to the native window and not to a widget, so each key takes the full way through
        // shortcuts and focus handling. A key that slipped past the dialog would reach the page
        // below, and the depth check after it would show that.
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        QTest::keyClick(m_window->windowHandle(), then);
        QTRY_VERIFY(task.isReady());
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentPage(), screen);
        QTRY_VERIFY(ModalRoute::openRoutes(m_window.get()).isEmpty());
        // The area must be gone exactly when "deleted" is true; the negation turns the lookup's
        // result into that flag.
        QCOMPARE(!m_fx->database.areaById(m_fx->exteriorId), deleted);
        QCOMPARE(screen->state().areas.size(), deleted ? 2 : 3);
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
        // The name is typed while the handler runs, but the click on Save is posted, so that it
        // arrives once the handler has returned and left the sheet open. For any other content the
        // handler returns a null answer and the test fails on its counts instead of hanging.
        m_answers.answerWith([](QWidget* content) -> std::optional<QVariant> {
            auto* form = qobject_cast<AreaFormSheet*>(content);
            if (!form)
                return QVariant();
            QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("area_form_name")),
                QStringLiteral("Warehouse Floor"));
            QTimer::singleShot(0, form, [form] {
                QTest::mouseClick(
                    form->findChild<QPushButton*>(QStringLiteral("area_form_save")), Qt::LeftButton);
            });
            return std::nullopt;
        });
        QCoro::waitFor(screen->addArea());
        QCOMPARE(screen->state().areas.size(), 1);
        // The first area moves the audit to in progress without a separate step by the user.
        QCOMPARE(screen->state().project->status, AuditStatus::inProgress);
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("1 area")));
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Warehouse Floor")));
        QCOMPARE(m_live->pauses, 1);
        QCOMPARE(m_live->resumes, 1);
    }

    // A sheet closes only once what it made is written: a refused write keeps it open as typed.
    void refusedWriteKeepsTheSheetOpen_data()
    {
        QTest::addColumn<bool>("addsArea");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("notice");
        QTest::newRow("Edit Audit") << false << "BEFORE UPDATE ON projects"
                                    << "The changes could not be saved. Please try again.";
        QTest::newRow("Add Area") << true << "BEFORE INSERT ON areas"
                                  << "The area could not be saved. Please try again.";
    }
    void refusedWriteKeepsTheSheetOpen()
    {
        QFETCH(bool, addsArea);
        QFETCH(QString, refused);
        QFETCH(QString, notice);
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        // Created after the page has loaded, so that opening is not affected. RAISE(ABORT) makes
        // SQLite fail the statement and undo its changes, which reaches the application as an
        // ordinary write error.
        m_fx->database.database().exec(
            QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                .arg(refused));
        // Guarded, because closing may delete the sheet; the final check accepts either a null
        // pointer or a hidden widget.
        QPointer<QWidget> sheet;
        m_answers.answerWith([&sheet](QWidget* content) -> std::optional<QVariant> {
            sheet = content;
            return std::nullopt;
        });
        bool finished = false;
        // The callback runs when the coroutine ends, so "finished" tells whether the screen is
        // still waiting for its sheet. Awaiting it here would block, since the sheet stays open
        // until the test has saved twice.
        QCoro::connect(
            addsArea ? screen->addArea() : screen->editProject(), screen, [&finished] { finished = true; });
        QTRY_VERIFY(sheet);
        // The names of both forms are built alike: "area_form" gives "area_form_name" and
        // "area_form_save". One body can therefore serve both rows.
        const QString form = addsArea ? QStringLiteral("area_form") : QStringLiteral("project_form");
        auto* name = sheet->findChild<QLineEdit*>(form + QStringLiteral("_name"));
        auto* save = sheet->findChild<QPushButton*>(form + QStringLiteral("_save"));
        QVERIFY(name && save);
        const QString typed = QStringLiteral("Plaza East");
        name->selectAll();
        QTest::keyClicks(name, typed);
        save->click();
        QTRY_COMPARE(snackText(), notice);
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(!finished);
        QCOMPARE(name->text(), typed);
        QVERIFY(save->isEnabled());
        QCOMPARE(screen->state().areas.size(), 3);
        // Still paused, since the sheet is open: an incoming change must not touch the audit while
        // it is being edited. The one resume follows after the second save.
        QCOMPARE(m_live->resumes, 0);
        QTest::qWait(400); // the sheet's slide in
        QVERIFY(savePicture(form + QStringLiteral("_refused.png")));

        // Once the database takes writes again, the same save stores it and closes the sheet.
        m_fx->database.database().exec(QStringLiteral("DROP TRIGGER refuse"));
        // The text is not typed again. The second save works on what the refused one left in the
        // form, so it also shows that nothing was lost.
        save->click();
        QTRY_VERIFY(finished);
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        if (addsArea) {
            QCOMPARE(screen->state().areas.size(), 4);
            QVERIFY(visibleTexts(screen).contains(typed));
        } else {
            QCOMPARE(m_fx->database.projectById(QStringLiteral("audit-1"))->name, typed);
            QCOMPARE(screen->state().project->name, typed);
        }
        QCOMPARE(m_live->pauses, 1);
        QCOMPARE(m_live->resumes, 1);
    }

    // Editing names the stricter reason first: with team editing off only the owner may edit,
    // session or not. Adding an area asks for a live session in all three rows. The last row has
    // no creator name, so the message turns to "the owner".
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
        // Should a dialog open after all, this closes it at once, and the empty list checked below
        // then reports it.
        m_answers.answerWith([](QWidget*) { return QVariant(); });
        QCoro::waitFor(screen->editProject());
        QTEST(snackText(), "editText");
        // Clears the first message, so that the second comparison cannot be met by a text still on
        // show.
        SnackBarHost::of(m_window.get())->hideCurrent();
        QCoro::waitFor(screen->addArea());
        QTEST(snackText(), "addText");
        QVERIFY(m_answers.answered.isEmpty());
        SnackBarHost::of(m_window.get())->hideCurrent();
        // Deletion is tried through the method itself, as the cards offer no button for it here.
        // No question may come up, and the row has to survive.
        QCoro::waitFor(screen->deleteArea(*m_fx->database.areaById(m_fx->panelId)));
        QVERIFY(m_answers.answered.isEmpty());
        QVERIFY(m_fx->database.areaById(m_fx->panelId));
    }

    void viewersAreReplacedWhenTheyChange()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        const Collaborator ann{QStringLiteral("Ann"), QStringLiteral("d1"), QStringLiteral("audit-1")};
        const Collaborator bob{QStringLiteral("Bob"), QStringLiteral("d2"), QStringLiteral("audit-1")};
        const Collaborator elsewhere{QStringLiteral("Cy"), QStringLiteral("d3"), QStringLiteral("other")};
        // Each published list covers every audit, so the screen keeps only the entries with its
        // own id: "Cy" on "other" is dropped both times. The second list replaces the first and is
        // not added to it, so Ann is gone when Bob comes.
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
        // Turns null when the page is deleted, which happens some time after the navigator has
        // gone back.
        const QPointer<ProjectScreen> page(screen);
        QCOMPARE(m_presence->current.currentProjectId, std::optional<QString>(QStringLiteral("audit-1")));
        QCoro::waitFor(screen->onBack());
        QTRY_COMPARE(m_navigator->depth(), 1);
        QCOMPARE(m_live->leaveProjectCalls, 1);
        QCOMPARE(m_presence->current.currentProjectId, std::optional<QString>());
        // The screen going away afterwards does not dispose again.
        QTRY_VERIFY(!page);
        // Runs the disposal that follows the page's end now and not at some later moment. If
        // leaving were tied to both onBack() and the disposal, the count would reach 2 here.
        m_providers->disposeUnused();
        QCOMPARE(m_live->leaveProjectCalls, 1);
    }

    // Back waits for presence to let go of the audit; a page opened meanwhile overtakes it. The audit then
    // stays as it is, live, under the page that was opened.
    void backOvertakenWhilePresenceClearsKeepsTheAudit()
    {
        m_fx->seedAudit();
        makeTeamAuditOfSam(true, true);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), true);
        const QPointer<ProjectScreen> page(screen);
        // The fake holds back the clearing of presence, which keeps onBack() suspended halfway.
        // That is the gap into which the next call opens the templates page.
        m_presence->holdClearing = true;
        auto leaving = screen->onBack();
        auto opening = screen->openTemplates();
        QTRY_COMPARE(m_navigator->depth(), 3);
        // Lets onBack() go on. It now finds another page on top and must not go back: popping
        // would close the templates page, and leaving would end live sync for an audit that is
        // still in the stack.
        m_presence->holdClearing = false;
        QCoro::waitFor(leaving);
        QCOMPARE(m_navigator->depth(), 3);
        QVERIFY(page);
        QCOMPARE(m_live->leaveProjectCalls, 0);
        // Presence was cleared on the way out, so it has to be announced again for the audit that
        // stays; this takes a moment, hence the retry.
        QTRY_COMPARE(m_presence->current.currentProjectId, std::optional<QString>(QStringLiteral("audit-1")));
        m_navigator->pop();
        QTRY_COMPARE(m_navigator->currentPage(), static_cast<QWidget*>(page.data()));
        QCOMPARE(m_live->leaveProjectCalls, 0);
    }

    // One's own audit in a live session shows this device as viewing it; every way out lets that go, not
    // only the app bar's back.
    void everyWayOutOfAnOwnAuditClearsPresence_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("app bar back") << "bar";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("mouse Back") << "mouse";
    }
    void everyWayOutOfAnOwnAuditClearsPresence()
    {
        QFETCH(QString, way);
        Project p = m_fx->seedAudit();
        p.isCollaborationActive = true;
        m_fx->projects->updateProject(p);
        // Opened as a local audit, not from the team list. The session flag in the row alone makes
        // the screen announce this device as a viewer.
        const QPointer<ProjectScreen> page(open(QStringLiteral("audit-1"), false));
        QVERIFY(page);
        QTRY_COMPARE(m_presence->current.currentProjectId, std::optional<QString>(QStringLiteral("audit-1")));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Escape and the mouse's Back button go to the native window, as the platform would
        // deliver them, while the first way is a plain click on the arrow.
        if (way == QLatin1String("bar"))
            QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("project_back")), Qt::LeftButton);
        else if (way == QLatin1String("escape"))
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
        else
            QTest::mouseClick(m_window->windowHandle(), Qt::BackButton, {}, QPoint(300, 300));
        QTRY_COMPARE(m_navigator->depth(), 1);
        QTRY_COMPARE(m_presence->current.currentProjectId, std::optional<QString>());
    }

    void systemBackAlsoLeavesOnce()
    {
        m_fx->seedAudit();
        makeTeamAuditOfSam(true, true);
        const QPointer<ProjectScreen> page(open(QStringLiteral("audit-1"), true));
        // Pops the navigator directly, so onBack() never runs. Leaving then depends on the page
        // being deleted and its providers disposed of, which is why both are brought about before
        // the count is read.
        m_navigator->pop();
        QTRY_COMPARE(m_navigator->depth(), 1);
        QTRY_VERIFY(!page);
        m_providers->disposeUnused();
        QCOMPARE(m_live->leaveProjectCalls, 1);
        QCOMPARE(m_presence->current.currentProjectId, std::optional<QString>());
    }

    // A long list scrolled far down stays where it is, with the same cards and the focus where it was,
    // when a live event, a viewer or a refresh arrives; a changed card is updated in place.
    void areaListKeepsItsPlace_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("live event") << "live";
        QTest::newRow("viewer joining") << "viewer";
        QTest::newRow("refresh") << "refresh";
    }
    void areaListKeepsItsPlace()
    {
        QFETCH(QString, event);
        m_fx->seedAudit();
        // With the seeded three this makes 43 cards, far more than the window holds. The number is
        // padded to two digits, so 7 becomes "Area 07".
        for (int i = 0; i < 40; ++i)
            m_fx->addArea(QStringLiteral("audit-1"), QStringLiteral("Area %1").arg(i, 2, 10, QChar(u'0')),
                AreaType::interior);
        ProjectScreen* screen = openLiveAuditAllSent();
        QVERIFY(screen);
        auto* scroll = shown<QScrollArea>(screen, QStringLiteral("project_area_list"));
        QVERIFY(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        // A scroll bar limits setValue() to its maximum, so the range has to reach beyond 4500
        // before the value is set.
        QTRY_VERIFY(bar->maximum() > 4500);
        bar->setValue(4500);
        QWidget* viewport = scroll->viewport();
        AreaCard* card = nullptr;
        // Cards are made only as they come into view, so the middle of the viewport may be empty
        // at first. Each try takes the innermost widget there and climbs its parents until it
        // meets a card.
        QTRY_VERIFY((card = [viewport]() -> AreaCard* {
            for (QWidget* w = viewport->childAt(viewport->width() / 2, viewport->height() / 2); w;
                 w = w->parentWidget()) {
                if (auto* found = qobject_cast<AreaCard*>(w))
                    return found;
            }
            return nullptr;
        }()));
        auto* remove = card->findChild<QWidget*>(QStringLiteral("area_card_delete"));
        remove->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), remove);
        const QString shownId = card->area().id;

        if (event == QLatin1String("live")) {
            // Works on a copy of the screen's own list with one name changed, and hands the whole
            // list to the stream as a live event does. All other cards get data equal to what they
            // already show.
            QList<Area> areas = screen->state().areas;
            for (Area& area : areas) {
                if (area.id == shownId)
                    area.name = QStringLiteral("Renamed by a teammate");
            }
            Q_EMIT m_live->areas.areasStream(areas);
        } else if (event == QLatin1String("viewer")) {
            m_presence->publish(viewers(1));
            QVERIFY(shown<LiveBadge>(screen));
        } else {
            QCoro::waitFor(screen->refresh());
        }
        // Lets pending layouts and deletions happen before the comparison, since a card replaced
        // or a list moved by them would otherwise go unnoticed.
        QApplication::processEvents();
        QCOMPARE(bar->value(), 4500);
        QCOMPARE(QApplication::focusWidget(), remove);
        // The name holds the area's id, so the lookup finds whichever card stands for that area
        // now. Getting the old pointer proves that it was updated and not rebuilt.
        QCOMPARE(screen->findChild<AreaCard*>(QStringLiteral("area_card_") + shownId), card);
        if (event == QLatin1String("live"))
            QCOMPARE(card->findChild<PlainLabel*>(QStringLiteral("area_card_name"))->fullText(),
                QStringLiteral("Renamed by a teammate"));
    }

    // A live change of the audit or its viewers redraws the app bar, the banner and the card where they
    // stand: the control with the keyboard focus is the same widget after it, and keeps the focus.
    void partsAboveTheListKeepTheFocus_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("event");
        QTest::newRow("edit, teammate's rename") << "project_edit"
                                                 << "rename";
        QTest::newRow("edit, viewer joining") << "project_edit"
                                              << "viewer";
        QTest::newRow("banner button, teammate's rename") << "banner_button"
                                                          << "rename";
    }
    void partsAboveTheListKeepTheFocus()
    {
        QFETCH(QString, focused);
        QFETCH(QString, event);
        m_fx->seedAudit();
        ProjectScreen* screen = openLiveAuditAllSent();
        QVERIFY(screen);
        // Looked up by object name, so the same body serves a button of the app bar and the one in
        // the banner.
        QWidget* control = shown<QWidget>(screen, focused);
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
        QWidget* card = shown<QWidget>(screen, QStringLiteral("project_card"));
        QWidget* banner = shown<QWidget>(screen, QStringLiteral("collaboration_banner"));
        QVERIFY(card && banner);

        if (event == QLatin1String("rename")) {
            // The name appears in the app bar and the notes appear in the card, so a single event
            // makes both parts redraw.
            Project renamed = *screen->state().project;
            renamed.name = QStringLiteral("Renamed by a teammate");
            renamed.summaryNotes = QStringLiteral("Ladder needed for the lobby");
            Q_EMIT m_live->project.projectStream(renamed);
            QTRY_COMPARE(shown<PlainLabel>(screen, QStringLiteral("project_title"))->fullText(),
                QStringLiteral("Renamed by a teammate"));
            QCOMPARE(shown<PlainLabel>(screen, QStringLiteral("project_notes_label"))->fullText(),
                QStringLiteral("Ladder needed for the lobby"));
        } else {
            m_presence->publish(viewers(1));
            QVERIFY(shown<LiveBadge>(screen));
        }
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), control);
        // Card and banner must be the same widgets as before, also in the rows where the focus
        // lies elsewhere: rebuilding either would cost the focus whenever it was inside.
        QCOMPARE(shown<QWidget>(screen, QStringLiteral("project_card")), card);
        QCOMPARE(shown<QWidget>(screen, QStringLiteral("collaboration_banner")), banner);
    }

    // A live or local change to the middle of three cards, also one that turns the audit read-only or
    // editable, leaves Tab from the top meeting the cards' buttons as on a fresh screen of the changed
    // audit, and the focus on the changed card's button on that button (on View when Delete goes).
    void aChangedCardKeepsItsPlaceInTheTabChain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("focusedAfter");
        QTest::newRow("teammate's rename") << "live rename"
                                           << "area_card_delete"
                                           << "area_card_delete";
        QTest::newRow("new total from the live sync") << "live total"
                                                      << "area_card_open"
                                                      << "area_card_open";
        QTest::newRow("teammate's change of kind") << "live kind"
                                                   << "area_card_delete"
                                                   << "area_card_delete";
        QTest::newRow("rename on this device") << "local rename"
                                               << "area_card_open"
                                               << "area_card_open";
        QTest::newRow("change of kind on this device") << "local kind"
                                                       << "area_card_delete"
                                                       << "area_card_delete";
        QTest::newRow("session ended, on Edit") << "session ended"
                                                << "area_card_open"
                                                << "area_card_open";
        QTest::newRow("session ended, on Delete") << "session ended"
                                                  << "area_card_delete"
                                                  << "area_card_open";
        QTest::newRow("session started, on View") << "session started"
                                                  << "area_card_open"
                                                  << "area_card_open";
    }
    void aChangedCardKeepsItsPlaceInTheTabChain()
    {
        QFETCH(QString, change);
        QFETCH(QString, focused);
        QFETCH(QString, focusedAfter);
        m_fx->seedAudit();
        // The two kinds of session row run on Sam's audit opened from the team list; the live and
        // local rows run on this device's own audit.
        const bool session = change.startsWith(QLatin1String("session"));
        const bool ended = change == QLatin1String("session ended");
        ProjectScreen* screen = nullptr;
        if (session) {
            // Sam's audit, editable by the team while his session is open.
            makeTeamAuditOfSam(true, ended);
            screen = open(QStringLiteral("audit-1"), true);
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        } else {
            screen = openLiveAuditAllSent();
        }
        QVERIFY(screen);
        QCOMPARE(screen->isReadOnly(), change == QLatin1String("session started"));
        if (!screen->isReadOnly())
            QVERIFY(waitForFloatingButtons(screen));
        auto* list = screen->findChild<KeyedList*>(QStringLiteral("project_area_rows"));
        QCOMPARE(list->keys().size(), 3);
        // The middle one of the seeded three is the exterior "North Parking Lot". That makes the
        // later changes visible: a total of 9 poles replaces 6, and turning the area interior
        // changes its chip. A middle card also has neighbours on both sides whose place in the tab
        // order could be disturbed.
        const QString middle = list->keys().at(1);
        auto* card = qobject_cast<AreaCard*>(list->row(middle));
        QVERIFY(card);
        // Guarded: a card that rebuilt its buttons would have deleted it.
        const QPointer<QWidget> control = card->findChild<QWidget*>(focused);
        QVERIFY(control && control->isVisibleTo(card));
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control.data());

        // Stored as the live handler or this device writes it, so that a fresh screen shows it too.
        Area area = *m_fx->database.areaById(middle);
        if (change.endsWith(QLatin1String("rename")))
            area.name = QStringLiteral("Renamed Lot");
        else if (change.endsWith(QLatin1String("kind")))
            area.areaType = AreaType::interior;
        if (change.startsWith(QLatin1String("live"))) {
            // A total is not a column of the area, so it is set in the fake and sent on its own
            // stream, without a write to the database.
            if (change == QLatin1String("live total")) {
                m_live->areas.poles = {{middle, 9}};
                Q_EMIT m_live->areas.poleCountsStream(m_live->areas.poles);
            } else {
                QVERIFY(m_fx->areas->writeAreaRow(area));
                Q_EMIT m_live->areas.areasStream(m_fx->database.areasOfProject(QStringLiteral("audit-1")));
            }
        } else if (change.startsWith(QLatin1String("local"))) {
            // A change made on this device comes with no live event, so the screen is refreshed to
            // read it.
            m_fx->areas->saveArea(area);
            QCoro::waitFor(screen->refresh());
        } else {
            // The session flag belongs to the audit and not to the area. It is stored as well as
            // sent, because the fresh screen opened later reads the stored row.
            Project project = *m_fx->database.projectById(QStringLiteral("audit-1"));
            project.isCollaborationActive = !ended;
            m_fx->projects->updateProjectRow(project);
            Q_EMIT m_live->project.projectStream(project);
        }
        QApplication::processEvents();
        // Only the ended session leaves the audit read-only, whatever the state was at the start.
        QCOMPARE(screen->isReadOnly(), ended);
        QCOMPARE(list->row(middle), card);
        const QStringList labels = ended ? QStringList{QStringLiteral("View")}
                                         : QStringList{QStringLiteral("Edit"), QStringLiteral("Delete")};
        QCOMPARE(card->actionLabels(), labels);
        if (change.endsWith(QLatin1String("rename")))
            QCOMPARE(card->findChild<PlainLabel*>(QStringLiteral("area_card_name"))->fullText(),
                QStringLiteral("Renamed Lot"));
        if (change.endsWith(QLatin1String("kind")))
            QCOMPARE(card->chipText(), QStringLiteral("Interior"));
        if (change == QLatin1String("live total"))
            QVERIFY2(card->subtitle().contains(QStringLiteral("9 poles")), qPrintable(card->subtitle()));
        QWidget* focusNow = QApplication::focusWidget();
        QVERIFY(focusNow);
        QCOMPARE(focusNow->objectName(), focusedAfter);
        QVERIFY(card->isAncestorOf(focusNow));
        // Where the focused button should have survived, the widget itself has to be the same. A
        // new button given the focus by name would pass the earlier checks but not this one.
        if (focusedAfter == focused)
            QCOMPARE(focusNow, control.data());
        // Makes a file name of the row's name by turning each run of other characters into one
        // underscore: "session ended, on Edit" becomes "session_ended_on_Edit".
        const QString tag
            = QString::fromLatin1(QTest::currentDataTag())
                  .replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));
        QVERIFY(savePicture(QStringLiteral("project_changed_card_focus_%1.png").arg(tag)));
        // Recorded before the page is left. The check that it holds the middle card keeps the
        // final comparison from passing on two lists that are equally useless.
        const QStringList changed = tabOrder(screen);
        QVERIFY2(
            changed.contains(middle + QStringLiteral("/area_card_open")), qPrintable(changed.join(u' ')));

        m_navigator->pop();
        QTRY_COMPARE(m_navigator->depth(), 1);
        // The reference is a page built from the stored, changed audit, opened the same way as the
        // first. Its tab order is right by construction, so any difference comes from the update
        // in place.
        ProjectScreen* fresh = open(QStringLiteral("audit-1"), session);
        QVERIFY(fresh && fresh != screen);
        QCOMPARE(fresh->isReadOnly(), ended);
        if (!fresh->isReadOnly())
            QVERIFY(waitForFloatingButtons(fresh));
        QCOMPARE(changed, tabOrder(fresh));
    }

    // A large audit opens with the cards of its first screens only; the others are made on the way down.
    void areaCardsAreMadeAsTheyComeIntoView()
    {
        m_fx->seedAudit();
        QString last;
        // 197 more areas make 200 with the seeded three. The id of the last one is kept because
        // its card must not exist until the list is scrolled down.
        for (int i = 0; i < 197; ++i)
            last = m_fx->addArea(
                           QStringLiteral("audit-1"), QStringLiteral("Area %1").arg(i), AreaType::exterior)
                       .id;
        QElapsedTimer opening;
        opening.start();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        QApplication::processEvents();
        // The time is only logged; no limit is set on it, since it depends on the machine. What is
        // checked is the number of cards made.
        qInfo("200 areas shown after %lld ms", opening.elapsed());
        auto* list = screen->findChild<KeyedList*>();
        QCOMPARE(list->keys().size(), 200);
        // At least one card but fewer than 40 of the 200, which leaves room for a few beyond the
        // visible ones without fixing their exact number.
        QVERIFY2(
            list->madeCount() > 0 && list->madeCount() < 40, qPrintable(QString::number(list->madeCount())));
        QVERIFY(!list->row(last));
        auto* bar = shown<QScrollArea>(screen, QStringLiteral("project_area_list"))->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(list->row(last));
        // Making the last cards can change the height of the list, so the end is compared again
        // until the bar rests at its maximum.
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(list->row(last)->isVisible());
    }

    // The check icon and then the text, both at the start of the line.
    void completionLineIsIconThenText()
    {
        m_fx->seedAudit(AuditStatus::completed);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        auto* line = shown<QWidget>(screen, QStringLiteral("project_completed"));
        QVERIFY(line);
        auto* icon = line->findChild<PhosphorIcon*>();
        auto* text = line->findChild<PlainLabel*>();
        QCOMPARE(text->fullText(), QStringLiteral("Completed today"));
        QVERIFY(icon->geometry().left() <= 2);
        // right() is the last pixel inside the icon, so the difference is one more than the gap:
        // an icon ending at 17 and a text starting at 24 give 7, a gap of 6 pixels.
        QVERIFY2(text->geometry().left() - icon->geometry().right() <= 10,
            qPrintable(QStringLiteral("icon ends at %1, text starts at %2")
                           .arg(icon->geometry().right())
                           .arg(text->geometry().left())));
        // The text must not be stretched over the line, because a wide label with centred text
        // would meet the position checks and still look displaced.
        QVERIFY(text->width() <= text->sizeHint().width() + 2);
    }

    // The audit's name in the app bar: one line in the section title's style, cut with an ellipsis.
    void titleIsOneLineCutWithAnEllipsis()
    {
        Project p = m_fx->seedAudit();
        // The line break is there on purpose: the title has to show it as a space, which is why
        // the shown text is expected to begin with "Main Street Plaza East". The rest is long
        // enough to overflow a window 700 wide.
        p.name = QStringLiteral("Main Street Plaza\nEast Wing, Parking Structure and Loading Docks, Building "
                                "Four of the Riverside Campus");
        m_fx->projects->updateProject(p);
        m_window->resize(700, 600);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        auto* title = shown<PlainLabel>(screen, QStringLiteral("project_title"));
        QVERIFY(title);
        QCOMPARE(title->font().pixelSize(), 16);
        QCOMPARE(title->font().weight(), QFont::Medium);
        // The cut depends on the width the layout gives the title, so it may take a few events
        // until the ellipsis is there.
        QTRY_VERIFY(title->shownText().endsWith(QChar(0x2026)));
        QVERIFY(!title->shownText().contains(u'\n'));
        QVERIFY(title->shownText().startsWith(QStringLiteral("Main Street Plaza East")));
        QVERIFY(waitForFloatingButtons(screen));
        QVERIFY(savePicture(QStringLiteral("project_screen_long_title.png")));
    }

    // A long note keeps to a few whole lines that scroll, by the wheel or by keys, and leaves the page to
    // the area list; a short one shows whole and is no stop of its own.
    void aLongNoteScrollsInItsBoxAndLeavesTheListItsRoom()
    {
        Project p = m_fx->seedAudit();
        QStringList lines;
        for (int i = 1; i <= 25; ++i)
            lines << QStringLiteral("Line %1 of the walk-through: ballasts humming in the east corridor")
                         .arg(i);
        p.summaryNotes = lines.join(u'\n');
        m_fx->projects->updateProject(p);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        auto* notes = shown<ProjectNotesView>(screen, QStringLiteral("project_notes_text"));
        QVERIFY(notes);
        QTRY_VERIFY(notes->verticalScrollBar()->maximum() > 0);
        QVERIFY(notes->verticalScrollBar()->isVisible());
        // The box has grown to its limit and no further, while the label inside still holds the
        // complete note.
        QCOMPARE(notes->viewport()->height(), notes->tallestViewport());
        QCOMPARE(notes->label()->fullText(), *p.summaryNotes);
        auto* list = shown<QScrollArea>(screen, QStringLiteral("project_area_list"));
        QVERIFY(list);
        // In a window 820 high the list has to keep at least 380 pixels, however long the note is.
        QVERIFY2(list->height() >= 380, qPrintable(QString::number(list->height())));
        QVERIFY(waitForFloatingButtons(screen));
        QVERIFY(savePicture(QStringLiteral("project_screen_long_note.png")));

        // A box that scrolls has to be reachable by Tab, or its lower lines could not be read
        // without a mouse. The policy goes back to NoFocus below, when the note is short.
        QCOMPARE(notes->focusPolicy(), Qt::StrongFocus);
        notes->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(notes, Qt::Key_PageDown);
        QCOMPARE(notes->verticalScrollBar()->value(), notes->verticalScrollBar()->maximum());
        QVERIFY(savePicture(QStringLiteral("project_screen_long_note_end.png")));

        p.summaryNotes = QStringLiteral("Burn hours 12/day.");
        m_fx->projects->updateProject(p);
        QCoro::waitFor(screen->refresh());
        // The view is looked up again on each try, as the refresh may have brought another widget;
        // the old pointer is not used until the new text is seen.
        QTRY_VERIFY((notes = shown<ProjectNotesView>(screen, QStringLiteral("project_notes_text")))
            && notes->label()->fullText() == *p.summaryNotes);
        QTRY_VERIFY(!notes->verticalScrollBar()->isVisible());
        QCOMPARE(notes->focusPolicy(), Qt::NoFocus);
        QCOMPARE(notes->viewport()->height(), notes->label()->height());
    }

    // On a phone-wide window the title keeps its room: the actions show only their icons, their names as
    // tool tips, rather than the title vanishing and the actions reading "Ed...it".
    void aPhoneWideAppBarKeepsTheTitle()
    {
        m_fx->seedAudit();
        m_window->resize(360, 740);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        auto* title = shown<PlainLabel>(screen, QStringLiteral("project_title"));
        QVERIFY(title);
        // The title needs at least 120 pixels out of 360. The width is printed on failure, since
        // it depends on how much room the actions take.
        QTRY_VERIFY2(title->width() >= 120, qPrintable(QString::number(title->width())));
        QVERIFY(title->shownText().startsWith(QStringLiteral("Main")));
        for (const char* name : {"project_edit", "project_templates"}) {
            auto* action = screen->findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY2(action, name);
            QCOMPARE(action->toolButtonStyle(), Qt::ToolButtonIconOnly);
            QVERIFY(!action->toolTip().isEmpty());
        }
        // A short note at this width is one line with no scroll bar of its own.
        auto* notes = shown<ProjectNotesView>(screen, QStringLiteral("project_notes_text"));
        QVERIFY(notes);
        QTRY_VERIFY(!notes->verticalScrollBar()->isVisible());
        // Grabbed before the first frame, the cards made a moment earlier all sit at the top, the last on
        // the others; a user never sees that frame.
        QVERIFY(waitForFloatingButtons(screen));
        // Each card below the one before, in the audit's order, and the last one in reach of the scroll.
        auto* rows = screen->findChild<KeyedList*>(QStringLiteral("project_area_rows"));
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("project_area_list"));
        QVERIFY(rows && scroll);
        QCOMPARE(rows->keys().size(), 3);
        QStringList names;
        // Holds the first free row under the card before. bottom() is the last row inside a card,
        // hence the 1: a card at 0 that is 100 high has its bottom at 99, so the next one may
        // start at 100 but not at 99.
        int below = 0;
        for (const QString& key : rows->keys()) {
            auto* card = qobject_cast<AreaCard*>(rows->row(key));
            QVERIFY2(card && card->isVisible(), qPrintable(key));
            QVERIFY2(card->y() >= below, qPrintable(card->area().name));
            below = card->geometry().bottom() + 1;
            names << card->area().name;
        }
        QCOMPARE(names,
            QStringList({QStringLiteral("Lobby and Offices"), QStringLiteral("North Parking Lot"),
                QStringLiteral("Main Electrical Room")}));
        // The bar's maximum plus the viewport's height is the full height that scrolling can show.
        // With 300 and 400 that is 700, so a last card ending at row 690 can still be brought into
        // view.
        QVERIFY(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height() >= below);
        QVERIFY(savePicture(QStringLiteral("project_screen_360.png")));
        // Widening the window has to bring the names back beside the icons, so the short form
        // depends on the current width and is not kept for good.
        m_window->resize(1100, 820);
        QTRY_COMPARE(screen->findChild<QToolButton*>(QStringLiteral("project_edit"))->toolButtonStyle(),
            Qt::ToolButtonTextBesideIcon);
    }

    void lifecycleResumeReloadsOnlySharedAudits()
    {
        m_fx->seedAudit();
        ProjectScreen* local = open(QStringLiteral("audit-1"), false);
        local->onLifecycleResumed();
        // A local audit has nothing in the cloud to read, so resuming must start no sync. The
        // second half opens the same audit as Sam's, where one resume has to give exactly one.
        QCOMPARE(m_live->syncAllCalls, 0);
        m_navigator->pop();
        makeTeamAuditOfSam(true, false);
        ProjectScreen* team = open(QStringLiteral("audit-1"), true);
        team->onLifecycleResumed();
        QTRY_COMPARE(m_live->syncAllCalls, 1);
    }

    // F5 reads the audit again: an area written behind the screen's back shows.
    void f5ReadsTheAuditAgain()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        const qsizetype before = screen->state().areas.size();
        // The repository stores the area without telling the open page, so the count can only grow
        // through the reload that F5 starts.
        m_fx->areas->createArea(
            {.projectId = QStringLiteral("audit-1"), .name = QStringLiteral("Written meanwhile")});
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(screen->state().areas.size(), before + 1);
    }

    void unknownAuditShowsNotFound()
    {
        ProjectScreen* screen = open(QStringLiteral("missing"), false);
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Project not found")));
        // The way back has to stay on a page that has no audit to show.
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("project_back")));
    }

    void editAuditStoresTheForm()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        m_answers.answerWith([](QWidget* content) -> std::optional<QVariant> {
            auto* sheet = qobject_cast<ProjectFormSheet*>(content);
            if (!sheet)
                return QVariant();
            // The edits go through the form's controller as a user's typing would. Clearing the
            // notes must store no value at all rather than an empty text, which the comparison
            // with an empty optional checks.
            sheet->controller()->userEdited(ProjectFormController::Field::Name, QStringLiteral("Plaza East"));
            sheet->controller()->userEdited(ProjectFormController::Field::SummaryNotes, QString());
            // The sheet stores the edit itself before it closes.
            sheet->findChild<QPushButton*>(QStringLiteral("project_form_save"))->click();
            return std::nullopt;
        });
        QCoro::waitFor(screen->editProject());
        QCOMPARE(screen->state().project->name, QStringLiteral("Plaza East"));
        QCOMPARE(screen->state().project->summaryNotes, std::optional<QString>());
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Plaza East")));
        QCOMPARE(m_live->pauses, 1);
        QCOMPARE(m_live->resumes, 1);
    }

    void addAreaQueuesItsPanelPhotos()
    {
        m_fx->seedAudit();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        QTemporaryDir taken;
        QStringList files;
        // Real image files, written as JPEG after their suffix, because the form stores the photos
        // it is given. The temporary directory removes the originals when the test ends.
        for (const QString& name : {QStringLiteral("one.jpg"), QStringLiteral("two.jpg")}) {
            QImage photo(8, 8, QImage::Format_RGB32);
            photo.fill(Qt::gray);
            QVERIFY(photo.save(taken.filePath(name)));
            files << taken.filePath(name);
        }
        // The area form as the auditor fills it: a panel with two photos taken in the form.
        QStringList stored;
        // storePanelPhoto() returns the path it kept the photo under, and that path, not the
        // original one, is what the upload queue has to hold. A photo that could not be stored
        // adds nothing, so the count of two checked later reveals it.
        m_answers.answerWith([&files, &stored](QWidget* content) -> std::optional<QVariant> {
            auto* form = qobject_cast<AreaFormSheet*>(content);
            if (!form)
                return QVariant();
            form->controller()->setAreaType(AreaType::electricalPanel);
            form->controller()->setText(AreaFormController::Text::name, QStringLiteral("Panel B"));
            for (const QString& file : files) {
                const Result<QString> kept = form->controller()->storePanelPhoto(file);
                if (kept)
                    stored << *kept;
            }
            QTimer::singleShot(0, form, [form] { form->submit(); });
            return std::nullopt;
        });
        QCoro::waitFor(screen->addArea());
        QCOMPARE(stored.size(), 2);
        QString panelId;
        // The form makes the id itself, so the new panel is found by its name.
        for (const Area& area : screen->state().areas) {
            if (area.name == QStringLiteral("Panel B"))
                panelId = area.id;
        }
        QVERIFY(!panelId.isEmpty());

        // Ordered by id, so the rows come in the order they were queued, and the first photo taken
        // is expected first.
        Statement rows = m_fx->database.database().prepare(QStringLiteral(
            "SELECT localPath, areaId, assetId, assetType, projectId FROM photo_upload_queue ORDER BY id"));
        QStringList queued;
        while (rows.step())
            queued << QStringList{rows.text(0), rows.text(1), rows.text(2), rows.text(3), rows.text(4)}.join(
                u' ');
        // For a panel the area and the asset are one and the same, so its id appears twice. Each
        // row then reads as path, panel id, panel id, "panel", "audit-1".
        const QString tail = u' ' + panelId + u' ' + panelId + QStringLiteral(" panel audit-1");
        QCOMPARE(queued, (QStringList{stored.at(0) + tail, stored.at(1) + tail}));
        QCOMPARE(m_photos->lastPendingCount(), 2);
        QCOMPARE(screen->state().areas.size(), 4);
    }

    // In these rows the badge needs a viewer and an audit that is either live or opened from the
    // team list: an own audit without a session shows none even with two viewers. "End" is offered
    // to the owner of a live session and "Start" to the owner who opened the audit from the team
    // list; a teammate gets no button.
    void collaborationControls_data()
    {
        QTest::addColumn<bool>("teamAudit");
        QTest::addColumn<bool>("ofSam");
        QTest::addColumn<bool>("teamEditing");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("viewerCount");
        QTest::addColumn<QString>("title"); // empty: no banner
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("badge");
        const QString liveTitle = QStringLiteral("Live Collaboration Active");
        const QString liveLine = QStringLiteral("Changes are synced in real-time with your team");
        QTest::newRow("own audit, no session") << false << false << true << false << 2 << ""
                                               << ""
                                               << "" << false;
        QTest::newRow("own audit, live")
            << false << false << true << true << 2 << liveTitle << liveLine << "End" << true;
        QTest::newRow("own audit, live, nobody viewing")
            << false << false << true << true << 0 << liveTitle << liveLine << "End" << false;
        QTest::newRow("team audit, team editing off")
            << true << true << false << false << 1 << "Team Audit (View Only)"
            << ""
            << "" << true;
        QTest::newRow("team audit, no session") << true << true << true << false << 1 << "View Only"
                                                << "Ask Sam to start a live session to edit"
                                                << "" << true;
        QTest::newRow("team audit, live, not the owner")
            << true << true << true << true << 5 << liveTitle << liveLine << "" << true;
        QTest::newRow("own audit from the team list")
            << true << false << true << false << 0 << "Team Editing Enabled"
            << "Start a live session to collaborate in real-time"
            << "Start" << false;
    }
    void collaborationControls()
    {
        QFETCH(bool, teamAudit);
        QFETCH(bool, ofSam);
        QFETCH(bool, teamEditing);
        QFETCH(bool, live);
        QFETCH(int, viewerCount);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(bool, badge);
        m_fx->seedAudit();
        shareAudit(ofSam, teamEditing, live);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), teamAudit);
        m_presence->publish(viewers(viewerCount));

        auto* banner = shown<CollaborationBanner>(screen);
        // An empty title in the row means no banner, so the pointer and the title are compared as
        // two yes-or-no values. The screen's own answer has to agree with what is really visible.
        QCOMPARE(banner != nullptr, !title.isEmpty());
        QCOMPARE(screen->showCollaborationBanner(), !title.isEmpty());
        if (banner) {
            QCOMPARE(banner->findChild<QLabel*>(QStringLiteral("banner_title"))->text(), title);
            auto* subtitle = shown<QLabel>(banner, QStringLiteral("banner_subtitle"));
            QTEST(subtitle ? subtitle->text() : QString(), "subtitle");
            // The banner keeps its parts and hides those a kind has not.
            QWidget* action = shown<QWidget>(banner, QStringLiteral("banner_button"));
            QCOMPARE(action != nullptr, !button.isEmpty());
            if (action)
                QVERIFY(visibleTexts(action).contains(button));
        }
        auto* liveBadge = shown<LiveBadge>(screen);
        QCOMPARE(liveBadge != nullptr, badge);
        if (liveBadge)
            QCOMPARE(liveBadge->shownTexts().first(), QStringLiteral("V"));
    }

    // The initials are shown in capitals, so "ann" gives "A". Three names at most get a circle
    // each, and the rest is counted: seven names give A, B, C and "+4". The stack stays at 48
    // because the extra circle is not part of it.
    void liveBadgeStack_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("stack");
        QTest::addColumn<QStringList>("shownTexts");
        const QStringList seven{QStringLiteral("ann"), QStringLiteral("Bob"), QStringLiteral("Cy"),
            QStringLiteral("Di"), QStringLiteral("Ed"), QStringLiteral("Flo"), QStringLiteral("Gus")};
        QTest::newRow("one") << seven.mid(0, 1) << 20 << QStringList{QStringLiteral("A")};
        QTest::newRow("three") << seven.mid(0, 3) << 48
                               << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("seven") << seven << 48
                               << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                      QStringLiteral("+4")};
    }
    void liveBadgeStack()
    {
        QFETCH(QStringList, names);
        QFETCH(int, stack);
        // Built without a screen or a parent, as the badge needs only the names.
        const LiveBadge badge(names, nullptr);
        QCOMPARE(badge.stackWidth(), stack);
        QTEST(badge.shownTexts(), "shownTexts");
        // The "+n" circle gets room of its own before the word LIVE.
        const LiveBadge three(names.mid(0, 3), nullptr);
        // The widths of two badges are compared, as the width of the word LIVE depends on the
        // font. The same 14 pixels that each further circle adds have to appear here.
        if (names.size() > 3)
            QCOMPARE(badge.width(), three.width() + 14);
    }

    // The rows come from the shared fixture, with the columns signedIn, cloudRefuses and started.
    void startLiveSession_data() { AuditFixture::addLiveSessionStartRows(); }
    void startLiveSession()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, cloudRefuses);
        QFETCH(bool, started);
        m_fx->seedAudit();
        shareAudit(false, true, false);
        m_fx->readyLiveSessionStart(signedIn, cloudRefuses);
        // One's own audit, opened from the team list: only this way does the banner offer "Start"
        // while no session is running.
        ProjectScreen* screen = open(QStringLiteral("audit-1"), true);
        QCOMPARE(shown<QLabel>(screen, QStringLiteral("banner_title"))->text(),
            QStringLiteral("Team Editing Enabled"));
        m_answers.answerWith([](QWidget*) { return QVariant(); });
        // A refused start opens no dialog that a click could be followed by, so in that case the
        // coroutine is awaited directly and its end is certain.
        if (started) {
            // From the banner, as the owner starts it.
            QTest::mouseClick(shown<QWidget>(screen, QStringLiteral("banner_button")), Qt::LeftButton);
            QTRY_COMPARE(m_answers.answered.size(), 1);
        } else {
            QCoro::waitFor(screen->startLiveSession());
            QVERIFY(m_answers.answered.isEmpty());
            QVERIFY(!m_fx->database.projectById(QStringLiteral("audit-1"))->isCollaborationActive);
            QCOMPARE(m_fx->syncEntries(), QStringList());
            return;
        }
        const Project stored = *m_fx->database.projectById(QStringLiteral("audit-1"));
        QVERIFY(stored.isCollaborationActive);
        QVERIFY(qobject_cast<CollaborationStartedDialog*>(m_answers.answered.first()));
        QVERIFY(visibleTexts(m_answers.answered.first()).contains(QStringLiteral("Main Street Plaza")));
        QCOMPARE(cloudAuditRow().value(QStringLiteral("is_collaboration_active")).toBool(), true);
        // The id of the session has to be the same in the local row and in the cloud row, or the
        // two devices would not mean the same session.
        QCOMPARE(stored.activeCollaborationId,
            std::optional<QString>(
                cloudAuditRow().value(QStringLiteral("active_collaboration_id")).toString()));
        QCOMPARE(m_fx->syncEntries(), QStringList{QStringLiteral("projects:upsert:audit-1")});
        QCOMPARE(shown<QLabel>(screen, QStringLiteral("banner_title"))->text(),
            QStringLiteral("Live Collaboration Active"));
        // The banner turned live where it stands: its colours and its button are the live ones.
        QApplication::processEvents();
        QCOMPARE(shown<QLabel>(screen, QStringLiteral("banner_title"))->palette().color(QPalette::WindowText),
            QColor(AppColors::live));
        QVERIFY(visibleTexts(shown<QWidget>(screen, QStringLiteral("banner_button")))
                    .contains(QStringLiteral("End")));
    }

    void endCollaboration_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("pullFails");
        QTest::addColumn<bool>("ended");
        QTest::newRow("End Session") << QVariant(true) << false << true;
        QTest::newRow("End Session, the pull fails") << QVariant(true) << true << false;
        QTest::newRow("Cancel") << QVariant(false) << false << false;
        QTest::newRow("tap outside") << QVariant() << false << false;
    }
    void endCollaboration()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, pullFails);
        QFETCH(bool, ended);
        m_fx->seedAudit();
        shareAudit(false, true, true);
        Project local = *m_fx->database.projectById(QStringLiteral("audit-1"));
        // Gives the local row an open session with an id, so that its removal can be seen after
        // the end.
        local.activeCollaborationId = QStringLiteral("1765000000000");
        m_fx->projects->updateProjectRow(local);
        // A teammate renamed the audit during the session; ending it takes that over.
        putAuditInTheCloud([](Project& p) { p.name = QStringLiteral("Main Street Plaza East"); });
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        m_answers.answerWith([answer](QWidget*) { return answer; });
        // Queued after the page has opened, so that opening cannot use up the failure; it meets
        // the pull that ending the session begins with. The session must then stay open in both
        // places, as the team's changes have not arrived here.
        if (pullFails)
            m_fx->cloud->failures.push_back(
                Error{{}, QStringLiteral("Host unreachable"), {}, Error::Kind::Network});
        QCoro::waitFor(screen->endCollaboration());

        QCOMPARE(m_answers.answered.size(), 1);
        QVERIFY(qobject_cast<EndCollaborationDialog*>(m_answers.answered.first()));
        QVERIFY(visibleTexts(m_answers.answered.first()).contains(QStringLiteral("Main Street Plaza")));
        const Project stored = *m_fx->database.projectById(QStringLiteral("audit-1"));
        QCOMPARE(stored.isCollaborationActive, !ended);
        QCOMPARE(cloudAuditRow().value(QStringLiteral("is_collaboration_active")).toBool(), !ended);
        // Cancelling, tapping outside and a failed pull all leave the session as it was, with
        // nothing queued. Only the failed pull has a reason to tell, so the other two expect no
        // message.
        if (!ended) {
            QCOMPARE(m_fx->syncEntries(), QStringList());
            QVERIFY(shown<CollaborationBanner>(screen));
            const QString why = QStringLiteral(
                "The team's changes could not be pulled, so the live session stays open: Host unreachable");
            QCOMPARE(SnackBarHost::of(screen)->currentText(), pullFails ? why : QString());
            // The audit goes on working, and says why its session is still open.
            QCOMPARE(visibleTexts(screen).contains(why), pullFails);
            if (pullFails)
                QVERIFY(savePicture(QStringLiteral("project_session_stays_open.png")));
            return;
        }
        QCOMPARE(stored.name, QStringLiteral("Main Street Plaza East"));
        // The queued upsert must not bring the closed session back to the cloud row.
        QCOMPARE(stored.activeCollaborationId, std::optional<QString>());
        QVERIFY(cloudAuditRow().value(QStringLiteral("active_collaboration_id")).isNull());
        QCOMPARE(m_fx->syncEntries(), QStringList{QStringLiteral("projects:upsert:audit-1")});
        QVERIFY(!shown<CollaborationBanner>(screen));
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Main Street Plaza East")));
    }

    void liveSessionSheet_data()
    {
        QTest::addColumn<bool>("ofSam");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("rowLine");
        QTest::addColumn<bool>("offersEnd");
        QTest::newRow("owner, live") << false << true << "Live Session"
                                     << "Editing live" << true;
        QTest::newRow("owner, no session") << false << false << "Viewing This Audit"
                                           << "Viewing this audit" << false;
        QTest::newRow("teammate, live") << true << true << "Live Session"
                                        << "Editing live" << false;
    }
    void liveSessionSheet()
    {
        QFETCH(bool, ofSam);
        QFETCH(bool, live);
        QFETCH(QString, title);
        QFETCH(QString, rowLine);
        QFETCH(bool, offersEnd);
        m_fx->seedAudit();
        shareAudit(ofSam, true, live);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), true);
        const QString ownDevice = m_fx->settings.load().deviceId;
        // Viewers are recognised by device id: the first entry carries this device's id and
        // becomes "You". The second has no name, so its circle shows "?".
        m_presence->publish({{QStringLiteral("Dana"), ownDevice, QStringLiteral("audit-1")},
            {QString(), QStringLiteral("dv2"), QStringLiteral("audit-1")}});
        auto* badge = shown<LiveBadge>(screen);
        QVERIFY(badge);
        QCOMPARE(badge->shownTexts(), (QStringList{QStringLiteral("D"), QStringLiteral("?")}));

        // Starts at -1, a value the difference cannot have while the sheet is open, so a handler
        // that never met the sheet is told apart from one that saw no pause.
        int pausesWhileOpen = -1;
        m_answers.answerWith([this, &pausesWhileOpen](QWidget* content) -> std::optional<QVariant> {
            if (qobject_cast<LiveSessionSheet*>(content)) {
                // Pauses minus resumes is the number of holds in force, and it has to be 1 while
                // the sheet is open and 0 afterwards. The picture is taken here too, because
                // returning the answer closes the sheet. Its name drops the comma: "owner, live"
                // gives "owner_live".
                pausesWhileOpen = m_live->pauses - m_live->resumes;
                content->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/live_session_sheet_")
                    + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u',')
                    + QStringLiteral(".png"));
            }
            return QVariant();
        });
        QCoro::waitFor(screen->showLiveSessionSheet());
        QCOMPARE(m_answers.answered.size(), 1);
        QWidget* sheet = m_answers.answered.first();
        const QStringList texts = visibleTexts(sheet);
        QVERIFY(texts.contains(title));
        // Two viewers, one line each: both rows carry the same state, while "You" may stand at
        // only one of them.
        QCOMPARE(texts.count(rowLine), 2);
        QCOMPARE(texts.count(QStringLiteral("You")), 1);
        QCOMPARE(sheet->findChild<QWidget*>(QStringLiteral("live_sheet_end")) != nullptr, offersEnd);
        QCOMPARE(pausesWhileOpen, 1);
        QCOMPARE(m_live->pauses, m_live->resumes);
    }

    // The LIVE badge is a tab stop that shows its focus, and Enter opens the live-session sheet.
    void liveBadgeOpensTheSheetByKeyboard()
    {
        m_fx->seedAudit();
        shareAudit(false, true, true);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), true);
        m_presence->publish({{QStringLiteral("Ann"), QStringLiteral("dv2"), QStringLiteral("audit-1")}});
        auto* badge = shown<LiveBadge>(screen);
        QVERIFY(badge);
        QVERIFY(waitForFloatingButtons(screen));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Every stop shows its focus, and each button among them takes Enter as it takes Space.
        const TabWalk walk = walkTabStops(m_window.get());
        QVERIFY2(walk.unseen.isEmpty(), qPrintable(walk.unseen.join(u' ')));
        QVERIFY2(walk.enterDoesNotPress.isEmpty(), qPrintable(walk.enterDoesNotPress.join(u' ')));
        QVERIFY2(walk.spaceDoesNotPress.isEmpty(), qPrintable(walk.spaceDoesNotPress.join(u' ')));
        // Gives up after 40 presses, so a badge that Tab cannot reach fails the comparison below
        // instead of looping. When nothing has the focus, the key goes to the window, which starts
        // the chain.
        for (int press = 0; press < 40 && QApplication::focusWidget() != badge; ++press)
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), badge);
        QVERIFY(savePicture(QStringLiteral("project_live_badge_focused.png")));
        // Another viewer joins: the badge is drawn anew and keeps the keyboard.
        m_presence->publish({{QStringLiteral("Ann"), QStringLiteral("dv2"), QStringLiteral("audit-1")},
            {QStringLiteral("Bo"), QStringLiteral("dv3"), QStringLiteral("audit-1")}});
        QTRY_COMPARE(
            shown<LiveBadge>(screen)->shownTexts(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        // Looked up again, since drawing the badge anew may have made another widget; the focus
        // has to be on the one that is visible now.
        badge = shown<LiveBadge>(screen);
        QTRY_COMPARE(QApplication::focusWidget(), badge);
        m_answers.answerWith([](QWidget*) -> std::optional<QVariant> { return QVariant(); });
        QTest::keyClick(badge, Qt::Key_Return);
        QTRY_COMPARE(m_answers.answered.size(), 1);
        QVERIFY(qobject_cast<LiveSessionSheet*>(m_answers.answered.first()));
    }

    // Escape leaves the live-session sheet as it leaves every other dialog; a stray tap outside does not.
    void escapeClosesTheLiveSessionSheet()
    {
        m_fx->seedAudit();
        shareAudit(false, true, true);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), true);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The sheet is left open, and the coroutine below is not awaited, so that the click and
        // the key can be tried on it in turn.
        m_answers.answerWith([](QWidget*) -> std::optional<QVariant> { return std::nullopt; });
        QCoro::Task<> showing = screen->showLiveSessionSheet();
        ModalRoute* route = nullptr;
        QTRY_VERIFY((route = ModalRoute::topmost(m_window.get())));
        // Gives the route time to finish opening, so that the tap is not lost during the entrance.
        // The second wait gives a wrong closing time to begin.
        QTest::qWait(200);
        // The point is in the corner of the route, which fills the window, and so lies beside the
        // sheet. The route must neither be gone nor be on its way out afterwards.
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(200);
        QCOMPARE(ModalRoute::topmost(m_window.get()), route);
        QVERIFY(!route->isClosing());
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(showing.isReady());
        QCOMPARE(m_live->pauses, m_live->resumes);
    }

    // Opened by Enter on the LIVE badge in a phone-wide window, the owner's live-session sheet fits it:
    // a long name wraps or ends in an ellipsis, both buttons lie inside the panel, the focus ring is on
    // the first of them at once, and Tab goes between the two and nowhere else.
    void liveSessionSheetFitsAPhone()
    {
        m_window->resize(360, 740);
        m_fx->seedAudit();
        shareAudit(false, true, true);
        ProjectScreen* screen = open(QStringLiteral("audit-1"), true);
        const QString ownDevice = m_fx->settings.load().deviceId;
        m_presence->publish({{QStringLiteral("Dana"), ownDevice, QStringLiteral("audit-1")},
            {QStringLiteral("Bartholomew Featherstonehaugh-Montgomery of the Northern Region Survey Team"),
                QStringLiteral("dv2"), QStringLiteral("audit-1")}});
        QVERIFY(waitForFloatingButtons(screen));
        auto* badge = shown<LiveBadge>(screen);
        QVERIFY(badge);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        badge->setFocus(Qt::TabFocusReason);
        QTest::keyClick(badge, Qt::Key_Return);
        ModalRoute* route = nullptr;
        // Waits for the focus to be inside the sheet as well, because the next checks ask which
        // button has it and a key sent earlier would go to the page.
        QTRY_VERIFY((route = ModalRoute::topmost(m_window.get())) && route->content()->isVisible()
            && route->content()->isAncestorOf(QApplication::focusWidget()));
        QWidget* sheet = route->content();
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("live_sheet_end"));
        QVERIFY(m_window->rect().contains(sheet->geometry()));
        // Two separate faults are looked for: widgets that reach beyond their surroundings, and
        // texts that are cut without an ellipsis.
        const QStringList cut = clippedWidgets(sheet);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        const QStringList cutOff = cutTexts(sheet);
        QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(u'|')));
        QVERIFY(savePicture(QStringLiteral("live_session_sheet_360.png")));
        auto* end = QApplication::focusWidget();
        // Takes 8 pixels more on each side, so that a focus ring drawn outside the button is part
        // of the picture.
        const QRect around = QRect(end->mapTo(m_window.get(), QPoint()), end->size()).adjusted(-8, -8, 8, 8);
        const QImage focused = m_window->grab().toImage().copy(around);

        const TabWalk walk = walkTabStops(m_window.get());
        // Starting from End, Tab goes to Dismiss and back to End. A third name here would mean
        // that the focus had left the sheet for the page behind it.
        QCOMPARE(walk.stops, QStringList({"live_sheet_dismiss", "live_sheet_end"}));
        QVERIFY2(walk.unseen.isEmpty(), qPrintable(walk.unseen.join(u' ')));
        QVERIFY2(walk.unreached.isEmpty(), qPrintable(walk.unreached.join(u' ')));
        // Back on Dismiss: End without the focus looks otherwise than as the sheet opened.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("live_sheet_dismiss"));
        // The number of changed pixels has to reach the width plus the height of the button, half
        // the outline of a ring one pixel thick: for 120 by 40 that is 160 pixels. A slight change
        // of shade in a few places does not pass.
        QVERIFY(
            visiblyChanged(focused, m_window->grab().toImage().copy(around)) >= end->width() + end->height());
        // Dismiss only closes the sheet; the stored session has to be live still.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!ModalRoute::topmost(m_window.get()));
        QVERIFY(m_fx->database.projectById(QStringLiteral("audit-1"))->isCollaborationActive);
    }

    void endFromTheSheetAsksFirst()
    {
        m_fx->seedAudit();
        shareAudit(false, true, true);
        // Ending pulls the audit from the cloud first, so the row has to be there for the end to
        // succeed.
        putAuditInTheCloud();
        ProjectScreen* screen = open(QStringLiteral("audit-1"), false);
        m_presence->publish(viewers(1));
        // Called twice: for the sheet it posts a tap on End and leaves the sheet to close by
        // itself, and for the question that follows it answers yes. The session ends only after
        // that second answer, which is why two contents are expected.
        m_answers.answerWith([](QWidget* content) -> std::optional<QVariant> {
            if (qobject_cast<LiveSessionSheet*>(content)) {
                auto* end = content->findChild<TintedBox*>(QStringLiteral("live_sheet_end"));
                QTimer::singleShot(0, end, [end] { Q_EMIT end->tapped(); });
                return std::nullopt;
            }
            return QVariant(true);
        });
        QCoro::waitFor(screen->showLiveSessionSheet());
        QCOMPARE(m_answers.answered.size(), 2);
        QVERIFY(qobject_cast<EndCollaborationDialog*>(m_answers.answered.at(1)));
        QVERIFY(!m_fx->database.projectById(QStringLiteral("audit-1"))->isCollaborationActive);
        // Two dialogs followed each other, and each hold on live sync has been released again.
        QCOMPARE(m_live->pauses, m_live->resumes);
    }
};

// Makes the QApplication that widgets need and runs the slots. The include after it is needed
// because a class with Q_OBJECT is declared in a source file, so its generated code has to be
// compiled together with it.
QTEST_MAIN(TestProjectScreen)
#include "tst_projectscreen.moc"
