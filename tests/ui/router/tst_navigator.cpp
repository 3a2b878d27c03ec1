#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ui/overlays/Overlays.h"
#include "ui/router/Navigator.h"
#include "ui/router/TransitionCurves.h"

namespace {

QWidget* labelPage(const QString& text)
{
    auto* page = new QWidget;
    page->setObjectName(text);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QStringLiteral("edit"));
    return page;
}

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/"), RouteTransition::Fade,
            [](const ScreenContext&) { return labelPage(QStringLiteral("home")); }},
        {QStringLiteral("/settings"), RouteTransition::FadeSlide,
            [](const ScreenContext&) { return labelPage(QStringLiteral("settings")); }},
        {QStringLiteral("/project/:projectId"), RouteTransition::Fade,
            [](const ScreenContext& c) {
                return labelPage(QStringLiteral("project ") + c.route.pathParameter("projectId"));
            }},
    };
}

QCoro::Task<> pushAndRecord(Navigator* navigator, QString location, QList<QVariant>* results)
{
    *results << co_await navigator->push(location);
}

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    Navigator* m_navigator = nullptr;

    void makeWindow(NavigatorOptions options = {0, 0})
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_navigator = new Navigator(nullptr, routes(), options, m_window.get());
        m_navigator->setGeometry(m_window->rect());
        m_navigator->pushPage(QStringLiteral("/"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private Q_SLOTS:
    void cleanup() { m_window.reset(); }

    void pushedPagesHandTheirResultToThePusher()
    {
        makeWindow();
        QList<QVariant> results;
        pushAndRecord(m_navigator, QStringLiteral("/settings"), &results);
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentPage()->objectName(), QStringLiteral("settings"));
        m_navigator->pop(true);
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.first(), QVariant(true));

        pushAndRecord(m_navigator, QStringLiteral("/project/p1"), &results);
        QCOMPARE(m_navigator->currentPage()->objectName(), QStringLiteral("project p1"));
        m_navigator->pop();
        QTRY_COMPARE(results.size(), 2);
        QVERIFY(!results.last().isValid());
    }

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
        m_navigator->pushPage(QStringLiteral("/project/x"));
        // From inside a text field of the page: the field does not use Escape, so it means back.
        auto* edit = m_navigator->currentPage()->findChild<QLineEdit*>(QStringLiteral("edit"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(m_navigator->locations(), QStringList({"/", "/settings"}));
        QTest::mouseClick(m_navigator->currentPage(), Qt::BackButton);
        QCOMPARE(m_navigator->locations(), QStringList({"/"}));
    }

    void coveredPagesStayAliveAndComeBack()
    {
        makeWindow();
        QPointer<QWidget> home = m_navigator->currentPage();
        home->findChild<QLineEdit*>(QStringLiteral("edit"))->setText(QStringLiteral("typed"));
        m_navigator->pushPage(QStringLiteral("/settings"));
        QVERIFY(home);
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
        QCOMPARE(m_navigator->currentPage()->objectName(), QStringLiteral("page_not_found"));
        QVERIFY(m_navigator->canPop());
    }

    void dismissRouteFromAPagePopsIt()
    {
        makeWindow();
        auto result = m_navigator->pushPage(QStringLiteral("/settings"));
        dismissWithFalse(m_navigator->currentPage()->findChild<QLineEdit*>(QStringLiteral("edit")));
        QCOMPARE(m_navigator->depth(), 1);
        QVERIFY(result->isDone());
        QCOMPARE(result->value(), QVariant(false));
    }

    void transitionFrames_data()
    {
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
        QCOMPARE(frame.offsetY + 1.0, offset + 1.0);
        QCOMPARE(frame.scale, 1.0);
    }

    void easeOutRisesFastThenSettles()
    {
        // At a quarter of the time the cubic ease-out is already well past half way.
        const qreal quarter = routeTransition(0.25, false).opacity;
        QVERIFY2(quarter > 0.5 && quarter < 0.8, qPrintable(QString::number(quarter)));
        const TransitionFrame half = routeTransition(0.5, true);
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
        QVERIFY(page->y() > 0);
        QVERIFY(finished.wait(2000));
        QVERIFY(clock.elapsed() >= 190);
        QCOMPARE(page->y(), 0);
        QVERIFY(!page->graphicsEffect());

        clock.restart();
        m_navigator->pop();
        QVERIFY(finished.wait(2000));
        QVERIFY(clock.elapsed() >= 170);

        m_navigator->pushPage(QStringLiteral("/project/p"));
        QCOMPARE(m_navigator->currentPage()->y(), 0);
        QVERIFY(m_navigator->isAnimating());
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
