/*
 * Drives the area screen in a harness window and compares what a person would see with what the
 * database holds. `init` builds a fresh harness for each test or data row, with its database,
 * navigator and fakes for the cloud and live sync. A test seeds rows, opens an area through the
 * navigator, acts by mouse, keyboard or a direct call, and reads back texts, cards and stored
 * rows. Dialogs are answered through `m_answers`, whose handler must be set before the step that
 * opens one. Coroutines that wait for a sheet or an editor are started first, driven by the test,
 * and awaited last.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include "cloud/photos/PhotoUrlCache.h"
#include "cloud/photos/PhotoUrlResolver.h"
#include "core/controllers/AreaDetailController.h"
#include "core/database/Database.h"
#include "core/database/Transaction.h"
#include "core/photos/PhotoFiles.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/TemplateRepository.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/CurrentCompany.h"
#include "screens/area/AreaDetailScreen.h"
#include "screens/area/AreaTexts.h"
#include "screens/area/CardActionButton.h"
#include "screens/area/PanelView.h"
#include "screens/area/RecordCard.h"
#include "support/FocusWalk.h"
#include "support/RowChanges.h"
#include "support/VisibleTexts.h"
#include "support/screens/ModalAnswers.h"
#include "support/screens/ScreenHarness.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakeSyncEngine.h"
#include "ui/areaform/AreaFormSheet.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/overlays/Overlays.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/photos/PhotoTile.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/DeleteConfirmationDialog.h"
#include "ui/widgets/FadeInOnMount.h"
#include "ui/widgets/KeyedList.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

// The fixed height and the two heads are what the expected card texts and totals are worked from:
// a quantity of 2 adds 2 poles and 4 heads to the summary. The id is not set here, so callers that
// need it read it from the returned pole.
Pole lotPole(const QString& areaId, const QString& name, int quantity)
{
    return Pole{.areaId = areaId, .spaceName = name, .height = 25.0, .headsPerPole = 2, .quantity = quantity};
}

} // namespace

// The area screen in a window: what a person sees of interior, exterior and team areas, the add menu,
// the row actions through their dialogs and pickers, and rows kept in place by a live change.
class TestAreaScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenHarness> m_h;
    // Shared with the harness's providers, so that a test can look into the cache of the very
    // resolver the screen uses.
    std::shared_ptr<PhotoUrlResolver> m_resolver;
    // A handler that returns a value closes the dialog with that value as its result; one that
    // returns std::nullopt leaves it open for the test to click in. The widgets asked about are
    // collected in `answered`, so an empty list proves that nobody was asked.
    ModalAnswers m_answers;

    // Returns null when the navigator ends up on some other kind of page. Tests that look at the
    // loading view itself must push the location on their own, since this call comes back only
    // after the loading.
    AreaDetailScreen* open(const QString& areaId, bool isCloud = false)
    {
        m_h->navigator->push(AppRoutes::areaLocation(QStringLiteral("audit-1"), areaId, isCloud));
        auto* screen = qobject_cast<AreaDetailScreen*>(m_h->navigator->currentPage());
        if (!screen)
            return nullptr;
        QSignalSpy changed(screen, &AreaDetailScreen::stateChanged);
        // One signal is not enough, as the state may change while the area is still loading, so
        // the flag is read again after each. A wait that gets no signal within 30 seconds ends the
        // loop, and the screen is then returned still loading.
        while (screen->state().isLoading && changed.wait(30000)) { }
        return screen;
    }

    bool savePicture(const QString& name) { return m_h->savePicture(name); }

    // A photo as a camera or the gallery hands it over; empty when it could not be written.
    QString photoFile(const QString& name, QSize size, Qt::GlobalColor colour) const
    {
        // This folder lies outside the photo folders, so the file can serve both as the source of
        // a stored copy and as a path that no card may open.
        const QString path = m_h->fx->dir.filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(path, "JPG") ? path : QString();
    }

    // Read from the host of the harness window, so it is the message shown there at the moment of
    // the call.
    QString snackText() const { return SnackBarHost::of(m_h->window.get())->currentText(); }

    // Gives the visible texts of the first shown part with this object name. An empty list means
    // that no such part is shown, so a check that a text is absent also passes when the whole part
    // is gone.
    static QStringList texts(AreaDetailScreen* screen, const char* name)
    {
        // Replaced parts linger hidden until they are deleted.
        for (QWidget* part : screen->findChildren<QWidget*>(QString::fromLatin1(name))) {
            // Asks only whether something between the part and the screen is hidden, so the answer
            // does not depend on the screen's own window being shown.
            if (part->isVisibleTo(screen))
                return visibleTexts(part);
        }
        return {};
    }

    // Turns the audit into one that Sam owns and shares, without a running session, which makes
    // the screen read-only. The live fake gets the exterior area and its poles as they are in the
    // database now, as the answer of the cloud. Poles must therefore be inserted before this call;
    // later ones would be in the database but not in that answer. Tests about another area replace
    // the answer afterwards.
    void makeTeamAuditOfSam()
    {
        Project p = *m_h->fx->database.projectById(QStringLiteral("audit-1"));
        p.deviceId = QStringLiteral("Sam_dev9");
        p.creatorName = QStringLiteral("Sam");
        p.creatorUserId = QStringLiteral("cu-9");
        p.allowTeamEditing = true;
        p.isCollaborationActive = false;
        m_h->fx->projects->updateProjectRow(p);
        m_h->live->areaDetail.value = m_h->fx->database.areaById(m_h->fx->exteriorId);
        m_h->live->areaDetail.poleList = m_h->fx->database.polesOfArea(m_h->fx->exteriorId);
    }

    // What Tab meets from the back arrow round to it again: a card's buttons named after their record
    // ("<pole id>/record_card_copy").
    static QStringList tabOrder(AreaDetailScreen* screen)
    {
        // A page that stood in while the area loaded lingers hidden with its own back arrow.
        QWidget* back = nullptr;
        for (QWidget* arrow : screen->findChildren<QWidget*>(QStringLiteral("area_back"))) {
            // The last visible arrow wins, and the hidden ones are passed over: starting from one
            // of those, Tab would not go round the page that is shown.
            if (arrow->isVisibleTo(screen))
                back = arrow;
        }
        // A readable marker in place of an empty list, so that a failed comparison says what was
        // wrong.
        if (!back)
            return {QStringLiteral("(no back arrow)")};
        // Three cards have three buttons named "record_card_copy". The id of the card around a
        // button tells them apart, and for other ancestors the empty text adds nothing.
        return tabStopsFrom(back, 60, [](const QWidget* up) {
            const auto* card = qobject_cast<const RecordCard*>(up);
            return card ? card->content().id : QString();
        });
    }

    // The exterior area on its poles tab, its add buttons shown when it has them.
    AreaDetailScreen* openPoles(bool isCloud)
    {
        // Null when the screen did not open or its add buttons did not appear in time, so callers
        // verify the result before they use it.
        AreaDetailScreen* screen = open(m_h->fx->exteriorId, isCloud);
        if (!screen)
            return nullptr;
        screen->selectTab(AreaDetailScreen::Tab::poles);
        auto* fade = screen->findChild<FadeInOnMount*>();
        // A read-only area has no add buttons and hence nothing to wait for. Where they exist, the
        // wait ends when their fade has revealed them, so that focus and Tab order are not read
        // halfway through it.
        if (fade && !QTest::qWaitFor([fade] { return fade->isRevealed(); }, 30000))
            return nullptr;
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Makes QStandardPaths answer with folders for tests instead of the user's own, so it
        // comes before anything asks for a path.
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    // Runs before each data row as well, so no row sees the records, templates or window size that
    // another one left.
    void init()
    {
        // Public addresses that lead nowhere: what the tests look at is which addresses were asked for.
        PhotoUrlResolver::Options resolving;
        resolving.publicUrl = [](const QString& path) -> BackendResult<QString> {
            // The path is appended as it stands, so the address expected for a photo can be
            // written down in full by the test that looks for it.
            return QStringLiteral("http://127.0.0.1:9/public/") + path;
        };
        // The pole and fixture editors are stub pages: tests look at the location that was opened
        // and then pop it with the result an editor would give. Sizes expected further down, such
        // as that of the picker and of the photo viewer, are worked out from this window of 1000 x
        // 760.
        m_h = std::make_unique<ScreenHarness>(ScreenHarness::Options{.window = {1000, 760},
            .routes = {{AppRoutes::area, RouteTransition::Fade, &AreaDetailScreen::build},
                ScreenHarness::stubRoute(AppRoutes::pole), ScreenHarness::stubRoute(AppRoutes::fixture)},
            .moreProviders = [this, resolving](const ScreenHarness& h) {
                // The harness is handed in as `h` because `m_h` is not assigned until make_unique
                // has returned. The resolver is kept in the member as well as given to the
                // providers, so both sides see one cache.
                m_resolver = std::make_shared<PhotoUrlResolver>(
                    std::make_shared<PhotoUrlCache>(), h.photos, nullptr, h.files, resolving);
                return std::vector<ProviderOverride>{photoUrlResolverProvider.overrideWithValue(m_resolver)};
            }});
        // The answers object outlives the harness, so its list would still hold widgets of the
        // previous test's window, and checks that nothing was asked would fail.
        m_answers.answered.clear();
    }

    void cleanup()
    {
        // The resolver was built from the harness's photo queue and files, so this share of it is
        // let go before they are.
        m_resolver.reset();
        m_h.reset();
    }

    void interiorAreaShowsItsFixturesAndTotals()
    {
        // Added to the two seeded fixtures of 8 and 4. The summary counts quantities: 8 + 4 + 3 =
        // 15 fixtures and 12 x 2 + 3 x 1 = 27 lamps. Only this one has a wattage, so the total of
        // watts comes from it alone.
        Fixture watts{.areaId = m_h->fx->interiorId,
            .roomName = QStringLiteral("Corner office"),
            .quantity = 3,
            .lampsPerFixture = 1,
            .wattage = 16.5};
        m_h->fx->fixtures.insertFixture(watts);
        AreaDetailScreen* screen = open(m_h->fx->interiorId);
        QVERIFY(screen);
        QVERIFY(savePicture(QStringLiteral("area_interior.png")));
        const QStringList bar = texts(screen, "area_app_bar");
        QVERIFY(bar.contains(QStringLiteral("Lobby and Offices")));
        QVERIFY(bar.contains(QStringLiteral("Level 2")));
        // 8 + 4 two-lamp fixtures and 3 one-lamp ones of 16.5 W: 49.5 W rounds to 50.
        QCOMPARE(
            texts(screen, "area_summary"), (QStringList{"15", "Fixtures", "27", "Lamps", "50W", "Watts"}));
        // The caption counts records, 3 of them, where the summary counts the 15 pieces they stand
        // for.
        QCOMPARE(screen->findChild<PlainLabel*>(QStringLiteral("area_fixture_caption"))->fullText(),
            QStringLiteral("3 fixtures"));
        // With fixtures as its only list, an interior area shows no tabs at all, not a single one.
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("area_tabs")));
        QCOMPARE(screen->addMenuLabels(), (QStringList{"Add From Fixture Template", "Add Fixture"}));
        RecordCard* card = screen->card(watts.id);
        QVERIFY(card);
        QVERIFY(visibleTexts(card).contains(QStringLiteral("×3")));
        // The card rounds the wattage of one fixture, 16.5 to 17, while the summary multiplies
        // first and rounds last. Rounding first would have given 3 x 17 = 51 there instead of 50.
        QVERIFY(visibleTexts(card).contains(QStringLiteral("LED · 1L · 17W")));
    }

    void exteriorAreaHasTwoTabsAndTheAddMenuFollowsThem()
    {
        // With the seeded pole of 6 these make 6 + 3 x 2 = 12 poles, and 6 x 1 + 3 x 2 x (2 + 1) =
        // 24 heads and floods. The tab counts records instead, hence 4.
        for (int i = 0; i < 3; ++i) {
            Pole p = lotPole(m_h->fx->exteriorId, QStringLiteral("Row %1").arg(i), 2);
            p.floodsPerPole = 1;
            p.hasCorrosion = i == 0;
            m_h->fx->poles.insertPole(p);
        }
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        QVERIFY(screen);
        // The seeded pole of 6 with one head, and three of 2 with two heads and a flood.
        QCOMPARE(texts(screen, "area_summary"),
            (QStringList{"—", "Fixtures", "12", "Poles", "24", "Heads/Floods"}));
        // The screen starts on the fixtures tab, so the empty list's message is what the page
        // shows although there are poles.
        QCOMPARE(texts(screen, "area_tabs"), (QStringList{"Fixtures (0)", "Poles (4)"}));
        QVERIFY(texts(screen, "area_lists_page").contains(QStringLiteral("No Fixtures Yet")));
        QVERIFY(texts(screen, "area_lists_page").contains(QStringLiteral("Tap + to add lighting fixtures")));
        QCOMPARE(screen->addMenuLabels(), (QStringList{"Add From Fixture Template", "Add Fixture"}));
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("area_tab_poles")), Qt::LeftButton);
        QCOMPARE(screen->selectedTab(), AreaDetailScreen::Tab::poles);
        // Only the selected tab is drawn gold.
        const auto tabFill = [screen](const char* name) {
            // One pixel, 8 in from the left edge at half the height, is taken for the whole fill.
            // Comparing rgb() leaves transparency out.
            QWidget* tab = screen->findChild<QPushButton*>(QString::fromLatin1(name));
            return tab->grab().toImage().pixelColor(8, tab->height() / 2).rgb();
        };
        QCOMPARE(tabFill("area_tab_poles"), QColor(AppColors::gold).rgb());
        QVERIFY(tabFill("area_tab_fixtures") != QColor(AppColors::gold).rgb());
        // Checked twice: once as the screen reports its labels and once as the texts that are
        // really visible in the menu.
        QCOMPARE(screen->addMenuLabels(), (QStringList{"Add From Pole Template", "Add Pole"}));
        QCOMPARE(texts(screen, "area_add_menu"), (QStringList{"Add From Pole Template", "Add Pole"}));
        QVERIFY(savePicture(QStringLiteral("area_exterior_poles.png")));

        // The add button opens the editor of the selected tab.
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("area_add")), Qt::LeftButton);
        // No pole id in the location means the editor for a new pole.
        QCOMPARE(m_h->navigator->currentLocation(),
            AppRoutes::poleLocation("audit-1", m_h->fx->exteriorId, std::nullopt));
        // And Enter as Space: outside a dialog a push button took only Space.
        m_h->navigator->pop();
        // The same object has to come back: popping the editor uncovers the screen and does not
        // build another. It is waited for because the page may change only after the call.
        QTRY_COMPARE(m_h->navigator->currentPage(), screen);
        auto* add = screen->findChild<QPushButton*>(QStringLiteral("area_add"));
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Return);
        QTRY_COMPARE(m_h->navigator->currentLocation(),
            AppRoutes::poleLocation("audit-1", m_h->fx->exteriorId, std::nullopt));
    }

    // The add buttons follow the tab in place: the focused one keeps the keyboard under its new label.
    void addButtonsKeepTheFocusThroughATabSwitch()
    {
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        QVERIFY(screen);
        m_h->window->activateWindow();
        // Qt reports a focus widget only for an active window, so without this wait the focus
        // checks would fail whatever the screen does.
        QVERIFY(QTest::qWaitForWindowActive(m_h->window.get()));
        auto* add = screen->findChild<QPushButton*>(QStringLiteral("area_add"));
        QVERIFY(add);
        add->setFocus(Qt::TabFocusReason);
        screen->selectTab(AreaDetailScreen::Tab::poles);
        // The same button must be found, relabelled. A button made anew for the other tab would
        // have lost the focus with the old one.
        QCOMPARE(screen->findChild<QPushButton*>(QStringLiteral("area_add")), add);
        QCOMPARE(QApplication::focusWidget(), add);
        QCOMPARE(add->text(), QStringLiteral("Add Pole"));
        QCOMPARE(texts(screen, "area_add_menu"), (QStringList{"Add From Pole Template", "Add Pole"}));
    }

    // A large area is painted from its first rows: the tabs and the summary count every pole from that
    // first paint, and the list then holds every pole, newest first.
    void largeAreaCountsEveryRowFromItsFirstPaint()
    {
        // With the seeded pole the area holds kRun + 1 poles more than the first read takes, so
        // the state has to be partial at first, whatever the two constants are.
        constexpr int added = AreaDetailController::kFirstRead + AreaDetailController::kRun;
        {
            // One transaction for all the rows spares SQLite a commit for each. The block ends
            // before the screen is opened, so the transaction object is gone by then.
            Transaction transaction(m_h->fx->database.database());
            for (int i = 0; i < added; ++i) {
                Pole p = lotPole(m_h->fx->exteriorId, QStringLiteral("Row %1").arg(i), 1);
                // A day ahead makes the rows newer than the seeded pole, and a second between them
                // gives "newest first" one possible order.
                p.createdAt = QDateTime::currentDateTime().addDays(1).addSecs(i);
                m_h->fx->poles.insertPole(p);
            }
            transaction.commit();
        }
        m_h->navigator->push(AppRoutes::areaLocation(QStringLiteral("audit-1"), m_h->fx->exteriorId, false));
        auto* screen = qobject_cast<AreaDetailScreen*>(m_h->navigator->currentPage());
        QVERIFY(screen);
        QSignalSpy changed(screen, &AreaDetailScreen::stateChanged);
        while (screen->state().isLoading && changed.wait(30000)) { }
        // From here to the wait for the rows the test does not go back to the event loop, so the
        // remaining rows cannot come in between and the counts are those of the first paint.
        QVERIFY(screen->state().isPartial());
        const QString poles = QStringLiteral("Poles (%1)").arg(added + 1);
        QCOMPARE(texts(screen, "area_tabs"), (QStringList{"Fixtures (0)", poles}));
        // The seeded pole of 6 with one head, and the added ones of 1 with two heads.
        const QString quantity = QString::number(added + 6);
        const QString heads = QString::number(2 * added + 6);
        const QStringList summary{"—", "Fixtures", quantity, "Poles", heads, "Heads/Floods"};
        QCOMPARE(texts(screen, "area_summary"), summary);

        auto* rows = screen->findChild<KeyedList*>(QStringLiteral("area_pole_rows"));
        // Counted by the list's keys and not by its cards, because cards are made only as their
        // rows come into view.
        QTRY_COMPARE(rows->keys().size(), added + 1);
        QVERIFY(!screen->state().isPartial());
        QStringList stored;
        for (const Pole& p : m_h->fx->database.polesOfArea(m_h->fx->exteriorId))
            stored << p.id;
        // The order is compared too: rows that came in later must stand where the database puts
        // them, not just at the end.
        QCOMPARE(rows->keys(), stored);
        QCOMPARE(texts(screen, "area_tabs"), (QStringList{"Fixtures (0)", poles}));
        // The same texts as at the first paint, so neither the tabs nor the summary may count up,
        // or count twice, while the rows come in.
        QCOMPARE(texts(screen, "area_summary"), summary);
    }

    // By keyboard every stop shows where the focus is; a click on a tab shows no ring, only the
    // selection. Shift+Tab from the top reaches the last card first, and each card it reaches is
    // scrolled into view clear of the add buttons.
    void keyboardFocusIsSeenAndKeptInView()
    {
        // Six cards: more than the list shows at once.
        for (int i = 0; i < 5; ++i)
            m_h->fx->poles.insertPole(lotPole(m_h->fx->exteriorId, QStringLiteral("Row %1").arg(i), 2));
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        QVERIFY(screen);
        m_h->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_h->window.get()));
        auto* polesTab = screen->findChild<QPushButton*>(QStringLiteral("area_tab_poles"));
        QTest::mouseClick(polesTab, Qt::LeftButton);
        QCOMPARE(screen->selectedTab(), AreaDetailScreen::Tab::poles);
        // The add buttons have faded in: a picture taken meanwhile would differ anyway.
        auto* fade = screen->findChild<FadeInOnMount*>();
        QVERIFY(fade);
        // Waits for the fade's graphics effect to be gone as well, not only for the buttons to be
        // revealed.
        QTRY_VERIFY(fade->isRevealed() && !fade->child()->graphicsEffect());
        // Three states of one tab are compared: focused by the click, not focused, and focused by
        // Tab. The first two must look alike and the third must differ, so the ring follows the
        // reason for the focus and not the focus itself.
        const QImage clicked = polesTab->grab().toImage();
        QVERIFY(polesTab->hasFocus());
        polesTab->clearFocus();
        QCOMPARE(visiblyChanged(polesTab->grab().toImage(), clicked), 0);
        polesTab->setFocus(Qt::TabFocusReason);
        // More changed pixels than the tab is wide, so that a few stray ones do not pass for a
        // ring.
        QVERIFY(visiblyChanged(polesTab->grab().toImage(), clicked) > polesTab->width());
        QVERIFY(savePicture(QStringLiteral("area_tab_keyboard_focus.png")));

        // Every stop shows its focus, and each button among them takes Enter as it takes Space.
        const TabWalk walk = walkTabStops(m_h->window.get());
        // The walk reports by name, so a failure lists the stops that showed no focus or did not
        // take the key.
        QVERIFY2(walk.unseen.isEmpty(), qPrintable(walk.unseen.join(u' ')));
        QVERIFY2(walk.enterDoesNotPress.isEmpty(), qPrintable(walk.enterDoesNotPress.join(u' ')));
        QVERIFY2(walk.spaceDoesNotPress.isEmpty(), qPrintable(walk.spaceDoesNotPress.join(u' ')));

        // From the first stop, Shift+Tab goes round to the end of the chain, which is how the last
        // card comes to be reached before the others.
        screen->findChild<QWidget*>(QStringLiteral("area_back"))->setFocus(Qt::TabFocusReason);
        // Qt delivers Shift+Tab as Key_Backtab. The add menu is passed as the part that may not
        // cover a focused card, since it floats over the list.
        const QStringList hidden
            = stopsOutOfView(m_h->window.get(), screen->listScroll(AreaDetailScreen::Tab::poles),
                screen->findChild<QWidget*>(QStringLiteral("area_add_menu")), Qt::Key_Backtab, 12);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u' ')));
        QVERIFY(savePicture(QStringLiteral("area_shift_tab.png")));
    }

    // The add buttons sit below the list: Tab reaches them after the cards, those made as the list
    // scrolls too, and Shift+Tab from the back arrow reaches them first.
    void tabReachesTheAddButtonsAfterTheCards()
    {
        // Nine poles with the seeded one. Cards out of view do not exist yet when the walk begins,
        // so they must find their place in the Tab order as they are made.
        for (int i = 0; i < 8; ++i)
            m_h->fx->poles.insertPole(lotPole(m_h->fx->exteriorId, QStringLiteral("Row %1").arg(i), 1));
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        QVERIFY(screen);
        m_h->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_h->window.get()));
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("area_tab_poles")), Qt::LeftButton);
        auto* fade = screen->findChild<FadeInOnMount*>();
        QVERIFY(fade);
        QTRY_VERIFY(fade->isRevealed());
        auto* back = screen->findChild<QWidget*>(QStringLiteral("area_back"));
        back->setFocus(Qt::TabFocusReason);
        const TabWalk walk = walkTabStops(m_h->window.get());
        QVERIFY2(walk.unreached.isEmpty(), qPrintable(walk.unreached.join(u' ')));
        // The walk starts at the back arrow and ends when it comes round to it, so the arrow is
        // the last stop and the two add buttons stand right before it. The size is checked first
        // because the comparison needs three stops to cut off.
        QVERIFY2(walk.stops.size() > 3
                && walk.stops.mid(walk.stops.size() - 3)
                    == QStringList({"area_add_from_template", "area_add", "area_back"}),
            qPrintable(walk.stops.join(u' ')));
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_Backtab);
        // Backwards the chain is met from its end, so the plain add button comes before the one
        // for templates.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("area_add"));
    }

    void cardTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("secondLine");
        QTest::addColumn<bool>("damaged");
        // A card keeps the place of an unknown height with "?ft", where the pole's short code
        // leaves the part out.
        QTest::newRow("pole without height") << "pole-noheight"
                                             << "Aluminum · ?ft"
                                             << "2H · LED" << false;
        // The card rounds, so 24.6 shows as 25. The short code cuts instead, and would give 24 for
        // the same pole.
        QTest::newRow("pole of 24.6 ft with a flood") << "pole-flood"
                                                      << "Aluminum · 25ft"
                                                      << "2H · 1F · LED" << false;
        // Other damage alone does not mark the card as damaged, while a missing base cover in the
        // next row does.
        QTest::newRow("pole with only other damage") << "pole-other"
                                                     << "Aluminum · 25ft"
                                                     << "2H · LED" << false;
        QTest::newRow("pole without base cover") << "pole-base"
                                                 << "Aluminum · 25ft"
                                                 << "2H · LED" << true;
        QTest::newRow("fixture without wattage") << "fixture"
                                                 << "2x4 Troffer"
                                                 << "LED · 2L" << false;
        // The card says "Other" even though the fixture has a custom type text, and a wattage is
        // added as a third part only when there is one.
        QTest::newRow("custom fixture type") << "fixture-other"
                                             << "Other"
                                             << "LED · 2L · 32W" << false;
    }

    void cardTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, firstLine);
        QFETCH(QString, secondLine);
        QFETCH(bool, damaged);
        RecordCard::Content content;
        // The start of the kind chooses the record and the rest of it the one field that differs.
        // The content is made from the record alone, without a screen or a window, so this checks
        // only the texts.
        if (kind.startsWith(QLatin1String("pole"))) {
            Pole p = lotPole(QStringLiteral("a"), QStringLiteral("P"), 1);
            // Set for every kind but the one without a height; the flood row then replaces it with
            // the value that has to be rounded.
            p.height = kind == QLatin1String("pole-noheight") ? std::nullopt : std::optional<double>(25.0);
            if (kind == QLatin1String("pole-flood")) {
                p.height = 24.6;
                p.floodsPerPole = 1;
            }
            p.hasOtherDamage = kind == QLatin1String("pole-other");
            p.missingBaseCover = kind == QLatin1String("pole-base");
            content = RecordCard::of(p);
        } else {
            Fixture f{.roomName = QStringLiteral("R"),
                .fixtureType = FixtureType::troffer2x4,
                .lampTechnology = LampTechnology::led,
                .lampsPerFixture = 2};
            if (kind == QLatin1String("fixture-other")) {
                f.fixtureType = FixtureType::other;
                f.customFixtureType = QStringLiteral("Cove strip");
                f.wattage = 32.0;
            }
            content = RecordCard::of(f);
        }
        QCOMPARE(content.firstLine, firstLine);
        QCOMPARE(content.secondLine, secondLine);
        QCOMPARE(content.damaged, damaged);
    }

    void cardButtonsByWidthAndRights_data()
    {
        QTest::addColumn<bool>("isPole");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QStringList>("labels");
        // 600 and 599 are the two sides of the limit: the first width with labels and the last one
        // with icons only.
        QTest::newRow("fixture at 600")
            << false << 600 << false << QStringList{"Edit", "Save as Template", "Copy", "Delete"};
        // A pole's card has the shorter "Template" where a fixture's has "Save as Template".
        QTest::newRow("pole at 600") << true << 600 << false
                                     << QStringList{"Edit", "Template", "Copy", "Delete"};
        // Icons only: a compact button has no label.
        QTest::newRow("fixture at 599") << false << 599 << false << QStringList{"Edit", "", "", ""};
        // At 800 there would be room for all the labels, so the single button comes from the
        // missing rights and not from the width.
        QTest::newRow("read-only") << false << 800 << true << QStringList{"View"};
    }

    void cardButtonsByWidthAndRights()
    {
        QFETCH(bool, isPole);
        QFETCH(int, width);
        QFETCH(bool, readOnly);
        QFETCH(QStringList, labels);
        if (isPole)
            m_h->fx->poles.insertPole(lotPole(m_h->fx->interiorId, QStringLiteral("Lone"), 1));
        // Sized before the area opens, so the card is made at this width and not reshaped to it.
        m_h->window->resize(width, 760);
        AreaDetailScreen* screen = open(isPole ? m_h->fx->exteriorId : m_h->fx->interiorId);
        if (isPole)
            screen->selectTab(AreaDetailScreen::Tab::poles);
        const QString id = isPole ? screen->state().poles.first().id : screen->state().fixtures.first().id;
        RecordCard* card = screen->card(id);
        QVERIFY(card);
        // Makes only this card read-only, with its content and compactness unchanged, which needs
        // neither a team audit nor a session.
        if (readOnly)
            card->setValues(card->content(), true, card->isCompact());
        // Labels come from what the card offers; the count after it comes from the buttons that
        // are visible, and would be too high if a replaced row were still shown.
        QCOMPARE(card->actionLabels(), labels);
        // One row of buttons is drawn, also after the card was reshaped.
        QTRY_COMPARE(visibleCount<CardActionButton>(card), labels.size());
        if (width == 599)
            QVERIFY(savePicture(QStringLiteral("area_interior_compact.png")));
    }

    // The middle of three cards reshaped where it stands, to icons on a narrowed window and back, or
    // read-only and editable as the owner's session ends and starts: Tab from the back arrow meets the
    // cards' buttons as on a fresh screen, and the focus on that card's button stays on it (on View when
    // the button goes).
    void reshapedCardsKeepTheirPlaceInTheTabChain_data()
    {
        // Buttons are given by object name. "record_card_open" is the first button in both states,
        // labelled Edit when the card can be changed and View when it cannot, so the focus can
        // stay on it. Delete has no counterpart on a read-only card, so the focus has to move to
        // View.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("focusedAfter");
        QTest::newRow("narrowed to icons") << "narrow"
                                           << "record_card_copy"
                                           << "record_card_copy";
        QTest::newRow("widened to labels") << "widen"
                                           << "record_card_template"
                                           << "record_card_template";
        QTest::newRow("session ended, on Edit") << "session ended"
                                                << "record_card_open"
                                                << "record_card_open";
        QTest::newRow("session ended, on Delete") << "session ended"
                                                  << "record_card_delete"
                                                  << "record_card_open";
        QTest::newRow("session started, on View") << "session started"
                                                  << "record_card_open"
                                                  << "record_card_open";
    }
    void reshapedCardsKeepTheirPlaceInTheTabChain()
    {
        QFETCH(QString, change);
        QFETCH(QString, focused);
        QFETCH(QString, focusedAfter);
        // With the seeded pole there are three cards, so the one that is reshaped has neighbours
        // on both sides whose buttons it could end up before or after by mistake.
        for (const char* name : {"East", "South"})
            m_h->fx->poles.insertPole(lotPole(m_h->fx->exteriorId, QString::fromLatin1(name), 1));
        // `ended` says where a session row is heading. It is also the state the session starts in,
        // since only a running one can end: "session ended" goes from active to inactive, "session
        // started" from inactive to active. For the two width rows both flags are false.
        const bool session = change.startsWith(QLatin1String("session"));
        const bool ended = change == QLatin1String("session ended");
        if (session) {
            makeTeamAuditOfSam();
            Project p = *m_h->fx->database.projectById(QStringLiteral("audit-1"));
            // The helper leaves the session inactive, so the state to start from is written over
            // it before the screen opens.
            p.isCollaborationActive = ended;
            m_h->fx->projects->updateProjectRow(p);
        }
        const int wide = 1000;
        const int narrow = 599;
        m_h->window->resize(change == QLatin1String("widen") ? narrow : wide, 760);
        m_h->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_h->window.get()));
        // Taken before the push, so that the wait after the pop can tell when the first screen has
        // left the stack.
        const int depth = m_h->navigator->depth();
        AreaDetailScreen* screen = openPoles(session);
        QVERIFY(screen);
        // Only the row whose session is yet to start begins without the right to edit.
        QCOMPARE(screen->isReadOnly(), change == QLatin1String("session started"));
        auto* list = screen->findChild<KeyedList*>(QStringLiteral("area_pole_rows"));
        QCOMPARE(list->keys().size(), 3);
        // The middle is found by the list's own order, so it does not depend on which pole was
        // stored last.
        const QString middle = list->keys().at(1);
        RecordCard* card = screen->card(middle);
        QVERIFY(card);
        // Guarded: a card that rebuilt its buttons would have deleted it.
        const QPointer<QWidget> control = card->findChild<QWidget*>(focused);
        // A card may hold both shapes of its buttons at some moment, so the one found by name must
        // also be the one that is shown.
        QVERIFY(control && control->isVisibleTo(card));
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control.data());

        if (change == QLatin1String("narrow")) {
            m_h->window->resize(narrow, 760);
            QTRY_VERIFY(card->isCompact());
        } else if (change == QLatin1String("widen")) {
            m_h->window->resize(wide, 760);
            QTRY_VERIFY(!card->isCompact());
        } else {
            // The row is stored before the stream announces it, so a listener that turns to the
            // database on the signal finds the new state there.
            Project p = *m_h->fx->database.projectById(QStringLiteral("audit-1"));
            p.isCollaborationActive = !ended;
            m_h->fx->projects->updateProjectRow(p);
            Q_EMIT m_h->live->project.projectStream(p);
            // A session that ends makes the screen read-only and one that starts makes it
            // editable, so the final state equals `ended`.
            QTRY_COMPARE(screen->isReadOnly(), ended);
        }
        // One pass over the pending events and no longer wait, so that the widths are those of the
        // first layout after the change. Waiting longer would let a wrong first layout correct
        // itself unseen.
        QApplication::processEvents();
        // The first frame after the change shows each icon button at its own width.
        for (const CardActionButton* button : card->findChildren<CardActionButton*>()) {
            // A button that had kept its share of the row from the labelled shape would be wider
            // than its size hint.
            if (button->isCompact() && button->isVisibleTo(card))
                QCOMPARE(button->width(), button->sizeHint().width());
        }
        // The same card object, so it was reshaped where it stands and not replaced.
        QCOMPARE(screen->card(middle), card);
        // A read-only card shows View alone, an editable one its four buttons.
        QTRY_COMPARE(visibleCount<CardActionButton>(card), ended ? 1 : 4);
        // A button with a label shows the whole of it, one whose label changed too.
        for (CardActionButton* button : card->findChildren<CardActionButton*>()) {
            if (!button->isVisibleTo(card) || button->isCompact())
                continue;
            auto* text = button->findChild<PlainLabel*>();
            QVERIFY(text);
            // The label widget can shorten a text that does not fit, so what it shows is compared
            // with the whole label. It is waited for because the text can be fitted only after the
            // layout has given the button its new width.
            QTRY_COMPARE(text->shownText(), button->label());
        }
        QWidget* focusNow = QApplication::focusWidget();
        QVERIFY(focusNow);
        QCOMPARE(focusNow->objectName(), focusedAfter);
        QVERIFY(card->isAncestorOf(focusNow));
        // Where the button outlives the change it must be the same object that has the focus;
        // another one of the same name would mean that the focus was lost and given back.
        if (focusedAfter == focused)
            QCOMPARE(focusNow, control.data());
        // Each run of characters other than letters becomes one underscore, so "session ended, on
        // Edit" gives "session_ended_on_Edit" and the picture has a plain file name.
        const QString tag
            = QString::fromLatin1(QTest::currentDataTag())
                  .replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));
        QVERIFY(savePicture(QStringLiteral("area_reshaped_card_focus_%1.png").arg(tag)));
        // Checked for the middle card's first button before it is compared, so that two orders
        // which both lack the card cannot count as equal.
        const QStringList reshaped = tabOrder(screen);
        QVERIFY2(
            reshaped.contains(middle + QStringLiteral("/record_card_open")), qPrintable(reshaped.join(u' ')));

        m_h->navigator->pop();
        // The old screen must have left the stack before the next one opens, or the fresh screen
        // would be pushed while the other is still leaving.
        QTRY_COMPARE(m_h->navigator->depth(), depth);
        // Opened at the same width and with the same session state, but without any reshaping: its
        // Tab order is the measure for the reshaped one.
        AreaDetailScreen* fresh = openPoles(session);
        QVERIFY(fresh && fresh != screen);
        QCOMPARE(fresh->isReadOnly(), ended);
        const QStringList freshOrder = tabOrder(fresh);
        QCOMPARE(freshOrder, reshaped);
    }

    void teamAreaOfAnotherOwnerIsReadOnly()
    {
        // Makes the exterior area Sam's before it is opened as a cloud area.
        makeTeamAuditOfSam();
        AreaDetailScreen* screen = open(m_h->fx->exteriorId, true);
        QVERIFY(screen->isReadOnly());
        QVERIFY(screen->addMenuLabels().isEmpty());
        // The menu is not just hidden: no widget of that name exists on the screen.
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("area_add_menu")));
        // No + on screen, so no "Tap + to add" under the empty list.
        const QStringList empty = texts(screen, "area_lists_page");
        QVERIFY(empty.contains(QStringLiteral("No Fixtures Yet")));
        QVERIFY2(
            !empty.contains(QStringLiteral("Tap + to add lighting fixtures")), qPrintable(empty.join(u'|')));
        screen->selectTab(AreaDetailScreen::Tab::poles);
        const Pole pole = screen->state().poles.first();
        QCOMPARE(screen->card(pole.id)->actionLabels(), QStringList{QStringLiteral("View")});
        QVERIFY(savePicture(QStringLiteral("area_exterior_read_only.png")));
        const QStringList before = m_h->fx->syncEntries();
        // Called directly because a read-only card offers no Delete. The method has to refuse by
        // itself, with the owner's name in the message, without asking and without queueing
        // anything for sync.
        QCoro::waitFor(screen->confirmDeletePole(pole));
        QCOMPARE(snackText(),
            QStringLiteral("Collaboration must be active to make changes. Ask Sam to start a live session."));
        QVERIFY(m_answers.answered.isEmpty());
        QCOMPARE(m_h->fx->syncEntries(), before);
    }

    // A team area never stored here: the loading view keeps the way back, and a cloud that refuses ends
    // it with a message and a Retry that reads it again.
    void aTeamAreaNeverStoredLoadsWithBackThenRetry()
    {
        // Shares the audit; the area opened below is one that the database does not have.
        makeTeamAuditOfSam();
        const Area roof{.projectId = QStringLiteral("audit-1"),
            .name = QStringLiteral("Roof"),
            .areaType = AreaType::exterior};
        const auto backShown = [](AreaDetailScreen* screen) {
            for (QWidget* back : screen->findChildren<QWidget*>(QStringLiteral("area_back")))
                if (back->isVisibleTo(screen))
                    return true;
            return false;
        };
        // The helper had set the exterior area as the cloud's answer. Cleared, the fake has no
        // area to give until the retry.
        m_h->live->areaDetail.value.reset();
        // Long enough that the loading view is still there while it is checked; the page is left
        // before the answer comes. The location is pushed by hand because `open` would wait for
        // the loading to end.
        m_h->live->answerDelay = std::chrono::seconds(20);
        m_h->navigator->push(AppRoutes::areaLocation(QStringLiteral("audit-1"), roof.id, true));
        auto* screen = qobject_cast<AreaDetailScreen*>(m_h->navigator->currentPage());
        QVERIFY(screen);
        QVERIFY(screen->state().isLoading);
        QVERIFY(backShown(screen));
        QVERIFY(savePicture(QStringLiteral("area_team_area_loading.png")));
        m_h->navigator->pop();

        m_h->live->answerDelay = {};
        // Now the answer comes without delay, as an exception, and the same location is opened as
        // a new page.
        m_h->live->onEnterArea = [] { throw std::runtime_error("Connection refused"); };
        m_h->navigator->push(AppRoutes::areaLocation(QStringLiteral("audit-1"), roof.id, true));
        screen = qobject_cast<AreaDetailScreen*>(m_h->navigator->currentPage());
        QVERIFY(screen);
        QTRY_VERIFY(visibleTexts(screen).contains(QStringLiteral("This area could not be loaded.")));
        QVERIFY(backShown(screen));
        QVERIFY(savePicture(QStringLiteral("area_team_area_not_loaded.png")));
        // Replaces the refusal before Retry is pressed, so that entering the area again puts the
        // roof in place as the answer to be read.
        m_h->live->onEnterArea = [this, roof] { m_h->live->areaDetail.value = roof; };
        auto* retry = screen->findChild<TintedBox*>(QStringLiteral("area_retry"));
        QVERIFY(retry && retry->isVisibleTo(screen));
        // Retry is a box and not a push button, so its taking of Enter is checked here by
        // keyboard.
        retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retry, Qt::Key_Return);
        QTRY_VERIFY(visibleTexts(screen).contains(QStringLiteral("Roof")));
    }

    // A team area stored here opens from the device at once, whatever the cloud does; while the cloud
    // refuses or does not answer a notice says it may be out of date, and its Retry reads it again.
    void aStoredTeamAreaSaysWhenItMayBeOutOfDate_data()
    {
        QTest::addColumn<bool>("hung");
        // "Refused" fails at once with an exception, "hung" leaves the request without an answer.
        // Both have to lead to the same notice.
        QTest::newRow("refused") << false;
        QTest::newRow("hung") << true;
    }
    void aStoredTeamAreaSaysWhenItMayBeOutOfDate()
    {
        QFETCH(bool, hung);
        makeTeamAuditOfSam();
        // Thirty seconds are twice the time allowed for the notice below, so in that row it must
        // appear while the request is still open, not when the answer comes.
        if (hung)
            m_h->live->answerDelay = std::chrono::seconds(30);
        else
            m_h->live->onEnterArea = [] { throw std::runtime_error("Connection refused"); };
        const QString notice = QStringLiteral("The cloud is not answering. This is the audit as this device "
                                              "last stored it, and it may be out of date.");
        AreaDetailScreen* screen = open(m_h->fx->exteriorId, true);
        // Compared right after the opening, when the cloud has given nothing: the rows shown are
        // the device's own.
        QCOMPARE(screen->state().poles.size(), m_h->fx->database.polesOfArea(m_h->fx->exteriorId).size());
        QTRY_VERIFY_WITH_TIMEOUT(texts(screen, "area_lists_page").contains(notice), 15000);
        QVERIFY(savePicture(hung ? QStringLiteral("area_team_area_cloud_hung.png")
                                 : QStringLiteral("area_team_area_cloud_refused.png")));
        // Both obstacles are removed, whichever the row had used, so the retry gets the area and
        // the notice has to go.
        m_h->live->answerDelay = {};
        m_h->live->onEnterArea = {};
        auto* retry = screen->findChild<TintedBox*>(QStringLiteral("area_notice_retry"));
        QVERIFY(retry && retry->isVisibleTo(screen));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(!texts(screen, "area_lists_page").contains(notice));
    }

    void deleteAsksWithTheQuantityAndCancelKeepsAll()
    {
        // Stored after the seeded pole of 6, so it is the newest and stands first, and the seeded
        // one is last.
        m_h->fx->poles.insertPole(lotPole(m_h->fx->exteriorId, QStringLiteral("Single"), 1));
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        const Pole single = screen->state().poles.first();
        const Pole six = screen->state().poles.last();
        // False is the answer of Cancel. The same handler serves both questions.
        m_answers.answerWith([](QWidget*) { return QVariant(false); });
        QCoro::waitFor(screen->confirmDeletePole(single));
        QCoro::waitFor(screen->confirmDeletePole(six));
        QCOMPARE(m_answers.answered.size(), 2);
        // With a quantity of 1 there is nothing to warn about, so only the record of six poles
        // names how many go.
        QVERIFY(
            !visibleTexts(m_answers.answered.at(0)).join(u'|').contains(QStringLiteral("will be removed")));
        QVERIFY(visibleTexts(m_answers.answered.at(1)).contains(QStringLiteral("6 poles will be removed")));
        QCOMPARE(screen->state().poles.size(), 2);
        // Live sync is paused once for each question and resumed after it, on Cancel too. A pause
        // without its resume would leave the area deaf to the other devices.
        QCOMPARE(m_h->live->pauses, 2);
        QCOMPARE(m_h->live->resumes, 2);

        m_answers.answerWith([](QWidget*) { return QVariant(true); });
        QCoro::waitFor(screen->confirmDeletePole(single));
        QCOMPARE(screen->state().poles.size(), 1);
        // The queue's entries read as table, operation and id, so this is the deletion of exactly
        // that pole.
        QVERIFY(m_h->fx->syncEntries().contains(QStringLiteral("poles:delete:") + single.id));
        // A local audit without a session is not pushed.
        QCOMPARE(m_h->engine->runs, 0);
    }

    void templatePickerOffersWhatThereIs()
    {
        AreaDetailScreen* screen = open(m_h->fx->interiorId);
        // Nothing saved here: the sheet opens at once while the company's are read, and says there are
        // none once the company has none either.
        m_answers.answerWith([](QWidget*) -> std::optional<QVariant> { return std::nullopt; });
        // The task runs up to its first wait and then comes back here, with the sheet still open.
        // It must not be awaited before the sheet is closed, as it ends only then.
        QCoro::Task<> looking = screen->showTemplatePicker(false);
        QTRY_COMPARE(m_answers.answered.size(), 1);
        QCOMPARE(m_answers.answered.first()->objectName(), QStringLiteral("template_picker"));
        // The sheet may say that there are no templates only after the company's have been read,
        // so this text can come later than the sheet.
        QTRY_VERIFY(visibleTexts(m_answers.answered.first()).contains(AreaTexts::noTemplatesMessage(false)));
        QTest::mouseClick(
            m_answers.answered.first()->findChild<QWidget*>(QStringLiteral("template_picker_close")),
            Qt::LeftButton);
        QCoro::waitFor(std::move(looking));

        // Signed out, nothing is asked of the cloud: the notice, and no sheet.
        AppSettings signedOut = m_h->fx->settings.load();
        // Without a company schema the settings describe a device that is signed out.
        signedOut.companySchema.reset();
        m_h->fx->settings.save(signedOut);
        m_answers.answered.clear();
        m_answers.answerWith([](QWidget*) { return QVariant(); });
        QCoro::waitFor(screen->showTemplatePicker(false));
        // The list was cleared after the first sheet, so one entry means the notice alone, with no
        // sheet before or after it.
        QCOMPARE(m_answers.answered.size(), 1);
        QCOMPARE(m_answers.answered.first()->objectName(), QStringLiteral("no_templates_dialog"));
        QVERIFY(visibleTexts(m_answers.answered.first()).contains(QStringLiteral("No Templates")));

        const Fixture source = screen->state().fixtures.first();
        // Stores a template on this device, so the picker has something to offer although there is
        // still no company to ask.
        screen->saveFixtureAsTemplate(source);
        QCOMPARE(snackText(), QStringLiteral("Saved: ") + source.displayTitle());
        m_answers.answered.clear();
        QWidget* picture = nullptr;
        m_answers.answerWith([&picture](QWidget* content) -> std::optional<QVariant> {
            picture = content;
            // The result of the sheet is the index of the chosen template, here the first.
            return QVariant(0);
        });
        QCoro::Task<> picking = screen->showTemplatePicker(false);
        QTRY_VERIFY(m_h->navigator->currentLocation().contains(QStringLiteral("/fixture?fixtureId=")));
        QVERIFY(picture);
        const QStringList sheet = visibleTexts(picture);
        QVERIFY(sheet.contains(QStringLiteral("Add from Template")));
        QVERIFY(sheet.contains(QStringLiteral("1 template available")));
        QVERIFY(sheet.contains(QStringLiteral("Local (1)")));
        QVERIFY(!sheet.join(u'|').contains(QStringLiteral("Global")));
        const QString newId = screen->state().fixtures.first().id;
        // The new fixture exists before its editor opens: it is the newest of the area, and the
        // editor's location carries its id.
        QVERIFY(newId != source.id);
        QCOMPARE(m_h->navigator->currentLocation(),
            AppRoutes::fixtureLocation("audit-1", m_h->fx->interiorId, newId));
        // The picker's task waits for the editor it opened. Popping that with a result lets the
        // task end, and it has to end before the harness is taken down.
        m_h->navigator->pop(true);
        QCoro::waitFor(std::move(picking));
    }

    // From the close button, Tab reaches the first template and Enter takes it.
    void pickerRowsAreTakenByKeyboard()
    {
        AreaDetailScreen* screen = open(m_h->fx->interiorId);
        m_h->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_h->window.get()));
        screen->saveFixtureAsTemplate(screen->state().fixtures.first());
        // Removes the message about the saved template, so that it does not stand in the window
        // next to the sheet.
        SnackBarHost::of(m_h->window.get())->hideCurrent();
        m_answers.answerWith([](QWidget*) -> std::optional<QVariant> { return std::nullopt; });
        QCoro::Task<> picking = screen->showTemplatePicker(false);
        QWidget* close = nullptr;
        // The lookup is part of the condition, so it is repeated until the sheet has been built
        // and its button is visible; a pointer fetched once beforehand could be null.
        QTRY_VERIFY((close = m_h->window->findChild<QWidget*>(QStringLiteral("template_picker_close")))
            && close->isVisible());
        // 1000 x 760 is wider than high and not above 1200: three quarters of the width.
        QCOMPARE(ModalRoute::topmost(m_h->window.get())->content()->width(), 750);
        close->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), close);
        QTest::keyClick(close, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("template_row_0"));
        // Sent to whatever has the focus, so it is the row reached by Tab that takes the key, not
        // one the test picked out.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(m_h->navigator->currentLocation().contains(QStringLiteral("/fixture?fixtureId=")));
        m_h->navigator->pop(true);
        QCoro::waitFor(std::move(picking));
    }

    // Pressed twice while the company's templates are still on their way, the button opens one sheet;
    // a second one would stay standing over the editor that the first one opens.
    void aDoubleClickOpensOnePicker()
    {
        m_h->fx->cloud->tables[QStringLiteral("acme_pole_templates")]
            = {QJsonObject{{QStringLiteral("id"), QStringLiteral("g1")},
                {QStringLiteral("name"), QStringLiteral("Company 30ft")},
                {QStringLiteral("pole_data"), QStringLiteral("{}")}}};
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        screen->selectTab(AreaDetailScreen::Tab::poles);
        // Keeps the first read under way while the second click arrives. With an answer at once
        // the first sheet would already cover the button.
        m_h->fx->cloud->answerDelay = std::chrono::milliseconds(200);
        QStringList shown;
        QList<QWidget*> sheets;
        // Collects each dialog that opens and leaves it open, so a second sheet would show up as a
        // second entry.
        m_answers.answerWith([&shown, &sheets](QWidget* content) -> std::optional<QVariant> {
            shown << content->objectName();
            sheets << content;
            return std::nullopt;
        });
        QPushButton* button = nullptr;
        QTRY_VERIFY((button = screen->findChild<QPushButton*>(QStringLiteral("area_add_from_template")))
            && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(shown.size(), 1);
        // Twice the delay of the fake cloud, so a sheet from a second read would be there by now.
        QTest::qWait(400); // the second read, had it started, has answered
        QCOMPARE(shown, QStringList{"template_picker"});
        // Once the sheet has closed, the button opens it again.
        QTest::mouseClick(
            sheets.first()->findChild<QWidget*>(QStringLiteral("template_picker_close")), Qt::LeftButton);
        // Gives the closed sheet time to finish, and the picker's task with it, since until then
        // another click has to be ignored.
        QTest::qWait(100);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(shown.size(), 2);
        QTest::mouseClick(
            sheets.last()->findChild<QWidget*>(QStringLiteral("template_picker_close")), Qt::LeftButton);
    }

    // The device's templates are in the sheet at once; the company's join it when they come, or a line
    // says they could not be read and the device's stay, with the company's read before if any.
    void pickerSheetShowsTheDevicesTemplatesFirst_data()
    {
        QTest::addColumn<bool>("cloudFails");
        // An earlier read matters only when the cloud fails afterwards: it decides whether there
        // are company templates left to show.
        QTest::addColumn<bool>("readBefore");
        QTest::newRow("the company's come") << false << false;
        QTest::newRow("the company's fail") << true << false;
        QTest::newRow("the company's fail after an earlier read") << true << true;
    }
    void pickerSheetShowsTheDevicesTemplatesFirst()
    {
        QFETCH(bool, cloudFails);
        QFETCH(bool, readBefore);
        // The pole data is deliberately no record. The template can still be listed by its name,
        // and only taking it has to fail.
        m_h->fx->cloud->tables[QStringLiteral("acme_pole_templates")]
            = {QJsonObject{{QStringLiteral("id"), QStringLiteral("g1")},
                {QStringLiteral("name"), QStringLiteral("Company 30ft")},
                {QStringLiteral("pole_data"), QStringLiteral("not a record")}}};
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        // The seeded pole becomes the one template of the device, shown as "Local (1)".
        screen->savePoleAsTemplate(screen->state().poles.first());
        SnackBarHost::of(m_h->window.get())->hideCurrent();
        m_h->fx->cloud->answerDelay = std::chrono::milliseconds(300);
        // Opens and closes the picker once with a cloud that answers, so that the company's list
        // has been read before the failure below.
        if (readBefore) {
            QWidget* earlier = nullptr;
            m_answers.answerWith([&earlier](QWidget* content) -> std::optional<QVariant> {
                earlier = content;
                return std::nullopt;
            });
            QCoro::Task<> first = screen->showTemplatePicker(true);
            QVERIFY(earlier);
            QTRY_VERIFY(visibleTexts(earlier).contains(QStringLiteral("Global (1)")));
            QTest::mouseClick(
                earlier->findChild<QWidget*>(QStringLiteral("template_picker_close")), Qt::LeftButton);
            QCoro::waitFor(std::move(first));
        }
        // Queued only now, after the earlier read, so that the failure meets the second opening
        // and not the first.
        if (cloudFails)
            m_h->fx->cloud->failures.push_back(
                Error{{}, QStringLiteral("Host unreachable"), {}, Error::Kind::Network});
        QWidget* sheet = nullptr;
        m_answers.answerWith([&sheet](QWidget* content) -> std::optional<QVariant> {
            sheet = content;
            return std::nullopt;
        });
        const qsizetype before = screen->state().poles.size();
        QCoro::Task<> picking = screen->showTemplatePicker(true);
        // No event has been processed since the call, so the sheet must have opened with the
        // device's templates without waiting for the cloud.
        QVERIFY(sheet);
        QStringList texts = visibleTexts(sheet);
        QVERIFY(texts.contains(QStringLiteral("Local (1)")));
        QVERIFY(texts.contains(QStringLiteral("Loading the company's templates...")));
        if (cloudFails && readBefore) {
            QTRY_VERIFY(visibleTexts(sheet).contains(QStringLiteral(
                "The company's templates could not be loaded. Those shown were read earlier.")));
            texts = visibleTexts(sheet);
            QVERIFY(texts.contains(QStringLiteral("Global (1)"))
                && texts.contains(QStringLiteral("Company 30ft")));
            // One of the device and one kept from the earlier read.
            QVERIFY(texts.contains(QStringLiteral("2 templates available")));
            QVERIFY(savePicture(QStringLiteral("area_template_picker_company_failed_kept.png")));
            QTest::mouseClick(
                sheet->findChild<QWidget*>(QStringLiteral("template_picker_close")), Qt::LeftButton);
            QCoro::waitFor(std::move(picking));
            return;
        }
        if (cloudFails) {
            QTRY_VERIFY(visibleTexts(sheet).contains(QStringLiteral(
                "The company's templates could not be loaded. Only this audit's templates are shown.")));
            // Without an earlier read the count stays at the device's one template.
            QVERIFY(visibleTexts(sheet).contains(QStringLiteral("1 template available")));
            QVERIFY(savePicture(QStringLiteral("area_template_picker_company_failed.png")));
            QTest::mouseClick(
                sheet->findChild<QWidget*>(QStringLiteral("template_picker_close")), Qt::LeftButton);
            QCoro::waitFor(std::move(picking));
            return;
        }
        QTRY_VERIFY(visibleTexts(sheet).contains(QStringLiteral("Global (1)")));
        texts = visibleTexts(sheet);
        // The open sheet took the company's template in: the count has grown from one to two.
        QVERIFY(texts.contains(QStringLiteral("2 templates available"))
            && texts.contains(QStringLiteral("Company 30ft")));
        QVERIFY(savePicture(QStringLiteral("area_template_picker.png")));
        // A template whose data is no record ends in the notice and creates nothing.
        QTest::mouseClick(sheet->findChild<QWidget*>(QStringLiteral("template_row_1")), Qt::LeftButton);
        // Rows are numbered through both sections with the device's first, so row 1 is the
        // company's template. The task ends on its own here, since no editor opens for it.
        QCoro::waitFor(std::move(picking));
        QVERIFY(snackText().startsWith(QStringLiteral("Failed to create pole from template: ")));
        // Compared with the count taken before the picker opened, so a pole made and left behind
        // by the failed attempt would show.
        QCOMPARE(screen->state().poles.size(), before);
    }

    // At a phone's width the picker takes the whole width: its header, sections and rows fit inside it
    // (a summary too long for its one line ends in an ellipsis), and from its close button Tab reaches
    // every template in order, each showing its focus.
    void pickerSheetFitsAPhone()
    {
        // A phone's width, set before the area opens.
        m_h->window->resize(360, 740);
        m_h->fx->cloud->tables[QStringLiteral("acme_pole_templates")]
            = {QJsonObject{{QStringLiteral("id"), QStringLiteral("g1")},
                {QStringLiteral("name"),
                    QStringLiteral("Company standard pole for the north and south parking lots, 30 ft")},
                {QStringLiteral("pole_data"), QStringLiteral("{}")}}};
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        // Each pole of the area becomes a template of the device, so the number of rows expected
        // below follows from the area's poles.
        for (const Pole& pole : screen->state().poles)
            screen->savePoleAsTemplate(pole);
        SnackBarHost::of(m_h->window.get())->hideCurrent();
        m_h->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_h->window.get()));
        QWidget* sheet = nullptr;
        m_answers.answerWith([&sheet](QWidget* content) -> std::optional<QVariant> {
            sheet = content;
            return std::nullopt;
        });
        QCoro::Task<> picking = screen->showTemplatePicker(true);
        QVERIFY(sheet);
        QTRY_VERIFY(visibleTexts(sheet).contains(QStringLiteral("Global (1)")));
        // Position and focus are checked at rest: while the sheet rises it is partly outside the
        // window.
        QTest::qWait(300); // the sheet's rise
        QVERIFY(savePicture(QStringLiteral("area_template_picker_360.png")));
        QCOMPARE(sheet->width(), 360);
        // The sheet's place is mapped to the window before it is compared, as its own coordinates
        // start at its own corner.
        QVERIFY(
            m_h->window->rect().contains(QRect(sheet->mapTo(m_h->window.get(), QPoint()), sheet->size())));
        // Two separate checks: widgets that reach beyond what contains them, and texts that are
        // cut off without an ellipsis.
        const QStringList cut = clippedWidgets(sheet);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        const QStringList cutOff = cutTexts(sheet);
        QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(u'|')));

        auto* close = sheet->findChild<QWidget*>(QStringLiteral("template_picker_close"));
        close->setFocus(Qt::TabFocusReason);
        const TabWalk walk = walkTabStops(m_h->window.get());
        QStringList expected;
        // One row for each saved pole and one for the company's template. With the single seeded
        // pole these are rows 0 and 1, and the walk then comes round to the close button it began
        // at.
        for (qsizetype row = 0; row < screen->state().poles.size() + 1; ++row)
            expected << QStringLiteral("template_row_%1").arg(row);
        expected << QStringLiteral("template_picker_close");
        QCOMPARE(walk.stops, expected);
        QVERIFY2(walk.unseen.isEmpty(), qPrintable(walk.unseen.join(u' ')));
        QVERIFY2(walk.unreached.isEmpty(), qPrintable(walk.unreached.join(u' ')));
        QTest::keyClick(close, Qt::Key_Return);
        QCoro::waitFor(std::move(picking));
    }

    void editorResultDecidesTheReload()
    {
        AreaDetailScreen* screen = open(m_h->fx->interiorId);
        const Fixture first = screen->state().fixtures.first();
        QSignalSpy changed(screen, &AreaDetailScreen::stateChanged);
        // The task stays open while the editor is on top, since it waits for that page's result;
        // the pop gives the result and the task can then be awaited.
        QCoro::Task<> opening = screen->openFixture(first.id);
        QCOMPARE(m_h->navigator->currentLocation(),
            AppRoutes::fixtureLocation("audit-1", m_h->fx->interiorId, first.id));
        m_h->navigator->pop(QVariant(false));
        QCoro::waitFor(std::move(opening));
        // False says that nothing was saved, so the screen may not change at all. The spy counts
        // on through both openings, so the total of 1 after the second comes from the editor
        // closed with true.
        QCOMPARE(changed.count(), 0);
        QCoro::Task<> again = screen->openFixture(first.id);
        m_h->navigator->pop(true);
        QCoro::waitFor(std::move(again));
        QCOMPARE(changed.count(), 1);
    }

    // A copy lands among the newest, far above a source at the end of a long list: the list scrolls to it.
    void aCopyIsScrolledIntoView()
    {
        // Enough rows that the list is much higher than the window and the top is out of view when
        // the source is copied.
        for (int i = 0; i < 30; ++i)
            m_h->fx->poles.insertPole(lotPole(m_h->fx->exteriorId, QStringLiteral("Pole %1").arg(i), 1));
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        screen->selectTab(AreaDetailScreen::Tab::poles);
        QScrollArea* scroll = screen->listScroll(AreaDetailScreen::Tab::poles);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 400);
        // Moves to the oldest pole, which is the one copied below, so the copy lands at the other
        // end of the list.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(50);
        QSet<QString> before;
        for (const Pole& p : screen->state().poles)
            before.insert(p.id);
        // The ids collected before tell which pole is the copy, as it cannot be known beforehand
        // where it will stand.
        QCoro::waitFor(screen->duplicatePole(screen->state().poles.last()));
        QString copied;
        for (const Pole& p : screen->state().poles) {
            if (!before.contains(p.id))
                copied = p.id;
        }
        QVERIFY(!copied.isEmpty());
        RecordCard* card = nullptr;
        // The card of a row out of view does not exist, so it is looked up again until the
        // scrolling has brought it about.
        QTRY_VERIFY((card = screen->card(copied)));
        QTest::qWait(50);
        // The card's place is taken through global coordinates into those of the viewport, and the
        // whole card must lie inside, not only its upper edge.
        const QRect shown(scroll->viewport()->mapFromGlobal(card->mapToGlobal(QPoint(0, 0))), card->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown),
            qPrintable(QStringLiteral("card at %1, viewport %2 high")
                           .arg(shown.top())
                           .arg(scroll->viewport()->height())));
    }

    // Back in the foreground the screen reads the area again: a fixture written meanwhile shows.
    void returningToTheForegroundRefreshes()
    {
        AreaDetailScreen* screen = open(m_h->fx->interiorId);
        const qsizetype before = screen->state().fixtures.size();
        m_h->fx->fixtures.insertFixture(Fixture{
            .areaId = m_h->fx->interiorId, .roomName = QStringLiteral("Written meanwhile"), .quantity = 1});
        // The signals are emitted by hand, so the test does not depend on the window system really
        // taking the program to the background.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        QTest::qWait(20);
        // Leaving the foreground reads nothing; only the return does. The short wait before would
        // let a wrong refresh come through.
        QCOMPARE(screen->state().fixtures.size(), before);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(screen->state().fixtures.size(), before + 1);
    }

    // An editor's save comes back as that row updated in its place, with the fixtures a pole's save moved:
    // the other rows are neither read again nor made again, so a change stored behind the screen's back
    // stays unseen.
    void savedRecordIsUpdatedInItsPlace_data()
    {
        // Four rows: an edited and a new record for each kind. They differ in the change the list
        // has to report, "changed" or "inserted".
        QTest::addColumn<bool>("isPole");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("pole edited, a fixture put on it") << true << false;
        QTest::newRow("pole made") << true << true;
        QTest::newRow("fixture edited") << false << false;
        QTest::newRow("fixture made") << false << true;
    }

    void savedRecordIsUpdatedInItsPlace()
    {
        QFETCH(bool, isPole);
        QFETCH(bool, isNew);
        const QString areaId = m_h->fx->exteriorId;
        // Three of each kind, so there is always a record beside the edited one that has to stay
        // untouched.
        for (int i = 0; i < 3; ++i) {
            m_h->fx->poles.insertPole(lotPole(areaId, QStringLiteral("Pole %1").arg(i), 1));
            m_h->fx->fixtures.insertFixture(
                Fixture{.areaId = areaId, .roomName = QStringLiteral("Gate %1").arg(i)});
        }
        AreaDetailScreen* screen = open(areaId);
        screen->selectTab(isPole ? AreaDetailScreen::Tab::poles : AreaDetailScreen::Tab::fixtures);
        const Pole pole = screen->state().poles.at(0);
        const Pole otherPole = screen->state().poles.at(1);
        const Fixture fixture = screen->state().fixtures.at(0);
        const Fixture otherFixture = screen->state().fixtures.at(1);
        const QString otherId = isPole ? otherPole.id : otherFixture.id;
        // Waits until the card of the other record is made, as its identity and its title are
        // compared at the end.
        QTRY_VERIFY(screen->card(otherId));
        RecordCard* otherCard = screen->card(otherId);
        const QString otherTitle = otherCard->content().title;
        // Bait for a reading that goes too far: the neighbours get another name in the database
        // only. If the screen read the whole area again, "Unseen" would turn up on the other card.
        Pole unseenPole = otherPole.copyWith();
        unseenPole.spaceName = QStringLiteral("Unseen");
        Fixture unseenFixture = otherFixture.copyWith();
        unseenFixture.roomName = QStringLiteral("Unseen");
        m_h->fx->poles.updatePole(unseenPole);
        m_h->fx->fixtures.updateFixture(unseenFixture);
        const std::shared_ptr<AreaDetailController> controller = screen->controller();
        // The recorders start after all the seeding, so they hold only what the return from the
        // editor causes.
        RowChanges poleRows(controller->poleRows());
        RowChanges fixtureRows(controller->fixtureRows());

        // Without an id the editor opens for a new record. The screen then has to find out by
        // itself which one was made.
        QCoro::Task<> opening = isPole
            ? screen->openPole(isNew ? std::nullopt : std::optional(pole.id))
            : screen->openFixture(isNew ? std::nullopt : std::optional(fixture.id));
        // What the editor's save leaves in the database.
        QString savedId;
        QStringList expected;
        // The stub editor stores nothing, so the test writes what a real one would have written,
        // while the editor is open.
        if (isPole && isNew) {
            const Pole made = lotPole(areaId, QStringLiteral("Saved"), 1);
            m_h->fx->poles.insertPole(made);
            savedId = made.id;
            expected = {QStringLiteral("inserted ") + made.id};
        } else if (isPole) {
            Pole saved = pole.copyWith();
            saved.spaceName = QStringLiteral("Saved");
            m_h->fx->poles.updatePole(saved);
            // The second argument is the pole the fixture hangs on. One save has thus changed two
            // tables, and the screen must pick up both.
            m_h->fx->fixtures.updateFixture(fixture.copyWith(std::nullopt, pole.id));
            savedId = pole.id;
            // The pole comes first because the changes of the pole rows are put before those of
            // the fixture rows in the comparison.
            expected = {QStringLiteral("changed ") + pole.id, QStringLiteral("changed ") + fixture.id};
        } else if (isNew) {
            const Fixture made{.areaId = areaId, .roomName = QStringLiteral("Saved")};
            m_h->fx->fixtures.insertFixture(made);
            savedId = made.id;
            expected = {QStringLiteral("inserted ") + made.id};
        } else {
            Fixture saved = fixture.copyWith();
            saved.roomName = QStringLiteral("Saved");
            m_h->fx->fixtures.updateFixture(saved);
            savedId = fixture.id;
            expected = {QStringLiteral("changed ") + fixture.id};
        }
        // True reports a save; without it the screen would not look for a change.
        m_h->navigator->pop(true);
        QCoro::waitFor(std::move(opening));

        // The lists must match exactly, so another row reported, or the same one twice, fails as
        // much as a missing one.
        QCOMPARE(poleRows.take() + fixtureRows.take(), expected);
        QTRY_VERIFY(screen->card(savedId));
        QCOMPARE(screen->card(savedId)->content().title, QStringLiteral("Saved"));
        // The same card with the same title: the row was neither made again nor read again.
        QCOMPARE(screen->card(otherId), otherCard);
        QCOMPARE(otherCard->content().title, otherTitle);
        if (isPole && !isNew)
            QCOMPARE(screen->state().fixtures.at(0).poleId, std::optional(pole.id));
    }

    void liveChangeKeepsTheRowAndTheScrollPosition()
    {
        for (int i = 0; i < 40; ++i)
            m_h->fx->poles.insertPole(lotPole(m_h->fx->exteriorId, QStringLiteral("Pole %1").arg(i), 1));
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        screen->selectTab(AreaDetailScreen::Tab::poles);
        QScrollArea* scroll = screen->listScroll(AreaDetailScreen::Tab::poles);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 400);
        // Scrolled away from the top, so that a list which is built anew would give itself away by
        // jumping.
        scroll->verticalScrollBar()->setValue(400);
        QTest::qWait(50);
        Pole changed = screen->state().poles.at(3);
        RecordCard* card = screen->card(changed.id);
        QVERIFY(card);
        changed.spaceName = QStringLiteral("Renamed by Sam");
        // Hands the change to the controller as live sync would. There is no wait before the
        // checks, so the card has to be updated by the time the call returns.
        screen->controller()->applyLivePole(changed);
        QCOMPARE(screen->card(changed.id), card);
        QCOMPARE(card->content().title, QStringLiteral("Renamed by Sam"));
        QCOMPARE(scroll->verticalScrollBar()->value(), 400);
    }

    // The list scrolls by moving what it has drawn: after each step, down and up, under the floating
    // buttons, the window shows what it would paint anew.
    void aScrolledListShowsWhatItWouldPaintAnew()
    {
        for (int i = 0; i < 40; ++i)
            m_h->fx->poles.insertPole(lotPole(m_h->fx->exteriorId, QStringLiteral("Pole %1").arg(i), 1));
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        screen->selectTab(AreaDetailScreen::Tab::poles);
        QScrollArea* scroll = screen->listScroll(AreaDetailScreen::Tab::poles);
        // The steps below stay within this: starting at 0 they lead to 90, 180, 430, 385, 295 and
        // 296. A step stopped by the end of the range would test less than it seems to.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 800);
        QTRY_COMPARE(m_h->navigator->isAnimating(), false);
        // The floating buttons' fade in is over.
        QTest::qWait(300);
        QWidget* window = m_h->window.get();
        // Long and short steps in both directions, down to a single pixel, since each leaves a
        // strip of another size to be painted.
        for (const int step : {90, 90, 250, -45, -90, 1}) {
            QScrollBar* bar = scroll->verticalScrollBar();
            const int wanted = bar->value() + step;
            bar->setValue(wanted);
            QTest::qWait(30);
            QCOMPARE(bar->value(), wanted);
            // This picture is what stands on the screen, put together from moved and newly painted
            // parts, while grab() has the window paint itself completely. Both are brought to one
            // format, so that only the pixels are compared.
            const QImage shown = window->screen()
                                     ->grabWindow(window->winId())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown, window->grab().toImage().convertToFormat(QImage::Format_RGB32));
        }
    }

    void closingTheAreaReleasesItsScreenAndController()
    {
        // An auditor opens many areas a day: nothing of an area may outlive its screen.
        for (int i = 0; i < 40; ++i)
            m_h->fx->poles.insertPole(lotPole(m_h->fx->exteriorId, QStringLiteral("Pole %1").arg(i), 1));
        // A page still arriving could have helper widgets that are gone later, so the count to
        // compare with is taken only once the navigator is at rest.
        QTRY_COMPARE(m_h->navigator->isAnimating(), false);
        const qsizetype widgetsBefore = QApplication::allWidgets().size();
        // The second round would show something that the first one left behind, and the count of
        // left areas rises by one each time.
        for (int round = 1; round <= 2; ++round) {
            // A guarded pointer becomes null when the screen is deleted, which is how the test
            // sees it go without touching it.
            QPointer<AreaDetailScreen> screen = open(m_h->fx->exteriorId);
            QVERIFY(screen);
            screen->selectTab(AreaDetailScreen::Tab::poles);
            QPointer<RecordCard> card = screen->card(screen->state().poles.first().id);
            QVERIFY(card);
            // A weak pointer, because a shared one held here would itself keep the controller
            // alive and the wait below would never succeed.
            const std::weak_ptr<AreaDetailController> controller = screen->controller();
            m_h->navigator->pop();
            QTRY_VERIFY(!screen);
            // Not waited for: the card belongs to the screen and has to be gone together with it.
            QVERIFY(!card);
            QTRY_VERIFY(controller.expired());
            QCOMPARE(m_h->live->leaveAreaCalls, round);
            // Compared with the number before the first opening, so even a single widget kept for
            // each visit fails.
            QCOMPARE(QApplication::allWidgets().size(), widgetsBefore);
        }
    }

    void cardsShowTheirFirstPhoto()
    {
        const QString source = photoFile(QStringLiteral("pole.jpg"), {60, 60}, Qt::darkGreen);
        QVERIFY(!source.isEmpty());
        // The files service makes its own copy and returns the path of it. Saving the same source
        // twice gives two photos, so the test can tell the first from the second.
        const QString owned = *m_h->files->savePolePhoto(source);
        const QString second = *m_h->files->savePolePhoto(source);
        Pole bare = lotPole(m_h->fx->exteriorId, QStringLiteral("Bare"), 1);
        Pole shot = lotPole(m_h->fx->exteriorId, QStringLiteral("Shot"), 1);
        shot.photoUrls = {owned, second};
        // A reference from another device's row that names a file outside the photo folders.
        Pole foreign = lotPole(m_h->fx->exteriorId, QStringLiteral("Foreign"), 1);
        // The file does exist and could be read, so it is its place alone that must keep it from
        // being shown.
        foreign.photoUrls = {source};
        for (Pole* p : {&bare, &shot, &foreign})
            m_h->fx->poles.insertPole(*p);
        AreaDetailScreen* screen = open(m_h->fx->exteriorId);
        screen->selectTab(AreaDetailScreen::Tab::poles);
        QTRY_VERIFY(screen->card(shot.id));
        QVERIFY(!screen->card(bare.id)->thumbnail());
        PhotoTile* tile = screen->card(shot.id)->thumbnail();
        QVERIFY(tile);
        // With two photos on the pole, the card shows the first of the list.
        QCOMPARE(tile->path(), owned);
        QTRY_COMPARE(tile->shows(), PhotoTile::Shows::localImage);
        QVERIFY(screen->card(foreign.id)->thumbnail());
        // Time in which a local image would have been loaded, as the tile of the other card was.
        // Without it the next check could pass simply by being early.
        QTest::qWait(100);
        QVERIFY(screen->card(foreign.id)->thumbnail()->shows() != PhotoTile::Shows::localImage);
        QVERIFY(savePicture(QStringLiteral("area_exterior_photos.png")));

        // A live change of the photos keeps the card and its tile; an emptied list shows the icon again.
        shot.photoUrls = {second};
        screen->controller()->applyLivePole(shot);
        // The tile is kept and only given another path; the emptied list below then takes the tile
        // away.
        QCOMPARE(screen->card(shot.id)->thumbnail(), tile);
        QCOMPARE(tile->path(), second);
        shot.photoUrls = {};
        screen->controller()->applyLivePole(shot);
        QVERIFY(!screen->card(shot.id)->thumbnail());
    }

    void sharedAreaWarmsItsPhotoAddresses()
    {
        Pole pole = lotPole(m_h->fx->exteriorId, QStringLiteral("Cloud"), 1);
        // A path in the cloud and not on the device, so it needs an address before it can be
        // shown.
        pole.photoUrls = {QStringLiteral("acme/audit-1/pole_1.jpg")};
        m_h->fx->poles.insertPole(pole);
        // Of this device and not shared: nothing is asked for.
        open(m_h->fx->exteriorId);
        QVERIFY(!m_resolver->cache().get(pole.photoUrls.first()));

        // After the pole was stored, so that the pole is part of what the live fake answers.
        makeTeamAuditOfSam();
        AreaDetailScreen* screen = open(m_h->fx->exteriorId, true);
        QVERIFY(screen->isReadOnly());
        // The address the resolver's option makes from the path. It is in the cache as soon as the
        // area is open, without a card having to come into view.
        QCOMPARE(m_resolver->cache().get(pole.photoUrls.first()),
            std::optional(QStringLiteral("http://127.0.0.1:9/public/acme/audit-1/pole_1.jpg")));
    }

    void editAreaStoresTheForm()
    {
        AreaDetailScreen* screen = open(m_h->fx->interiorId);
        m_answers.answerWith([](QWidget* content) -> std::optional<QVariant> {
            auto* form = qobject_cast<AreaFormSheet*>(content);
            // Any dialog other than the form is closed with an empty result, so that the test does
            // not hang on it.
            if (!form)
                return QVariant();
            form->controller()->setText(AreaFormController::Text::floor, QString());
            form->controller()->setText(AreaFormController::Text::name, QStringLiteral("Lobby"));
            // The handler runs while the sheet is being answered for, so the form is submitted
            // from the event loop after the handler has returned and left the sheet open.
            QTimer::singleShot(0, form, [form] { form->submit(); });
            return std::nullopt;
        });
        QCoro::waitFor(screen->editArea());
        QCOMPARE(screen->state().area->name, QStringLiteral("Lobby"));
        // Emptied in the form, stored empty.
        QVERIFY(!screen->state().area->floor);
        QVERIFY(!m_h->fx->database.areaById(m_h->fx->interiorId)->floor);
        QVERIFY(m_h->fx->syncEntries().contains(QStringLiteral("areas:upsert:") + m_h->fx->interiorId));
        QCOMPARE(m_h->live->pauses, 1);
        QCOMPARE(m_h->live->resumes, 1);
    }

    // The sheet closes only once the edit is written: a refused write keeps it open with the edit.
    void refusedAreaEditKeepsTheSheetOpen()
    {
        AreaDetailScreen* screen = open(m_h->fx->interiorId);
        const QString before = screen->state().area->name;
        // The trigger makes SQLite refuse every update of an area, while reading still works. It
        // stays until it is dropped by name.
        m_h->fx->database.database().exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON areas BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        QPointer<AreaFormSheet> form;
        m_answers.answerWith([&form](QWidget* content) -> std::optional<QVariant> {
            form = qobject_cast<AreaFormSheet*>(content);
            return std::nullopt;
        });
        bool finished = false;
        // Not awaited here, because the task ends only with the sheet. The flag tells when it has,
        // while the test goes on typing and clicking.
        QCoro::connect(screen->editArea(), screen, [&finished] { finished = true; });
        QTRY_VERIFY(form);
        auto* name = form->findChild<QLineEdit*>(QStringLiteral("area_form_name"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Lobby"));
        auto* save = form->findChild<QPushButton*>(QStringLiteral("area_form_save"));
        save->click();
        QTRY_COMPARE(snackText(), QStringLiteral("The area could not be saved. Please try again."));
        QVERIFY(form && form->isVisible());
        // The refused save has neither ended the edit nor lost the typed name, and the stored name
        // is still the old one.
        QVERIFY(!finished);
        QCOMPARE(name->text(), QStringLiteral("Lobby"));
        QCOMPARE(m_h->fx->database.areaById(m_h->fx->interiorId)->name, before);
        QTest::qWait(400); // the sheet's slide in
        QVERIFY(savePicture(QStringLiteral("area_edit_refused.png")));

        // The cause is removed and the same form saved again, without typing anything anew.
        m_h->fx->database.database().exec(QStringLiteral("DROP TRIGGER refuse"));
        save->click();
        QTRY_VERIFY(finished);
        // The closed form may be hidden or already deleted; the guarded pointer covers both.
        QTRY_VERIFY(!form || !form->isVisible());
        QCOMPARE(screen->state().area->name, QStringLiteral("Lobby"));
        QCOMPARE(m_h->fx->database.areaById(m_h->fx->interiorId)->name, QStringLiteral("Lobby"));
        // One pause for the whole edit, not one for each attempt to save, so live sync also stays
        // paused between the refusal and the second try.
        QCOMPARE(m_h->live->pauses, 1);
        QCOMPARE(m_h->live->resumes, 1);
    }

    void panelPageShowsTheRatings_data()
    {
        // One flag fills or empties all the ratings together. The values stand in the order
        // voltage, amperage, phase.
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("unset, exterior, no surge, no texts")
            << false << QStringList{"—", "—", "—"} << QStringList{"Exterior"};
        QTest::newRow("custom voltage, plain other, interior with surge, texts")
            << true << QStringList{"208V/3", "Other", "Single Phase"}
            << QStringList{"Interior", "Surge Protected"};
    }
    void panelPageShowsTheRatings()
    {
        QFETCH(bool, filled);
        QFETCH(QStringList, values);
        QFETCH(QStringList, chips);
        Area panel = *m_h->fx->database.areaById(m_h->fx->panelId);
        panel.panelVoltage = filled ? std::optional(PanelVoltage::other) : std::nullopt;
        // Set in both rows: without a voltage chosen the custom text must not show, and a dash
        // stands there instead. Amperage has no custom text here, so its "other" shows as the
        // plain word.
        panel.customPanelVoltage = QStringLiteral("208V/3");
        panel.panelAmperage = filled ? std::optional(PanelAmperage::other) : std::nullopt;
        panel.panelPhase = filled ? std::optional(PanelPhase::singlePhase) : std::nullopt;
        panel.panelIsInterior = filled;
        panel.hasSurgeProtection = filled;
        panel.breakers = filled ? QStringLiteral("20A x 10\n30A x 4") : QString();
        panel.panelNotes = filled ? QStringLiteral("Rust on the door") : QString();
        m_h->fx->areas->saveArea(panel);
        AreaDetailScreen* screen = open(m_h->fx->panelId);
        // A panel has a page of its own in place of the lists, and with it no add menu.
        QVERIFY(screen->panelView());
        QVERIFY(screen->addMenuLabels().isEmpty());
        QVERIFY(texts(screen, "area_panel_ratings").contains(QStringLiteral("PANEL RATINGS")));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(screen->findChild<PlainLabel*>(QStringLiteral("area_panel_value_%1").arg(i))->fullText(),
                values.at(i));
        const QStringList header = texts(screen, "area_panel_header");
        // Each chip is tested for presence and for absence, so "Exterior" beside "Interior" would
        // fail as well.
        for (const QString& chip : QStringList{"Interior", "Exterior", "Surge Protected"})
            QCOMPARE(header.contains(chip), chips.contains(chip));
        // Compared with the flag, so the texts must show when set and must not when empty.
        QCOMPARE(texts(screen, "area_panel_breakers").contains(QStringLiteral("20A x 10\n30A x 4")), filled);
        QCOMPARE(texts(screen, "area_panel_notes").contains(QStringLiteral("Rust on the door")), filled);
        const QStringList photos = texts(screen, "area_panel_photos");
        QVERIFY(photos.contains(QStringLiteral("No photos yet")));
        QVERIFY(photos.contains(QStringLiteral("Tap + Add to capture panel photos")));
        if (filled)
            QVERIFY(savePicture(QStringLiteral("area_panel.png")));
    }

    void panelPhotosAreAddedNumberedAndRemoved()
    {
        const QString source = photoFile(QStringLiteral("shot.jpg"), {40, 30}, Qt::darkYellow);
        QVERIFY(!source.isEmpty());
        AreaDetailScreen* screen = open(m_h->fx->panelId);
        PhotoSources sources;
        // Four paths of which the third names no file. The first two are stored, and the fourth is
        // not reached although its file exists.
        sources.pick = [source, this](QWidget*) {
            return QStringList{source, source, m_h->fx->dir.filePath(QStringLiteral("gone.jpg")), source};
        };
        sources.capture = [source](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return source; };
        screen->setPhotoSources(sources);

        // The sheet, then the gallery: two stored before the missing file stops the pick with its reason.
        m_answers.answerWith([](QWidget* content) -> std::optional<QVariant> {
            // Clicked from the event loop, after the handler has left the sheet open. Only a sheet
            // with that button is clicked.
            if (auto* take = content->findChild<TintedBox*>(QStringLiteral("photo_choose_photos")))
                QTimer::singleShot(0, take, [take] { QTest::mouseClick(take, Qt::LeftButton); });
            return std::nullopt;
        });
        QTest::mouseClick(
            screen->findChild<TintedBox*>(QStringLiteral("area_panel_add_photo")), Qt::LeftButton);
        QTRY_COMPARE(screen->state().area->panelPhotoUrls.size(), 2);
        QTRY_VERIFY(!snackText().isEmpty());
        QCoro::waitFor(screen->addPanelPhotos(PhotoSource::camera));
        const QStringList photos = screen->state().area->panelPhotoUrls;
        QCOMPARE(photos.size(), 3);
        // The numbers in the names run on from one source to the other: 001 and 002 from the
        // gallery, 003 from the camera.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(
                photos.at(i).contains(QStringLiteral("_PANEL_00%1_").arg(i + 1)), qPrintable(photos.at(i)));
        QCOMPARE(m_h->fx->database.areaById(m_h->fx->panelId)->panelPhotoUrls, photos);
        // Each stored photo waits for its upload once; the path without a file has left nothing in
        // the queue.
        QCOMPARE(m_h->photos->pendingCount(), 3);
        QVERIFY(!texts(screen, "area_panel_photos").contains(QStringLiteral("No photos yet")));
        for (int i = 0; i < 3; ++i)
            QTRY_COMPARE(screen->findChild<QWidget*>(QStringLiteral("area_panel_photo_%1").arg(i))
                             ->findChild<PhotoTile*>()
                             ->shows(),
                PhotoTile::Shows::localImage);
        QVERIFY(savePicture(QStringLiteral("area_panel_photos.png")));

        // The second of three, named as the auditor counts; the others keep their order, and its upload
        // goes with it.
        QString asked;
        m_answers.answerWith([&asked](QWidget* content) -> std::optional<QVariant> {
            asked = visibleTexts(content).join(QLatin1Char('|'));
            return QVariant(true);
        });
        auto* remove = screen->findChild<QWidget*>(QStringLiteral("area_panel_remove_photo_1"));
        // The button with index 1 belongs to the second photo, which the question calls "Panel
        // Photo 2".
        remove->setFocus();
        QTest::keyClick(remove, Qt::Key_Space);
        QTRY_COMPARE(screen->state().area->panelPhotoUrls, (QStringList{photos.at(0), photos.at(2)}));
        QVERIFY2(asked.contains(QStringLiteral("Panel Photo 2")), qPrintable(asked));
        QVERIFY(asked.contains(QStringLiteral("This photo will be removed from the panel")));
        QCOMPARE(m_h->photos->pendingCount(), 2);
        // Only the reference and the upload are gone. The file itself stays on the device.
        QVERIFY(QFileInfo::exists(photos.at(1)));
        // However often the live sync was paused on the way, it has been resumed as often.
        QCOMPARE(m_h->live->pauses, m_h->live->resumes);
        // The keyboard stays on the page.
        QVERIFY(screen->isAncestorOf(QApplication::focusWidget()));
    }

    // The confirmation names a photo; the one removed is that photo, even when the panel's list was read
    // again while the user was asked (a return to the foreground, another device's photo under a session).
    void removedPanelPhotoIsTheOneNamed()
    {
        Area panel = *m_h->fx->database.areaById(m_h->fx->panelId);
        // Paths without files behind them: the test is about which entry of the list goes, not
        // about pictures.
        panel.panelPhotoUrls = {QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg")};
        m_h->fx->areas->saveArea(panel);
        AreaDetailScreen* screen = open(m_h->fx->panelId);
        QCOMPARE(screen->state().area->panelPhotoUrls.size(), 2);
        // The answer itself changes the list. Index 1 named b.jpg when the question was put; after
        // the reload the list is other, a, b, and index 1 would be a.jpg. Removing by index would
        // thus take the wrong photo, so b.jpg has to go by its path, which leaves other and a.
        m_answers.answerWith([this, screen, panel](QWidget*) -> std::optional<QVariant> {
            Area changed = panel;
            changed.panelPhotoUrls.prepend(QStringLiteral("/photos/other.jpg"));
            m_h->fx->areas->saveArea(changed);
            QCoro::waitFor(screen->refresh());
            return QVariant(true);
        });
        QCoro::waitFor(screen->confirmRemovePanelPhoto(1));
        const QStringList kept{QStringLiteral("/photos/other.jpg"), QStringLiteral("/photos/a.jpg")};
        QCOMPARE(screen->state().area->panelPhotoUrls, kept);
        QCOMPARE(m_h->fx->database.areaById(m_h->fx->panelId)->panelPhotoUrls, kept);

        // Gone meanwhile: nothing else is removed in its place.
        m_answers.answerWith([this, screen](QWidget*) -> std::optional<QVariant> {
            // This time the question names a.jpg, and the handler removes just that one. The list
            // is down to one entry when the answer comes, and that entry has to stay.
            Area changed = *m_h->fx->database.areaById(m_h->fx->panelId);
            changed.panelPhotoUrls.removeAt(1);
            m_h->fx->areas->saveArea(changed);
            QCoro::waitFor(screen->refresh());
            return QVariant(true);
        });
        QCoro::waitFor(screen->confirmRemovePanelPhoto(1));
        QCOMPARE(m_h->fx->database.areaById(m_h->fx->panelId)->panelPhotoUrls,
            QStringList{QStringLiteral("/photos/other.jpg")});
    }

    // A photo the database did not take is said, not dropped without a word; nothing is queued for it.
    void refusedPanelPhotoIsSaid()
    {
        const QString source = photoFile(QStringLiteral("shot.jpg"), {40, 30}, Qt::darkYellow);
        QVERIFY(!source.isEmpty());
        AreaDetailScreen* screen = open(m_h->fx->panelId);
        const QStringList before = screen->state().area->panelPhotoUrls;
        PhotoSources sources;
        // Gives back a ready picture in place of a camera. It is the only source this test needs.
        sources.capture = [source](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return source; };
        screen->setPhotoSources(sources);
        m_h->fx->database.database().exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON areas BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        bool finished = false;
        // Run with a flag, so that the wait has a time limit and an addition that never ended
        // would fail the test.
        QCoro::connect(screen->addPanelPhotos(PhotoSource::camera), screen, [&finished] { finished = true; });
        QTRY_VERIFY(finished);
        QCOMPARE(snackText(), QStringLiteral("The photo could not be saved. Please try again."));
        // The photo must not stay on the screen either, or the page would show something the
        // database does not have.
        QCOMPARE(screen->state().area->panelPhotoUrls, before);
        QCOMPARE(m_h->fx->database.areaById(m_h->fx->panelId)->panelPhotoUrls, before);
        QCOMPARE(m_h->photos->pendingCount(), 0);
    }

    void panelPhotoViewerShowsThePhotoWhole()
    {
        // Four times as wide as high, so that a picture cut to fill its place would show in the
        // saved image.
        const QString source = photoFile(QStringLiteral("wide.jpg"), {400, 100}, Qt::darkCyan);
        QVERIFY(!source.isEmpty());
        AreaDetailScreen* screen = open(m_h->fx->panelId);
        PhotoSources sources;
        sources.capture = [source](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return source; };
        screen->setPhotoSources(sources);
        QCoro::waitFor(screen->addPanelPhotos(PhotoSource::camera));
        QWidget* viewer = nullptr;
        m_answers.answerWith([&viewer](QWidget* content) -> std::optional<QVariant> {
            viewer = content;
            return std::nullopt;
        });
        QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("area_panel_photo_0")), Qt::LeftButton);
        QTRY_VERIFY(viewer);
        // The window of 1000 x 760 less 32 in width and 100 in height, that is 968 x 660.
        QCOMPARE(viewer->size(), QSize(1000 - 32, 760 - 100));
        QTRY_COMPARE(viewer->findChild<PhotoTile*>()->shows(), PhotoTile::Shows::localImage);
        QTest::qWait(300);
        QVERIFY(savePicture(QStringLiteral("area_panel_photo_viewer.png")));
        QTest::mouseClick(
            viewer->findChild<TintedBox*>(QStringLiteral("area_panel_photo_viewer_close")), Qt::LeftButton);
        // A route that is still playing its way out counts as closed.
        QTRY_VERIFY(
            !ModalRoute::topmost(m_h->window.get()) || ModalRoute::topmost(m_h->window.get())->isClosing());
    }

    void readOnlyPanelOffersNoChanges()
    {
        makeTeamAuditOfSam();
        // The helper had set the exterior area and its poles as the cloud's answer; this area is a
        // panel, so both are replaced before it is opened.
        m_h->live->areaDetail.value = m_h->fx->database.areaById(m_h->fx->panelId);
        m_h->live->areaDetail.poleList = {};
        AreaDetailScreen* screen = open(m_h->fx->panelId, true);
        QVERIFY(screen->isReadOnly());
        QVERIFY(screen->panelView());
        const QStringList photos = texts(screen, "area_panel_photos");
        QVERIFY(photos.contains(QStringLiteral("No photos yet")));
        QVERIFY(!photos.contains(QStringLiteral("Tap + Add to capture panel photos")));
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("area_panel_add_photo")));
        // The page has no button that leads here, so the method is called directly: it has to
        // refuse on its own, with the message and without a sheet.
        QCoro::waitFor(screen->showPanelPhotoSources());
        QCOMPARE(snackText(),
            QStringLiteral("Collaboration must be active to make changes. Ask Sam to start a live session."));
        QVERIFY(m_answers.answered.isEmpty());
    }

    // At a desktop's and a phone's width the interior, exterior and panel pages keep every button inside
    // the window; the last card of a list scrolls clear of the add menu.
    void pagesFitDesktopAndPhoneWidths_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("kind");
        // Two sizes by three kinds make six rows, named like "interior 1280".
        for (const QSize size : {QSize(1280, 800), QSize(360, 740)}) {
            for (const char* kind : {"interior", "exterior", "panel"})
                QTest::addRow("%s %d", kind, size.width()) << size << QString::fromLatin1(kind);
        }
    }
    void pagesFitDesktopAndPhoneWidths()
    {
        QFETCH(QSize, window);
        QFETCH(QString, kind);
        m_h->window->resize(window);
        const QString id = kind == QLatin1String("interior")
            ? m_h->fx->interiorId
            : (kind == QLatin1String("exterior") ? m_h->fx->exteriorId : m_h->fx->panelId);
        AreaDetailScreen* screen = open(id);
        QVERIFY(screen);
        // Lets the page's transition and the add buttons' fade finish, so that places are measured
        // at rest.
        QTest::qWait(400);
        QVERIFY(savePicture(QStringLiteral("area_%1_%2.png").arg(kind).arg(window.width())));
        QStringList outside;
        for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
            if (!button->isVisible())
                continue;
            // Each button is mapped to the window first, since its own position counts from its
            // parent.
            const QRect onWindow(button->mapTo(m_h->window.get(), QPoint()), button->size());
            if (!m_h->window->rect().contains(onWindow))
                outside << button->objectName() + QLatin1Char(' ') + button->text();
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));
        if (kind == QLatin1String("panel"))
            return;
        auto* menu = screen->findChild<QWidget*>(QStringLiteral("area_add_menu"));
        QVERIFY(menu && menu->isVisible());
        QScrollArea* list = screen->listScroll(AreaDetailScreen::Tab::fixtures);
        // Only one of the two lists is shown at a time, so the visible one is taken.
        if (!list || !list->isVisible())
            list = screen->listScroll(AreaDetailScreen::Tab::poles);
        if (!list || !list->isVisible())
            return; // an empty area: nothing under the menu
        // At the very end of the list its last card must stand above the floating menu, which
        // takes room left free below the cards.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QApplication::processEvents();
        const QList<RecordCard*> cards = list->widget()->findChildren<RecordCard*>();
        if (cards.isEmpty())
            return;
        // The order of the children need not be that of the rows, so the lowest visible card is
        // found by its position.
        RecordCard* last = cards.first();
        for (RecordCard* card : cards) {
            if (card->isVisible() && card->y() > last->y())
                last = card;
        }
        // Both rectangles are expressed in the screen's coordinates before they are compared, as
        // card and menu have different parents.
        const QRect lastOnScreen(last->mapTo(screen, QPoint()), last->size());
        const QRect menuOnScreen(menu->mapTo(screen, QPoint()), menu->size());
        QVERIFY2(!lastOnScreen.intersects(menuOnScreen),
            qPrintable(QStringLiteral("card to %1, menu from %2")
                           .arg(lastOnScreen.bottom())
                           .arg(menuOnScreen.top())));
    }

    void backWithNothingBelowGoesHome()
    {
        // Opened as the only page (a link from outside): Back leaves the area for the home, and the
        // home is then the first page, not a page above the area.
        m_h->navigator->go(AppRoutes::areaLocation(QStringLiteral("audit-1"), m_h->fx->exteriorId, false));
        // Guarded, because the page is deleted once the home has replaced it, and that is what the
        // last line waits for.
        QPointer<QWidget> area = m_h->navigator->currentPage();
        QVERIFY(qobject_cast<AreaDetailScreen*>(area.data()));
        QVERIFY(!m_h->navigator->canPop());
        QTest::mouseClick(area->findChild<QWidget*>(QStringLiteral("area_back")), Qt::LeftButton);
        // Exactly one location: with the area still below it the list would have two.
        QTRY_COMPARE(m_h->navigator->locations(), QStringList{AppRoutes::home});
        QTRY_VERIFY(!area);
    }

    void missingAreaAndFailedLoadOfferAWayBack()
    {
        AreaDetailScreen* missing = open(QStringLiteral("no-such-area"));
        // An id that no row has is a message of its own, different from the one for a read that
        // failed.
        QVERIFY(texts(missing, "area_message_page").contains(QStringLiteral("Area not found")));

        // Without its tables the reading of poles fails, although the area itself is still stored.
        m_h->fx->database.database().exec(QStringLiteral("DROP TABLE pole_floods"));
        m_h->fx->database.database().exec(QStringLiteral("DROP TABLE poles"));
        AreaDetailScreen* broken = open(m_h->fx->exteriorId);
        QTRY_VERIFY(
            texts(broken, "area_message_page").contains(QStringLiteral("This area could not be loaded.")));
        QVERIFY(savePicture(QStringLiteral("area_load_failed.png")));
        QTest::mouseClick(broken->findChild<QWidget*>(QStringLiteral("area_back")), Qt::LeftButton);
        // The first page and the message page opened before remain; only the failed one was taken
        // off.
        QCOMPARE(m_h->navigator->depth(), 2);
    }
};

QTEST_MAIN(TestAreaScreen)
#include "tst_areascreen.moc"
