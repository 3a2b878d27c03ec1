/*
 * Drives the pole editor with real key presses, clicks and wheel turns and checks what comes out
 * in its widgets, its controller, the route result and the stored rows. Qt Test runs init and
 * cleanup around each test and data row, so the database, navigator, window and fakes in the
 * harness start fresh. A test seeds its rows first, because the editor reads them as it opens,
 * then calls open() and usually waits for the FadeInOnMount reveal before it acts. Dialogs are
 * answered through setModalResponder, and pushes and label readings are timed through the
 * harness's fakes. Many tests also write pictures to the output folder, which are not compared
 * with a reference here.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>
#include <QtTest>

#include "core/photos/PhotoFiles.h"
#include "core/providers/ProviderContainer.h"
#include "core/records/EditorRules.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/CurrentCompany.h"
#include "screens/pole/AssignFixturesSheet.h"
#include "screens/pole/AssignedFixtureCard.h"
#include "screens/pole/PoleEditorScreen.h"
#include "screens/pole/PoleFloodRow.h"
#include "screens/pole/PolePhotosSection.h"
#include "support/FocusWalk.h"
#include "support/VisibleTexts.h"
#include "support/model/ModelSamples.h"
#include "support/screens/ScreenHarness.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakeSyncEngine.h"
#include "support/services/GatedImageAnalysis.h"
#include "ui/editor/MultiSelectChipGroup.h"
#include "ui/editor/NumberInput.h"
#include "ui/editor/SelectableChip.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/overlays/Overlays.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/photos/PhotoTile.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/AppBar.h"
#include "ui/widgets/FadeInOnMount.h"
#include "ui/widgets/PlainLabel.h"

using Text = PoleEditorController::Text;

// Raw screen and widget pointers in the tests point into the harness held by m_h, so none may be
// kept past cleanup or a second makeHarness call. Helpers that check with QVERIFY or QCOMPARE
// return from themselves when a check fails; the failure is recorded, but the calling test runs
// on.
class TestPoleEditorScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenHarness> m_h;
    // Result of the route that open() pushed last; pages a test pushes straight through the
    // navigator do not land here. It is done once that editor closes, and its value then tells the
    // two endings apart: true after a save, an invalid QVariant when the editor was closed without
    // one.
    std::shared_ptr<RouteResult> m_result;

    // Zero transition values keep page changes from animating in most tests; a test about what
    // happens during a fade calls this again with its own values, which replaces the harness init
    // made. The pole route builds the real screen, while the fixture route is a stub page, so
    // opening a fixture can be checked without its editor.
    void makeHarness(NavigatorOptions transitions = {0, 0})
    {
        m_h = std::make_unique<ScreenHarness>(ScreenHarness::Options{.window = {720, 900},
            .routes = {{AppRoutes::pole, RouteTransition::FadeSlide, &PoleEditorScreen::build},
                ScreenHarness::stubRoute(AppRoutes::fixture)},
            .transitions = transitions});
        // The focus, layout and picture checks need a window that is on screen. When this fails
        // during init, Qt Test records the failure and does not run the test's body.
        QVERIFY(QTest::qWaitForWindowExposed(m_h->window.get()));
    }

    // Pushes the editor for audit-1's exterior area. No poleId means a new pole, and cloud is true
    // in the tests about shared or team audits. The page is read back from the navigator right
    // after the push, and the cast gives null if something other than the pole editor ended up on
    // top.
    PoleEditorScreen* open(const std::optional<QString>& poleId, bool cloud = false)
    {
        m_result = m_h->navigator->pushPage(
            AppRoutes::poleLocation(QStringLiteral("audit-1"), m_h->fx->exteriorId, poleId, cloud));
        return qobject_cast<PoleEditorScreen*>(m_h->navigator->currentPage());
    }

    // Finds by object name but skips what is hidden inside the screen, so a null result means "not
    // shown", whether the widget was hidden or not created. Tests lean on this for absence checks
    // such as !find(...). Use findChild instead where a hidden widget has to be examined.
    // isVisibleTo looks no higher than the screen, so it holds even while the page itself is not
    // yet visible.
    template <typename T> T* find(PoleEditorScreen* screen, const QString& name)
    {
        for (T* w : screen->findChildren<T*>(name)) {
            if (w->isVisibleTo(screen)) {
                return w;
            }
        }
        return nullptr;
    }

    // Lets running animations finish before the grab, so a picture does not catch a half-faded
    // state. The result is that of QPixmap::save, and callers wrap it in QVERIFY, so an output
    // folder that cannot be written fails the test. The widget must not be null.
    // VORDA_TEST_OUTPUT_DIR has to expand to a string literal, since it is joined to "/" at
    // compile time.
    bool save(const QString& name, QWidget* widget)
    {
        ScreenHarness::settleAnimations(*widget);
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        return widget->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/") + name);
    }

    // A stored pole with two floods (with settings away from the defaults) and two assigned fixtures.
    Pole seedPole()
    {
        // Height and width are whole numbers here but come back in the fields as "25.0" and "6.0".
        // The square shape makes the form show Width where a new pole shows Circumference, and
        // steel is the material the wheel test expects to find untouched.
        Pole p{.areaId = m_h->fx->exteriorId,
            .spaceName = QStringLiteral("North Yard"),
            .material = PoleMaterial::steel,
            .shape = PoleShape::square,
            .width = 6,
            .height = 25.0,
            .headsPerPole = 2,
            .headWattage = 150,
            .quantity = 2};
        // The option "other" goes with the custom text on the next line; the stored-pole test
        // reads "Davit arm" back from the custom mounting field.
        p.poleMountingOptions = {PoleMountingOption::tenon, PoleMountingOption::other};
        p.customPoleMountingOption = QStringLiteral("Davit arm");
        // One sensor, so that the form's heading reads "Sensors (1)".
        p.headSensors = {SensorType::daylight};
        p.isTapered = true;
        p.bottomCircumference = QStringLiteral("24\"");
        p.hasPhotocell = true;
        // Markup and non-Latin characters, to show that the notes are handled as plain text: the
        // field has to give back exactly this string, tags included.
        p.notes = QStringLiteral("<b>Leaning</b> north 電柱");
        p.floodsPerPole = 2;
        // The pole goes in before its floods and fixtures, which refer to it by p.id.
        m_h->fx->poles.insertPole(p);
        PoleFloodRepository floods(m_h->fx->queue);
        // Only technology and wattage are given, and the row's summary is expected to read "Metal
        // Halide • 277V • 4000K", so voltage and colour temperature come from the defaults. The
        // second flood sets just its voltage and reads "LED • Other • 4000K". It has no wattage,
        // which floodRowsFollowTheirFlood relies on when it types into that field.
        floods.insertFlood(
            PoleFlood{.poleId = p.id, .technology = PoleLightTechnology::metalHalide, .wattage = 400});
        floods.insertFlood(PoleFlood{
            .poleId = p.id, .voltage = PoleVoltage::other, .customVoltage = QStringLiteral("440V")});
        // Two assigned fixtures, the least that lets the tests remove one and see the focus and
        // the assignment carry on with the other.
        for (const char* room : {"Gate light", "Sign"}) {
            Fixture f = samples::wallPack(m_h->fx->exteriorId, QString::fromUtf8(room));
            f.poleId = p.id;
            m_h->fx->fixtures.insertFixture(f);
        }
        return p;
    }

    // audit-1 as the team audit of another device, without a live session: view-only here.
    Project makeTeamAuditOfSam(bool teamMayEdit)
    {
        // Call this before open(), so that the editor meets the changed project row. teamMayEdit
        // is the owner's permission and does not unlock the form by itself:
        // theFormFollowsWhoMaySave passes true and still finds the form locked until a session
        // starts. The optional is dereferenced unchecked, so audit-1 has to exist in the harness
        // data. The returned copy can be altered and sent as a live update.
        Project p = *m_h->fx->database.projectById(QStringLiteral("audit-1"));
        p.deviceId = QStringLiteral("Sam_dev9");
        p.creatorUserId = QStringLiteral("cu-9");
        p.creatorName = QStringLiteral("Demo Member 1");
        p.allowTeamEditing = teamMayEdit;
        p.isCollaborationActive = false;
        m_h->fx->projects->updateProjectRow(p);
        return p;
    }

    // A real picture, so the rendered tiles show something a person can tell apart.
    QString picture(const QString& name, QColor color) { return m_h->pickablePhoto(name, color); }

    // Presses by keyboard: the focus comes first, with the reason Tab would give, then Space.
    // Passing the result of find() here also asserts that the widget is shown, since a null would
    // crash the test.
    void press(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        QTest::keyClick(widget, Qt::Key_Space);
    }

    // Opens the flood rows that exist at the moment of the call, so it has to come after open(); a
    // flood added later keeps its own state. Nothing but flood rows is touched.
    void expandEverything(PoleEditorScreen* screen)
    {
        for (PoleFloodRow* row : screen->findChildren<PoleFloodRow*>()) {
            row->setExpanded(true);
        }
    }

    // Presses Tab from `from` until the focus reaches `to`, and gives the object names of the widgets
    // the focus stopped at (a widget with two stops is named twice), with their places in `body`.
    QList<std::pair<QString, QRect>> tabFrom(QWidget* from, const QString& to, QWidget* body)
    {
        // The first entry is `from` itself. The last one is `to` if it was reached, so callers
        // compare the last name to learn whether the walk arrived.
        QList<std::pair<QString, QRect>> stops;
        from->setFocus(Qt::TabFocusReason);
        // The limit ends the walk if `to` is not in the tab chain, where Tab would otherwise
        // circle without end. The key goes to whatever has the focus now, not to `from`, because
        // widgets with several inner stops handle Tab themselves.
        for (int i = 0; i < 300; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (!at) {
                break;
            }
            stops.append({at->objectName(), QRect(at->mapTo(body, QPoint(0, 0)), at->size())});
            if (at->objectName() == to) {
                break;
            }
            QTest::keyClick(at, Qt::Key_Tab);
        }
        return stops;
    }

private Q_SLOTS:
    // Runs once, before the first init, so the application-wide preparation is in place when the
    // first harness is built.
    void initTestCase() { ScreenHarness::prepareApplication(); }

    void init() { makeHarness(); }

    // Destroying the harness takes its window and pages with it, so a page left open by one test
    // cannot receive events in the next.
    void cleanup() { m_h.reset(); }

    // Covers the whole way of a new pole: the sections shown at first, the filtering of typed
    // characters, the step to the next field on Tab and the save by shortcut.
    void aNewPoleRendersAndSaves()
    {
        PoleEditorScreen* screen = open(std::nullopt);
        QVERIFY(screen);
        // The content fades in after mounting. QTRY_VERIFY keeps the event loop turning until the
        // reveal, which a plain check would not do.
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        // The list is searched for whole texts, not parts of them, so "Width" would not be
        // satisfied by a longer label that contains it. A new pole shows Circumference and no
        // Width; the square pole from seedPole shows the reverse.
        const QStringList texts = visibleTexts(screen);
        for (const char* expected : {"Add Pole", "Save as Template", "Save Pole", "Documentation Photos",
                 "Pole ID#", "Location", "Area / Space *", "Pole Specs", "Pole Material", "Circumference",
                 "Pole Mounting", "Straight Arm", "Pole Heads", "Emergency", "Sensors", "Pole Floods",
                 "No floods added", "Add Flood", "Base", "Condition", "Photocells", "Assigned Fixtures",
                 "No fixtures assigned to this pole", "Assign", "Notes"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        }
        QVERIFY(!texts.contains(QStringLiteral("Width")));
        QCOMPARE(find<QLineEdit>(screen, QStringLiteral("pole_form_space"))->text(), QStringLiteral("North"));
        QVERIFY(save(QStringLiteral("pole_editor_new.png"), m_h->window.get()));
        QVERIFY(save(QStringLiteral("pole_editor_new_full.png"),
            screen->findChild<QWidget*>(QStringLiteral("pole_form_body"))));

        // By keyboard: type the height, Tab on, save.
        QLineEdit* height = find<QLineEdit>(screen, QStringLiteral("pole_form_height"));
        height->setFocus(Qt::TabFocusReason);
        // The "a" is refused as its own keystroke and the rest goes on being accepted: 2, then 25,
        // then "25." and finally 25.5.
        QTest::keyClicks(height, QStringLiteral("2a5.5"));
        QCOMPARE(height->text(), QStringLiteral("25.5"));
        QCOMPARE(screen->controller()->text(Text::height), QStringLiteral("25.5"));
        QTest::keyClick(height, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
            find<QLineEdit>(screen, QStringLiteral("pole_form_mounting_height")));
        // The shortcut is sent to the focused field rather than to the screen, so this also shows
        // that a text field does not swallow Ctrl+S.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(m_result->isDone());
        QCOMPARE(m_result->value(), QVariant(true));
        const QList<Pole> poles = m_h->fx->database.polesOfArea(m_h->fx->exteriorId);
        // The area may hold other poles, hence the search instead of a count. Comparing doubles
        // with == is exact here because 25.5 has an exact binary form.
        QVERIFY(std::any_of(poles.begin(), poles.end(), [](const Pole& p) { return p.height == 25.5; }));
    }

    // A number field takes only what it can store as typed: a keystroke or a paste it cannot is refused
    // whole, with a message at the field, never filtered into another number (a pasted "12,5" became
    // 125) or cut to fit; the field and the saved value are the same digits.
    void aNumberFieldRefusesWhatItCannotStore_data()
    {
        // A row names the field, what is typed into it, what is pasted after that, the text that
        // must remain and the message that must appear. An empty "kept" marks a row in which
        // nothing was accepted, and such a row ends before the save.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("message");
        const QString digits = QStringLiteral("Whole numbers only: digits 0-9");
        const QString decimal = QStringLiteral("Numbers only: digits and one point");
        QTest::newRow("height, letter last") << "pole_form_height"
                                             << "25a"
                                             << ""
                                             << "25" << decimal;
        QTest::newRow("height, comma last") << "pole_form_height"
                                            << "25,"
                                            << ""
                                            << "25" << decimal;
        // Just the second point is refused, as a single keystroke. The 1 typed after it is still
        // taken and joins the decimals, which gives 2.51.
        QTest::newRow("height, second point") << "pole_form_height"
                                              << "2.5.1"
                                              << ""
                                              << "2.51" << decimal;
        QTest::newRow("quantity, point last") << "pole_form_quantity"
                                              << "3."
                                              << ""
                                              << "3" << digits;
        QTest::newRow("wattage, unit last") << "pole_form_wattage"
                                            << "150W"
                                            << ""
                                            << "150" << decimal;
        // Unlike typing, a paste stands or falls as one piece: "12,5" leaves the field empty
        // instead of leaving 12 or 125.
        QTest::newRow("wattage, pasted with a comma") << "pole_form_wattage"
                                                      << ""
                                                      << "12,5"
                                                      << "" << decimal;
        // With 4 already in the field, taking just the digits of "00 W" would make 400. The whole
        // paste is refused and the 4 stays.
        QTest::newRow("wattage, pasted with a blank") << "pole_form_wattage"
                                                      << "4"
                                                      << "00 W"
                                                      << "4" << decimal;
        // 2147483647 is the largest 32-bit signed integer. The first ten digits fit, and the
        // eleventh would exceed it, so that one keystroke is refused and the ten stay.
        QTest::newRow("quantity, more than it keeps")
            << "pole_form_quantity"
            << "21474836470"
            << ""
            << "2147483647" << QStringLiteral("Too many digits to keep");
        // Sixteen digits are one more than the fifteen a double is sure to keep unchanged, so the
        // stored number could differ from the typed one. Being a paste, it is refused whole and
        // the field stays empty.
        QTest::newRow("height, sixteen digits") << "pole_form_height"
                                                << ""
                                                << "1234567890123456"
                                                << "" << QStringLiteral("Too many digits to keep");
    }
    void aNumberFieldRefusesWhatItCannotStore()
    {
        // Checks the refusal at the field first and then, for rows that kept something, that the
        // save stores the same digits the field shows.
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QFETCH(QString, message);
        PoleEditorScreen* screen = open(std::nullopt);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        QLineEdit* edit = find<QLineEdit>(screen, field);
        // The expected texts count on the field being empty before the typing starts; a new pole's
        // quantity, for one, is not empty when the editor opens.
        ScreenHarness::retype(edit, typed, pasted);
        QCOMPARE(edit->text(), kept);
        QTRY_COMPARE(numberRefusalOf(edit), message);
        if (kept.isEmpty()) {
            return;
        }
        QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(m_result->isDone());
        QCOMPARE(m_result->value(), QVariant(true));
        // The controller has to know the id of the pole it just stored, although the editor was
        // opened without one.
        const Pole saved = *m_h->fx->database.poleById(*screen->controller()->poleId());
        // The two decimal fields go through decimalText and the quantity is formatted as an
        // integer, so that the three can be compared as text in one place.
        const QString stored = field == QLatin1String("pole_form_height") ? decimalText(saved.height)
            : field == QLatin1String("pole_form_wattage")                 ? decimalText(saved.headWattage)
                                                                          : QString::number(saved.quantity);
        // decimalText writes a whole number with ".0", which was not typed, so that ending is cut
        // off: "25.0" becomes "25", while "2.51" and the quantity "3" are left as they are.
        QCOMPARE(stored.chopped(stored.endsWith(QLatin1String(".0")) ? 2 : 0), kept);
    }

    // The floating Save reached by Tab from the last field saves on each key a keyboard user presses a
    // button with (outside a dialog a push button took Space only).
    void theFloatingSaveTakesEnterAndSpace_data()
    {
        // Qt gives Return on the main keys and Enter on the keypad separate key codes, so a button
        // that handles one of them does not thereby handle the other.
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << static_cast<int>(Qt::Key_Return);
        QTest::newRow("Enter") << static_cast<int>(Qt::Key_Enter);
        QTest::newRow("Space") << static_cast<int>(Qt::Key_Space);
    }

    void theFloatingSaveTakesEnterAndSpace()
    {
        QFETCH(int, key);
        const Pole p = seedPole();
        PoleEditorScreen* screen = open(p.id);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        auto* notes = find<QPlainTextEdit>(screen, QStringLiteral("pole_form_notes"));
        notes->setFocus(Qt::TabFocusReason);
        // Moves the cursor behind the stored notes, so the typed text is appended and the check at
        // the end can expect the old notes plus " checked".
        QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(notes, QStringLiteral(" checked"));
        // Tab has to leave the text area and not insert a tab character. If it were inserted, both
        // the focus check and the stored notes would differ.
        QTest::keyClick(notes, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), find<QPushButton>(screen, QStringLiteral("pole_form_save")));
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
        QTRY_VERIFY(m_result->isDone());
        QCOMPARE(m_result->value(), QVariant(true));
        QCOMPARE(m_h->fx->database.poleById(p.id)->notes, *p.notes + QStringLiteral(" checked"));
    }

    // The app bar leads with a close button, though a page lies below: it closes the editor without a result.
    void theAppBarClosesTheEditor()
    {
        // Opened without input, so nothing stands between the click and the close. A depth of 1
        // afterwards shows that just the editor was taken off the page below it.
        PoleEditorScreen* screen = open(std::nullopt);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        auto* close = find<QToolButton>(screen, QStringLiteral("pole_form_close"));
        QVERIFY(close);
        QCOMPARE(close->text(), AppFonts::iconText(AppIcons::close));
        QCOMPARE(close->toolTip(), QStringLiteral("Close"));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(m_result->isDone());
        QVERIFY(!m_result->value().isValid());
        QCOMPARE(m_h->navigator->depth(), 1);
    }

    // With the mouse at any scroll position, no field, switch or flood control lies under the floating
    // Save, where a click meant for it would save instead.
    void nothingOfTheFormLiesUnderTheFloatingSave()
    {
        // Scrolls the form from top to bottom in steps and, at each stop, compares the visible
        // part of its focusable widgets with the rectangle of the Save button. The flood rows are
        // opened first, so that their fields are part of the check.
        PoleEditorScreen* screen = open(seedPole().id);
        expandEverything(screen);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        QWidget* window = m_h->window.get();
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("pole_form_scroll"));
        const QWidget* saveButton = find<QPushButton>(screen, QStringLiteral("pole_form_save"));
        // Taken once before the loop, in window coordinates, because the button floats and does
        // not move with the form.
        const QRect button(saveButton->mapTo(window, QPoint(0, 0)), saveButton->size());
        QScrollBar* bar = scroll->verticalScrollBar();
        // Without something to scroll, the loop would look at one position and prove little.
        QVERIFY(bar->maximum() > 0);
        QStringList covered;
        // The extra 19 makes sure the bottom is checked when the maximum is not a multiple of 20,
        // since setValue clamps to the range. With a maximum of 410 the last steps are 400 and
        // 420, and the latter lands on 410; with 400 the loop ends at 400.
        for (int y = 0; y <= bar->maximum() + 19; y += 20) {
            bar->setValue(y);
            const QRect view(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
            for (const QWidget* w : scroll->widget()->findChildren<QWidget*>()) {
                // Widgets without a focus policy, such as labels, may pass under the button: no
                // click is meant for them.
                if (!w->isVisibleTo(screen) || w->focusPolicy() == Qt::NoFocus)
                    continue;
                // Cut to the viewport first, because a widget scrolled partly out of view can
                // overlap the button by its coordinates without being seen or clickable there.
                if (QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersected(view).intersects(button))
                    covered << QStringLiteral("%1@%2").arg(w->objectName()).arg(bar->value());
            }
        }
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(u' ')));
        QVERIFY(save(QStringLiteral("pole_editor_save_band.png"), window));
    }

    // A shared audit's save closes the editor on the stored pole at once, however long its push hangs;
    // the push runs behind it from the queue.
    void aSharedSaveClosesWithoutWaitingForThePush()
    {
        // The push is set to 20 seconds against a limit of one second for the close, so an editor
        // that waited for the push could not pass.
        const Pole p = seedPole();
        m_h->engine->runTime = std::chrono::seconds(20);
        PoleEditorScreen* screen = open(p.id, true);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        QVERIFY(!screen->controller()->isReadOnly());
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(find<QPushButton>(screen, QStringLiteral("pole_form_save")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_result->isDone(), 1000);
        // The try macro polls and may notice the close a little late, so the elapsed time is
        // checked against the limit as well.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_result->value(), QVariant(true));
        // The push was started once, and the queue still holds the pole's upsert, so closing early
        // has not lost the work that remains.
        QCOMPARE(m_h->engine->runs, 1);
        QCOMPARE(m_h->fx->database.poleById(p.id)->notes, p.notes);
        QVERIFY(m_h->fx->syncEntries().contains(QStringLiteral("poles:upsert:") + p.id));
    }

    // Leaving while the push of a stored save runs still tells the area screen the pole was saved, or
    // it would not reload and the new pole would be missing from its list.
    void leavingDuringThePushReportsTheSave_data() { ScreenHarness::addLeaveRows(); }
    // The close button normally ends the editor without a result, as theAppBarClosesTheEditor
    // shows. Here a save is already under way when the editor is left, and both ways of leaving
    // have to report true.
    void leavingDuringThePushReportsTheSave()
    {
        QFETCH(bool, byEscape);
        m_h->engine->runTime = std::chrono::milliseconds(1500);
        const qsizetype before = m_h->fx->database.polesOfArea(m_h->fx->exteriorId).size();
        PoleEditorScreen* screen = open(std::nullopt, true);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        QTest::mouseClick(find<QPushButton>(screen, QStringLiteral("pole_form_save")), Qt::LeftButton);
        // Checked directly after the click, with no event loop in between. It proves that the
        // leaving below really happens during the save and not after it.
        QVERIFY(screen->controller()->isSaving());
        // Leaves either by Escape or by the app bar's tool button, depending on the data row.
        m_h->leave(byEscape,
            screen->findChild<AppBar*>(QStringLiteral("pole_form_app_bar"))->findChild<QToolButton*>());
        QTRY_VERIFY(m_result->isDone());
        QCOMPARE(m_result->value(), QVariant(true));
        QCOMPARE(m_h->fx->database.polesOfArea(m_h->fx->exteriorId).size(), before + 1);
    }

    // A push that ends while the closed editor is still fading out must not close the page beneath it.
    void aPushEndingAfterTheEditorWasLeftClosesNothingElse()
    {
        // Replaces the harness from init by one with real transitions. Both values are well above
        // the 60 ms push set next, so the push can end while the editor's fade is still running.
        makeHarness({200, 180});
        m_h->engine->runTime = std::chrono::milliseconds(60);
        // Puts a page between the base page and the editor. The stack is then base, fixture,
        // editor: closing the editor leaves a depth of 2, and a wrong second close would show as
        // 1.
        m_h->navigator->pushPage(AppRoutes::fixtureLocation(
            QStringLiteral("audit-1"), m_h->fx->exteriorId, QStringLiteral("f1"), false));
        QTRY_VERIFY(!m_h->navigator->isAnimating());
        PoleEditorScreen* screen = open(std::nullopt, true);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        QTest::mouseClick(find<QPushButton>(screen, QStringLiteral("pole_form_save")), Qt::LeftButton);
        // The editor closes on the save; the push ends behind it.
        QTRY_VERIFY(m_result->isDone());
        QCOMPARE(m_result->value(), QVariant(true));
        QTRY_COMPARE(m_h->engine->runs, 1);
        QTRY_VERIFY(!m_h->navigator->isAnimating());
        // A short extra wait after push and fade have both ended, so that a late close would have
        // happened before the depth is read.
        QTest::qWait(100);
        QCOMPARE(m_h->navigator->depth(), 2);
    }

    // The two checked fields show their messages under them and nothing is written; mended, the pole saves.
    void blankRequiredFieldsShowTheirMessages()
    {
        // Walks a refused save and then a good one in the same editor, counting the area's poles
        // to show that the first wrote nothing and the second added exactly one.
        const qsizetype before = m_h->fx->database.polesOfArea(m_h->fx->exteriorId).size();
        PoleEditorScreen* screen = open(std::nullopt);
        auto* space = find<QLineEdit>(screen, QStringLiteral("pole_form_space"));
        auto* quantity = find<QLineEdit>(screen, QStringLiteral("pole_form_quantity"));
        const auto clear = [](QLineEdit* edit) {
            edit->setFocus(Qt::TabFocusReason);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Backspace);
        };
        clear(space);
        // Blanks alone count as no name, so the field must still report Required. The quantity 0
        // is a number the field accepts when typed, but the save refuses it with "Min 1".
        QTest::keyClicks(space, QStringLiteral("   "));
        clear(quantity);
        QTest::keyClicks(quantity, QStringLiteral("0"));
        // The messages belong to the save attempt: bad input alone has not brought one up yet.
        QVERIFY(!find<PlainLabel>(screen, QStringLiteral("pole_form_space_error")));
        QTest::keyClick(quantity, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(find<PlainLabel>(screen, QStringLiteral("pole_form_space_error")));
        QCOMPARE(find<PlainLabel>(screen, QStringLiteral("pole_form_space_error"))->fullText(),
            QStringLiteral("Required"));
        QCOMPARE(find<PlainLabel>(screen, QStringLiteral("pole_form_quantity_error"))->fullText(),
            QStringLiteral("Min 1"));
        QVERIFY(!m_result->isDone());
        QCOMPARE(m_h->fx->database.polesOfArea(m_h->fx->exteriorId).size(), before);
        QVERIFY(save(QStringLiteral("pole_editor_required.png"),
            screen->findChild<QWidget*>(QStringLiteral("pole_section_location"))));
        // The same widgets are used again, which shows that a refused save leaves the form open
        // and editable and that mended fields no longer block it.
        clear(space);
        QTest::keyClicks(space, QStringLiteral("Yard"));
        clear(quantity);
        QTest::keyClicks(quantity, QStringLiteral("2"));
        QTest::keyClick(quantity, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(m_result->isDone());
        QCOMPARE(m_h->fx->database.polesOfArea(m_h->fx->exteriorId).size(), before + 1);
    }

    // Save pressed far down the form with a refused field above: the form scrolls to the first refused
    // field from the top, gives it the focus and says why, rather than doing nothing visible.
    void aRefusedSaveShowsTheFirstInvalidField_data()
    {
        // With both fields empty, the space field is the one to be shown, because it stands above
        // the quantity in the form. The message joins the field's label with its error, as in
        // "Pole Quantity: Min 1"; an emptied quantity gives the same error as a 0.
        QTest::addColumn<bool>("spaceToo");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("why");
        QTest::newRow("quantity only") << false << "pole_form_quantity"
                                       << "Not saved: Pole Quantity: Min 1";
        QTest::newRow("space and quantity") << true << "pole_form_space"
                                            << "Not saved: Area / Space: Required";
    }
    void aRefusedSaveShowsTheFirstInvalidField()
    {
        QFETCH(bool, spaceToo);
        QFETCH(QString, first);
        QFETCH(QString, why);
        PoleEditorScreen* screen = open(std::nullopt);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        // The fields are emptied bottom first, so the order in which they became invalid cannot be
        // what makes the space field the first one reported.
        for (const char* name : {"pole_form_quantity", "pole_form_space"}) {
            if (!spaceToo && QLatin1String(name) == QLatin1String("pole_form_space")) {
                continue;
            }
            QLineEdit* edit = find<QLineEdit>(screen, QString::fromLatin1(name));
            edit->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        auto* notes = find<QPlainTextEdit>(screen, QStringLiteral("pole_form_notes"));
        notes->setFocus(Qt::TabFocusReason);
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("pole_form_scroll"));
        scroll->ensureWidgetVisible(notes);
        QLineEdit* invalid = find<QLineEdit>(screen, first);
        // A precondition: the invalid field must be out of view before the click, or the same
        // check after the save would pass without any scrolling.
        QVERIFY(!scroll->viewport()->rect().contains(
            QRect(invalid->mapTo(scroll->viewport(), QPoint()), invalid->size())));
        QTest::mouseClick(find<QPushButton>(screen, QStringLiteral("pole_form_save")), Qt::LeftButton);
        QTRY_VERIFY(invalid->hasFocus());
        QVERIFY(scroll->viewport()->rect().contains(
            QRect(invalid->mapTo(scroll->viewport(), QPoint()), invalid->size())));
        QTRY_COMPARE(SnackBarHost::of(m_h->window.get())->currentText(), why);
        QVERIFY(save(QStringLiteral("pole_editor_refused_save.png"), m_h->window.get()));
        QVERIFY(!m_result->isDone());
    }

    // Emptying the space field opens every space name under it; a click on Pole Quantity then goes to
    // Pole Quantity, and what is typed next lands there, not in the space field.
    void aClickBesideTheSpaceSuggestionsReachesTheQuantity()
    {
        // The suggestion list is a popup that covers part of the form and receives the mouse while
        // it is open, so a click beside it has to be handed on to the field that was aimed at.
        PoleEditorScreen* screen = open(std::nullopt);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        QLineEdit* space = find<QLineEdit>(screen, QStringLiteral("pole_form_space"));
        QLineEdit* quantity = find<QLineEdit>(screen, QStringLiteral("pole_form_quantity"));
        space->setFocus(Qt::TabFocusReason);
        space->selectAll();
        QTest::keyClick(space, Qt::Key_Backspace);
        QAbstractItemView* list = space->completer()->popup();
        QTRY_VERIFY(list->isVisible());
        QVERIFY(save(QStringLiteral("pole_editor_space_suggestions.png"), m_h->window.get()));
        const QString panelFault
            = ScreenHarness::suggestionPanelFault(list, QStringLiteral("pole_space_suggestions.png"));
        QVERIFY2(panelFault.isEmpty(), qPrintable(panelFault));
        // A point inside the quantity field, 8 pixels from its right edge and halfway down.
        const QPoint aimed = quantity->mapToGlobal(QPoint(quantity->width() - 8, quantity->height() / 2));
        // Sent to the popup in the popup's own coordinates, because an open popup is what gets
        // mouse events, even for points outside it.
        QTest::mouseClick(list, Qt::LeftButton, {}, list->mapFromGlobal(aimed));
        QTRY_VERIFY(quantity->hasFocus());
        // End puts the cursor behind the digit already there and drops a selection, so the typed 0
        // turns 1 into 10 wherever the click left the cursor. The 0 must not appear in the space
        // field, which stays empty.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0"));
        QCOMPARE(quantity->text(), QStringLiteral("10"));
        QCOMPARE(space->text(), QString());
        QCOMPARE(screen->controller()->text(Text::spaceName), QString());
    }

    // The label card and the photo row by keyboard: take a label photo, see it read, edit and clear its part
    // number, pick three photos, look at one, remove one, save.
    void photosAreTakenReadAndRemoved()
    {
        // Runs through the photo section in one go with the pickers, the dialogs and the image
        // analysis replaced. The analysis holds a reading back until it is released, which lets
        // the state during the reading be checked.
        PoleEditorScreen* screen = open(std::nullopt);
        PoleEditorController* c = screen->controller();
        const QString label = picture(QStringLiteral("LABEL"), QColor(0x33, 0x66, 0x99));
        const QStringList picks{picture(QStringLiteral("ONE"), QColor(0x99, 0x33, 0x33)),
            picture(QStringLiteral("TWO"), QColor(0x33, 0x99, 0x33)),
            picture(QStringLiteral("THREE"), QColor(0x66, 0x33, 0x99))};
        // The label card gets its photo from the camera and the photo row from the gallery. The
        // label's gallery returns nothing, so a mix-up of the two sources would show as a missing
        // photo.
        PhotoSources labelSources;
        labelSources.capture = [label](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return label; };
        labelSources.pick = [](QWidget*) { return QStringList(); };
        PhotoSources rowSources;
        rowSources.pick = [picks](QWidget*) { return picks; };
        screen->photos()->setPhotoSources(labelSources, rowSources);
        QStringList modals;
        QString typed = QStringLiteral("typed ");
        // Notes the name of each dialog and answers it at once. An engaged optional is the
        // dialog's result, even when it holds an empty QVariant, as for the photo preview;
        // std::nullopt, used in other tests, leaves the dialog on screen instead.
        setModalResponder([&](QWidget* content) -> std::optional<QVariant> {
            modals.append(content->objectName());
            if (content->objectName() == u"pole_label_photo_sources") {
                return QVariant(int(PhotoSource::camera));
            }
            if (content->objectName() == u"pole_photo_sources") {
                return QVariant(int(PhotoSource::gallery));
            }
            if (content->objectName() == u"pole_part_number_dialog") {
                return QVariant(typed);
            }
            return QVariant();
        });
        // Without a label photo there is no part number strip; it comes and goes together with the
        // photo.
        QVERIFY(!find<QWidget>(screen, QStringLiteral("pole_part_number")));
        QCOMPARE(
            find<PlainLabel>(screen, QStringLiteral("pole_photo_count"))->fullText(), QStringLiteral("0"));

        press(find<QWidget>(screen, QStringLiteral("pole_label_add")));
        QTRY_VERIFY(c->isAnalyzingLabel());
        QVERIFY(!find<QWidget>(screen, QStringLiteral("pole_label_add")));
        QVERIFY(find<QWidget>(screen, QStringLiteral("pole_label_photo")));
        // The form keeps the path of a copy in the documents folder, not of the picked file, and
        // that copy is what the analysis is asked to read. The path is also used at the end to
        // find the saved pole.
        const QString stored = *c->form().polePhotoUrl;
        QVERIFY(stored.startsWith(QDir(m_h->documentsFolder()).absolutePath() + QStringLiteral("/pole_")));
        QCOMPARE(m_h->analysis->asked, QStringList{stored});
        QCOMPARE(find<PlainLabel>(screen, QStringLiteral("pole_part_number_text"))->fullText(),
            QStringLiteral("Analyzing image..."));
        // While the reading runs the strip does not open the dialog.
        press(find<QWidget>(screen, QStringLiteral("pole_part_number")));
        QVERIFY(!modals.contains(QStringLiteral("pole_part_number_dialog")));
        PartNumbers read;
        read.partNumber = QStringLiteral("LX-400");
        read.manufacturer = QStringLiteral("Acme");
        // The answer has to be in place before the release, since releasing lets the waiting
        // reading finish. A release without an answer is a reading that found nothing, which the
        // next test uses.
        m_h->analysis->answers.insert(stored, read);
        m_h->analysis->release(stored);
        QTRY_VERIFY(!c->isAnalyzingLabel());
        QCOMPARE(find<PlainLabel>(screen, QStringLiteral("pole_part_number_text"))->fullText(),
            QStringLiteral("P/N: LX-400 | Acme"));
        QVERIFY(find<QPushButton>(screen, QStringLiteral("pole_part_number_clear")));

        press(find<QWidget>(screen, QStringLiteral("pole_add_photo")));
        QTRY_COMPARE(c->form().photoUrls.size(), 3);
        QCOMPARE(
            find<PlainLabel>(screen, QStringLiteral("pole_photo_count"))->fullText(), QStringLiteral("3"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(find<QWidget>(screen, QStringLiteral("pole_photo_%1").arg(i)));
        }
        // Tiles load their pictures in the background, so each gets time to reach the loaded state
        // before the screen is grabbed.
        for (PhotoTile* tile : screen->findChildren<PhotoTile*>()) {
            QTRY_COMPARE(tile->shows(), PhotoTile::Shows::localImage);
        }
        QVERIFY(save(QStringLiteral("pole_editor_photos.png"), m_h->window.get()));

        // Enter on a photo opens the preview; its badge removes it, the others keep their order.
        press(find<QWidget>(screen, QStringLiteral("pole_photo_1"))
                  ->findChild<QWidget*>(QStringLiteral("photo_face")));
        QTRY_VERIFY(modals.contains(QStringLiteral("photo_preview")));
        // The list is copied before the removal, so that the expected result can be written by the
        // old positions: of 0, 1 and 2 the middle one goes.
        const QStringList three = c->form().photoUrls;
        // Tiles are named by position, so after the removal pole_photo_1 is the photo that was
        // third. The focus must be inside that tile, where the next press of a keyboard user goes
        // on.
        press(find<QWidget>(screen, QStringLiteral("pole_photo_1"))
                  ->findChild<QWidget*>(QStringLiteral("photo_remove")));
        QCOMPARE(c->form().photoUrls, (QStringList{three[0], three[2]}));
        QCOMPARE(
            find<PlainLabel>(screen, QStringLiteral("pole_photo_count"))->fullText(), QStringLiteral("2"));
        QVERIFY(QApplication::focusWidget()
            && find<QWidget>(screen, QStringLiteral("pole_photo_1"))
                   ->isAncestorOf(QApplication::focusWidget()));

        // The part number: typed text is kept as typed, the clear button removes it.
        press(find<QWidget>(screen, QStringLiteral("pole_part_number")));
        // The blank at the end of "typed " is still there: the dialog's text is taken over without
        // trimming.
        QTRY_COMPARE(c->form().polePartNumber, QStringLiteral("typed "));
        press(find<QPushButton>(screen, QStringLiteral("pole_part_number_clear")));
        QVERIFY(!c->form().polePartNumber);
        QCOMPARE(find<PlainLabel>(screen, QStringLiteral("pole_part_number_text"))->fullText(),
            QStringLiteral("Tap to add part number"));

        QTest::keyClick(screen, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(m_result->isDone());
        const QList<Pole> poles = m_h->fx->database.polesOfArea(m_h->fx->exteriorId);
        const auto saved = std::find_if(
            poles.begin(), poles.end(), [&](const Pole& p) { return p.polePhotoUrl == stored; });
        QVERIFY(saved != poles.end());
        QCOMPARE(saved->photoUrls, (QStringList{three[0], three[2]}));
        // The label photo and the two remaining photos make three uploads; the removed photo is
        // not among them.
        QCOMPARE(m_h->photos->pendingCount(), 3);
    }

    // A label is read once: a reading that finds nothing leaves the way to type the number and offers no
    // retry; removing the photo brings the Add tile back.
    void aLabelThatReadsNothingLeavesTheNumberToType()
    {
        // Here the label comes from the gallery, so this also covers the other source of the label
        // card.
        PoleEditorScreen* screen = open(std::nullopt);
        PoleEditorController* c = screen->controller();
        const QString label = picture(QStringLiteral("BLANK"), Qt::darkGray);
        PhotoSources sources;
        sources.pick = [label](QWidget*) { return QStringList{label}; };
        screen->photos()->setPhotoSources(sources, {});
        setModalResponder([](QWidget* content) -> std::optional<QVariant> {
            if (content->objectName() == u"pole_label_photo_sources") {
                return QVariant(int(PhotoSource::gallery));
            }
            return std::nullopt;
        });
        press(find<QWidget>(screen, QStringLiteral("pole_label_add")));
        QTRY_VERIFY(c->isAnalyzingLabel());
        // Released without an answer being set, so the reading ends empty-handed and the strip
        // goes back to its invitation to type.
        m_h->analysis->release(*c->form().polePhotoUrl);
        QTRY_VERIFY(!c->isAnalyzingLabel());
        QCOMPARE(find<PlainLabel>(screen, QStringLiteral("pole_part_number_text"))->fullText(),
            QStringLiteral("Tap to add part number"));
        QVERIFY(!find<QWidget>(screen, QStringLiteral("pole_label_retry")));
        QCOMPARE(m_h->analysis->asked.size(), 1);
        QVERIFY(save(QStringLiteral("pole_editor_label_nothing.png"),
            screen->findChild<QWidget*>(QStringLiteral("pole_label_card"))));
        press(find<QWidget>(screen, QStringLiteral("pole_label_photo"))
                  ->findChild<QWidget*>(QStringLiteral("photo_remove")));
        QVERIFY(!c->form().polePhotoUrl);
        QVERIFY(find<QWidget>(screen, QStringLiteral("pole_label_add")));
        QVERIFY(!find<QWidget>(screen, QStringLiteral("pole_part_number")));
        // The removed photo's tile had the focus; the Add tile that replaces it takes it over, so
        // a keyboard user is not thrown out of the card.
        QCOMPARE(QApplication::focusWidget(), find<QWidget>(screen, QStringLiteral("pole_label_add")));
    }

    void aStoredPoleRendersWithEverySectionOpen()
    {
        // Checks that what seedPole stored arrives in the form, both as visible texts and as field
        // values. The rows have to be opened first, because "Custom Voltage" belongs to the
        // details of the second flood.
        const Pole p = seedPole();
        PoleEditorScreen* screen = open(p.id);
        QVERIFY(screen);
        expandEverything(screen);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        const QStringList texts = visibleTexts(screen);
        for (const char* expected : {"Edit Pole", "Width", "Flood 1", "Flood 2",
                 "Metal Halide • 277V • 4000K", "LED • Other • 4000K", "Custom Voltage", "Gate light", "Sign",
                 "Wall Pack", "Sensors (1)", "Individual", "Circuit", "Other Damage"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        }
        QVERIFY(!texts.contains(QStringLiteral("Circumference")));
        QCOMPARE(find<QLineEdit>(screen, QStringLiteral("pole_form_custom_mounting"))->text(),
            QStringLiteral("Davit arm"));
        QCOMPARE(find<QLineEdit>(screen, QStringLiteral("pole_form_bottom_circumference"))->text(),
            QStringLiteral("24\""));
        QCOMPARE(find<QLineEdit>(screen, QStringLiteral("pole_form_height"))->text(), QStringLiteral("25.0"));
        QCOMPARE(find<QLineEdit>(screen, QStringLiteral("pole_form_width"))->text(), QStringLiteral("6.0"));
        QCOMPARE(find<QPlainTextEdit>(screen, QStringLiteral("pole_form_notes"))->toPlainText(), *p.notes);
        auto* mounting
            = screen->findChild<MultiSelectChipGroup*>(QStringLiteral("pole_form_mounting_options"));
        // Checks one stored option and one that was not stored, so a group that selected
        // everything or nothing would fail.
        QVERIFY(mounting->chip(PoleMountingOption::tenon)->isSelected());
        QVERIFY(!mounting->chip(PoleMountingOption::yoke)->isSelected());
        QVERIFY(save(QStringLiteral("pole_editor_existing.png"), m_h->window.get()));
        QVERIFY(save(QStringLiteral("pole_editor_existing_full.png"),
            screen->findChild<QWidget*>(QStringLiteral("pole_form_body"))));
    }

    // From a phone-wide window to a desktop one every section fits the width: nothing is cut at the right,
    // nothing scrolls sideways.
    void aNarrowWindowFitsEverySection_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("320") << 320;
        QTest::newRow("360") << 360;
        QTest::newRow("420") << 420;
        QTest::newRow("1280") << 1280;
    }

    void aNarrowWindowFitsEverySection()
    {
        // The window is resized before the editor is opened, so the form gets its first layout at
        // the width under test and not through a later resize.
        QFETCH(int, width);
        m_h->window->resize(width, 800);
        PoleEditorScreen* screen = open(seedPole().id);
        QVERIFY(screen);
        expandEverything(screen);
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("pole_form_scroll"));
        QTRY_VERIFY(scroll->isVisible());
        // Gives the layout time to settle after the rows were opened; the measurements below are
        // plain checks that do not wait.
        QTest::qWait(50);
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        // An empty text area shows its hint whole, wrapped as it is drawn ("Other Damage" was cut through
        // its second line at a phone's width).
        for (const char* name : {"pole_form_other_damage", "pole_form_notes"}) {
            auto* area = screen->findChild<QPlainTextEdit*>(QString::fromLatin1(name));
            QVERIFY2(area, name);
            // The hint is drawn in an empty area only, and the seeded notes are not empty.
            area->clear();
            const int margin = qCeil(area->document()->documentMargin());
            // Where the text area draws its hint: inside the viewport, below and right of the margin.
            const QRect room = area->viewport()->rect().adjusted(margin, margin, 0, 0);
            // Measures the hint wrapped at words to the width it has, in a rectangle far too tall
            // to limit it. The height that comes out is what the text needs, and it is then
            // compared with the room there is.
            const QRect hint = area->fontMetrics().boundingRect(
                QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, area->placeholderText());
            QVERIFY2(hint.height() <= room.height(),
                qPrintable(QStringLiteral("%1: hint %2 px high in %3 px")
                               .arg(QString::fromLatin1(name))
                               .arg(hint.height())
                               .arg(room.height())));
        }
        QVERIFY(save(QStringLiteral("pole_editor_%1_full.png").arg(width), scroll->widget()));
    }

    // A row keeps its flood when one above it is duplicated or removed.
    void floodRowsFollowTheirFlood()
    {
        // Follows one flood by its id while its position changes from second to third and back to
        // second. The same row widget has to stay with it, so its open state and the field being
        // edited survive changes above it.
        const Pole p = seedPole();
        PoleEditorScreen* screen = open(p.id);
        const QList<PoleFlood> floods = screen->controller()->floods();
        auto rowOf = [screen](const QString& id) {
            for (PoleFloodRow* row : screen->findChildren<PoleFloodRow*>()) {
                if (row->floodId() == id) {
                    return row;
                }
            }
            return static_cast<PoleFloodRow*>(nullptr);
        };
        PoleFloodRow* second = rowOf(floods[1].id);
        // By keyboard: Space on the header opens the row, Tab reaches its duplicate button.
        second->setFocus(Qt::TabFocusReason);
        QCOMPARE(second->focusedPart(), PoleFloodRow::Part::header);
        QTest::keyClick(second, Qt::Key_Space);
        QVERIFY(second->isExpanded());
        PoleFloodRow* first = rowOf(floods[0].id);
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(first->focusedPart(), PoleFloodRow::Part::duplicate);
        QTest::keyClick(first, Qt::Key_Space);
        QCOMPARE(screen->controller()->floods().size(), 3);
        // The copy is placed directly after its original, so the order is first, copy, second. The
        // second flood moves to index 2 and is titled "Flood 3", in the same widget as before.
        QCOMPARE(rowOf(floods[1].id), second);
        QCOMPARE(second->title(), QStringLiteral("Flood 3"));
        QLineEdit* wattage = second->findChild<QLineEdit*>(QStringLiteral("pole_flood_wattage"));
        // The field starts empty and the "a" is refused, which leaves 125. It must reach the flood
        // at index 2, while the copy at index 1 keeps the 400 it took from the first.
        QTest::keyClicks(wattage, QStringLiteral("12a5"));
        QCOMPARE(wattage->text(), QStringLiteral("125"));
        QCOMPARE(screen->controller()->floods()[2].wattage, 125.0);
        QCOMPARE(screen->controller()->floods()[1].wattage, 400.0); // the copy of the first
        // Removing the first flood leaves the copy at index 0 and the second flood at index 1, so
        // its title returns to "Flood 2".
        QTest::mouseClick(first, Qt::LeftButton, {}, first->partRect(PoleFloodRow::Part::remove).center());
        QCOMPARE(rowOf(floods[1].id), second);
        QCOMPARE(second->title(), QStringLiteral("Flood 2"));
        // Typed into the field pointer taken before the removal: 125 becomes 12, and it has to go
        // to index 1 now. A row that had remembered its old position would miss its flood.
        QTest::keyClick(wattage, Qt::Key_Backspace);
        QCOMPARE(screen->controller()->floods()[1].wattage, 12.0);
        QCOMPARE(screen->controller()->floods()[0].wattage, 400.0);
    }

    // A flood removed from the keyboard hands the focus on, as an unassigned fixture's card does: to the
    // row that takes its place, or to "Add Flood" after the last one; Tab then goes on from there.
    void removingAFloodByKeyboardKeepsTheFocusInTheList()
    {
        // Removes both seeded floods one after the other, so that both places the focus can go to
        // are seen: the row that moves up, and the Add Flood button once the list is empty.
        PoleEditorScreen* screen = open(seedPole().id);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        screen->window()->activateWindow();
        const QList<PoleFlood> floods = screen->controller()->floods();
        // The header takes the focus first, then two Tabs lead over duplicate to remove. The
        // function returns right after the press, because the rows it is looping over were
        // collected before the removal.
        auto removeByKeyboard = [screen](const QString& id) {
            for (PoleFloodRow* row : screen->findChildren<PoleFloodRow*>()) {
                if (row->floodId() == id) {
                    row->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(row, Qt::Key_Tab);
                    QTest::keyClick(row, Qt::Key_Tab);
                    QCOMPARE(row->focusedPart(), PoleFloodRow::Part::remove);
                    QTest::keyClick(row, Qt::Key_Space);
                    return;
                }
            }
            QFAIL("no row for the flood");
        };
        removeByKeyboard(floods[0].id);
        QCOMPARE(screen->controller()->floods().size(), 1);
        // The cast gives null if the focus went anywhere but to a flood row. The new row has to
        // start at its header, not at its remove button, so a repeated Space does not delete the
        // next flood.
        auto* next = qobject_cast<PoleFloodRow*>(QApplication::focusWidget());
        QVERIFY(next);
        QCOMPARE(next->floodId(), floods[1].id);
        QCOMPARE(next->focusedPart(), PoleFloodRow::Part::header);
        removeByKeyboard(floods[1].id);
        QVERIFY(screen->controller()->floods().isEmpty());
        QCOMPARE(
            QApplication::focusWidget(), find<QPushButton>(screen, QStringLiteral("pole_form_add_flood")));
    }

    // Tab goes through the form as it reads: a row left to right, then down; the flood rows (made after the
    // form, one of them opened later) between the heads and "Add Flood", the assigned fixtures before
    // "Assign", and nothing after the notes.
    void tabFollowsTheForm()
    {
        // Records the stops from the space field to the notes and checks them twice: by their
        // places on the form, which needs no list of names, and by the order of some named fields.
        PoleEditorScreen* screen = open(seedPole().id);
        auto* body = screen->findChild<QWidget*>(QStringLiteral("pole_form_body"));
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        screen->findChildren<PoleFloodRow*>().constLast()->setExpanded(true);
        const auto stops = tabFrom(find<QLineEdit>(screen, QStringLiteral("pole_form_space")),
            QStringLiteral("pole_form_notes"), body);
        QStringList names;
        for (const auto& [name, place] : stops) {
            names.append(name);
        }
        QCOMPARE(names.constLast(), QStringLiteral("pole_form_notes"));
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const QRect a = stops[i - 1].second;
            const QRect b = stops[i].second;
            // A step is accepted if it goes down, or to the right on an overlapping line, with 2
            // pixels of slack for edges that touch. Equal rectangles are several stops of one
            // widget, and a rectangle inside the last one is a step from a container to its child.
            const bool below = b.top() >= a.bottom() - 2;
            const bool rightOnTheLine
                = b.top() < a.bottom() && a.top() < b.bottom() && b.left() >= a.right() - 2;
            QVERIFY2(a == b || a.contains(b) || below || rightOnTheLine,
                qPrintable(QStringLiteral("%1 then %2").arg(stops[i - 1].first, stops[i].first)));
        }
        const QStringList inOrder{QStringLiteral("pole_form_fixture_type"),
            QStringLiteral("pole_form_technology"), QStringLiteral("pole_form_voltage"),
            QStringLiteral("pole_form_wattage"), QStringLiteral("pole_form_lamp_type"),
            QStringLiteral("pole_form_lamp_base"), QStringLiteral("pole_form_fixture_part_number"),
            QStringLiteral("pole_flood_technology"), QStringLiteral("pole_flood_color_temp"),
            QStringLiteral("pole_form_add_flood"), QStringLiteral("pole_form_photocell_circuit"),
            QStringLiteral("pole_form_assign"), QStringLiteral("pole_form_notes")};
        qsizetype at = -1;
        for (const QString& name : inOrder) {
            // Searching from just behind the last match makes this a check of order, with other
            // stops allowed in between. A missing name gives -1, which is not greater than `at`,
            // so it fails too, even for the first name.
            const qsizetype next = names.indexOf(name, at + 1);
            QVERIFY2(next > at,
                qPrintable(name + QStringLiteral(" out of order in ") + names.join(QLatin1Char(' '))));
            at = next;
        }
        const qsizetype assign = names.indexOf(QStringLiteral("pole_form_assign"));
        QCOMPARE(names.mid(assign - 4, 4).filter(QStringLiteral("assigned_fixture_")).size(),
            4); // two cards, two stops each
        QCOMPARE(names.count(QStringLiteral("pole_flood_row")), 6); // two rows: header, duplicate, remove
    }

    // By keyboard alone through a stored pole: no stop is left under the floating Save or out of view, every
    // stop shows its focus, the scrolling form is no stop of its own, and Add Flood, Assign and the other
    // buttons take Enter as Space.
    void aKeyboardWalkSeesAndPressesEveryStop()
    {
        // Walks the form twice, first for stops that are covered or out of view, then for stops
        // that do not show their focus or do not react to a key.
        PoleEditorScreen* screen = open(seedPole().id);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        m_h->window->activateWindow();
        // Qt hands the keyboard focus to widgets of the active window, so without this the walk
        // could not be followed.
        QVERIFY(QTest::qWaitForWindowActive(m_h->window.get()));
        find<QLineEdit>(screen, QStringLiteral("pole_form_space"))->setFocus(Qt::TabFocusReason);
        const QStringList hidden = stopsOutOfView(m_h->window.get(),
            screen->findChild<QScrollArea*>(QStringLiteral("pole_form_scroll")),
            screen->findChild<QWidget*>(QStringLiteral("pole_form_save_fade")), Qt::Key_Tab, 60);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u' ')));
        // The first walk moved the focus through the form, so it is put back to the same start for
        // the second.
        find<QLineEdit>(screen, QStringLiteral("pole_form_space"))->setFocus(Qt::TabFocusReason);
        // The walk turns no event loop, so Save must be done fading in before it starts.
        QTRY_VERIFY(!find<QPushButton>(screen, QStringLiteral("pole_form_save"))->graphicsEffect());
        const TabWalk walk = walkTabStops(m_h->window.get(), 150);
        // Makes sure the walk got as far as these buttons; the empty lists of failures below would
        // mean nothing for a stop that was not reached.
        for (const char* name : {"pole_form_add_flood", "pole_form_assign", "pole_form_save"})
            QVERIFY2(walk.stops.contains(QString::fromLatin1(name)),
                qPrintable(QString::fromLatin1(name) + u' ' + walk.stops.join(u' ')));
        // The form itself is no stop: the focus would vanish into it.
        QVERIFY2(!walk.stops.contains(QStringLiteral("pole_form_scroll")), qPrintable(walk.stops.join(u' ')));
        QVERIFY2(walk.unseen.isEmpty(), qPrintable(walk.unseen.join(u' ')));
        QVERIFY2(walk.enterDoesNotPress.isEmpty(), qPrintable(walk.enterDoesNotPress.join(u' ')));
        QVERIFY2(walk.spaceDoesNotPress.isEmpty(), qPrintable(walk.spaceDoesNotPress.join(u' ')));
    }

    // A detail field the form opened without (it is made when first shown) takes its place on Tab and its
    // text goes to the pole: Other as the material, Tab to the new field, type, Tab on to the colour.
    void aFieldShownLaterTakesItsPlaceOnTab()
    {
        // Goes there and back: the detail field appears and is placed in the tab order, then
        // disappears and is skipped again.
        PoleEditorScreen* screen = open(std::nullopt);
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        // findChild is used on purpose, as it would also find a hidden field. It shows that the
        // field has not been created yet.
        QVERIFY(!screen->findChild<QLineEdit*>(QStringLiteral("pole_form_custom_material")));
        auto* material = find<QComboBox>(screen, QStringLiteral("pole_form_material"));
        material->setFocus(Qt::TabFocusReason);
        // End on a closed combo box chooses its last entry, which is Other, and Home further down
        // chooses the first, so the test needs no popup.
        QTest::keyClick(material, Qt::Key_End);
        QCOMPARE(screen->controller()->form().material, PoleMaterial::other);
        QTRY_VERIFY(find<QLineEdit>(screen, QStringLiteral("pole_form_custom_material")));
        QTest::keyClick(material, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
            find<QLineEdit>(screen, QStringLiteral("pole_form_custom_material")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Basalt"));
        QCOMPARE(screen->controller()->text(Text::customMaterial), QStringLiteral("Basalt"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), find<QComboBox>(screen, QStringLiteral("pole_form_color")));
        // Back to a material of its own: the detail goes away, and Tab from the material skips it again.
        material->setFocus(Qt::TabFocusReason);
        QTest::keyClick(material, Qt::Key_Home);
        // A null from find() is enough here: the field may still exist, as long as it is hidden
        // and Tab passes it by.
        QTRY_VERIFY(!find<QLineEdit>(screen, QStringLiteral("pole_form_custom_material")));
        QTest::keyClick(material, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), find<QComboBox>(screen, QStringLiteral("pole_form_color")));
    }

    // An assigned fixture's card: a click opens the fixture, a click on its remove button unassigns it;
    // by keyboard Enter on the card opens it, Tab reaches the remove button, Space there unassigns, and the
    // focus goes on to the next card.
    void assignedFixturesOpenAndUnassign()
    {
        // Takes the mouse and keyboard routes in turn on the two seeded fixtures, then saves and
        // checks in the database that neither still points to the pole.
        const Pole p = seedPole();
        PoleEditorScreen* screen = open(p.id);
        PoleEditorController* c = screen->controller();
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        auto cards = [screen] {
            QList<AssignedFixtureCard*> shown;
            for (AssignedFixtureCard* card : screen->findChildren<AssignedFixtureCard*>()) {
                if (card->isVisibleTo(screen)) {
                    shown.append(card);
                }
            }
            // findChildren follows the object tree, not the screen, so the cards are sorted by
            // their vertical position. The list is collected anew at each call, because
            // unassigning changes which cards are shown.
            std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
            return shown;
        };
        QCOMPARE(cards().size(), 2);
        const QString first = c->assignedFixtures()[0].id;
        QCOMPARE(cards()[0]->fixtureId(), first);
        QVERIFY(save(QStringLiteral("pole_editor_assigned.png"),
            screen->findChild<QWidget*>(QStringLiteral("pole_section_assigned"))));

        // Aimed near the left edge, at x 40, so that the click lands on the card itself and not on
        // its remove button.
        QTest::mouseClick(cards()[0], Qt::LeftButton, {}, QPoint(40, cards()[0]->height() / 2));
        // The stub page takes its object name from the location it was opened with, so this one
        // comparison covers the audit, the area and the fixture id.
        QTRY_COMPARE(m_h->navigator->currentPage()->objectName(),
            QStringLiteral("editor:")
                + AppRoutes::fixtureLocation(QStringLiteral("audit-1"), m_h->fx->exteriorId, first, false));
        m_h->navigator->pop();
        QTRY_COMPARE(m_h->navigator->currentPage(), screen);

        cards()[0]->setFocus(Qt::TabFocusReason);
        QCOMPARE(cards()[0]->focusedPart(), AssignedFixtureCard::Part::card);
        QTest::keyClick(cards()[0], Qt::Key_Return);
        QTRY_VERIFY(m_h->navigator->currentPage() != screen);
        m_h->navigator->pop();
        QTRY_COMPARE(m_h->navigator->currentPage(), screen);

        cards()[0]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cards()[0], Qt::Key_Tab);
        // The card is one widget with two inner stops, so Tab moves focusedPart while the widget
        // keeps the focus.
        QCOMPARE(cards()[0]->focusedPart(), AssignedFixtureCard::Part::remove);
        QTest::keyClick(cards()[0], Qt::Key_Space);
        QCOMPARE(c->assignedFixtures().size(), 1);
        QVERIFY(c->assignedFixtures()[0].id != first);
        QTRY_COMPARE(cards().size(), 1);
        QCOMPARE(QApplication::focusWidget(), cards()[0]);

        AssignedFixtureCard* last = cards()[0];
        QTest::mouseClick(last, Qt::LeftButton, {}, last->removeRect().center());
        QVERIFY(c->assignedFixtures().isEmpty());
        QTRY_VERIFY(find<QWidget>(screen, QStringLiteral("pole_no_assigned")));
        // The unassignments were held in the editor until this point; the save is what carries
        // them to the fixtures.
        QTest::keyClick(screen, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(m_result->isDone());
        for (const Fixture& f : m_h->fx->database.fixturesOfArea(m_h->fx->exteriorId)) {
            QVERIFY(f.poleId != p.id);
        }
    }

    // A fixture changed in its own editor (opened from its card) comes back with the same id: its card
    // shows the new name and type, not the ones the pole editor opened with.
    void anAssignedCardShowsTheFixtureAsSavedInItsEditor()
    {
        const Pole p = seedPole();
        PoleEditorScreen* screen = open(p.id);
        PoleEditorController* c = screen->controller();
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        // A copy with the same id but another name and type. A card list that looked just at ids
        // would see no change and keep the old texts.
        Fixture changed = c->assignedFixtures()[0];
        changed.roomName = QStringLiteral("Gate light north");
        changed.fixtureType = FixtureType::floodLight;
        m_h->fx->fixtures.updateFixture(changed);
        c->loadAreaFixtures(); // what a save in the fixture editor ends with
        auto shown = [screen, &changed] {
            for (AssignedFixtureCard* card : screen->findChildren<AssignedFixtureCard*>()) {
                if (card->isVisibleTo(screen) && card->fixtureId() == changed.id) {
                    return card->property("shownTexts").toStringList();
                }
            }
            return QStringList();
        };
        // Expects both texts of the card in order, the room name and then the type's label, and
        // allows the card some time to be refreshed.
        QTRY_COMPARE(
            shown(), (QStringList{QStringLiteral("Gate light north"), QStringLiteral("Flood Light")}));
    }

    // The assignment changed here is the auditor's until the pole is saved: opening an assigned fixture
    // and saving it there brings the fixture back as stored, and leaves the unsaved assignment as it was.
    void savingAnAssignedFixtureKeepsTheUnsavedAssignment()
    {
        // Builds an assignment that differs from the stored one: the second seeded fixture is
        // taken off and a new one is put on. Reloading the area's fixtures must then refresh the
        // rows without going back to what the database says about the pole.
        const Pole p = seedPole();
        PoleEditorScreen* screen = open(p.id);
        PoleEditorController* c = screen->controller();
        QTRY_VERIFY(screen->findChild<FadeInOnMount*>()->isRevealed());
        QCOMPARE(c->assignedFixtures().size(), 2);
        const QString kept = c->assignedFixtures()[0].id;
        c->unassignFixture(c->assignedFixtures()[1].id);
        Fixture freeOne{.areaId = m_h->fx->exteriorId,
            .roomName = QStringLiteral("Bollard"),
            .fixtureType = FixtureType::bollard,
            .quantity = 1,
            .lampTechnology = LampTechnology::led,
            .lampsPerFixture = 1};
        m_h->fx->fixtures.insertFixture(freeOne);
        // The new fixture was stored behind the editor's back, so the controller is asked to load
        // the area again before the fixture is assigned.
        c->loadAreaFixtures();
        QList<Fixture> assigned = c->assignedFixtures();
        assigned.append(*m_h->fx->database.fixtureById(freeOne.id));
        c->setAssignedFixtures(assigned);
        QVERIFY(c->hasUnsavedInput());

        // By the card, as a person does: the fixture's editor saves and closes with true.
        AssignedFixtureCard* card = nullptr;
        // The lambda runs anew at each try and remembers the card it found, so the click below has
        // a valid target as soon as the card is shown.
        QTRY_VERIFY([&] {
            for (AssignedFixtureCard* shown : screen->findChildren<AssignedFixtureCard*>()) {
                if (shown->isVisibleTo(screen) && shown->fixtureId() == kept) {
                    card = shown;
                }
            }
            return card != nullptr;
        }());
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, card->height() / 2));
        QTRY_VERIFY(m_h->navigator->currentPage() != screen);
        // Read again from the database, so the update changes the name and leaves the other stored
        // values, the pole among them, as they are.
        Fixture renamed = *m_h->fx->database.fixtureById(kept);
        renamed.roomName = QStringLiteral("Gate light east");
        m_h->fx->fixtures.updateFixture(renamed);
        // Closing the stub page with true stands for a finished save in the fixture's editor,
        // which is the signal for the pole editor to refresh.
        m_h->navigator->pop(true);
        QTRY_COMPARE(m_h->navigator->currentPage(), screen);

        // value(0) gives a default fixture while the list is empty, so the check can be repeated
        // without an index error.
        QTRY_COMPARE(c->assignedFixtures().value(0).roomName, QStringLiteral("Gate light east"));
        QStringList ids;
        for (const Fixture& f : c->assignedFixtures()) {
            ids << f.id;
        }
        QCOMPARE(ids, (QStringList{kept, freeOne.id}));
        QVERIFY(c->hasUnsavedInput());
        QTest::keyClick(screen, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(m_result->isDone());
        QStringList onPole;
        for (const Fixture& f : m_h->fx->database.fixturesOfArea(m_h->fx->exteriorId)) {
            if (f.poleId == p.id) {
                onPole << f.id;
            }
        }
        // Both lists are sorted before the last comparison, because the order in the area's rows
        // need not be the order of assignment.
        std::sort(ids.begin(), ids.end());
        std::sort(onPole.begin(), onPole.end());
        QCOMPARE(onPole, ids);
    }

    void aReadOnlyEditorOffersNoEdits()
    {
        // The project row is changed before the editor opens, and the editor is opened as a cloud
        // audit, so it starts locked instead of being locked later.
        makeTeamAuditOfSam(false);
        const Pole pole = seedPole();
        PoleEditorScreen* screen = open(pole.id, true);
        // Shown and laid out, for the picture below.
        auto* note = screen->findChild<PlainLabel*>(QStringLiteral("pole_form_read_only"));
        QTRY_VERIFY(note && note->isVisible());
        QVERIFY(screen->controller()->isReadOnly());
        QVERIFY(!find<QPushButton>(screen, QStringLiteral("pole_form_add_flood"))->isEnabled());
        QVERIFY(!find<QPushButton>(screen, QStringLiteral("pole_form_assign"))->isEnabled());
        for (PoleFloodRow* row : screen->findChildren<PoleFloodRow*>()) {
            // A null rectangle means the row does not offer that part at all: it is neither drawn
            // as a target nor reachable by a click.
            QVERIFY(row->partRect(PoleFloodRow::Part::remove).isNull());
            QVERIFY(row->partRect(PoleFloodRow::Part::duplicate).isNull());
        }
        QVERIFY(!screen->findChild<MultiSelectChipGroup*>(QStringLiteral("pole_form_mounting_options"))
                     ->isEnabled());
        // Nothing can be typed into a form that cannot be saved, and there is no Save that only refuses:
        // the form says why instead.
        QVERIFY(!find<QComboBox>(screen, QStringLiteral("pole_form_material"))->isEnabled());
        // Covers whatever line edits the screen holds, without naming them. Either way of blocking
        // input is accepted, since some fields are made read-only and others disabled.
        for (QLineEdit* field : screen->findChildren<QLineEdit*>())
            QVERIFY2(field->isReadOnly() || !field->isEnabled(), qPrintable(field->objectName()));
        // Looked up with findChild, because the button exists but is hidden, and find() would
        // return null for it.
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("pole_form_save"))->isVisibleTo(screen));
        QCOMPARE(note->fullText(),
            QStringLiteral(
                "Collaboration must be active to save changes. Ask Demo Member 1 to start a live session."));
        QVERIFY(!m_result->isDone());
        QVERIFY(save(QStringLiteral("pole_editor_read_only.png"), m_h->window.get()));
    }

    // A session started on the owner's device while the editor is open unlocks it; its end locks it again
    // with what was typed still there (the save waits for the next session; leaving asks first).
    void theFormFollowsWhoMaySave()
    {
        // Takes one editor through locked, unlocked, locked and unlocked again by sending project
        // updates, as a session on another device would, without opening it anew.
        Project p = makeTeamAuditOfSam(true);
        const Pole pole = seedPole();
        PoleEditorScreen* screen = open(pole.id, true);
        auto* note = screen->findChild<PlainLabel*>(QStringLiteral("pole_form_read_only"));
        QTRY_VERIFY(note && note->isVisible());
        auto* space = find<QLineEdit>(screen, QStringLiteral("pole_form_space"));
        auto* saveButton = screen->findChild<QPushButton*>(QStringLiteral("pole_form_save"));
        // Changes the shared copy of the project and announces it as the live service would; the
        // stored row is not written by this.
        const auto session = [this, &p](bool active) {
            p.isCollaborationActive = active;
            Q_EMIT m_h->live->project.projectStream(p);
        };
        // Collects what has to be unlocked together, so the second unlocking is held to the same
        // list as the first. It checks at once, so callers first wait for the note to disappear.
        const auto editable = [&] {
            QVERIFY(!screen->controller()->isReadOnly());
            QVERIFY(!note->isVisible());
            QVERIFY(saveButton->isVisibleTo(screen));
            QVERIFY(!space->isReadOnly());
            QVERIFY(find<QComboBox>(screen, QStringLiteral("pole_form_material"))->isEnabled());
            QVERIFY(find<QPushButton>(screen, QStringLiteral("pole_form_add_flood"))->isEnabled());
            QVERIFY(screen->findChild<MultiSelectChipGroup*>(QStringLiteral("pole_form_mounting_options"))
                        ->isEnabled());
            for (PoleFloodRow* row : screen->findChildren<PoleFloodRow*>())
                QVERIFY(!row->partRect(PoleFloodRow::Part::remove).isNull());
        };
        // Another audit's session changes nothing here.
        Project other = p;
        other.id = QStringLiteral("audit-2");
        other.isCollaborationActive = true;
        Q_EMIT m_h->live->project.projectStream(other);
        QVERIFY(screen->controller()->isReadOnly());

        session(true);
        QTRY_VERIFY(!note->isVisible());
        editable();
        space->setFocus(Qt::TabFocusReason);
        space->selectAll();
        QTest::keyClicks(space, QStringLiteral("Gate 4"));

        session(false);
        QTRY_VERIFY(note->isVisible());
        // The field is made read-only and is not reset, which is why the typed "Gate 4" is still
        // there, counts as unsaved input and has not reached the database.
        QVERIFY(space->isReadOnly());
        QVERIFY(!saveButton->isVisibleTo(screen));
        QVERIFY(!find<QComboBox>(screen, QStringLiteral("pole_form_material"))->isEnabled());
        for (PoleFloodRow* row : screen->findChildren<PoleFloodRow*>())
            QVERIFY(row->partRect(PoleFloodRow::Part::remove).isNull());
        QCOMPARE(space->text(), QStringLiteral("Gate 4"));
        QVERIFY(screen->controller()->hasUnsavedInput());
        QCOMPARE(m_h->fx->database.poleById(pole.id)->spaceName, QStringLiteral("North Yard"));
        QVERIFY(save(QStringLiteral("pole_editor_locked_again.png"), m_h->window.get()));

        // Unlocked again: what was locked comes back, and what was typed is saved.
        session(true);
        QTRY_VERIFY(!note->isVisible());
        editable();
        // Nothing is typed again before this click, so the stored name proves that the input
        // survived the locked phase.
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_VERIFY(m_result->isDone());
        QCOMPARE(m_h->fx->database.poleById(pole.id)->spaceName, QStringLiteral("Gate 4"));
    }

    // A teammate's texts in the fields read as they are drawn everywhere else: no control reorders them,
    // and a save writes what the fields show.
    void teammatesTextsShowWithoutBidiControls()
    {
        // U+202E forces right-to-left display of what follows, and U+2066 and U+2069 open and
        // close an isolated run. These are to vanish from both fields, while the line break in the
        // notes, also a control character, has to stay.
        Pole pole = seedPole();
        pole.spaceName = QStringLiteral("Bob \u202Eevil");
        pole.notes = QStringLiteral("Lean \u2066north\u2069\nsecond line");
        m_h->fx->poles.updatePole(pole);
        PoleEditorScreen* screen = open(pole.id);
        QVERIFY(screen);
        QCOMPARE(
            find<QLineEdit>(screen, QStringLiteral("pole_form_space"))->text(), QStringLiteral("Bob evil"));
        QCOMPARE(find<QPlainTextEdit>(screen, QStringLiteral("pole_form_notes"))->toPlainText(),
            QStringLiteral("Lean north\nsecond line"));
        // Removing the controls while loading must not count as an edit, or closing an untouched
        // pole would ask about unsaved changes. The suggested space names are cleaned in the same
        // way.
        QVERIFY(!screen->controller()->hasUnsavedInput());
        QVERIFY(screen->controller()->spaceNameOptions(QString()).contains(QStringLiteral("Bob evil")));
        QTest::keyClick(screen, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(m_result->isDone());
        QCOMPARE(m_h->fx->database.poleById(pole.id)->spaceName, QStringLiteral("Bob evil"));
    }

    // A wheel turned over a choice while scrolling the form leaves the choice as it was (it changed a
    // stored pole's material unseen); a choice with the keyboard focus still takes the wheel.
    void theWheelScrollsTheFormNotTheChoices()
    {
        // One turn is made without the focus and one with it. The second needs an entry below
        // steel in the list, which holds because Other is the last one.
        PoleEditorScreen* screen = open(seedPole().id);
        QVERIFY(screen);
        auto* material = find<QComboBox>(screen, QStringLiteral("pole_form_material"));
        QVERIFY(material && !material->hasFocus());
        const QString before = material->currentText();
        const auto turn = [material] {
            const QPoint at = material->rect().center();
            // A turn of -120 is one notch downwards. The event is sent straight to the combo box,
            // so the result does not depend on whether the box is scrolled into view.
            QWheelEvent wheel(at, material->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(material, &wheel);
        };
        turn();
        QCOMPARE(material->currentText(), before);
        QCOMPARE(screen->controller()->form().material, PoleMaterial::steel);
        material->setFocus(Qt::TabFocusReason);
        turn();
        QVERIFY(material->currentText() != before);
    }

    void anUnknownPoleShowsAWayBack()
    {
        // The id contains a blank and characters that separate parts of a location, so it must get
        // through the route in one piece for the editor to open and report the pole as missing.
        PoleEditorScreen* screen = open(QStringLiteral("missing pole/?&"));
        QVERIFY(screen);
        QVERIFY(visibleTexts(screen).contains(
            QStringLiteral("This pole was not found. It may have been deleted on another device.")));
        QVERIFY(save(QStringLiteral("pole_editor_not_found.png"), m_h->window.get()));
        QTest::mouseClick(find<QPushButton>(screen, QStringLiteral("pole_missing_back")), Qt::LeftButton);
        QTRY_VERIFY(m_result->isDone());
        QVERIFY(!m_result->value().isValid());
    }

    void theAssignSheetChoosesFromTheCandidates()
    {
        // The sheet is answered by the responder instead of being operated on screen; the ticks
        // themselves are tried out in the next test.
        const Pole p = seedPole();
        PoleEditorScreen* screen = open(p.id);
        QList<QPointer<AssignFixturesSheet>> sheets;
        setModalResponder([&sheets](QWidget* content) -> std::optional<QVariant> {
            auto* sheet = qobject_cast<AssignFixturesSheet*>(content);
            if (!sheet) {
                return std::nullopt;
            }
            sheets.append(sheet);
            // Both rows start checked; unchecking one leaves the other.
            const QStringList ids = sheet->chosenIds();
            sheet->toggle(ids.first());
            return QVariant(sheet->chosenIds());
        });
        QTest::mouseClick(find<QPushButton>(screen, QStringLiteral("pole_form_assign")), Qt::LeftButton);
        QTRY_COMPARE(screen->controller()->assignedFixtures().size(), 1);
        QCOMPARE(sheets.size(), 1);
        const QString kept = screen->controller()->assignedFixtures().first().id;
        // The pattern leaves out names that go on with "remove", so that just the cards are
        // counted and not the buttons named after them.
        QTRY_COMPARE(
            screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^assigned_fixture_(?!remove)")))
                .size(),
            1);
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("assigned_fixture_") + kept));
    }

    // Ticks changed in the assign sheet are input: one Escape or mouse Back asks before dropping them,
    // Keep Editing leaves the sheet with its ticks, and a sheet back at its start closes at once.
    void theAssignSheetAsksBeforeDroppingChangedTicks_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("mouse back") << false;
    }
    void theAssignSheetAsksBeforeDroppingChangedTicks()
    {
        QFETCH(bool, byEscape);
        const Pole p = seedPole();
        PoleEditorScreen* screen = open(p.id);
        // Collects the names of the dialogs in the order they open: the sheet itself is the first,
        // and the question about dropping changes has to be the second.
        QStringList asked;
        setModalResponder([&asked](QWidget* content) -> std::optional<QVariant> {
            asked << content->objectName();
            // No answer is given, so the sheet and the question stay open and can be operated by
            // real input.
            return std::nullopt;
        });
        QTRY_VERIFY(find<QPushButton>(screen, QStringLiteral("pole_form_assign")));
        QTest::mouseClick(find<QPushButton>(screen, QStringLiteral("pole_form_assign")), Qt::LeftButton);
        // Becomes null when the sheet is destroyed, which is how the closing is detected at the
        // end.
        QPointer<AssignFixturesSheet> sheet;
        QTRY_VERIFY((sheet = m_h->window->findChild<AssignFixturesSheet*>()) && sheet->isVisible());
        QTest::qWait(300);
        const QString id = sheet->chosenIds().first();
        auto* row = sheet->findChild<QWidget*>(QStringLiteral("assign_row_") + id);
        // Escape goes to the focused widget, or to the sheet if nothing has the focus. The mouse's
        // back button is pressed over a row, where a pointer would be after ticking.
        const auto leave = [&] {
            if (byEscape)
                QTest::keyClick(
                    QApplication::focusWidget() ? QApplication::focusWidget() : sheet.data(), Qt::Key_Escape);
            else
                QTest::mouseClick(row, Qt::BackButton);
        };
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(!sheet->isChecked(id));
        leave();
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(asked.last(), QStringLiteral("discard_dialog"));
        // Closing the question with false is the answer Keep Editing.
        ModalRoute::topmost(m_h->window.get())->close(false);
        // Time for a sheet that was wrongly closing to be gone before the check that it is still
        // there.
        QTest::qWait(300);
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(!sheet->isChecked(id));

        // Ticked again: nothing differs from the pole's assignment, so nothing is lost by closing.
        QTest::mouseClick(row, Qt::LeftButton);
        leave();
        QTRY_VERIFY(!sheet);
        // Still two dialogs: the second leaving asked nothing, because the ticks matched the start
        // again, although they had been changed in between.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(screen->controller()->assignedFixtures().size(), 2);
    }

    void theAssignSheetLooksRight()
    {
        const Pole p = seedPole();
        PoleEditorScreen* screen = open(p.id);
        // Built directly on the window and not through the editor, so it can be given a fixed size
        // for the picture. It starts with nothing ticked, and the one toggle therefore ticks the
        // first candidate.
        auto* sheet
            = new AssignFixturesSheet(screen->controller()->assignmentCandidates(), {}, m_h->window.get());
        sheet->toggle(screen->controller()->assignmentCandidates().first().id);
        sheet->setGeometry(0, 0, 720, 900);
        sheet->show();
        QVERIFY(save(QStringLiteral("pole_assign_fixtures.png"), sheet));
        QCOMPARE(sheet->chosenIds(), QStringList{screen->controller()->assignmentCandidates().first().id});
        // The window is the parent and would keep the sheet until the harness goes, so it is
        // deleted before the empty one is made.
        delete sheet;
        // Without candidates the sheet has to say so instead of showing an empty list. Its labels
        // are read without showing it, as they exist from construction on.
        auto* empty = new AssignFixturesSheet({}, {}, m_h->window.get());
        QStringList labels;
        for (PlainLabel* label : empty->findChildren<PlainLabel*>()) {
            labels.append(label->fullText());
        }
        QVERIFY(labels.contains(QStringLiteral("No fixtures available")));
        QCOMPARE(empty->chosenIds(), QStringList());
        delete empty;
    }
};

// Supplies main() with a QApplication. The moc file has to be included below, because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPoleEditorScreen)
#include "tst_poleeditorscreen.moc"
