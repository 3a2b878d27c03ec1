/*
 * Drives the area form with simulated keys in a real, active window and checks the focus order,
 * the chosen type and the returned area. Focus is followed through widget object names, so
 * renaming those widgets breaks the test. Each test gets a new window, and screenshots are saved
 * along the way without being compared.
 */
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "screens/project/QuickAreaForm.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"

namespace {

// Bridges the awaited result into a list the test can poll. The list must outlive the task, and it
// stays empty until the form finishes.
QCoro::Task<> record(QCoro::Task<std::optional<Area>> task, QList<std::optional<Area>>* results)
{
    *results << co_await std::move(task);
}

QString focusedName()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("(none)");
}

} // namespace

// The New Area sheet, used by keyboard alone.
class TestQuickAreaForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // A failed QVERIFY marks the test as failed but returns only from this helper, so the caller
    // carries on.
    void save(const QString& name)
    {
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        QVERIFY(m_window->grab().save(QDir(QStringLiteral(VORDA_TEST_OUTPUT_DIR)).filePath(name)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 640);
        m_window->show();
        m_window->activateWindow();
        // Without an active window there is no focus widget, and the focus checks would see
        // "(none)".
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void opensOnTheNameAndAddsByKeyboard()
    {
        QList<std::optional<Area>> results;
        record(showQuickAreaForm(m_window.get(), QStringLiteral("p1"), QStringLiteral("Riverside Mall")), &results);
        // value(0) yields null for an empty list, which the next check turns into a plain failure.
        ModalRoute* route = ModalRoute::openRoutes(m_window.get()).value(0);
        QVERIFY(route);
        // Focus may settle only after events are processed, so this polls.
        QTRY_COMPARE(focusedName(), QStringLiteral("area_form_name"));
        // Keys go to the window, not to a widget, so they land wherever focus really is.
        for (QChar c : QStringLiteral("North lot")) {
            QTest::keyClick(m_window->windowHandle(), c.toLatin1());
        }
        save(QStringLiteral("new_area_name_focused.png"));

        // Name, three type chips, Cancel, Add Area, and round again.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("area_form_type_0"));
        save(QStringLiteral("new_area_type_focused.png"));
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Space);
        QCOMPARE(qobject_cast<QuickAreaForm*>(route->content())->areaType(), AreaType::exterior);
        // From the second chip, three tabs pass the third chip and Cancel to reach the save
        // button.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        }
        QCOMPARE(focusedName(), QStringLiteral("area_form_save"));
        save(QStringLiteral("new_area_save_focused.png"));
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("area_form_name"));
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Backtab);
        QCOMPARE(focusedName(), QStringLiteral("area_form_save"));

        QTest::keyClick(m_window->windowHandle(), Qt::Key_Space);
        // The result may arrive through the event loop after the key press, hence the polling. The
        // optional must hold a value before it is dereferenced below.
        QTRY_COMPARE(results.size(), 1);
        QVERIFY(results.first());
        QCOMPARE(results.first()->name, QStringLiteral("North lot"));
        QCOMPARE(results.first()->areaType, AreaType::exterior);
    }
};

QTEST_MAIN(TestQuickAreaForm)
#include "tst_quickareaform.moc"
