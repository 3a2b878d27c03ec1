/*
 * Opens one editor or sheet per row on a fresh harness, types into its field, sends a single
 * Escape or Back press, and then compares open routes, page depth and text with what they were
 * before. The field is found by object name once it is visible, so a form that fails to open shows
 * up as a null pointer and not as a crash. Discard questions are noted by a modal responder that
 * leaves them unanswered; the test methods answer them by closing the topmost route with true or
 * false. The window, the noted questions and the waiting coroutines are renewed around each row.
 */
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include "cloud/lookup/PlacesClient.h"
#include "cloud/lookup/UtilityLookup.h"
#include "screens/fixture/FixtureEditorScreen.h"
#include "screens/pole/PoleEditorScreen.h"
#include "support/screens/ScreenHarness.h"
#include "ui/areaform/AreaFormSheet.h"
#include "ui/editor/LabelPhotoCard.h"
#include "ui/overlays/Overlays.h"
#include "ui/projectform/ProjectFormSheet.h"
#include "ui/router/AppRoutes.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"

// Typed input against the single key or button that used to drop it: in every editor and every sheet
// with a text field, Escape and the mouse's Back button leave what was typed where it was, asking first
// where they would otherwise close.
class TestUnsavedInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenHarness> m_h;
    // Tasks of the sheets and dialogs that open() has shown and that still wait for their result.
    // They are kept here because open() has to return while the sheet is on screen.
    std::vector<QCoro::Task<>> m_pending;
    // Object names of the discard questions seen since init(), one entry per question, so a
    // question put twice gives a list of two.
    QStringList m_asked;

    // Opens the editor or sheet of the row; returns the field to type into.
    QLineEdit* open(const QString& what)
    {
        const QString audit = QStringLiteral("audit-1");
        QWidget* from = m_h->navigator->currentPage();
        if (what == QLatin1String("pole editor")) {
            m_h->navigator->pushPage(
                AppRoutes::poleLocation(audit, m_h->fx->exteriorId, std::nullopt, false));
            return field(QStringLiteral("pole_form_space"));
        }
        if (what == QLatin1String("fixture editor")) {
            m_h->navigator->pushPage(
                AppRoutes::fixtureLocation(audit, m_h->fx->interiorId, std::nullopt, false));
            return field(QStringLiteral("fixture_form_room"));
        }
        if (what == QLatin1String("area form")) {
            // The lambda gets its inputs as parameters and captures nothing. Parameters are moved
            // or copied into the coroutine's frame, while captures would stay in the temporary
            // lambda object, which is gone as soon as this statement ends and long before the
            // sheet closes.
            m_pending.push_back([](QWidget* page, AreaFormSheet::Services services) -> QCoro::Task<> {
                auto showing = showAreaFormSheet(page, std::move(services), QStringLiteral("audit-1"),
                    QStringLiteral("Main Street Plaza"), std::nullopt);
                co_await showing;
            }(from, areaFormServices(*m_h->providers)));
            return field(QStringLiteral("area_form_name"));
        }
        if (what == QLatin1String("audit form")) {
            m_pending.push_back([](QWidget* page, SettingsStore* settings) -> QCoro::Task<> {
                auto showing = showProjectFormSheet(page, {nullptr, nullptr, settings}, std::nullopt);
                co_await showing;
            }(from, &m_h->fx->settings));
            return field(QStringLiteral("project_form_name"));
        }
        // Whatever was not matched above ends here, which is how the "part number" row gets its
        // dialog. A new kind of form therefore needs its own branch before this point.
        m_pending.push_back([](QWidget* page) -> QCoro::Task<> {
            auto editing = editPartNumberDialog(page, QString(), QStringLiteral("fixture"));
            co_await editing;
        }(from));
        return field(QStringLiteral("fixture_part_number_edit"));
    }

    QLineEdit* field(const QString& name)
    {
        // Polls until a line edit of that name exists and is visible, because pages come in with a
        // transition and the field may exist earlier than it shows. Gives null when the wait runs
        // out, also if a hidden field was found, and the callers check for that with QVERIFY.
        QLineEdit* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            found = m_h->window->findChild<QLineEdit*>(name);
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Redirects the standard paths to test locations, so it has to come before anything looks
        // one up.
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    void init()
    {
        m_h = std::make_unique<ScreenHarness>(ScreenHarness::Options{.window = {900, 900},
            .routes = {{AppRoutes::pole, RouteTransition::FadeSlide, &PoleEditorScreen::build},
                {AppRoutes::fixture, RouteTransition::FadeSlide, &FixtureEditorScreen::build}}});
        QVERIFY(QTest::qWaitForWindowExposed(m_h->window.get()));
        m_asked.clear();
        // Runs for modal content as it is shown. Returning no value leaves the question open, and
        // the test then finds it on top and closes it itself.
        setModalResponder([this](QWidget* content) -> std::optional<QVariant> {
            if (content->objectName() == QLatin1String("discard_dialog")) {
                m_asked << content->objectName();
            }
            return std::nullopt;
        });
    }

    void cleanup()
    {
        // The responder captures this object and is taken away before the window closes. The
        // harness goes next, while the tasks of sheets that are still open are held, and the tasks
        // are dropped last.
        setModalResponder({});
        m_h.reset();
        m_pending.clear();
    }

    void aSingleKeyNeverDropsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<bool>("onTheField");
        // Whether it asks; the others stay open with the input, as they do for a tap beside them.
        QTest::addColumn<bool>("asks");
        // Five forms with three presses each make 15 rows. Escape asks in four of them, all but
        // the audit form; each of the two mouse rows asks for the two editors and the part number,
        // so ten rows ask and five do not.
        for (const char* what : {"pole editor", "fixture editor", "area form", "audit form", "part number"}) {
            const QString name = QString::fromLatin1(what);
            const bool sheetOfItsOwn
                = name == QLatin1String("area form") || name == QLatin1String("audit form");
            // The third value is not read when Escape is used, since the key goes to the field in
            // either case.
            QTest::addRow("%s, Escape", what)
                << name << true << true << (name != QLatin1String("audit form"));
            QTest::addRow("%s, mouse back", what) << name << false << false << !sheetOfItsOwn;
            QTest::addRow("%s, mouse back on the field", what) << name << false << true << !sheetOfItsOwn;
        }
    }
    void aSingleKeyNeverDropsWhatWasTyped()
    {
        QFETCH(QString, what);
        QFETCH(bool, byEscape);
        QFETCH(bool, onTheField);
        QFETCH(bool, asks);
        QLineEdit* edit = open(what);
        QVERIFY(edit);
        // Turns null when the widget is deleted, so a form that closed after all fails the check
        // below instead of leaving a dangling pointer.
        QPointer<QLineEdit> typed(edit);
        const int depth = m_h->navigator->depth();
        // Counted after the form has opened, so the comparison at the end shows that the question
        // came and went and that nothing else closed.
        const qsizetype routes = ModalRoute::openRoutes(m_h->window.get()).size();
        edit->setFocus(Qt::TabFocusReason);
        // Typing replaces the selection, so the final text is exactly the typed words, whatever
        // the form had filled in.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Loading dock"));

        if (byEscape) {
            QTest::keyClick(edit, Qt::Key_Escape);
        } else if (onTheField) {
            // A text field takes the button without using it; it still means back.
            QTest::mouseClick(edit, Qt::BackButton);
        } else {
            // Where a person's pointer is: over the form, beside the field.
            QWidget* under = edit->parentWidget();
            QTest::mouseClick(under, Qt::BackButton, {}, QPoint(1, 1));
        }
        // Where it asks, the answer that keeps editing leaves the input in place.
        if (asks) {
            // Compares the whole list and not just its size or last entry, so a second question
            // for the same press fails too.
            QTRY_COMPARE(m_asked, QStringList{QStringLiteral("discard_dialog")});
            ModalRoute* question = ModalRoute::topmost(m_h->window.get());
            QVERIFY(question && question->content()->objectName() == QLatin1String("discard_dialog"));
            if (byEscape) {
                // Gives the question time to finish appearing before its picture is taken. For
                // "pole editor" the file is discard_question_pole_editor.png.
                QTest::qWait(300);
                QString name = what;
                QVERIFY(m_h->savePicture(QStringLiteral("discard_question_")
                    + name.replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".png")));
            }
            question->close(false);
        } else {
            // Absence can't be waited for, so a question gets a short time to turn up before the
            // list is checked.
            QTest::qWait(100);
            QVERIFY(m_asked.isEmpty());
        }
        QTRY_COMPARE(ModalRoute::openRoutes(m_h->window.get()).size(), routes);
        QCOMPARE(m_h->navigator->depth(), depth);
        QVERIFY(typed);
        QVERIFY(typed->isVisible());
        QCOMPARE(typed->text(), QStringLiteral("Loading dock"));
    }

    // An editor opened and left untouched closes at once, as a page without changes always did.
    void anUntouchedEditorClosesAtOnce_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("pole editor") << QStringLiteral("pole editor");
        QTest::newRow("fixture editor") << QStringLiteral("fixture editor");
    }
    void anUntouchedEditorClosesAtOnce()
    {
        QFETCH(QString, what);
        QLineEdit* edit = open(what);
        QVERIFY(edit);
        // The start page and the editor above it; the one Escape has to bring this back to 1.
        QCOMPARE(m_h->navigator->depth(), 2);
        QTest::keyClick(edit, Qt::Key_Escape);
        QTRY_COMPARE(m_h->navigator->depth(), 1);
        QVERIFY(m_asked.isEmpty());
    }

    // Discard means it: the editor closes and nothing is stored.
    void discardClosesTheEditorWithoutSaving()
    {
        QLineEdit* edit = open(QStringLiteral("pole editor"));
        // Counted while the editor is open and before typing, so a pole stored on the way out
        // would show as a difference.
        const qsizetype poles = m_h->fx->database.polesOfArea(m_h->fx->exteriorId).size();
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral(" yard"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QTRY_COMPARE(m_asked.size(), 1);
        // True is the answer that discards; the test above uses false to keep editing.
        ModalRoute::topmost(m_h->window.get())->close(true);
        QTRY_COMPARE(m_h->navigator->depth(), 1);
        QCOMPARE(m_h->fx->database.polesOfArea(m_h->fx->exteriorId).size(), poles);
    }
};

QTEST_MAIN(TestUnsavedInput)
#include "tst_unsavedinput.moc"
