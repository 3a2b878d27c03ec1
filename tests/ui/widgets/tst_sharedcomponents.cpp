/*
 * Exercises the shared buttons, dialogs, sheet panel, wordmark and number formatter as live
 * widgets, mostly by sending them real key and mouse events. The theme and fonts are set up once;
 * after that, each test run gets a fresh top-level window that owns the widgets placed in it and
 * takes them along when it is destroyed. Tests that go over several kinds of button name the kind
 * in their data rows and get the widget from one factory function. The confirmation tests start a
 * coroutine that waits for the dialog, then act on the dialog and read the answer the coroutine
 * stored. Outcomes that depend on layout, animation or the event loop are polled for, so the order
 * of waiting and checking matters.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "support/FocusWalk.h"
#include "ui/editor/SelectableChip.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/AppLogo.h"
#include "ui/widgets/AppWordmark.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DeleteConfirmationDialog.h"
#include "ui/widgets/DialogActionButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/FadeInOnMount.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PressScaleButton.h"
#include "ui/widgets/ThousandsSeparatorInputFormatter.h"
#include "ui/widgets/TintedBox.h"

namespace {

// Takes its strings and optionals by value because the coroutine is suspended while the dialog is
// open, and references to the caller's temporaries would be gone by then. The target of answer
// stays empty until the await finishes, which lets a test tell "no answer yet" from an answer of
// false.
QCoro::Task<> ask(QWidget* from, QString name, QString kind, std::optional<QString> subtitle,
    std::optional<char32_t> icon, std::optional<bool>* answer)
{
    *answer = co_await showDeleteConfirmation(from, name, kind, subtitle, icon);
}

// The buttons of the shared widgets and the theme, by kind.
QWidget* makeButton(const QString& kind, QWidget* parent)
{
    // The kinds are plain strings because they double as row names in the data functions. A new
    // kind needs a branch here; without one it gets the dialog button at the end.
    if (kind == QLatin1String("gold box")) {
        return makeBoxButton(QStringLiteral("New Audit"), AppIcons::plus,
            {AppColors::gold, AppColors::gold, AppColors::background, 16, 15, 600, 20, 14}, parent);
    }
    if (kind == QLatin1String("dark box")) {
        return makeBoxButton(QStringLiteral("Dismiss"), AppIcons::none,
            {QColor(0x2A, 0x2A, 0x2A), AppColors::border, AppColors::textPrimary, 10, 14, 600, 16, 12},
            parent);
    }
    // Built by hand from a tinted box, a row and a label, so the return type has to be QWidget and
    // not a button class.
    if (kind == QLatin1String("selected gold chip")) {
        auto* chip = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.15), AppColors::gold, 8, parent);
        chip->setTappable(true);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(
            makePlainLabel(QStringLiteral("Interior"), AppFonts::sansFont(13), AppColors::gold, chip));
        return chip;
    }
    // One branch serves both chips: the second argument is true for "chosen editor chip", which
    // starts with c, and false for "editor chip", which starts with e.
    if (kind == QLatin1String("editor chip") || kind == QLatin1String("chosen editor chip")) {
        return new SelectableChip(QStringLiteral("Wall Mount"), kind.startsWith(u'c'), parent);
    }
    // The label is made without a parent and handed to the button. Its fixed size of 80 by 56
    // keeps the tile's content from depending on the text or the font.
    if (kind == QLatin1String("press scale tile")) {
        auto* child
            = makePlainLabel(QStringLiteral("Add"), AppFonts::sansFont(14), AppColors::textPrimary, nullptr);
        child->setFixedSize(80, 56);
        return new PressScaleButton(
            child, [] {}, parent);
    }
    if (kind == QLatin1String("gold push button")) {
        return new QPushButton(QStringLiteral("Add Area"), parent);
    }
    // Apart from its text, this differs from the gold push button only in the dynamic property
    // "variant".
    if (kind == QLatin1String("text push button")) {
        auto* button = new QPushButton(QStringLiteral("Cancel"), parent);
        button->setProperty("variant", "text");
        return button;
    }
    // The kind "dialog" has no branch of its own and is served here, as is a misspelt kind, which
    // would then test this button under the wrong name.
    return new DialogActionButton(QStringLiteral("Cancel"), false, parent);
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data fills the table for
// its namesake, which then runs once per row, with init before and cleanup after each run.
class TestSharedComponents : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // Opens the dialog and returns it once it is visible, or null if no route opened, if it stayed
    // hidden for a second, or if the route holds another kind of content. Callers therefore verify
    // the pointer before using it. The answer arrives later, through the pointer passed in.
    DeleteConfirmationDialog* openConfirmation(const QString& name, const QString& kind,
        std::optional<QString> subtitle, std::optional<char32_t> icon, std::optional<bool>* answer)
    {
        // The returned task is not awaited: a QCoro task starts running at once and goes on after
        // its handle is dropped. Control comes back here at its first suspension, with the dialog
        // still open.
        ask(m_window.get(), name, kind, subtitle, icon, answer);
        // value(0) yields null for an empty list where indexing would assert, so a dialog that
        // failed to open is reported by the caller's check.
        ModalRoute* route = ModalRoute::openRoutes(m_window.get()).value(0);
        if (!route) {
            return nullptr;
        }
        // Straight to the resting dialog.
        if (!QTest::qWaitFor([route] { return route->content()->isVisible(); }, 1000)) {
            return nullptr;
        }
        return qobject_cast<DeleteConfirmationDialog*>(route->content());
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }
    // Runs before each data row as well, so focus, open routes and leftover children of one row
    // can't reach the next. Waiting for exposure matters to the tests that send events to the
    // native window or draw widgets.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Deleting the window deletes its children too, which is why the tests never delete the
    // widgets they parent to it.
    void cleanup() { m_window.reset(); }

    void aButtonFocusedByKeyboardShowsARingThatStandsOut_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
            {"gold box", "dark box", "selected gold chip", "editor chip", "chosen editor chip",
                "press scale tile", "gold push button", "text push button", "dialog"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind);
        }
    }
    // Compares the button's picture without and with keyboard focus and counts the pixels that
    // visibly changed. The bar is width plus height, half the outline: a button of 100 by 40 needs
    // 140 changed pixels, while a full ring one pixel thick has 276.
    void aButtonFocusedByKeyboardShowsARingThatStandsOut()
    {
        QFETCH(QString, kind);
        auto* card = new QWidget(m_window.get());
        // A plain QWidget leaves its background to its parent; filling it here puts the ring
        // against the card colour.
        card->setAutoFillBackground(true);
        QPalette palette = card->palette();
        palette.setColor(QPalette::Window, AppColors::card);
        card->setPalette(palette);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 16, 16, 16);
        // Created before the button under test, so it precedes it in the tab order and a single
        // Tab leads from one to the other.
        auto* other = new QPushButton(QStringLiteral("Other"), card);
        row->addWidget(other);
        QWidget* button = makeButton(kind, card);
        row->addWidget(button);
        card->setGeometry(0, 0, 420, 90);
        card->show();
        // Widgets only hold keyboard focus in an active window, so the test waits for activation
        // before it moves the focus.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Parks the focus on the neighbour first, so that the "before" picture shows the tested
        // button unfocused.
        other->setFocus(Qt::TabFocusReason);
        const QRect where = button->geometry();
        const QImage before = card->grab(where).toImage();
        // Sent to the native window and not to a widget, so that the focus moves by Qt's own Tab
        // handling and arrives with the reason a keyboard user causes.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        const QImage after = card->grab(where).toImage();
        // Saving an image does not create missing folders. The picture is written ahead of the
        // check, so a failing row leaves one to look at, such as focus_ring_gold_box.png for "gold
        // box".
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        card->grab().save(QDir(QStringLiteral(VORDA_TEST_OUTPUT_DIR))
                              .filePath(QStringLiteral("focus_ring_%1.png").arg(kind).replace(u' ', u'_')));
        // At least a line around the button, not a tint only the eye of its maker finds.
        QVERIFY2(visiblyChanged(before, after) >= where.width() + where.height(),
            qPrintable(QStringLiteral("%1 of %2 pixels")
                           .arg(visiblyChanged(before, after))
                           .arg(where.width() + where.height())));
    }

    // One rule for the whole application: Enter and Return press the focused button as Space does, once
    // a press, whatever kind of button it is; with a modifier they are left to whoever wants them.
    void enterPressesTheFocusedButtonAsSpaceDoes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicks");
        // Six kinds with three keys each give 18 rows, and the Ctrl row below makes 19. Only kinds
        // that are QAbstractButtons belong here, since the test counts their clicked signal.
        for (const char* kind :
            {"gold push button", "text push button", "dialog", "editor chip", "tool button", "check box"}) {
            const QString name = QString::fromLatin1(kind);
            QTest::newRow(qPrintable(name + QStringLiteral(", Return")))
                << name << int(Qt::Key_Return) << 0 << 1;
            // The keypad's Enter arrives with KeypadModifier set. It still has to count as a plain
            // press, so a check for "no modifiers at all" would break this row.
            QTest::newRow(qPrintable(name + QStringLiteral(", keypad Enter")))
                << name << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
            QTest::newRow(qPrintable(name + QStringLiteral(", Space")))
                << name << int(Qt::Key_Space) << 0 << 1;
        }
        QTest::newRow("Ctrl+Return is not a press")
            << "gold push button" << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
    }
    void enterPressesTheFocusedButtonAsSpaceDoes()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QAbstractButton* button = nullptr;
        if (kind == QLatin1String("tool button"))
            button = new QToolButton(m_window.get());
        else if (kind == QLatin1String("check box"))
            button = new QCheckBox(QStringLiteral("Surge protection"), m_window.get());
        else
            button = qobject_cast<QAbstractButton*>(makeButton(kind, m_window.get()));
        // The factory returns a QWidget, and the cast gives null for a kind that is no
        // QAbstractButton; the row then stops here and not in a crash below.
        QVERIFY(button);
        button->setGeometry(20, 20, 200, 48);
        button->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        button->setFocus(Qt::TabFocusReason);
        int clicks = 0;
        connect(button, &QAbstractButton::clicked, this, [&clicks] { ++clicks; });
        // Sends a press and a release. Space clicks a button only on release, and counting after
        // both also catches a key that would click once on each.
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTEST(clicks, "clicks");
    }

    void theWordmarkGivesUpItsPartsBeforeItsName_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("logo");
        QTest::addColumn<bool>("byline");
        // The widths step down through the order of sacrifice: at 400 everything shows, at 170 the
        // byline is gone, at 120 the logo as well. The name has to survive at each width.
        QTest::newRow("room for all") << 400 << true << true;
        QTest::newRow("no room for the byline") << 170 << true << false;
        QTest::newRow("no room for the logo") << 120 << false << false;
    }
    void theWordmarkGivesUpItsPartsBeforeItsName()
    {
        QFETCH(int, width);
        QFETCH(bool, logo);
        QFETCH(bool, byline);
        auto* host = new QWidget(m_window.get());
        auto* row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        auto* wordmark = new AppWordmark(host);
        row->addWidget(wordmark);
        row->addStretch();
        host->setGeometry(0, 0, width, 60);
        host->show();
        QCoreApplication::processEvents();
        auto* title = wordmark->findChild<PlainLabel*>(QStringLiteral("app_wordmark_title"));
        auto* by = wordmark->findChild<PlainLabel*>(QStringLiteral("app_wordmark_byline"));
        auto* picture = wordmark->findChild<AppLogoPicture*>();
        // Parts are hidden as the layout settles, so the first check polls. The plain comparisons
        // after it rely on that wait.
        QTRY_COMPARE(by->isVisible(), byline);
        QCOMPARE(picture->isVisible(), logo);
        QCOMPARE(title->shownText(), QStringLiteral("VORDA"));
        QVERIFY(title->width() >= title->sizeHint().width());
        // A layout never squeezes it below the whole name.
        QVERIFY(wordmark->minimumSizeHint().width() >= title->sizeHint().width());
        // Overlap is checked only for parts that are shown, as a hidden one takes no place in the
        // layout.
        if (byline) {
            QVERIFY(!by->geometry().intersects(title->geometry()));
        }
        if (logo) {
            QVERIFY(!picture->geometry().intersects(title->geometry()));
        }
    }

    void deleteConfirmationTitleAndIcon_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("givenIcon"); // 0: none given
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        // The title repeats the kind with its case as given, while the icon is looked up
        // regardless of case: "AREA" gives "Delete AREA?" with the same icon as "area". The whole
        // word has to match, so "poles" gets the default that "audit" gets.
        QTest::newRow("project") << "project" << 0 << "Delete project?" << 0xE102;
        QTest::newRow("area") << "area" << 0 << "Delete area?" << 0xE31A;
        QTest::newRow("area in capitals") << "AREA" << 0 << "Delete AREA?" << 0xE31A;
        QTest::newRow("fixture") << "fixture" << 0 << "Delete fixture?" << 0xE638;
        QTest::newRow("pole") << "pole" << 0 << "Delete pole?" << 0xE542;
        QTest::newRow("template") << "template" << 0 << "Delete template?" << 0xE23A;
        QTest::newRow("photo") << "photo" << 0 << "Delete photo?" << 0xE2CA;
        QTest::newRow("audit takes the default") << "audit" << 0 << "Delete audit?" << 0xE4A6;
        QTest::newRow("part of a word is no match") << "poles" << 0 << "Delete poles?" << 0xE4A6;
        QTest::newRow("panel photo with its icon") << "Photo" << 0xE2CA << "Delete Photo?" << 0xE2CA;
    }
    void deleteConfirmationTitleAndIcon()
    {
        QFETCH(QString, kind);
        QFETCH(int, givenIcon);
        QFETCH(QString, title);
        QFETCH(int, icon);
        std::optional<bool> answer;
        // A zero from the table becomes an empty optional, which leaves the choice of icon to the
        // dialog; another value is passed on as the caller's icon.
        auto* dialog = openConfirmation(QStringLiteral("North lot"), kind, std::nullopt,
            givenIcon ? std::optional<char32_t>(static_cast<char32_t>(givenIcon)) : std::nullopt, &answer);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("delete_confirmation_title"))->text(), title);
        auto* glyph = dialog->findChild<PhosphorIcon*>(QStringLiteral("delete_confirmation_icon"));
        QCOMPARE(glyph->codePoint(), static_cast<char32_t>(icon));
        // A code point only gives the intended picture in the icon font, so the family is checked
        // along with it.
        QCOMPARE(glyph->font().family(), AppFonts::icon);
    }

    void deleteConfirmationAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        // Only the delete button answers true. The three other ways out have to answer false and
        // not leave the caller waiting.
        QTest::newRow("delete") << "delete" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("barrier tap") << "barrier" << false;
        QTest::newRow("escape") << "escape" << false;
    }
    void deleteConfirmationAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        std::optional<bool> answer;
        auto* dialog = openConfirmation(
            QStringLiteral("Pole 4"), QStringLiteral("pole"), std::nullopt, std::nullopt, &answer);
        QVERIFY(dialog);
        ModalRoute* route = ModalRoute::of(dialog);
        if (how == QLatin1String("delete")) {
            QTest::mouseClick(
                dialog->findChild<QAbstractButton*>(QStringLiteral("delete_confirmation_delete")),
                Qt::LeftButton);
        } else if (how == QLatin1String("cancel")) {
            QTest::mouseClick(
                dialog->findChild<QAbstractButton*>(QStringLiteral("delete_confirmation_cancel")),
                Qt::LeftButton);
        } else if (how == QLatin1String("barrier")) {
            // The point lies in the corner of the route, away from the dialog's content, so the
            // click lands on the barrier.
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(3, 3));
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        // The coroutine may resume only after further events, so the test polls for an answer to
        // exist. Its value is compared separately, because false is an answer too.
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, expected);
    }

    void longNamesAreCutAndNoSubtitleLeavesNoLine()
    {
        std::optional<bool> answer;
        const QString name
            = QStringLiteral("Exterior lighting of the north parking structure, levels one to four, "
                             "including the ramps, stair towers and the bus shelter by the entrance");
        auto* dialog = openConfirmation(name, QStringLiteral("area"), std::nullopt, std::nullopt, &answer);
        QVERIFY(dialog);
        auto* label = dialog->findChild<PlainLabel*>(QStringLiteral("delete_confirmation_name"));
        QCOMPARE(label->fullText(), name);
        QVERIFY(label->shownText().endsWith(QChar(0x2026)));
        // One line feed means two lines: together with the ellipsis this shows the name was cut at
        // the second line.
        QCOMPARE(label->shownText().count(QLatin1Char('\n')), 1);
        // Without a subtitle the label must not exist at all; an empty one would still take up
        // room in the layout.
        QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("delete_confirmation_subtitle")));
        QCOMPARE(label->textFormat(), Qt::PlainText);

        std::optional<bool> second;
        // The helper picks the first open route, so the earlier dialog is closed before the next
        // one is asked for.
        ModalRoute::of(dialog)->close();
        auto* withSubtitle = openConfirmation(QStringLiteral("<b>Lobby</b>"), QStringLiteral("area"),
            QStringLiteral("Floor 1"), std::nullopt, &second);
        QTRY_VERIFY(withSubtitle);
        QCOMPARE(withSubtitle->findChild<QLabel*>(QStringLiteral("delete_confirmation_subtitle"))->text(),
            QStringLiteral("Floor 1"));
        // With plain text the name "<b>Lobby</b>" is shown with its tags as typed and is not
        // rendered as bold.
        QCOMPARE(withSubtitle->findChild<QLabel*>(QStringLiteral("delete_confirmation_name"))->textFormat(),
            Qt::PlainText);
    }

    void thousandsSeparator_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("caret"); // -1: the value comes back as typed
        // Non-digits are dropped and the rest is grouped: "12a345" becomes "12,345" with the caret
        // at its end, 6. A caret of -2 marks the row that expects a default-constructed value.
        QTest::newRow("letters in between") << "12a345"
                                            << "12,345" << 6;
        QTest::newRow("already grouped") << "1,234,567"
                                         << "1,234,567" << 9;
        QTest::newRow("one more digit") << "12,3456"
                                        << "123,456" << 7;
        QTest::newRow("short") << "999"
                               << "999" << 3;
        QTest::newRow("leading zeros") << "007"
                                       << "7" << 1;
        QTest::newRow("no digits") << "abc"
                                   << "" << -2;
        QTest::newRow("emptied") << ""
                                 << "" << -1;
        // Twenty nines exceed the range of a 64-bit integer; such input is expected back
        // unchanged, without separators.
        QTest::newRow("too large") << "99999999999999999999"
                                   << "99999999999999999999" << -1;
    }
    void thousandsSeparator()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, caret);
        const EditingValue before{QStringLiteral("12,34"), 5, 5};
        // The caret at 2 and the composing range from 0 to 1 are set on purpose to differ from the
        // formatted result. For "999" the text alone would not show whether the value was
        // formatted; the caret moving from 2 to 3 does.
        const EditingValue in{typed, 2, 2, 0, 1};
        const EditingValue out = ThousandsSeparatorInputFormatter::formatEditUpdate(before, in);
        QCOMPARE(out.text, shown);
        if (caret == -1) {
            QCOMPARE(out, in);
        } else if (caret == -2) {
            QCOMPARE(out, EditingValue{});
        } else {
            QCOMPARE(out.selectionBase, caret);
            QCOMPARE(out.selectionExtent, caret);
            QCOMPARE(out.composingStart, -1);
        }
    }

    void thousandsSeparatorInALineEdit()
    {
        QLineEdit edit(m_window.get());
        ThousandsSeparatorInputFormatter::attach(&edit);
        edit.show();
        edit.setFocus();
        QTest::keyClicks(&edit, QStringLiteral("1234567"));
        QCOMPARE(edit.text(), QStringLiteral("1,234,567"));
        // Seven digits and two separators put the caret at 9, so regrouping after each key must
        // not leave it behind. Backspace then removes the 7, and "1,234,56" is regrouped to
        // "123,456".
        QCOMPARE(edit.cursorPosition(), 9);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("123,456"));
    }

    void fadeInContentIgnoresClicksUntilItsFirstFrame()
    {
        auto* button = new QPushButton(QStringLiteral("Open"));
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        auto* fade = new FadeInOnMount(button, m_window.get(), 10);
        fade->setGeometry(0, 0, 200, 100);
        fade->show();
        // Shown but not yet drawn: a click at the button's place reaches nothing.
        const QPoint onButton = button->mapTo(m_window.get(), button->rect().center());
        // Clicking through the native window lets Qt find the widget under the point. A click sent
        // straight to the button would bypass whatever shields it.
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, onButton);
        QVERIFY(!fade->isRevealed());
        QCOMPARE(clicks, 0);
        QTRY_VERIFY(fade->isRevealed());
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, onButton);
        QCOMPARE(clicks, 1);
        // The effect has to be gone once the fade is over, not merely be fully opaque.
        QTRY_VERIFY(!button->graphicsEffect());
    }

    void pressScaleShrinksAndActsOnRelease()
    {
        auto* child = new QLabel(QStringLiteral("photo"));
        child->setFixedSize(120, 90);
        int actions = 0;
        auto* tile = new PressScaleButton(
            child, [&actions] { ++actions; }, m_window.get());
        tile->move(20, 20);
        tile->show();
        // The point is the middle of the 120 by 90 tile. The scale is polled for because it is
        // animated, whereas the action must have run by the time the release returns.
        QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(60, 45));
        QTRY_COMPARE(tile->currentScale(), 0.96);
        QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(60, 45));
        QCOMPARE(actions, 1);
        QTRY_COMPARE(tile->currentScale(), 1.0);

        // Dragged off the tile: it springs back and nothing happens.
        QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(60, 45));
        // The move carries the left button as still held, and 300, 300 lies well outside the tile.
        // The release there must leave the count at 1.
        QMouseEvent away(QEvent::MouseMove, QPointF(300, 300), tile->mapToGlobal(QPointF(300, 300)),
            Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tile, &away);
        QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(actions, 1);
        QTRY_COMPARE(tile->currentScale(), 1.0);

        // By keyboard: Space shrinks it and acts on release, Enter too; held keys act once.
        tile->setFocus(Qt::TabFocusReason);
        QTest::keyPress(tile, Qt::Key_Space);
        QTRY_COMPARE(tile->currentScale(), 0.96);
        // The last argument marks this press as an auto-repeat, as a held key sends. The count may
        // rise only by one for the whole hold, from 1 to 2.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(tile, &repeat);
        QTest::keyRelease(tile, Qt::Key_Space);
        QCOMPARE(actions, 2);
        QTRY_COMPARE(tile->currentScale(), 1.0);
        QTest::keyClick(tile, Qt::Key_Return);
        QCOMPARE(actions, 3);
    }

    // A sheet is as wide as the window's shape allows, and its panel takes the content.
    void sheetPanelWidthFollowsWindowShape_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("width");
        // Landscape windows up to 1200 wide give the sheet three quarters: 1200 gives 900 and 1000
        // gives 750. At 1400 it is 640. Portrait gives 500, or the window's width if that is less,
        // as at 400. The square row tells the shapes apart: three quarters of 700 would be 525,
        // not 500.
        QTest::newRow("wide landscape") << QSize(1400, 900) << 640;
        QTest::newRow("landscape at 1200") << QSize(1200, 800) << 900;
        QTest::newRow("landscape") << QSize(1000, 700) << 750;
        QTest::newRow("square is portrait") << QSize(700, 700) << 500;
        QTest::newRow("portrait") << QSize(800, 1200) << 500;
        QTest::newRow("narrow portrait") << QSize(400, 800) << 400;
    }

    void sheetPanelWidthFollowsWindowShape()
    {
        QFETCH(QSize, window);
        QFETCH(int, width);
        auto* content = new QWidget;
        // The panel has no parent here, so the test owns it. The content is created bare and must
        // become the panel's child, which also gets it deleted with the panel.
        const std::unique_ptr<QWidget> panel(makeSheetPanel(content, window));
        // Equal minimum and maximum widths show that the width is fixed, so no layout can stretch
        // or squeeze the sheet.
        QCOMPARE(panel->minimumWidth(), width);
        QCOMPARE(panel->maximumWidth(), width);
        QCOMPARE(content->parentWidget(), panel.get());
    }
};

// Supplies main with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSharedComponents)
#include "tst_sharedcomponents.moc"
