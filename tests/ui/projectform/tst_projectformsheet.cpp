#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>
#include <QtTest>

#include <algorithm>

#include "cloud/lookup/UtilityLookup.h"
#include "core/controllers/ProjectFormController.h"
#include "support/AuditFixture.h"
#include "support/FocusWalk.h"
#include "support/chat/ChatStandIn.h"
#include "support/places/PlacesStandIn.h"
#include "ui/editor/NumberInput.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/overlays/Overlays.h"
#include "ui/projectform/ProjectFormSheet.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/InlineSpinner.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

// The sheet's "now" in the tests that use openSheet(). The default date "Dec 14, 2026", its
// "Today" mark and the last pickable day, Dec 14, 2027, all follow from it, so changing it means
// changing those expectations too.
const QDateTime opened(QDate(2026, 12, 14), QTime(9, 30));

// Gathers the texts a user could read below root, labels first and then buttons. The order is that
// of the object tree and not of the screen, so callers ask whether a text is contained and not
// where it stands.
QStringList visibleTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // isVisibleTo() asks whether the label would show if root did, so a label inside a
        // collapsed block is left out while the state of the window itself plays no part.
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        auto* plain = qobject_cast<PlainLabel*>(label);
        // A PlainLabel keeps its whole wording apart from text(); reading fullText() lets an
        // expected text match whatever text() holds at the moment.
        texts << (plain ? plain->fullText() : label->text());
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(root) && !button->text().isEmpty())
            texts << button->text();
    }
    return texts;
}

// Sees just the animations that are descendants of root in the object tree. One that is parented
// elsewhere, or has no parent, goes unnoticed here.
bool anyAnimationRuns(const QObject* root)
{
    const QList<QAbstractAnimation*> animations = root->findChildren<QAbstractAnimation*>();
    return std::any_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation* animation) {
        // A paused animation counts as not running, the same as a stopped one.
        return animation->state() == QAbstractAnimation::Running;
    });
}

} // namespace

class TestProjectFormSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuditFixture> m_fx;
    // Shared by all tests of the run and handed to both clients as a plain pointer, so it has to
    // outlive them; being declared above them sees to that when the class itself is destroyed.
    QNetworkAccessManager m_network;
    std::unique_ptr<PlacesStandIn> m_places;
    std::unique_ptr<ChatStandIn> m_chat;
    std::unique_ptr<PlacesClient> m_placesClient;
    std::unique_ptr<UtilityLookup> m_utilities;
    // Parent of the sheets the tests open. No test deletes its sheet; resetting the window does.
    std::unique_ptr<QWidget> m_window;

    // Looks switch at once unless a test asks for its own durations.
    ProjectFormSheet* openSheet(std::optional<Project> project, int chipLookMs = 0, int detailsFadeMs = 0)
    {
        // Opens the sheet without its modal route, so there is no rise to wait for and no route to
        // dismiss. With nullopt the form is for a new audit, with a project it edits that one.
        ProjectFormSheet::Options options;
        options.address = AddressSearchField::Options{10, 2, 200};
        // Without a fixed clock the "Today" mark and the date range would depend on the day the
        // tests run.
        options.clock = [] { return opened; };
        options.chipLookMs = chipLookMs;
        options.detailsFadeMs = detailsFadeMs;
        auto* sheet
            = new ProjectFormSheet({m_placesClient.get(), m_utilities.get(), &m_fx->settings, &m_fx->company},
                std::move(project), options, m_window.get());
        // Centres the sheet and stands it on the window's bottom edge at its greatest height. For
        // a window of 1000 by 800 the size is 850 by 760, which puts the left edge at (1000 - 850)
        // / 2 = 75 and the top at 800 - 760 = 40.
        const QSize size = ProjectFormSheet::sheetWidthAndMaxHeight(m_window->size());
        sheet->setGeometry((m_window->width() - size.width()) / 2, m_window->height() - size.height(),
            size.width(), size.height());
        sheet->show();
        return sheet;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before anything else so that whatever asks QStandardPaths for a place gets the
        // test locations and not the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        // The fonts are registered before the theme is applied, so that they can be found once
        // widgets are given the theme's fonts. Tests that measure text, such as the one for the
        // three lines of notes, depend on this.
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    // Builds the surroundings anew for each test, so that settings, scripted answers and counted
    // violations do not carry over from one test to the next.
    void init()
    {
        m_fx = std::make_unique<AuditFixture>();
        m_fx->signIn();
        m_places = std::make_unique<PlacesStandIn>();
        m_chat = std::make_unique<ChatStandIn>();
        QVERIFY(m_places->start());
        QVERIFY(m_chat->start());
        m_placesClient = std::make_unique<PlacesClient>(
            &m_network, OutsideServiceEndpoint{QUrl(m_places->baseUrl()), PlacesStandIn::key, 0});
        m_utilities = std::make_unique<UtilityLookup>(
            &m_network, OutsideServiceEndpoint{QUrl(m_chat->baseUrl()), ChatStandIn::key, 2000});
        m_window = std::make_unique<QWidget>();
        // The window gets a dark page colour of its own and fills itself with it, so the saved
        // pictures show the sheet on a dark page.
        QPalette page = m_window->palette();
        page.setColor(QPalette::Window, QColor(0xFF0D0D0D));
        m_window->setPalette(page);
        m_window->setAutoFillBackground(true);
        // The tests start from this size; the phone-width test shrinks the window before it opens
        // its sheet, as the sheet's size is worked out from the window's.
        m_window->resize(1100, 820);
        m_window->show();
    }

    void cleanup()
    {
        QCOMPARE(m_places->violations(), QStringList());
        QCOMPARE(m_chat->violations(), QStringList());
        // The responder is shared by the whole program, and several tests give it lambdas that
        // refer to their local variables. Clearing it keeps a test that stopped early from leaving
        // such a lambda to the next one.
        setModalResponder({});
        m_window.reset();
        m_utilities.reset();
        m_placesClient.reset();
        m_chat.reset();
        m_places.reset();
        m_fx.reset();
    }

    // Opens the form on a stored audit and checks that the stored values, and a summary of the
    // collapsed details, are on screen.
    void rendersTheEditForm()
    {
        Project audit = m_fx->seedAudit();
        audit.allowTeamEditing = true;
        // Set before the sheet opens, because a form with a stored postal code starts its utility
        // lookup by itself, without a key being typed.
        m_chat->setContent(QStringLiteral("62704, Springfield, IL"),
            QStringLiteral("[\"Ameren Illinois\", \"City Water, Light & Power\"]"));
        ProjectFormSheet* sheet = openSheet(audit);
        // Connecting after the sheet was made is early enough: the answer comes over the network
        // and needs the event loop, which first runs in the wait below.
        QSignalSpy looked(sheet->controller(), &ProjectFormController::utilityLookupFinished);
        QVERIFY(looked.wait(3000));
        // Gives the layout and paint events that follow the answer time to be handled before the
        // picture is taken.
        QTest::qWait(50);
        const QImage image = m_window->grab().toImage();
        // Saving an image does not create folders, so the path has to exist first.
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        QVERIFY(image.save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/project_form_edit.png")));

        const QStringList texts = visibleTexts(sheet);
        // The client and notes summary starts with its separator because it is the text of a
        // second label, which continues the "Add client name" of the first.
        for (const char* expected : {"Edit Project", "LOCATION", "PROJECT NAME", "BUILDING TYPE",
                 "AUDIT DATE", "Single Family", "Retail", "Commercial Office", "Other", "Dec 1, 2026",
                 "Add client name", " \u00B7 Client name added \u00B7 Notes added", "sq ft",
                 "Team can edit this audit", "Save Changes"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        // The seeded audit is dated Dec 1 and the clock says Dec 14, so the date must stand
        // without the mark. "Required" must be absent as well, since nobody has tried to save.
        QVERIFY(!texts.contains(QStringLiteral("Today")));
        QVERIFY(!texts.contains(QStringLiteral("Required")));
        // findChild() gives null for a name that no longer exists, so renaming a field in the
        // sheet makes this lambda crash and not just fail a comparison.
        const auto field = [sheet](const char* name) {
            return sheet->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
        };
        QCOMPARE(sheet->addressField()->text(), QStringLiteral("12 Oak Street"));
        QCOMPARE(field("project_form_city"), QStringLiteral("Springfield"));
        // The size is shown with a thousands separator from the start, not only once the user
        // types in it.
        QCOMPARE(field("project_form_sqft"), QStringLiteral("12,500"));
        QCOMPARE(field("project_form_name"), QStringLiteral("Main Street Plaza"));
        // The selected building type is drawn in gold.
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("project_form_building_retail"))
                    ->property("selected")
                    .toBool());
        // Stored client and notes do not open the block by themselves; the toggle's summary is
        // what tells the user they are there.
        QVERIFY(!sheet->findChild<QWidget*>(QStringLiteral("project_form_details"))->isVisible());
    }

    // Without a project the form falls back on its defaults: the clock's date marked as today, a
    // commercial office as building type, and an audit locked to its owner.
    void rendersTheNewAuditForm()
    {
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        QTest::qWait(50);
        QVERIFY(m_window->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/project_form_new.png")));
        const QStringList texts = visibleTexts(sheet);
        for (const char* expected :
            {"New Audit", "Create Audit", "Today", "Dec 14, 2026", "Audit locked (only you can edit)"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("project_form_building_commercialOffice"))
                    ->property("selected")
                    .toBool());
    }

    // A save with a blank name is refused and the form stays usable: typing a name and pressing
    // the same button again saves it.
    void blankNameShowsRequired()
    {
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        QSignalSpy saved(sheet, &ProjectFormSheet::saved);
        QTest::mouseClick(
            sheet->findChild<QPushButton*>(QStringLiteral("project_form_save")), Qt::LeftButton);
        // Checked without waiting, as is the count of one further down: the decision to save or
        // refuse has to fall within the click itself.
        QVERIFY(saved.isEmpty());
        QVERIFY(visibleTexts(sheet).contains(QStringLiteral("Required")));
        QTest::keyClicks(
            sheet->findChild<QLineEdit*>(QStringLiteral("project_form_name")), QStringLiteral("Depot"));
        QTest::mouseClick(
            sheet->findChild<QPushButton*>(QStringLiteral("project_form_save")), Qt::LeftButton);
        QCOMPARE(saved.size(), 1);
        // The first argument of the first emission, unpacked from its QVariant into a Project.
        QCOMPARE(saved.first().first().value<Project>().name, QStringLiteral("Depot"));
    }

    // The size is grouped as typed; what it cannot hold is refused at the field with a word, never
    // kept as typed and then saved as no size.
    void typedSizeIsGrouped_data()
    {
        // "typed" arrives as single key events and "pasted" afterwards as one piece. "kept" is
        // what the field must hold at the end, and an empty "refusal" means that no word may stand
        // at the field.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("refusal");
        // The letter is dropped and the digits around it stay, so 12a500 becomes 12500 and is
        // shown as 12,500. The word about the letter has to be there still after the three digits
        // typed behind it.
        QTest::newRow("a letter typed") << "12a500"
                                        << ""
                                        << "12,500"
                                        << "Whole numbers only: digits 0-9";
        QTest::newRow("digits only") << "12500"
                                     << ""
                                     << "12,500"
                                     << "";
        // The paste is refused as a whole. Keeping its digits would turn 1.5 into 15, a different
        // size that nobody entered.
        QTest::newRow("a point pasted") << ""
                                        << "1.5"
                                        << ""
                                        << "Whole numbers only: digits 0-9";
        // Twenty nines are more than a 64-bit integer can hold, which ends at about 9.2 times 10
        // to the 18th. The 1 typed before has to survive the refused paste.
        QTest::newRow("twenty digits pasted") << "1"
                                              << "99999999999999999999"
                                              << "1"
                                              << "Too many digits to keep";
    }
    void typedSizeIsGrouped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QFETCH(QString, refusal);
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        auto* size = sheet->findChild<QLineEdit*>(QStringLiteral("project_form_sqft"));
        size->setFocus();
        QTest::keyClicks(size, typed);
        // insert() puts the text in at the cursor in one step, as a paste does, so the field
        // judges it as a whole and not character by character.
        if (!pasted.isEmpty())
            size->insert(pasted);
        // The field and the controller must agree on the same grouped text at once; a difference
        // would mean that something other than what is shown gets saved.
        QCOMPARE(size->text(), kept);
        QCOMPARE(sheet->controller()->text(ProjectFormController::Field::SquareFeet), kept);
        // The word may appear a little later than the text changes, hence the retrying comparison.
        QTRY_COMPARE(numberRefusalOf(size), refusal);
    }

    // What is typed in lower case is kept in capitals, in the field, the form and the saved audit.
    void stateIsStoredInCapitals()
    {
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        QSignalSpy saved(sheet, &ProjectFormSheet::saved);
        // A blank name would stop the save below, so it is filled in although this test is about
        // the state.
        QTest::keyClicks(
            sheet->findChild<QLineEdit*>(QStringLiteral("project_form_name")), QStringLiteral("Depot"));
        auto* state = sheet->findChild<QLineEdit*>(QStringLiteral("project_form_state"));
        QTest::keyClicks(state, QStringLiteral("il"));
        QCOMPARE(state->text(), QStringLiteral("IL"));
        // Checked before saving, so a failure tells whether the capitals were lost on the way into
        // the form or on the way out of it.
        QCOMPARE(sheet->controller()->text(ProjectFormController::Field::State), QStringLiteral("IL"));
        QTest::mouseClick(
            sheet->findChild<QPushButton*>(QStringLiteral("project_form_save")), Qt::LeftButton);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().value<Project>().state, std::optional<QString>(QStringLiteral("IL")));
    }

    // Expanded, the toggle reads "Hide additional details" and nothing else, also after typing in the
    // block and after the sheet is laid out again; collapsed, it says what was added.
    void detailsToggleTextFollowsTheBlock()
    {
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        auto* toggle = sheet->findChild<QWidget*>(QStringLiteral("project_form_details_toggle"));
        auto* lead = sheet->findChild<PlainLabel*>(QStringLiteral("project_form_details_lead"));
        auto* tail = sheet->findChild<PlainLabel*>(QStringLiteral("project_form_details_tail"));
        // Opens the block first: the client and notes fields take their keys while they are on
        // screen, as they would from a user.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTest::keyClicks(
            sheet->findChild<QLineEdit*>(QStringLiteral("project_form_client")), QStringLiteral("ACME"));
        QTest::keyClicks(
            sheet->findChild<QPlainTextEdit*>(QStringLiteral("project_form_notes")), QStringLiteral("LED"));
        m_window->resize(m_window->width() - 40, m_window->height());
        QTest::qWait(20);
        QCOMPARE(lead->fullText(), QStringLiteral("Hide additional details"));
        // Both the whole wording and the text now held by the label must be empty. Otherwise a
        // leftover of the summary could still be drawn behind "Hide additional details".
        QCOMPARE(tail->fullText(), QString());
        QCOMPARE(tail->text(), QString());
        QTest::mouseClick(toggle, Qt::LeftButton);
        // The two labels are joined without a space because the second one brings its own. Read
        // together they give the one line the user sees.
        QCOMPARE(lead->fullText() + tail->fullText(),
            QStringLiteral("Add client name · Client name added · Notes added"));
    }

    // By keyboard alone: Tab leaves the notes (typing nothing into them) for the team switch, which shows
    // its focus, and then "Create Audit", which Enter presses as Space would.
    void tabLeavesTheNotesForTheSwitchAndSave()
    {
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        QSignalSpy saved(sheet, &ProjectFormSheet::saved);
        // Focus is given to widgets of the active window only, so without this the focus checks
        // below would find no focused widget.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClicks(
            sheet->findChild<QLineEdit*>(QStringLiteral("project_form_name")), QStringLiteral("Depot"));
        // The notes sit inside the collapsed block and could not take the focus while it is
        // hidden.
        QTest::mouseClick(
            sheet->findChild<QWidget*>(QStringLiteral("project_form_details_toggle")), Qt::LeftButton);
        auto* notes = sheet->findChild<QPlainTextEdit*>(QStringLiteral("project_form_notes"));
        notes->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(notes, QStringLiteral("LED"));
        auto* team = sheet->findChild<QWidget*>(QStringLiteral("project_form_team_switch"));
        QVERIFY(team->isVisible());
        // Widened by 8 px on each side so that a focus ring drawn just outside the switch falls
        // into the compared area. The place is taken in window coordinates because the whole
        // window is grabbed.
        const QRect around
            = QRect(team->mapTo(m_window.get(), QPoint(0, 0)), team->size()).adjusted(-8, -8, 8, 8);
        // Taken while the notes still have the focus, so that the focus moving to the switch is
        // what sets the two pictures apart.
        const QImage before = m_window->grab().toImage().copy(around);
        QTest::keyClick(notes, Qt::Key_Tab);
        // A plain text edit takes Tab as a character unless told otherwise; the text staying "LED"
        // shows that the key moved on and wrote nothing.
        QCOMPARE(notes->toPlainText(), QStringLiteral("LED"));
        QCOMPARE(QApplication::focusWidget(), team);
        const QImage after = m_window->grab().toImage().copy(around);
        QVERIFY(m_window->grab().save(
            QStringLiteral(VORDA_TEST_OUTPUT_DIR "/project_form_team_switch_focus.png")));
        // Asks for at least as much change as half the outline of the switch. One of 50 by 30
        // would need 80, so a stray pixel or two does not pass for a visible focus.
        QVERIFY2(visiblyChanged(before, after) >= team->width() + team->height(),
            qPrintable(QString::number(visiblyChanged(before, after))));
        QTest::keyClick(team, Qt::Key_Tab);
        auto* save = sheet->findChild<QPushButton*>(QStringLiteral("project_form_save"));
        QCOMPARE(QApplication::focusWidget(), save);
        // A push button outside a dialog answers Space by itself but not Return, so this checks
        // behaviour that has to be added to it.
        QTest::keyClick(save, Qt::Key_Return);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().value<Project>().summaryNotes,
            std::optional<QString>(QStringLiteral("LED")));
    }

    // With a fade of 0 ms the block must be open as soon as the click has been handled, so nothing
    // is waited for.
    void detailsToggleOpensClientAndNotes()
    {
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        auto* toggle = sheet->findChild<QWidget*>(QStringLiteral("project_form_details_toggle"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("project_form_details"))->isVisible());
        QVERIFY(visibleTexts(sheet).contains(QStringLiteral("Hide additional details")));
        QVERIFY(visibleTexts(sheet).contains(QStringLiteral("CLIENT")));
    }

    // The notes box is three whole lines high in the font the theme gives it: measured in the font it had
    // before, the second line was cut and the third hidden.
    void notesShowThreeWholeLines()
    {
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        QTest::mouseClick(
            sheet->findChild<QWidget*>(QStringLiteral("project_form_details_toggle")), Qt::LeftButton);
        auto* notes = sheet->findChild<QPlainTextEdit*>(QStringLiteral("project_form_notes"));
        // Three short lines, meant to fit the width without wrapping; a wrapped line would need a
        // fourth row and fail the test for another reason.
        notes->setPlainText(QStringLiteral("Burn hours 4,300\nDALI controls\nPhotocells on the roof"));
        QTest::qWait(20);
        QTextCursor end(notes->document());
        end.movePosition(QTextCursor::End);
        // cursorRect() answers in coordinates of the viewport, so its bottom can be held directly
        // against the viewport's height.
        const int lastLineBottom = notes->cursorRect(end).bottom();
        // Rows count from 0, so in a viewport 60 px high the last row that can be seen is 59; a
        // bottom of 60 would already be cut off.
        QVERIFY2(lastLineBottom < notes->viewport()->height(),
            qPrintable(QStringLiteral("third line ends at %1 in %2 px")
                           .arg(lastLineBottom)
                           .arg(notes->viewport()->height())));
        // A maximum of 0 means there is nothing to scroll to, so the first line has not been
        // pushed out to make room for the third.
        QCOMPARE(notes->verticalScrollBar()->maximum(), 0);
    }

    // Through the route the home opens, every stop that Tab reaches in the sheet shows its focus, and each
    // button among them takes Enter as it takes Space.
    void everyStopOfTheOpenedFormShowsItsFocus()
    {
        ProjectFormSheet* sheet = nullptr;
        // Called with the content on its way to the screen. Returning nullopt lets the route open
        // as usual; the responder is here just to get hold of the sheet, which
        // showProjectFormSheet() does not return.
        setModalResponder([&sheet](QWidget* content) -> std::optional<QVariant> {
            sheet = qobject_cast<ProjectFormSheet*>(content);
            return std::nullopt;
        });
        // The task is kept because it finishes when the route is closed, and the end of the test
        // waits for that.
        QCoro::Task<std::optional<Project>> showing = showProjectFormSheet(m_window.get(),
            {m_placesClient.get(), m_utilities.get(), &m_fx->settings, &m_fx->company}, std::nullopt, {});
        QTest::qWait(0);
        // Cleared as soon as the sheet is known, since the lambda refers to a local variable and
        // later routes are of no interest.
        setModalResponder({});
        QVERIFY(sheet);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The sheet is still rising when it is handed over. The walk compares pictures, and
        // movement in them would look like a visible focus.
        QTest::qWait(400);
        const TabWalk walk = walkTabStops(m_window.get());
        // The message lists the stops that were reached, then those without a visible focus, so a
        // stop missing from the walk can be told from one that shows nothing.
        QVERIFY2(walk.unseen.isEmpty(),
            qPrintable(walk.stops.join(u' ') + QStringLiteral(" | ") + walk.unseen.join(u' ')));
        QVERIFY2(walk.enterDoesNotPress.isEmpty(), qPrintable(walk.enterDoesNotPress.join(u' ')));
        QVERIFY2(walk.spaceDoesNotPress.isEmpty(), qPrintable(walk.spaceDoesNotPress.join(u' ')));
        dismissRoute(sheet);
        // Lets the coroutine run to its end while the window, the clients and the local variables
        // it was given still exist.
        QCoro::waitFor(showing);
    }

    // On a phone-wide window every field, chip and button lies inside the sheet: the form ran past its
    // right edge at 360 px.
    void everyFieldFitsAPhoneWideSheet()
    {
        // Done before the sheet opens, so that it is laid out for this width from the start.
        m_window->resize(360, 740);
        QTest::qWait(0);
        Project audit = m_fx->seedAudit();
        // Through the sheet's own route, as the home and audit screens open it.
        ProjectFormSheet* sheet = nullptr;
        // Set by the route's own signal, so the test waits for the rise to end and not for a
        // guessed time.
        bool risen = false;
        setModalResponder([&sheet, &risen](QWidget* content) -> std::optional<QVariant> {
            sheet = qobject_cast<ProjectFormSheet*>(content);
            // The route starts rising as it is handed here, so its end cannot have passed yet.
            QObject::connect(
                ModalRoute::of(content), &ModalRoute::opened, content, [&risen] { risen = true; });
            return std::nullopt;
        });
        QCoro::Task<std::optional<Project>> showing = showProjectFormSheet(m_window.get(),
            {m_placesClient.get(), m_utilities.get(), &m_fx->settings, &m_fx->company}, audit, {});
        QTest::qWait(0);
        setModalResponder({});
        QVERIFY(sheet);
        QTRY_VERIFY(risen);
        // The place is measured after the rise; during it the sheet would still lie partly below
        // the window.
        const QRect placed(sheet->mapTo(m_window.get(), QPoint()), sheet->size());
        QVERIFY2(m_window->rect().contains(placed),
            qPrintable(QStringLiteral("%1..%2").arg(placed.left()).arg(placed.right())));
        QTest::mouseClick(
            sheet->findChild<QWidget*>(QStringLiteral("project_form_details_toggle")), Qt::LeftButton);
        // The picture once the details have faded in and the form has scrolled them into view: taken
        // sooner, the scroll bar stands wherever the animations had got to.
        auto* details = sheet->findChild<QWidget*>(QStringLiteral("project_form_details"));
        QScrollBar* bar
            = sheet->findChild<QScrollArea*>(QStringLiteral("project_form_scroll"))->verticalScrollBar();
        // Several signs together mean rest: the fade's effect has been taken off, the form has
        // scrolled down to the details, and no animation below the sheet is running. A single one
        // of them can be true before the others.
        QTRY_VERIFY(details->isVisible() && !details->graphicsEffect() && bar->isVisible() && bar->value() > 0
            && !anyAnimationRuns(sheet));
        QVERIFY(m_window->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/project_form_360.png")));
        QStringList outside;
        for (QWidget* part : sheet->findChildren<QWidget*>()) {
            // The object name takes in chips, toggles and switches that are none of the three
            // widget classes, as long as they carry the form's prefix.
            const bool control = qobject_cast<QLineEdit*>(part) || qobject_cast<QPlainTextEdit*>(part)
                || qobject_cast<QPushButton*>(part)
                || part->objectName().startsWith(QStringLiteral("project_form_"));
            // Hidden parts have no place that matters, and the suggestion lists are left out as
            // drop-downs and not as fields of the form.
            if (!control || !part->isVisibleTo(sheet)
                || part->objectName().endsWith(QStringLiteral("_suggestions")))
                continue;
            const QRect onSheet(part->mapTo(sheet, QPoint()), part->size());
            // QRect::right() is the last column inside, so in a sheet 360 px wide 359 still fits
            // and 360 is one too far.
            if (onSheet.left() < 0 || onSheet.right() >= sheet->width())
                outside << QStringLiteral("%1 %2..%3")
                               .arg(part->objectName())
                               .arg(onSheet.left())
                               .arg(onSheet.right());
        }
        // All offenders are collected first, so one run names every part that sticks out, with its
        // left and right edge.
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));
        dismissRoute(sheet);
        QCoro::waitFor(showing);
    }

    // Gives the looks 40 ms each, so that the state during a change can be seen and not just its
    // end.
    void looksChangeOverTheirDuration()
    {
        ProjectFormSheet* sheet = openSheet(std::nullopt, 40, 40);
        auto* office = sheet->findChild<TintedBox*>(QStringLiteral("project_form_building_commercialOffice"));
        auto* retail = sheet->findChild<TintedBox*>(QStringLiteral("project_form_building_retail"));
        const QColor selectedFill = AppColors::withAlpha(AppColors::gold, 0.15);
        // The sheet opens in its final look, without a change running.
        QCOMPARE(office->fill(), selectedFill);
        QTest::mouseClick(retail, Qt::LeftButton);
        QVERIFY(retail->property("selected").toBool());
        // The selection and the weight of the label switch with the click; the fill alone takes
        // its time.
        QCOMPARE(retail->findChild<QLabel*>(QStringLiteral("label"))->font().weight(), QFont::DemiBold);
        // Read right after the click: equal colours here would mean that the fill had jumped and
        // not faded.
        QVERIFY(retail->fill() != selectedFill);
        QTRY_COMPARE(retail->fill(), selectedFill);
        QTRY_COMPARE(office->fill(), QColor(AppColors::surface));

        auto* details = sheet->findChild<QWidget*>(QStringLiteral("project_form_details"));
        auto* toggle = sheet->findChild<QWidget*>(QStringLiteral("project_form_details_toggle"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(details->isVisible());
        // The effect is there for the length of the fade, which makes it the sign that a fade is
        // running.
        QVERIFY(details->graphicsEffect());
        QTRY_VERIFY(!details->graphicsEffect());
        // A height limit left over from opening would cut the block off when its content grows
        // later.
        QCOMPARE(details->maximumHeight(), QWIDGETSIZE_MAX);
        // Closing fades the block out before it goes; reopening halfway turns the fade around.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(details->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        // The second click came while the block was fading out, so the fade has to end with the
        // block open, and the hiding planned by the first click must not follow.
        QTRY_VERIFY(!details->graphicsEffect());
        QVERIFY(details->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        // The block is hidden at the end of the fade, and its effect has to be gone by then as
        // well.
        QTRY_VERIFY(!details->isVisible());
        QVERIFY(!details->graphicsEffect());
    }

    void pickedAddressFillsTheFields()
    {
        // Set before typing, because the field asks for suggestions by itself once there is enough
        // text.
        m_places->setSuggestions(
            {{QStringLiteral("12 Oak Street, Springfield, IL 62704, USA"), QStringLiteral("p1")}});
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        QSignalSpy shown(sheet->addressField(), &AddressSearchField::suggestionsShown);
        QTest::keyClicks(sheet->addressField()->lineEdit(), QStringLiteral("12 Oak"));
        QVERIFY(shown.wait(3000));
        sheet->addressField()->pick(0);
        const auto field = [sheet](const char* name) {
            return sheet->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
        };
        // No wait stands between the pick and these checks, so the fields have to be filled within
        // pick(). The name, left blank so far, gets the street line, while the address field keeps
        // the whole suggestion.
        QCOMPARE(field("project_form_name"), QStringLiteral("12 Oak Street"));
        QCOMPARE(field("project_form_city"), QStringLiteral("Springfield"));
        QCOMPARE(field("project_form_state"), QStringLiteral("IL"));
        QCOMPARE(field("project_form_postal"), QStringLiteral("62704"));
        QCOMPARE(sheet->addressField()->text(), QStringLiteral("12 Oak Street, Springfield, IL 62704, USA"));
    }

    void utilityFieldShowsItsLookup()
    {
        // The answer is tied to the postal code typed below and has to be scripted before the last
        // digit sends the request.
        m_chat->scriptAnswer(QStringLiteral("62704"),
            {200, ChatStandIn::answerBody(QStringLiteral("[\"North Power Co\", \"Ameren Illinois\"]")), 150});
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        auto* spinner = sheet->findChild<InlineSpinner*>(QStringLiteral("project_form_utility_spinner"));
        QVERIFY(!spinner->isVisible());
        QSignalSpy looked(sheet->controller(), &ProjectFormController::utilityLookupFinished);
        QTest::keyClicks(
            sheet->findChild<QLineEdit*>(QStringLiteral("project_form_postal")), QStringLiteral("62704"));
        // Visible as soon as the fifth digit has been handled, so the lookup starts without a
        // further key or a change of focus.
        QVERIFY(spinner->isVisible());
        QVERIFY(looked.wait(3000));
        QVERIFY(!spinner->isVisible());
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("project_form_utility_caret"))->isVisible());
        auto* utility = sheet->findChild<QLineEdit*>(QStringLiteral("project_form_utility"));
        // Matches in the middle of a name and regardless of case: "power" finds "North Power Co"
        // and leaves out "Ameren Illinois".
        QTest::keyClicks(utility, QStringLiteral("power"));
        // Searched from the window, so it is found wherever below the window the list hangs.
        auto* list = m_window->findChild<QWidget*>(QStringLiteral("project_form_utility_suggestions"));
        QVERIFY(list && list->isVisible());
        // Down marks the first row and Return writes it; the text typed so far is replaced as a
        // whole, not completed.
        QTest::keyClick(utility, Qt::Key_Down);
        QTest::keyClick(utility, Qt::Key_Return);
        QCOMPARE(utility->text(), QStringLiteral("North Power Co"));
        QCOMPARE(sheet->controller()->text(ProjectFormController::Field::UtilityCompany),
            QStringLiteral("North Power Co"));
    }

    // The list stays on screen while a lookup for a changed postal code answers; Enter must write the
    // row the auditor sees, not the row of the same place in the newer answer.
    void utilityPickWritesTheShownRowAfterNewOptions()
    {
        // Two codes with two different answers, so that the first row of the old list and the
        // first row of the new one cannot be mistaken for each other.
        m_chat->scriptAnswer(QStringLiteral("62704"),
            {200, ChatStandIn::answerBody(QStringLiteral("[\"North Power Co\", \"Ameren Illinois\"]")), 0});
        m_chat->scriptAnswer(QStringLiteral("62705"),
            {200, ChatStandIn::answerBody(QStringLiteral("[\"South Grid\", \"East Electric\"]")), 300});
        ProjectFormSheet* sheet = openSheet(std::nullopt);
        QSignalSpy looked(sheet->controller(), &ProjectFormController::utilityLookupFinished);
        auto* postal = sheet->findChild<QLineEdit*>(QStringLiteral("project_form_postal"));
        QTest::keyClicks(postal, QStringLiteral("62704"));
        QVERIFY(looked.wait(3000));
        // Turns 62704 into 6270 and then 62705; the second complete code starts the second lookup.
        QTest::keyClick(postal, Qt::Key_Backspace);
        QTest::keyClicks(postal, QStringLiteral("5"));
        auto* utility = sheet->findChild<QLineEdit*>(QStringLiteral("project_form_utility"));
        utility->setFocus();
        QTRY_VERIFY(utility->hasFocus());
        auto* list = m_window->findChild<QWidget*>(QStringLiteral("project_form_utility_suggestions"));
        QVERIFY(list && list->isVisible());
        // Marks "North Power Co", the first row of the answer for 62704, while the one for 62705
        // is still on its way.
        QTest::keyClick(utility, Qt::Key_Down);
        QVERIFY(looked.wait(3000));
        // Shows that the newer answer has really reached the controller; without that the Return
        // below would prove nothing.
        QCOMPARE(sheet->controller()->utilityOptions().first(), QStringLiteral("South Grid"));
        QVERIFY(
            m_window->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/project_form_utility_list.png")));
        QTest::keyClick(utility, Qt::Key_Return);
        QCOMPARE(utility->text(), QStringLiteral("North Power Co"));
        QCOMPARE(sheet->controller()->text(ProjectFormController::Field::UtilityCompany),
            QStringLiteral("North Power Co"));
    }

    void oldAuditDateOpensThePickerInRange()
    {
        Project audit = m_fx->seedAudit();
        audit.createdAt = QDateTime(QDate(2018, 5, 1), QTime(8, 0));
        ProjectFormSheet* sheet = openSheet(audit);
        // A date from 2018 lies before the picker's first day, so the picker starts on that first
        // day, Jan 1, 2020. The last day is one year after the clock's date.
        QCOMPARE(sheet->pickerStartDate(), QDate(2020, 1, 1));
        QCOMPARE(sheet->lastPickableDate(), QDate(2027, 12, 14));
        // Returning a value answers in place of the picker, as if the user had chosen this day.
        setModalResponder([](QWidget*) { return QVariant(QDate(2026, 11, 3)); });
        QTest::mouseClick(sheet->findChild<QWidget*>(QStringLiteral("project_form_date")), Qt::LeftButton);
        // The picked day replaces the date with midnight; the 8:00 of the old date is not carried
        // over.
        QTRY_COMPARE(sheet->controller()->auditDate(), QDateTime(QDate(2026, 11, 3), QTime(0, 0)));
        QVERIFY(visibleTexts(sheet).contains(QStringLiteral("Nov 3, 2026")));
    }

    // The picker in the theme's colours: no red weekends, no month arrows in the platform's green.
    void datePickerIsDrawnInTheTheme()
    {
        ProjectFormSheet* sheet = openSheet(m_fx->seedAudit());
        QImage drawn;
        // Takes the picture as the picker is handed over, then answers with an empty QVariant.
        // Unlike nullopt, that closes the question without a choice, so the picker need not be
        // opened and dismissed.
        setModalResponder([&drawn](QWidget* picker) -> std::optional<QVariant> {
            picker->resize(360, 340);
            drawn = picker->grab().toImage();
            return QVariant();
        });
        QTest::mouseClick(sheet->findChild<QWidget*>(QStringLiteral("project_form_date")), Qt::LeftButton);
        QTRY_VERIFY(!drawn.isNull());
        QVERIFY(drawn.save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/project_form_date_picker.png")));
        int loud = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // One channel must be strong and both others weak. (200, 40, 40) counts as red,
                // while a gold such as (255, 200, 60) does not, because its green is above the
                // limit.
                const bool red = c.red() > 160 && c.green() < 90 && c.blue() < 90;
                const bool green = c.green() > 120 && c.red() < 90 && c.blue() < 90;
                // The condition takes in both colours, since || binds tighter than the question
                // mark: a pixel adds 1 if it is red or green.
                loud += red || green ? 1 : 0;
            }
        }
        QCOMPARE(loud, 0);
    }

    void sheetSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("widthAndMax");
        QTest::addColumn<int>("minHeight");
        // Landscape heights are 95 % of the window at most and 60 % at least: 900 gives 855 and
        // 540. The width is 720 here, where the 85 % of the next row would give 1190.
        QTest::newRow("wide landscape") << QSize(1400, 900) << QSize(720, 855) << 540;
        QTest::newRow("landscape") << QSize(1000, 800) << QSize(850, 760) << 480;
        // Portrait uses 92 % and 75 % of the height: 1000 gives 920 and 750. The width is 540 in a
        // window of 700, while a window of 500 is filled from edge to edge.
        QTest::newRow("portrait tablet") << QSize(700, 1000) << QSize(540, 920) << 750;
        QTest::newRow("narrow portrait") << QSize(500, 900) << QSize(500, 828) << 675;
    }
    void sheetSize()
    {
        QFETCH(QSize, window);
        // QTEST compares with the column of that name in the current row, so the names here and in
        // the data function have to match.
        QTEST(ProjectFormSheet::sheetWidthAndMaxHeight(window), "widthAndMax");
        QTEST(ProjectFormSheet::sheetMinHeight(window), "minHeight");
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// below, after the class.
QTEST_MAIN(TestProjectFormSheet)
#include "tst_projectformsheet.moc"
