/*
 * Opens dialogs, bottom sheets and snack bars in a shown 800 by 600 window and checks where they
 * sit, what closes them, where the focus goes and which answer comes back. Helper functions build
 * bodies out of named widgets, so that tests can look children up and compare the focus by name. A
 * test calls openDialog() or openBottomSheet() when it needs the ModalRoute itself, and hands the
 * task of showDialog() or showBottomSheet() to record() when it needs the answer. The tests share
 * m_window, which init() builds afresh and cleanup() destroys. Transition times are mostly set to
 * zero so that geometry can be read straight after opening.
 */
#include <QAnimationDriver>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpacerItem>
#include <QTest>
#include <QVBoxLayout>

#include "support/FocusReasonSpy.h"
#include "ui/overlays/Overlays.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/widgets/EnterPresses.h"
#include "ui/widgets/KeyboardFocus.h"

namespace {

QWidget* content(int height = 120)
{
    // No parent here: the widget is handed to the function that opens the route. The object name
    // matters, as the responder test recognises the body by it.
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("content"));
    auto* layout = new QVBoxLayout(w);
    // Wants the height but can do with less, like a scrolling form.
    layout->addItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Preferred));
    auto* ok = new QPushButton(QStringLiteral("OK"), w);
    ok->setObjectName(QStringLiteral("ok"));
    // The body is the connection's context object, so the lambda cannot run with a pointer to a
    // destroyed widget.
    QObject::connect(ok, &QPushButton::clicked, w, [w] { dismissWithTrue(w); });
    layout->addWidget(ok);
    return w;
}

// A form of named widgets, in this order: "edit:name" is a line edit, anything else a button.
QWidget* form(const QStringList& parts)
{
    // Its buttons are connected to nothing, so pressing one leaves the route open. Tests rely on
    // that when they press Return or Space just to see where the key lands.
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("form"));
    auto* layout = new QVBoxLayout(w);
    for (const QString& part : parts) {
        QWidget* widget = nullptr;
        if (part.startsWith(QLatin1String("edit:"))) {
            widget = new QLineEdit(w);
            // Drops the five characters of "edit:", so "edit:name" becomes a line edit named
            // "name".
            widget->setObjectName(part.mid(5));
        } else {
            widget = new QPushButton(part, w);
            widget->setObjectName(part);
        }
        layout->addWidget(widget);
    }
    return w;
}

// A sheet whose middle is a focusable, scrolled list of fields: "title", then "list" (the scroll area
// itself) holding "row0" .. "row<rows - 1>" in a column too tall to show at once, then "done".
QWidget* scrolledForm(int rows)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("form"));
    auto* layout = new QVBoxLayout(w);
    auto* title = new QLineEdit(w);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    auto* scroll = new QScrollArea(w);
    scroll->setObjectName(QStringLiteral("list"));
    // With rows at least 40 high, four of them need 160 pixels or more against the 80 given here,
    // so tabbing through them has to scroll.
    scroll->setFixedHeight(80);
    // Lets the column fill the width of the viewport, while the rows' minimum height still keeps
    // it taller than the viewport.
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    for (int i = 0; i < rows; ++i) {
        auto* row = new QLineEdit(list);
        row->setObjectName(QStringLiteral("row%1").arg(i));
        row->setMinimumHeight(40);
        column->addWidget(row);
    }
    scroll->setWidget(list);
    layout->addWidget(scroll);
    auto* done = new QPushButton(QStringLiteral("Done"), w);
    done->setObjectName(QStringLiteral("done"));
    layout->addWidget(done);
    return w;
}

// Animation time that moves only when the test says so.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    qint64 elapsed() const override { return m_ms; }
    void advanceTo(qint64 ms)
    {
        // The time is set before advance(), because advance() makes the running animations read
        // elapsed(); the other way round they would lag one step behind.
        m_ms = ms;
        advance();
    }

private:
    qint64 m_ms = 0;
};

QString focusedName()
{
    // A text instead of a null pointer lets a comparison fail with a readable "(none)" when
    // nothing has the focus.
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("(none)");
}

// Appends the answer once the task finishes. QCoro tasks start at once and run on when the
// returned object is dropped, so callers ignore the result. The list is held by pointer across the
// wait and must outlive the route, which is why tests wait for its size to grow before they
// return.
QCoro::Task<> record(QCoro::Task<QVariant> task, QList<QVariant>* results)
{
    *results << co_await std::move(task);
}

} // namespace

// Qt Test runs the private slots as tests, calling init() and cleanup() around each one and again
// for each row that a matching "_data" slot supplies. Helpers that return something or take
// arguments are not run as tests.
class TestOverlays : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    // As the application's theme does.
    void initTestCase()
    {
        // Installed on the application, so once is enough for the whole run. The tests that press
        // Return on a button count on it: outside a QDialog a QPushButton is not auto-default, and
        // Return need not click it.
        pressButtonsOnEnter(*qApp);
        followKeyboardUse(*qApp);
    }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        // The expected positions below are worked out from this size: 599 is the bottom pixel row,
        // and 800 - 1 the rightmost column.
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // The responder captures a local of the test that set it. Removing it here, where Qt Test
        // arrives even after a failed check, keeps it from answering later tests through a dead
        // reference.
        setModalResponder({});
        m_window.reset();
    }

    // The window's own content, behind any barrier: a button that counts its clicks.
    QPushButton* addBehindButton(int* clicks)
    {
        auto* behind = new QPushButton(QStringLiteral("Behind"), m_window.get());
        behind->setObjectName(QStringLiteral("behind"));
        behind->setGeometry(10, 10, 120, 40);
        behind->show();
        QObject::connect(behind, &QPushButton::clicked, behind, [clicks] { ++*clicks; });
        // Without an active window setFocus() would not make the button the application's focus
        // widget, and focusedName() would report nothing.
        m_window->activateWindow();
        // QVERIFY returns without a value when it fails, which does not compile in a function
        // returning a pointer, hence the void lambda. A failure is recorded, but leaves just the
        // lambda; the helper goes on.
        [&] { QVERIFY(QTest::qWaitForWindowActive(m_window.get())); }();
        behind->setFocus();
        return behind;
    }

    // Sends the key to the window rather than to a chosen widget, so Qt passes it to whatever has
    // the focus. If the focus had slipped to the page behind, the key would act there and the
    // click counts would show it.
    void press(Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(m_window->windowHandle(), key);
        }
    }

    void dialogAnswersWithWhatItsContentCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("dismissible");
        // -1: Escape and Back as the barrier; 0 or 1: set apart from it.
        QTest::addColumn<int>("escape");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("closes");
        // The expected value is the button's true; the ways out that carry no answer give an
        // invalid QVariant.
        QTest::newRow("button") << "button" << true << -1 << QVariant(true) << true;
        QTest::newRow("barrier tap") << "barrier" << true << -1 << QVariant() << true;
        QTest::newRow("escape") << "escape" << true << -1 << QVariant() << true;
        QTest::newRow("back button") << "back" << true << -1 << QVariant() << true;
        QTest::newRow("barrier of a fixed dialog") << "barrier" << false << -1 << QVariant() << false;
        QTest::newRow("escape on a fixed dialog") << "escape" << false << -1 << QVariant() << false;
        QTest::newRow("escape on a dialog only Escape closes")
            << "escape" << false << 1 << QVariant() << true;
        QTest::newRow("back on a dialog only Escape closes") << "back" << false << 1 << QVariant() << true;
        QTest::newRow("barrier of a dialog only Escape closes")
            << "barrier" << false << 1 << QVariant() << false;
    }
    void dialogAnswersWithWhatItsContentCloses()
    {
        QFETCH(QString, how);
        QFETCH(bool, dismissible);
        QFETCH(int, escape);
        QFETCH(QVariant, expected);
        QFETCH(bool, closes);
        QList<QVariant> results;
        DialogOptions options;
        options.barrierDismissible = dismissible;
        // For -1 the option keeps its default, and the rows then expect Escape and Back to do what
        // the barrier does: close a dismissible dialog and leave a fixed one open.
        if (escape >= 0)
            options.escapeDismissible = escape == 1;
        options.transitionMs = 0;
        record(showDialog(m_window.get(), content(), options), &results);
        auto routes = ModalRoute::openRoutes(m_window.get());
        QCOMPARE(routes.size(), 1);
        ModalRoute* route = routes.first();
        QVERIFY(route->content()->isVisible());
        // Checks that the dialog is centred. QRect::right() is the last column inside, hence the
        // extra 1: content 200 wide would span 300 to 499, and 800 - 1 - 499 is 300 again.
        QCOMPARE(route->content()->geometry().left(), 800 - 1 - route->content()->geometry().right());

        if (how == QLatin1String("button")) {
            QTest::mouseClick(
                route->content()->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        } else if (how == QLatin1String("barrier")) {
            // The point is in the route's top left corner, clear of the centred content, so the
            // press counts as one on the barrier.
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(route->content()->findChild<QPushButton*>(QStringLiteral("ok")), Qt::Key_Escape);
        } else {
            QTest::mouseClick(route, Qt::BackButton, {}, QPoint(5, 5));
        }
        if (!closes) {
            // A wrongly started close could arrive through the event loop, so it gets a moment to
            // show itself before the check that nothing happened.
            QTest::qWait(20);
            QVERIFY(results.isEmpty());
            QCOMPARE(ModalRoute::openRoutes(m_window.get()).size(), 1);
            // The coroutine in record() still points at the local list. Closing the route and
            // waiting for the answer ends it while the list exists.
            route->close();
            QTRY_COMPARE(results.size(), 1);
            return;
        }
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.first(), expected);
        // The answer may come before the widget is gone, so the removal of the route is waited for
        // separately.
        QTRY_VERIFY(m_window->findChildren<ModalRoute*>().isEmpty());
    }

    void pressingOnTheContentDoesNotCloseIt()
    {
        DialogOptions options;
        options.transitionMs = 0;
        ModalRoute* route = openDialog(m_window.get(), content(), options);
        // The content's geometry is in the route's coordinates, and the click is sent to the route
        // itself, two pixels inside the content's corner. The route has to tell content from
        // barrier by position.
        const QPoint inside = route->content()->geometry().topLeft() + QPoint(2, 2);
        QTest::mouseClick(route, Qt::LeftButton, {}, inside);
        QVERIFY(!route->isClosing());
    }

    void bottomSheetsSitAtTheBottomWithinTheirShare()
    {
        BottomSheetOptions options;
        options.enterMs = 0;
        options.exitMs = 0;
        // The body asks for more than 500 pixels, but its spacer can shrink. The sheet is
        // therefore held to 600 * 9 / 16, which is 337 in whole numbers, with its last row at 599.
        ModalRoute* plain = openBottomSheet(m_window.get(), content(500), options);
        QCOMPARE(plain->content()->geometry().bottom(), 599);
        QVERIFY(plain->content()->height() <= 600 * 9 / 16);
        plain->close();

        // Scroll control lifts the cap, so the same body now gets its 500 pixels or more. The
        // second option is tried on the same sheet: a tap on the barrier must leave it open.
        options.isScrollControlled = true;
        options.isDismissible = false;
        ModalRoute* tall = openBottomSheet(m_window.get(), content(500), options);
        QVERIFY(tall->content()->height() >= 500);
        QTest::mouseClick(tall, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!tall->isClosing());
    }

    // The sheet's first rows are what the user waits for: at an even pace a short sheet's top rows rose
    // into the window only halfway through its entrance.
    void aSheetShowsMostOfItselfEarlyInItsEntrance()
    {
        SteppedAnimationDriver clock;
        // Installed before the sheet opens, so that its entrance runs on this clock and the result
        // does not depend on how fast the machine is.
        clock.install();
        BottomSheetOptions options;
        options.enterMs = 250;
        ModalRoute* sheet = openBottomSheet(m_window.get(), content(300), options);
        // The share of the sheet that is above the window's bottom edge: with a height of 340 and
        // its top at 430, 170 / 340 gives 0.5.
        const auto shown = [&] { return double(600 - sheet->content()->y()) / sheet->content()->height(); };
        // Frames of 16 ms, the event loop run between them as in the application.
        for (qint64 ms = 0; ms <= 80; ms += 16) {
            QCoreApplication::processEvents();
            clock.advanceTo(ms);
        }
        QVERIFY2(shown() > 0.5, qPrintable(QString::number(shown())));
        // Past the 250 ms of the entrance, so the sheet must have come to rest on the bottom edge.
        clock.advanceTo(300);
        QCOMPARE(sheet->content()->geometry().bottom(), 599);
        clock.uninstall();
    }

    // A sheet of a fixed width above the box's: placed at the box's left edge, it ran past the right one
    // (the area and audit forms at 1020 pixels).
    void contentWiderThanTheBoxIsCentred()
    {
        BottomSheetOptions options;
        options.enterMs = 0;
        options.maxWidth = 400;
        QWidget* wide = content();
        wide->setFixedWidth(700);
        ModalRoute* sheet = openBottomSheet(m_window.get(), wide, options);
        // Centred in the window, the left edge is (800 - 700) / 2 = 50. From the box's left edge,
        // (800 - 400) / 2 = 200, the content would reach to 900. The top and height are taken from
        // the sheet itself, so just the horizontal placement is tested.
        QCOMPARE(
            sheet->content()->geometry(), QRect(50, sheet->content()->y(), 700, sheet->content()->height()));
    }

    void draggingASheetDownFarEnoughClosesIt()
    {
        BottomSheetOptions options;
        options.enterMs = 0;
        options.exitMs = 0;
        ModalRoute* sheet = openBottomSheet(m_window.get(), content(300), options);
        // Five pixels below the sheet's top edge, where a drag can take hold of it.
        const QPoint start = sheet->content()->geometry().topLeft() + QPoint(200, 5);
        QTest::mousePress(sheet, Qt::LeftButton, {}, start);
        // Built by hand so that the event says the left button is held during the move. The drag
        // of 40 pixels must spring back and the one of 200 below must close the sheet; the exact
        // limit between them is left open.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 40)),
            sheet->mapToGlobal(QPointF(start + QPoint(0, 40))), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(sheet, &move);
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, start + QPoint(0, 40));
        QVERIFY2(!sheet->isClosing(), "a short drag springs back");

        QTest::mousePress(sheet, Qt::LeftButton, {}, start);
        QMouseEvent far(QEvent::MouseMove, QPointF(start + QPoint(0, 200)),
            sheet->mapToGlobal(QPointF(start + QPoint(0, 200))), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(sheet, &far);
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, start + QPoint(0, 200));
        QVERIFY(sheet->isClosing());
    }

    void theResponderAnswersInsteadOfTheUser()
    {
        QStringList seen;
        // An engaged optional is the answer and stands in for the user. The list of names proves
        // that the responder was asked once and was given the body widget.
        setModalResponder([&seen](QWidget* c) -> std::optional<QVariant> {
            seen << c->objectName();
            return QVariant(QStringLiteral("answered"));
        });
        QList<QVariant> results;
        record(showDialog(m_window.get(), content()), &results);
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.first().toString(), QStringLiteral("answered"));
        QCOMPARE(seen, QStringList({"content"}));
    }

    void tabCyclesWithinTheTopmostRoute_data()
    {
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QStringList>("visited");
        // The lists leave out the starting point, "name", which the test checks before the first
        // key. Seven steps through three widgets make two full rounds and one more, so the wrap at
        // the end is crossed twice.
        QTest::newRow("Tab") << false << Qt::Key_Tab
                             << QStringList{"cancel", "ok", "name", "cancel", "ok", "name", "cancel"};
        QTest::newRow("Shift+Tab") << false << Qt::Key_Backtab
                                   << QStringList{"ok", "cancel", "name", "ok", "cancel", "name", "ok"};
        // A focusable scroll area comes before its fields in the chain; Tab must still leave each field.
        QTest::newRow("Tab through a scrolled list")
            << true << Qt::Key_Tab
            << QStringList{"list", "row0", "row1", "row2", "row3", "done", "title", "list"};
        QTest::newRow("Shift+Tab through a scrolled list")
            << true << Qt::Key_Backtab
            << QStringList{"done", "row3", "row2", "row1", "row0", "list", "title", "done"};
    }
    void tabCyclesWithinTheTopmostRoute()
    {
        QFETCH(bool, scrolled);
        QFETCH(Qt::Key, key);
        QFETCH(QStringList, visited);
        int behindClicks = 0;
        addBehindButton(&behindClicks);
        ModalRoute* route = nullptr;
        if (scrolled) {
            BottomSheetOptions options;
            options.enterMs = 0;
            options.exitMs = 0;
            options.isScrollControlled = true;
            route = openBottomSheet(m_window.get(), scrolledForm(4), options);
        } else {
            DialogOptions options;
            options.transitionMs = 0;
            route = openDialog(m_window.get(), form({"edit:name", "cancel", "ok"}), options);
        }
        QCOMPARE(focusedName(), scrolled ? QStringLiteral("title") : QStringLiteral("name"));
        auto* scroll = route->content()->findChild<QScrollArea*>(QStringLiteral("list"));
        QStringList seen;
        for (const QString& expected : visited) {
            press(key);
            seen << focusedName();
            QWidget* focused = QApplication::focusWidget();
            // Holds for the rows but not for the scroll area itself. The row's rectangle is mapped
            // to the viewport and must lie wholly inside it: focus on a row out of view would be
            // of no use.
            if (scroll && focused && scroll->widget()->isAncestorOf(focused)) {
                const QRect at(focused->mapTo(scroll->viewport(), QPoint(0, 0)), focused->size());
                QVERIFY2(scroll->viewport()->rect().contains(at),
                    qPrintable(expected + " is scrolled out of sight"));
            }
        }
        QCOMPARE(seen, visited);
        QVERIFY(route->isAncestorOf(QApplication::focusWidget()));
        // Space clicks a focused button, so a focus that had leaked to the page behind would be
        // counted there.
        press(Qt::Key_Space);
        QCOMPARE(behindClicks, 0);
    }

    void shortcutsOfThePageBehindDoNotAct_data()
    {
        QTest::addColumn<Qt::ShortcutContext>("context");
        QTest::newRow("window-wide") << Qt::WindowShortcut;
        QTest::newRow("application-wide") << Qt::ApplicationShortcut;
    }
    void shortcutsOfThePageBehindDoNotAct()
    {
        QFETCH(Qt::ShortcutContext, context);
        int behindClicks = 0;
        QPushButton* behind = addBehindButton(&behindClicks);
        int saves = 0;
        auto* save = new QShortcut(QKeySequence::Save, behind);
        save->setContext(context);
        connect(save, &QShortcut::activated, this, [&saves] { ++saves; });
        // First shown to work without a route; otherwise the unchanged count further down would
        // prove nothing.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);

        DialogOptions options;
        options.transitionMs = 0;
        ModalRoute* route = openDialog(m_window.get(), form({"edit:name", "ok"}), options);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);
        QCOMPARE(focusedName(), QStringLiteral("name"));
        route->close();
        // The shortcut is expected back only once the route is gone, so its removal is awaited
        // before the third press.
        QTRY_VERIFY(m_window->findChildren<ModalRoute*>().isEmpty());
        behind->setFocus();
        QTest::keyClick(m_window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 2);
    }

    void focusTakenBehindTheBarrierComesBack()
    {
        int behindClicks = 0;
        QPushButton* behind = addBehindButton(&behindClicks);
        DialogOptions options;
        options.transitionMs = 0;
        ModalRoute* route = openDialog(m_window.get(), form({"edit:name", "cancel", "ok"}), options);
        // Moves the focus off the first field, so that the check below tells returning to the last
        // place from starting over at "name".
        route->content()->findChild<QPushButton*>(QStringLiteral("ok"))->setFocus(Qt::TabFocusReason);
        // A page behind that rebuilds and focuses one of its widgets, say.
        behind->setFocus(Qt::OtherFocusReason);
        QCOMPARE(focusedName(), QStringLiteral("ok"));
        // Both keys would click the button behind if it had kept the focus. The form's own "ok"
        // does nothing, so the dialog is still open for the second key.
        press(Qt::Key_Return);
        press(Qt::Key_Space);
        QCOMPARE(behindClicks, 0);
    }

    // A keyboard user who closes a dialog finds the focus ring back where they were; a mouse user gets
    // no ring, and a text field behind keeps its text unselected either way.
    void focusComesBackTheWayTheRouteWasLeft_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("fieldBehind");
        QTest::addColumn<bool>("keyboardReason");
        QTest::newRow("Escape, to a button") << true << false << true;
        QTest::newRow("a tap on the barrier, to a button") << false << false << false;
        QTest::newRow("Escape, to a text field") << true << true << false;
    }
    void focusComesBackTheWayTheRouteWasLeft()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, fieldBehind);
        QFETCH(bool, keyboardReason);
        int behindClicks = 0;
        QWidget* behind = addBehindButton(&behindClicks);
        if (fieldBehind) {
            auto* field = new QLineEdit(QStringLiteral("North lot"), m_window.get());
            field->setGeometry(10, 60, 200, 30);
            field->show();
            // Focus given by Tab selects the whole text of a line edit. Clearing that now means a
            // selection found at the end can only come from the focus returning.
            field->setFocus(Qt::TabFocusReason);
            field->deselect();
            behind = field;
        } else {
            behind->setFocus(Qt::TabFocusReason);
        }
        // Attached after the first setFocus(), so that the reason it holds at the end comes from
        // the return and not from this setup.
        auto* spy = new FocusReasonSpy(behind);
        QList<QVariant> results;
        DialogOptions options;
        options.transitionMs = 0;
        record(showDialog(m_window.get(), form({"cancel", "ok"}), options), &results);
        // Until the focus has moved into the dialog, Escape would go to the page behind.
        QTRY_VERIFY(
            ModalRoute::openRoutes(m_window.get()).value(0)->isAncestorOf(QApplication::focusWidget()));
        if (byKey) {
            press(Qt::Key_Escape);
        } else {
            QTest::mouseClick(
                ModalRoute::openRoutes(m_window.get()).value(0), Qt::LeftButton, {}, QPoint(5, 5));
        }
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(QApplication::focusWidget(), behind);
        QVERIFY(spy->reason);
        QCOMPARE(isKeyboardFocusReason(*spy->reason), keyboardReason);
        if (auto* field = qobject_cast<QLineEdit*>(behind))
            QVERIFY(!field->hasSelectedText());
    }

    void routesOpenWithTheFocusOnTheirFirstField_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<int>("transitionMs");
        QTest::addColumn<QString>("focused");
        QTest::newRow("a field after a button") << QStringList{"help", "edit:name", "ok"} << 0 << "name";
        QTest::newRow("the first of two fields")
            << QStringList{"edit:name", "edit:notes", "ok"} << 0 << "name";
        // With 40 ms of transition the focus may arrive later than openDialog() returns, which is
        // why the test polls for it.
        QTest::newRow("after the transition") << QStringList{"help", "edit:name"} << 40 << "name";
        QTest::newRow("no field: the first button") << QStringList{"cancel", "delete"} << 0 << "cancel";
    }
    void routesOpenWithTheFocusOnTheirFirstField()
    {
        QFETCH(QStringList, parts);
        QFETCH(int, transitionMs);
        QFETCH(QString, focused);
        int behindClicks = 0;
        addBehindButton(&behindClicks);
        DialogOptions options;
        options.transitionMs = transitionMs;
        ModalRoute* route = openDialog(m_window.get(), form(parts), options);
        QTRY_COMPARE(focusedName(), focused);
        QVERIFY(route->isAncestorOf(QApplication::focusWidget()));
    }

    // Opened from the keyboard, a dialog shows at once which button has the focus; opened by a click it
    // shows no ring until the user takes to the keys.
    void theFirstButtonShowsItsFocusWhenOpenedByKeyboard_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("keyboardReason");
        QTest::newRow("Enter on a button") << "enter" << true;
        QTest::newRow("Space on a button") << "space" << true;
        QTest::newRow("a shortcut") << "shortcut" << true;
        QTest::newRow("a click") << "click" << false;
    }
    void theFirstButtonShowsItsFocusWhenOpenedByKeyboard()
    {
        QFETCH(QString, how);
        QFETCH(bool, keyboardReason);
        int behindClicks = 0;
        QPushButton* opener = addBehindButton(&behindClicks);
        FocusReasonSpy* spy = nullptr;
        const auto openHere = [this, &spy] {
            QWidget* dialog = form({"cancel", "delete"});
            // The spy has to be in place before the dialog opens, since the reason is carried by
            // the focus event that opening causes.
            spy = new FocusReasonSpy(dialog->findChild<QWidget*>(QStringLiteral("cancel")));
            openDialog(m_window.get(), dialog);
        };
        connect(opener, &QPushButton::clicked, m_window.get(), openHere);
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), m_window.get());
        connect(shortcut, &QShortcut::activated, m_window.get(), openHere);
        // The opener already has the focus from addBehindButton(), so Return and Space reach it.
        // The slot runs within the key or mouse call, and the spy is set by the time that call
        // returns.
        if (how == QLatin1String("enter"))
            press(Qt::Key_Return);
        else if (how == QLatin1String("space"))
            press(Qt::Key_Space);
        else if (how == QLatin1String("shortcut"))
            QTest::keyClick(m_window->windowHandle(), Qt::Key_D, Qt::ControlModifier);
        else
            QTest::mouseClick(opener, Qt::LeftButton);
        QTRY_COMPARE(focusedName(), QStringLiteral("cancel"));
        QVERIFY(spy->reason);
        QCOMPARE(isKeyboardFocusReason(*spy->reason), keyboardReason);
    }

    void escapeClosesOnlyTheTopmostRoute()
    {
        int behindClicks = 0;
        addBehindButton(&behindClicks);
        QList<QVariant> results;
        DialogOptions options;
        options.transitionMs = 0;
        record(showDialog(m_window.get(), form({"edit:name", "ok"}), options), &results);
        ModalRoute* first = ModalRoute::openRoutes(m_window.get()).value(0);
        // Leaves the field the dialog opened on, so that closing the sheet must bring back "ok"
        // and not merely the first field.
        press(Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("ok"));
        BottomSheetOptions sheet;
        sheet.enterMs = 0;
        sheet.exitMs = 0;
        // Opened from a widget inside the first dialog rather than from the window, and still
        // expected to take the focus.
        record(showBottomSheet(first->content(), form({"edit:notes"}), sheet), &results);
        QCOMPARE(focusedName(), QStringLiteral("notes"));

        // One key press, one answer: the sheet goes and the dialog beneath stays open with its
        // focus restored. The second press then closes that dialog and returns the focus to the
        // page.
        press(Qt::Key_Escape);
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(ModalRoute::openRoutes(m_window.get()), QList<ModalRoute*>{first});
        QCOMPARE(focusedName(), QStringLiteral("ok"));

        press(Qt::Key_Escape);
        QTRY_COMPARE(results.size(), 2);
        QVERIFY(ModalRoute::openRoutes(m_window.get()).isEmpty());
        QCOMPARE(focusedName(), QStringLiteral("behind"));
        QCOMPARE(behindClicks, 0);
    }

    void snackBarsShowOneAtATimeForTheirDuration()
    {
        SnackBarOptions quick;
        quick.durationMs = 30;
        // Long enough that a loaded machine's polling still sees it between the first and the end.
        SnackBarOptions longer;
        longer.durationMs = 1000;
        // The tags must show up as typed. currentText() returns them unchanged and the label is
        // checked for plain text format, so that a message containing markup is not rendered.
        showSnackBar(m_window.get(), QStringLiteral("<b>First</b>"), quick);
        showSnackBar(m_window.get(), QStringLiteral("Second"), longer);
        SnackBarHost* host = SnackBarHost::of(m_window.get());
        QCOMPARE(host->currentText(), QStringLiteral("<b>First</b>"));
        auto* label = host->current()->findChild<QLabel*>(QStringLiteral("snack_bar_text"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // The second bar waits for the first to run out instead of replacing it.
        QCOMPARE(host->queued(), 1);
        // Floating: inset from the sides and the bottom.
        const QRect bar = host->current()->geometry();
        QCOMPARE(bar.left(), 15);
        QCOMPARE(bar.bottom(), 600 - 10 - 1);
        QTRY_COMPARE(host->currentText(), QStringLiteral("Second"));
        QTRY_VERIFY(!host->current());
    }

    // A floating Save or a sheet's buttons stay pressable while a snack bar shows; a hidden one holds no
    // room.
    void snackBarsFloatAboveTheControlsThatMustStayPressable_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("control shown") << true;
        QTest::newRow("control hidden") << false;
    }
    void snackBarsFloatAboveTheControlsThatMustStayPressable()
    {
        QFETCH(bool, shown);
        auto* save = new QPushButton(QStringLiteral("Save"), m_window.get());
        // Covers rows 530 to 585, across the place of a bar whose last row would be 589. When the
        // button shows, the bar has to end above 530; when hidden, it takes its usual place.
        save->setGeometry(600, 530, 180, 56);
        // Registered in both rows, so that visibility alone makes the difference.
        keepClearOfSnackBars(save);
        save->setVisible(shown);
        showSnackBar(m_window.get(), QStringLiteral("Pole saved"));
        QFrame* bar = SnackBarHost::of(m_window.get())->current();
        QVERIFY(bar);
        if (shown)
            QVERIFY(bar->geometry().bottom() < save->geometry().top());
        else
            QCOMPARE(bar->geometry().bottom(), 600 - 10 - 1);
    }

    void snackBarActionRunsAndCloses()
    {
        int runs = 0;
        SnackBarOptions withAction;
        withAction.actionLabel = QStringLiteral("Undo");
        withAction.onAction = [&runs] { ++runs; };
        showSnackBar(m_window.get(), QStringLiteral("Saved"), withAction);
        SnackBarHost* host = SnackBarHost::of(m_window.get());
        QTest::mouseClick(
            host->current()->findChild<QPushButton*>(QStringLiteral("snack_bar_action")), Qt::LeftButton);
        QCOMPARE(runs, 1);
        // Checked without waiting: the bar must be gone as soon as the click has been handled.
        QVERIFY(!host->current());
    }
};

// Creates the application object that initTestCase() uses through qApp. The moc output is included
// after it because a class with Q_OBJECT defined in a .cpp file needs its generated code in the
// same unit.
QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
