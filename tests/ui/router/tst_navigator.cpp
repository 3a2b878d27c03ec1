/*
 * Drives a Navigator with a small table of routes in a real window and checks its stack of pages,
 * the results handed back to whoever pushed them, where the keyboard focus goes, and the
 * transitions. It also covers how pages, dialogs and sheets share Escape, the mouse's back button
 * and the closing of a route. A test calls makeWindow() first, which puts the home page on the
 * stack, so depths count from 1. Transitions take no time unless a test asks for durations, and
 * results that come through coroutines are collected in lists the tests wait on.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "support/FocusReasonSpy.h"
#include "ui/overlays/Overlays.h"
#include "ui/router/Navigator.h"
#include "ui/router/Screen.h"
#include "ui/router/TransitionCurves.h"
#include "ui/widgets/AppBar.h"
#include "ui/widgets/KeyboardFocus.h"

namespace {

// Makes a page whose object name is its identity in the checks, with one text field to type in and
// to take the focus. The page has no parent yet; it is handed to the navigator or to a sheet.
QWidget* labelPage(const QString& text)
{
    auto* page = new QWidget;
    page->setObjectName(text);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QStringLiteral("edit"));
    return page;
}

// A page with a field and a back button, like an audit's page with its app bar.
QWidget* auditPage()
{
    QWidget* page = labelPage(QStringLiteral("audit"));
    auto* layout = new QVBoxLayout(page);
    // The field exists already as a child of the page; the layout just takes over its placing.
    layout->addWidget(page->findChild<QLineEdit*>(QStringLiteral("edit")));
    auto* back = new QPushButton(QStringLiteral("Back"), page);
    back->setObjectName(QStringLiteral("back"));
    // Names the page as the thing to close, not whatever happens to be on top, and with the page
    // as context the connection ends when the page does.
    QObject::connect(back, &QPushButton::clicked, page, [page] { dismissRoute(page); });
    layout->addWidget(back);
    return page;
}

// Content for a dialog with two stops for the keyboard, "cancel" before "delete". Delete answers
// true and cancel answers false; a dialog closed in another way answers with an invalid QVariant,
// which keeps the three cases apart.
QWidget* confirmation()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    for (const QString& name : {QStringLiteral("cancel"), QStringLiteral("delete")}) {
        auto* button = new QPushButton(name, content);
        button->setObjectName(name);
        // The name is captured by value, since the loop's variable is gone by the time the button
        // is clicked.
        QObject::connect(button, &QPushButton::clicked, content,
            [content, name] { dismissRoute(content, name == QLatin1String("delete")); });
        layout->addWidget(button);
    }
    return content;
}

// Dialogs without a transition, so that opening and closing take effect without waiting for an
// animation.
DialogOptions instant()
{
    DialogOptions options;
    options.transitionMs = 0;
    return options;
}

// Runs beside the test and writes the answer down once the dialog or sheet closes. The task is
// taken by value so that it lives in the coroutine; the list is a plain pointer and has to exist
// until the answer has come. Callers may drop the returned task, as a QCoro coroutine starts at
// once and carries on without it.
QCoro::Task<> answer(QCoro::Task<QVariant> task, QList<QVariant>* answers)
{
    *answers << co_await std::move(task);
}

// The routes of the tests. "/settings" and "/faded" fade and slide while the others just fade,
// which the tests for movement depend on.
QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/"), RouteTransition::Fade,
            [](const ScreenContext&) { return labelPage(QStringLiteral("home")); }},
        {QStringLiteral("/settings"), RouteTransition::FadeSlide,
            [](const ScreenContext&) { return labelPage(QStringLiteral("settings")); }},
        {QStringLiteral("/audit"), RouteTransition::Fade, [](const ScreenContext&) { return auditPage(); }},
        {QStringLiteral("/draft"), RouteTransition::Fade,
            [](const ScreenContext&) {
                QWidget* page = labelPage(QStringLiteral("draft"));
                // The mark that makes the navigator ask before the page is left by Escape or the
                // mouse's back button.
                page->setProperty(Navigator::kUnsavedInput, true);
                return page;
            }},
        {QStringLiteral("/bar"), RouteTransition::Fade,
            [](const ScreenContext&) {
                // An app bar brings its own back button, which the test of a double click presses.
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("bar"));
                (new QVBoxLayout(page))->addWidget(new AppBar(QStringLiteral("Area"), page));
                return page;
            }},
        {QStringLiteral("/screen"), RouteTransition::Fade,
            [](const ScreenContext& c) {
                // A Screen is given its context, so it can ask for its own page to be popped
                // through pop().
                auto* screen = new Screen(c);
                screen->setObjectName(QStringLiteral("screen"));
                return screen;
            }},
        {QStringLiteral("/faded"), RouteTransition::FadeSlide,
            [](const ScreenContext&) {
                // A part of the page with an effect of its own, as a fade-in on mount has while it runs.
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("faded"));
                auto* part = new QWidget(page);
                part->setObjectName(QStringLiteral("part"));
                part->setAutoFillBackground(true);
                QPalette blue;
                // Plain blue at half opacity gives a colour that can be recognised in a grabbed
                // picture, so the test can tell whether the part was drawn with its effect.
                blue.setColor(QPalette::Window, Qt::blue);
                part->setPalette(blue);
                auto* effect = new QGraphicsOpacityEffect(part);
                effect->setOpacity(0.5);
                part->setGraphicsEffect(effect);
                (new QVBoxLayout(page))->addWidget(part);
                return page;
            }},
        {QStringLiteral("/project/:projectId"), RouteTransition::Fade,
            [](const ScreenContext& c) {
                // Puts the value from the path into the object name: "/project/p1" becomes
                // "project p1", which shows that the parameter was read.
                return labelPage(QStringLiteral("project ") + c.route.pathParameter("projectId"));
            }},
    };
}

// Like answer(), but for pages. The location is taken by value because the coroutine is suspended
// until the page leaves, and a reference to the caller's temporary string would be dangling by
// then.
QCoro::Task<> pushAndRecord(Navigator* navigator, QString location, QList<QVariant>* results)
{
    *results << co_await navigator->push(location);
}

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Belongs to the window and is deleted with it, so the pointer is good from makeWindow() until
    // cleanup().
    Navigator* m_navigator = nullptr;

    // The two options are the times of the way in and the way out in milliseconds. With 0 and 0
    // the page has its final place as soon as the call returns; tests of the transitions pass
    // times such as 200 and 180.
    void makeWindow(NavigatorOptions options = {0, 0})
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_navigator = new Navigator(nullptr, routes(), options, m_window.get());
        m_navigator->setGeometry(m_window->rect());
        // The home page is pushed before the window is shown, so a test never sees the navigator
        // empty.
        m_navigator->pushPage(QStringLiteral("/"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private Q_SLOTS:
    // Installed once for the whole program; it keeps track of whether key or mouse was used last,
    // which decides later how the focus is given back.
    void initTestCase() { followKeyboardUse(*qApp); }
    // Takes the navigator and its pages along. Tests that set a modal responder clear it
    // themselves.
    void cleanup() { m_window.reset(); }

    void pushedPagesHandTheirResultToThePusher()
    {
        makeWindow();
        QList<QVariant> results;
        // Runs as far as its co_await before it returns, so the page is already on the stack in
        // the next line.
        pushAndRecord(m_navigator, QStringLiteral("/settings"), &results);
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentPage()->objectName(), QStringLiteral("settings"));
        m_navigator->pop(true);
        // The coroutine is resumed through the event loop, so the result may arrive a little after
        // pop().
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.first(), QVariant(true));

        pushAndRecord(m_navigator, QStringLiteral("/project/p1"), &results);
        QCOMPARE(m_navigator->currentPage()->objectName(), QStringLiteral("project p1"));
        m_navigator->pop();
        QTRY_COMPARE(results.size(), 2);
        // A pop without a value still wakes the pusher, with an invalid QVariant, so it can tell
        // "left without a result" from a result of false.
        QVERIFY(!results.last().isValid());
    }

    // go() leaves a single page behind, however many there were, and the covered home page goes
    // like the one on top.
    void goReplacesEveryPage()
    {
        makeWindow();
        QList<QVariant> results;
        pushAndRecord(m_navigator, QStringLiteral("/audit"), &results);
        // A QPointer turns null when its widget is deleted, which is how the end of the pages can
        // be seen further down.
        QPointer<QWidget> home = m_navigator->findChild<QWidget*>(QStringLiteral("home"));
        QVERIFY(home);
        QPointer<QWidget> audit = m_navigator->currentPage();
        m_navigator->go(QStringLiteral("/settings"));
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(m_navigator->locations(), QStringList{QStringLiteral("/settings")});
        QCOMPARE(m_navigator->currentPage()->objectName(), QStringLiteral("settings"));
        QVERIFY(!m_navigator->canPop());
        // Whoever pushed a replaced page hears that it left without a result; the pages are gone.
        QTRY_COMPARE(results.size(), 1);
        QVERIFY(!results.first().isValid());
        // Pages are deleted some time after go() returns, so the pointers are waited for and not
        // checked at once.
        QTRY_VERIFY(!audit);
        QTRY_VERIFY(!home);
    }

    // A window without any page would have nothing to show, so neither a pop with a result nor
    // Escape may empty the stack.
    void theFirstPageIsNeverPopped()
    {
        makeWindow();
        m_navigator->pop(true);
        QCOMPARE(m_navigator->depth(), 1);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(m_navigator->depth(), 1);
    }

    void escapeAndTheMouseBackButtonGoBack()
    {
        makeWindow();
        m_navigator->pushPage(QStringLiteral("/settings"));
        // Three pages deep: Escape takes away the first of them and the mouse button the second,
        // so each way is seen to go back by exactly one page.
        m_navigator->pushPage(QStringLiteral("/project/x"));
        // From inside a text field of the page: the field does not use Escape, so it means back.
        auto* edit = m_navigator->currentPage()->findChild<QLineEdit*>(QStringLiteral("edit"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(m_navigator->locations(), QStringList({"/", "/settings"}));
        QTest::mouseClick(m_navigator->currentPage(), Qt::BackButton);
        QCOMPARE(m_navigator->locations(), QStringList({"/"}));
    }

    // A page holding unsaved input is left by Escape or the mouse back button only once the user chose
    // Discard; Keep Editing, or Escape on the question, leaves it as it was.
    void unsavedInputIsDroppedOnlyAfterAsking_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("depthAfter");
        // Two ways of going back times three answers, which makes six rows. Depth 1 means that the
        // page went, and Discard is the one answer that leads there.
        for (const bool byEscape : {true, false}) {
            const char* way = byEscape ? "Escape" : "mouse back";
            QTest::addRow("%s, Discard", way) << byEscape << QVariant(true) << 1;
            QTest::addRow("%s, Keep Editing", way) << byEscape << QVariant(false) << 2;
            // An empty answer stands for a question that is dismissed with Escape and not answered
            // by a button.
            QTest::addRow("%s, question dismissed", way) << byEscape << QVariant() << 2;
        }
    }
    void unsavedInputIsDroppedOnlyAfterAsking()
    {
        QFETCH(bool, byEscape);
        QFETCH(QVariant, answer);
        QFETCH(int, depthAfter);
        makeWindow();
        QStringList asked;
        // Notes the question and returns nullopt, so the dialog really opens and can be answered
        // below.
        setModalResponder([&asked](QWidget* content) -> std::optional<QVariant> {
            asked << content->objectName();
            return std::nullopt;
        });
        m_navigator->pushPage(QStringLiteral("/draft"));
        auto* edit = m_navigator->currentPage()->findChild<QLineEdit*>(QStringLiteral("edit"));
        edit->setFocus();
        if (byEscape) {
            QTest::keyClick(edit, Qt::Key_Escape);
        } else {
            QTest::mouseClick(m_navigator->currentPage(), Qt::BackButton, {}, QPoint(400, 300));
        }
        QCOMPARE(asked, QStringList{QStringLiteral("discard_dialog")});
        // While the question is open the page has to stay; dropping it first and asking afterwards
        // would lose the input.
        QCOMPARE(m_navigator->depth(), 2);
        // A second press while the question is open answers the question, never the page.
        ModalRoute* question = ModalRoute::topmost(m_window.get());
        QVERIFY(question);
        if (answer.isValid()) {
            // Closes the route with the value that the dialog's button would give.
            question->close(answer);
        } else {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        }
        QTRY_VERIFY(ModalRoute::openRoutes(m_window.get()).isEmpty());
        QTRY_COMPARE(m_navigator->depth(), depthAfter);
        // Dismissing the question must not count as another attempt to go back and bring up a
        // second question.
        QCOMPARE(asked.size(), 1);
        setModalResponder({});
    }

    // A sheet whose content holds unsaved input asks the same before Escape, the back button or the
    // barrier closes it; without such input it closes at once.
    void aSheetWithUnsavedInputAsksBeforeClosing_data()
    {
        // 0 is Escape from the sheet's field, 1 the mouse's back button on the content, and 2 a
        // click on the barrier beside it.
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("unsaved");
        for (const bool unsaved : {true, false}) {
            QTest::addRow("Escape, unsaved %d", unsaved) << 0 << unsaved;
            QTest::addRow("mouse back, unsaved %d", unsaved) << 1 << unsaved;
            QTest::addRow("barrier, unsaved %d", unsaved) << 2 << unsaved;
        }
    }
    void aSheetWithUnsavedInputAsksBeforeClosing()
    {
        QFETCH(int, way);
        QFETCH(bool, unsaved);
        makeWindow();
        m_navigator->pushPage(QStringLiteral("/audit"));
        QVariant discard;
        QStringList asked;
        setModalResponder([&asked, &discard](QWidget* content) -> std::optional<QVariant> {
            // The sheet passes through here as well. It is let through unnoted, so that the list
            // counts questions alone.
            if (content->objectName() != QLatin1String("discard_dialog")) {
                return std::nullopt;
            }
            asked << content->objectName();
            // For as long as no answer is set the question opens and is closed by hand; once one
            // is set, it is answered on the spot.
            return discard.isValid() ? std::optional<QVariant>(discard) : std::nullopt;
        });
        QWidget* content = labelPage(QStringLiteral("sheet"));
        // Gives the sheet a body to click on. In a window 600 px high it still leaves the top
        // free, where the barrier is clicked.
        content->setMinimumHeight(200);
        content->setProperty(Navigator::kUnsavedInput, unsaved);
        BottomSheetOptions options;
        options.enterMs = 0;
        options.exitMs = 0;
        QList<QVariant> answers;
        answer(showBottomSheet(m_navigator->currentPage(), content, options), &answers);
        ModalRoute* sheet = ModalRoute::topmost(m_window.get());
        // One attempt to close the sheet in the row's way. It is called twice, since the same
        // press has to ask again after the user kept editing.
        const auto dismiss = [this, way, content] {
            if (way == 0) {
                QTest::keyClick(content->findChild<QLineEdit*>(), Qt::Key_Escape);
            } else if (way == 1) {
                QTest::mouseClick(content, Qt::BackButton);
            } else {
                // The first route is the sheet's own. The point (10, 10) is in its upper left
                // corner, clear of the content at the bottom, so the click meets the barrier.
                QTest::mouseClick(
                    ModalRoute::openRoutes(m_window.get()).value(0), Qt::LeftButton, {}, QPoint(10, 10));
            }
        };
        dismiss();
        // Without unsaved input the sheet closes straight away: no question, and one answer to
        // whoever opened it.
        if (!unsaved) {
            QVERIFY(asked.isEmpty());
            QTRY_COMPARE(answers.size(), 1);
            return setModalResponder({});
        }
        QCOMPARE(asked.size(), 1);
        // False keeps editing. The sheet must then be the one route still open, and its opener
        // must not have heard anything.
        ModalRoute::topmost(m_window.get())->close(false);
        QTRY_COMPARE(ModalRoute::openRoutes(m_window.get()), QList<ModalRoute*>{sheet});
        QVERIFY(answers.isEmpty());
        // From here on the responder discards, so the next attempt asks a second time and then
        // closes the sheet.
        discard = true;
        dismiss();
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(asked.size(), 2);
        // The press that closed the sheet must not reach the page below it as well: home and audit
        // are both still there.
        QCOMPARE(m_navigator->depth(), 2);
        setModalResponder({});
    }

    void coveredPagesStayAliveAndComeBack()
    {
        makeWindow();
        QPointer<QWidget> home = m_navigator->currentPage();
        // Typed text lives in the widget alone, so finding it again at the end shows that the page
        // was kept and not built a second time.
        home->findChild<QLineEdit*>(QStringLiteral("edit"))->setText(QStringLiteral("typed"));
        m_navigator->pushPage(QStringLiteral("/settings"));
        QVERIFY(home);
        // Covered means hidden, not deleted; the popped page, in contrast, is deleted.
        QVERIFY(!home->isVisible());
        QPointer<QWidget> settings = m_navigator->currentPage();
        m_navigator->pop();
        QTRY_VERIFY(!settings);
        QVERIFY(home->isVisible());
        QCOMPARE(home->findChild<QLineEdit*>(QStringLiteral("edit"))->text(), QStringLiteral("typed"));
    }

    void unknownLocationsOpenANotFoundPage()
    {
        makeWindow();
        m_navigator->pushPage(QStringLiteral("/nowhere?x=1"));
        // An unknown location gets a page of its own on the stack, so the user can go back from it
        // like from any other.
        QCOMPARE(m_navigator->currentPage()->objectName(), QStringLiteral("page_not_found"));
        QVERIFY(m_navigator->canPop());
    }

    void dismissRouteFromAPagePopsIt()
    {
        makeWindow();
        // pushPage() hands back the pending result itself, so it can be read without a coroutine.
        auto result = m_navigator->pushPage(QStringLiteral("/settings"));
        // Called with a field inside the page: the route to close is found from any widget within
        // it, not just from the page itself.
        dismissWithFalse(m_navigator->currentPage()->findChild<QLineEdit*>(QStringLiteral("edit")));
        QCOMPARE(m_navigator->depth(), 1);
        QVERIFY(result->isDone());
        QCOMPARE(result->value(), QVariant(false));
    }

    void aDialogKeepsTheKeysFromThePageUnderIt_data()
    {
        QTest::addColumn<int>("tabs"); // negative: Shift+Tab
        QTest::addColumn<Qt::Key>("then");
        // The dialog has two buttons, so three or more steps have to go round inside it. Were the
        // page below part of the round, the keys sent afterwards would reach its field or its back
        // button.
        QTest::newRow("Escape") << 0 << Qt::Key_Escape;
        QTest::newRow("Tab three times, Escape") << 3 << Qt::Key_Escape;
        QTest::newRow("Shift+Tab five times, Escape") << -5 << Qt::Key_Escape;
        QTest::newRow("Tab three times, Space") << 3 << Qt::Key_Space;
        QTest::newRow("Tab four times, Enter") << 4 << Qt::Key_Return;
    }
    void aDialogKeepsTheKeysFromThePageUnderIt()
    {
        QFETCH(int, tabs);
        QFETCH(Qt::Key, then);
        makeWindow();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_navigator->pushPage(QStringLiteral("/audit"));
        QWidget* page = m_navigator->currentPage();
        QList<QVariant> answers;
        answer(showDialog(page, confirmation(), instant()), &answers);
        ModalRoute* route = ModalRoute::openRoutes(m_window.get()).value(0);
        QVERIFY(route);
        // The sign gives the direction and the absolute value the number of steps, so -5 is five
        // times Shift+Tab. The focus is checked after every step, as it could leave the dialog and
        // come back unnoticed.
        for (int i = 0; i < std::abs(tabs); ++i) {
            // Sent to the window and not to a widget, so that the key takes the way of a real one,
            // through whatever has the focus.
            QTest::keyClick(m_window->windowHandle(), tabs > 0 ? Qt::Key_Tab : Qt::Key_Backtab);
            QVERIFY2(route->isAncestorOf(QApplication::focusWidget()), qPrintable(QString::number(i)));
        }
        QTest::keyClick(m_window->windowHandle(), then);
        // A Space or Enter that reached the page's back button would have popped "/audit", and so
        // would an Escape that went past the dialog.
        QCOMPARE(m_navigator->locations(), QStringList({"/", "/audit"}));
        if (then == Qt::Key_Escape) {
            QTRY_COMPARE(answers.size(), 1);
            QVERIFY(!answers.first().isValid());
            QVERIFY(ModalRoute::openRoutes(m_window.get()).isEmpty());
            // Once the dialog has gone, the focus has to return to the page it was opened from.
            QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
        }
    }

    void aDialogNeverOutlivesItsPage()
    {
        makeWindow();
        m_navigator->pushPage(QStringLiteral("/audit"));
        QList<QVariant> answers;
        answer(showDialog(m_navigator->currentPage(), confirmation(), instant()), &answers);
        // A dialog opened from the dialog goes with the page too.
        ModalRoute* first = ModalRoute::openRoutes(m_window.get()).value(0);
        // Opened from the first dialog's content, which makes it depend on the page by way of that
        // dialog.
        answer(showDialog(first->content(), confirmation(), instant()), &answers);
        QCOMPARE(ModalRoute::openRoutes(m_window.get()).size(), 2);
        m_navigator->pop();
        // Both are gone by the time pop() returns; a dialog left over would block the page that
        // appears below.
        QVERIFY(ModalRoute::openRoutes(m_window.get()).isEmpty());
        QTRY_COMPARE(answers.size(), 2);
        // Whoever waits for a dialog hears of its end even then, with an invalid QVariant, and is
        // not left waiting.
        QCOMPARE(answers, QList<QVariant>({QVariant(), QVariant()}));
    }

    void dialogsOfAPageUnderneathStayWhenAnotherPops()
    {
        makeWindow();
        QList<QVariant> answers;
        m_navigator->pushPage(QStringLiteral("/audit"));
        answer(showDialog(m_navigator->currentPage(), confirmation(), instant()), &answers);
        // A page pushed meanwhile (by a link in the dialog, say) and popped again.
        m_navigator->pushPage(QStringLiteral("/settings"));
        // Pops the page without a dialog. The dialog belongs to "/audit" below, so it must still
        // be open, and nobody may have been answered.
        m_navigator->pop();
        QCOMPARE(ModalRoute::openRoutes(m_window.get()).size(), 1);
        QVERIFY(answers.isEmpty());
        ModalRoute::openRoutes(m_window.get()).value(0)->close();
        QTRY_COMPARE(answers.size(), 1);
    }

    // A page asks to close after it has already left (a second click on its back button while it fades
    // out, a save that ends after Escape) or while another page covers it: only that page may go.
    void aPageClosesOnlyItself_data()
    {
        // "how" picks the kind of page and the way it asks to close; "stays" is the stack expected
        // afterwards.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("stays");
        QTest::newRow("back clicked twice") << "double back" << QStringList({"/", "/settings"});
        QTest::newRow("dismiss from a page that has left")
            << "dismiss left" << QStringList({"/", "/settings"});
        QTest::newRow("screen pops after it has left") << "screen left" << QStringList({"/", "/settings"});
        // The covered screen is not on top, so its request changes nothing at all: neither it nor
        // the page above it may leave.
        QTest::newRow("screen pops while covered")
            << "screen covered" << QStringList({"/", "/settings", "/screen", "/audit"});
    }
    void aPageClosesOnlyItself()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, stays);
        // With a way out of 180 ms a popped page is still there for a moment, which is the time in
        // which the late requests arrive.
        makeWindow({200, 180});
        QSignalSpy finished(m_navigator, &Navigator::transitionFinished);
        m_navigator->pushPage(QStringLiteral("/settings"));
        const bool covered = how == QLatin1String("screen covered");
        const bool screen = how.startsWith(QLatin1String("screen"));
        const bool bar = how == QLatin1String("double back");
        m_navigator->pushPage(screen ? QStringLiteral("/screen")
                : bar                ? QStringLiteral("/bar")
                                     : QStringLiteral("/audit"));
        QPointer<QWidget> page = m_navigator->currentPage();
        if (covered)
            m_navigator->pushPage(QStringLiteral("/audit"));
        // Waits until the pages have come in, so that the animation seen after the first click is
        // that of the way out.
        QTRY_VERIFY(!m_navigator->isAnimating());
        if (how == QLatin1String("double back")) {
            QToolButton* back = page->findChild<AppBar*>()->backButton();
            QVERIFY(back->isVisible());
            QTest::mouseClick(back, Qt::LeftButton);
            QVERIFY(m_navigator->isAnimating());
            // The same button on the page that is fading out. Popping whatever is on top would
            // take "/settings" away here.
            QTest::mouseClick(back, Qt::LeftButton);
        } else if (how == QLatin1String("dismiss left")) {
            m_navigator->pop();
            dismissWithTrue(page->findChild<QLineEdit*>(QStringLiteral("edit")));
        } else if (how == QLatin1String("screen left")) {
            m_navigator->pop();
            // The page has left the stack but still exists while it fades, so it can still make
            // its request.
            QVERIFY(page);
            qobject_cast<Screen*>(page.data())->pop(true);
        } else {
            qobject_cast<Screen*>(page.data())->pop(true);
        }
        // Checked at once and again after the transition, in case the late request was put off and
        // not ignored.
        QCOMPARE(m_navigator->locations(), stays);
        QTRY_VERIFY(!m_navigator->isAnimating());
        QCOMPARE(m_navigator->locations(), stays);
        QCOMPARE(m_navigator->currentPage()->isVisible(), true);
    }

    // Back from a page, the keyboard is where it was on the page below (the card that opened an editor),
    // not at the top of that page, with its ring when the way back was a key; a field that went meanwhile
    // leaves the focus on the page.
    void goingBackGivesTheFocusBack_data()
    {
        QTest::addColumn<bool>("fieldGoes");
        QTest::addColumn<bool>("byMouse");
        // The press lands on the window itself, not on a widget inside it: the key with nothing focused,
        // the mouse's button beside the navigator. The window takes it as "back" before the keyboard rule
        // sees it there, which has seen it already as the platform's press on the window.
        QTest::addColumn<bool>("onWindow");
        // The first three rows press inside the pages, the last two on the window itself. In the
        // latter the device used before differs from the one that goes back, so the focus reason
        // has to follow the press that led back.
        QTest::newRow("field still there, Escape") << false << false << false;
        QTest::newRow("field still there, the mouse's back button") << false << true << false;
        QTest::newRow("field removed meanwhile") << true << false << false;
        QTest::newRow("Escape with nothing focused, after a click") << false << false << true;
        QTest::newRow("the mouse's back button on the window, after a key") << false << true << true;
    }
    void goingBackGivesTheFocusBack()
    {
        QFETCH(bool, fieldGoes);
        QFETCH(bool, byMouse);
        QFETCH(bool, onWindow);
        makeWindow();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_navigator->pushPage(QStringLiteral("/audit"));
        QWidget* audit = m_navigator->currentPage();
        auto* back = audit->findChild<QPushButton*>(QStringLiteral("back"));
        // The button, and not the first field, gets the focus, so that coming back to it cannot be
        // confused with starting at the top of the page.
        back->setFocus(Qt::TabFocusReason);
        m_navigator->pushPage(QStringLiteral("/settings"));
        QVERIFY(m_navigator->currentPage()->isAncestorOf(QApplication::focusWidget())
            || m_navigator->currentPage() == QApplication::focusWidget());
        if (fieldGoes)
            delete back;
        // Records with what reason the button gets its focus back. Without the button there is
        // nothing to watch.
        auto* spy = fieldGoes ? nullptr : new FocusReasonSpy(back);
        if (onWindow && byMouse) {
            // Shortens the navigator from 600 to 560 px, which leaves a bare strip of 40 px at the
            // bottom; the click at y = 580 then meets the window and no page.
            m_navigator->setGeometry(0, 0, 800, 560);
            // Shift does nothing on the page but makes the keyboard the device used last.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
            QTest::mouseClick(m_window->windowHandle(), Qt::BackButton, {}, QPoint(400, 580));
        } else if (onWindow) {
            // Makes the mouse the device used last; the focus is then cleared, so that Escape is
            // delivered to the window itself.
            QTest::mouseClick(m_navigator->currentPage(), Qt::LeftButton, {}, QPoint(400, 300));
            if (QApplication::focusWidget())
                QApplication::focusWidget()->clearFocus();
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
        } else if (byMouse) {
            QTest::mouseClick(m_navigator->currentPage(), Qt::BackButton);
        } else {
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
        }
        QCOMPARE(m_navigator->currentPage(), audit);
        if (fieldGoes) {
            // The remembered widget was deleted, so the page takes the focus and the keys still
            // have somewhere to go.
            QCOMPARE(QApplication::focusWidget(), audit);
            return;
        }
        QCOMPARE(QApplication::focusWidget(), back);
        QVERIFY(spy->reason);
        // A keyboard reason is what brings the focus ring, so it has to be there after Escape and
        // absent after the mouse.
        QCOMPARE(isKeyboardFocusReason(*spy->reason), !byMouse);
    }

    void transitionFrames_data()
    {
        // "value" is the progress from 0 to 1. A fade changes the opacity alone, while a slide
        // starts 0.05 lower as well.
        QTest::addColumn<qreal>("value");
        QTest::addColumn<bool>("slide");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<qreal>("offset");
        QTest::newRow("fade start") << 0.0 << false << 0.0 << 0.0;
        QTest::newRow("fade end") << 1.0 << false << 1.0 << 0.0;
        QTest::newRow("slide start") << 0.0 << true << 0.0 << 0.05;
        QTest::newRow("slide end") << 1.0 << true << 1.0 << 0.0;
    }
    void transitionFrames()
    {
        QFETCH(qreal, value);
        QFETCH(bool, slide);
        QFETCH(qreal, opacity);
        QFETCH(qreal, offset);
        const TransitionFrame frame = routeTransition(value, slide);
        QCOMPARE(frame.opacity, opacity);
        // QCOMPARE allows for rounding in proportion to the numbers compared, which leaves no room
        // at all around 0. Adding 1 to both sides gives it some.
        QCOMPARE(frame.offsetY + 1.0, offset + 1.0);
        QCOMPARE(frame.scale, 1.0);
    }

    void easeOutRisesFastThenSettles()
    {
        // At a quarter of the time the cubic ease-out is already well past half way.
        const qreal quarter = routeTransition(0.25, false).opacity;
        // For a cubic ease-out, 1 - (1 - 0.25)^3 is about 0.58, while a linear course would give
        // 0.25 and fail.
        QVERIFY2(quarter > 0.5 && quarter < 0.8, qPrintable(QString::number(quarter)));
        const TransitionFrame half = routeTransition(0.5, true);
        // A linear slide would have half of its 0.05 left, which is 0.025. Less than that, but
        // more than nothing, shows a slide that is past the middle and not yet finished.
        QVERIFY(half.offsetY > 0.0 && half.offsetY < 0.025);
    }

    void slidingPushRisesIntoPlaceOverItsDuration()
    {
        makeWindow({200, 180});
        QSignalSpy finished(m_navigator, &Navigator::transitionFinished);
        QElapsedTimer clock;
        clock.start();
        m_navigator->pushPage(QStringLiteral("/settings"));
        QWidget* page = m_navigator->currentPage();
        QVERIFY(m_navigator->isAnimating());
        // The page already stands below its place when pushPage() returns, so it is not seen at
        // its final place first and then jumping down.
        QVERIFY(page->y() > 0);
        QVERIFY(finished.wait(2000));
        // 10 ms less than the 200 asked for, to allow for the coarseness of timers; the way back
        // is given the same room, 170 for 180.
        QVERIFY(clock.elapsed() >= 190);
        QCOMPARE(page->y(), 0);
        // The effect of the fade has to be taken off at the end, as the page would otherwise go on
        // being drawn through it.
        QVERIFY(!page->graphicsEffect());

        clock.restart();
        m_navigator->pop();
        QVERIFY(finished.wait(2000));
        QVERIFY(clock.elapsed() >= 170);

        m_navigator->pushPage(QStringLiteral("/project/p"));
        // This route just fades, so the page is in its place from the first moment although the
        // animation is running.
        QCOMPARE(m_navigator->currentPage()->y(), 0);
        QVERIFY(m_navigator->isAnimating());
    }

    // Every frame of a push and a pop, and the resting page after them, draws the page's own effects:
    // the page's fade, left on at full opacity, made them fight over one painter.
    void effectsInsideAPagePaintInEveryFrame()
    {
        makeWindow({200, 200});
        // Qt reports painters that get in each other's way as a warning only. This turns any
        // warning that mentions QPainter into a failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter")));
        QSignalSpy finished(m_navigator, &Navigator::transitionFinished);
        // From the frame the transition starts with to its end.
        const auto grabUntilFinished = [&] {
            QElapsedTimer clock;
            clock.start();
            while (finished.isEmpty() && clock.elapsed() < 5000) {
                // Grabbing draws the whole window now, so frames are painted during the transition
                // whether or not the platform asks for them.
                m_window->grab();
                QTest::qWait(5);
            }
            // Exactly one end signal and no animation left: running into the limit of 5 s, or a
            // transition that ends twice, gives false.
            return finished.size() == 1 && !m_navigator->isAnimating();
        };
        m_navigator->pushPage(QStringLiteral("/faded"));
        QVERIFY(grabUntilFinished());
        QWidget* part = m_navigator->currentPage()->findChild<QWidget*>(QStringLiteral("part"));
        const QImage resting = m_window->grab().toImage();
        // The middle of the part, away from the page's margins, so the colour read is the part's
        // and not that of the page around it.
        const QColor middle = resting.pixelColor(part->mapTo(m_window.get(), part->rect().center()));
        // Half of the part's blue over the page.
        QVERIFY2(middle.blue() > middle.red() + 40, qPrintable(middle.name()));

        // The loop runs while no end has been recorded, so the signal of the push has to be
        // cleared before the pop.
        finished.clear();
        m_navigator->pop();
        QVERIFY(grabUntilFinished());
        // One more picture of the page at rest after the pop, since the warning could also come
        // from a frame drawn once the transition is over.
        m_window->grab();
    }
};

// The class with Q_OBJECT is declared in this .cpp file, which is why its moc code is included
// below it.
QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
