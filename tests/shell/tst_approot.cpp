/*
 * Drives AppRoot through its bootstrap by hand and checks the stage, page and title that each
 * outcome leaves. A test makes a Gate, feeds it through gatedReadiness into a ProviderContainer
 * and builds the window on that container, so the readiness coroutine stays suspended until the
 * test completes the gate. The result reaches the window through the event loop, so the stage is
 * polled with the QTRY macros after completion instead of being read at once. Tests that only need
 * the application view go through openedApp and then wait for the navigator.
 */
#include <QDir>
#include <QLabel>
#include <QTest>

#include "app/AppBootstrap.h"
#include "core/services/LiveSyncService.h"
#include "core/services/ServiceProviders.h"
#include "shell/AppRoot.h"
#include "shell/AppRouteTable.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"

namespace {

// Readiness held open until the test answers: a value, or a failure of the computation itself.
struct Gate
{
    // Shared, so the test and the coroutine hold the same result; completing it on one side
    // resumes the other.
    std::shared_ptr<RouteResult> result = std::make_shared<RouteResult>();
};

ProviderOverride gatedReadiness(std::shared_ptr<Gate> gate)
{
    // The gate is captured by value in both lambdas, so it lives as long as either of them. A
    // coroutine lambda reads its captures from the closure object, not from its own frame.
    return appReadyProvider.overrideWith([gate](Ref&) {
        return std::make_shared<AppReadiness>([gate]() -> QCoro::Task<bool> {
            const QVariant answer = co_await gate->result;
            // A bool in a QVariant reads as "true" or "false" when taken as a string, so neither
            // plain answer can be mistaken for this word.
            if (answer.toString() == QLatin1String("throw")) {
                throw std::runtime_error("provider failed");
            }
            co_return answer.toBool();
        });
    });
}

// A window past a bootstrap that succeeded, showing the application view.
std::unique_ptr<AppRoot> openedApp(ProviderContainer& providers, const std::shared_ptr<Gate>& gate)
{
    // Callers declare the container before the window, so the window is destroyed first and its
    // reference to the container stays valid.
    auto root = std::make_unique<AppRoot>(providers, AppRoutes::appRouteTable());
    root->resize(800, 600);
    root->show();
    // Returning does not mean the view is open yet: callers must still wait until navigator() is
    // non-null.
    gate->result->complete(true);
    return root;
}

} // namespace

class TestAppRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    // A false answer is an ordinary result, unlike an exception: both rows must reach Stage::app.
    void theApplicationViewOpensAtHomeWhateverTheBootstrapGave_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::newRow("bootstrap succeeded") << true;
        QTest::newRow("bootstrap failed") << false;
    }
    void theApplicationViewOpensAtHomeWhateverTheBootstrapGave()
    {
        QFETCH(bool, ready);
        auto gate = std::make_shared<Gate>();
        ProviderContainer providers({gatedReadiness(gate)});
        AppRoot root(providers, AppRoutes::appRouteTable());
        root.resize(1280, 800);
        root.show();
        // The gate is still open here, so the loading state cannot pass by before it is checked.
        QCOMPARE(root.stage(), AppRoot::Stage::loading);
        QCOMPARE(root.currentPage()->objectName(), QStringLiteral("loading_page"));
        QCOMPARE(root.windowTitle(), QString());
        // The title bar and the task switcher show the program's own icon, sharp at their sizes.
        QVERIFY(root.windowIcon().availableSizes().contains(QSize(16, 16)));
        QVERIFY(root.windowIcon().availableSizes().contains(QSize(256, 256)));

        gate->result->complete(ready);
        QTRY_COMPARE(root.stage(), AppRoot::Stage::app);
        QCOMPARE(root.windowTitle(), QStringLiteral("VORDA"));
        QVERIFY(root.navigator());
        QCOMPARE(root.navigator()->currentLocation(), QStringLiteral("/"));
        QVERIFY(root.navigator()->currentPage()->isVisible());
        // The orientation rule runs after the view has been drawn.
        QTRY_COMPARE(root.orientationRuleRuns(), 1);
    }

    void aFailingReadinessShowsTheErrorPageForGood()
    {
        auto gate = std::make_shared<Gate>();
        ProviderContainer providers({gatedReadiness(gate)});
        AppRoot root(providers, AppRoutes::appRouteTable());
        root.resize(800, 600);
        root.show();
        gate->result->complete(QStringLiteral("throw"));
        QTRY_COMPARE(root.stage(), AppRoot::Stage::initError);
        QCOMPARE(root.currentPage()->objectName(), QStringLiteral("init_error_page"));
        QCOMPARE(root.currentPage()->findChild<QLabel*>(QStringLiteral("init_error_text"))->text(),
            QStringLiteral("Failed to initialize app"));
        // Without a navigator there is no route to open, and the orientation rule, which belongs
        // to the application view, must not have run.
        QVERIFY(!root.navigator());
        QCOMPARE(root.orientationRuleRuns(), 0);
    }

    void pushedScreensShowTheirTitleAndGoBack()
    {
        auto gate = std::make_shared<Gate>();
        ProviderContainer providers({gatedReadiness(gate)});
        const std::unique_ptr<AppRoot> root = openedApp(providers, gate);
        QTRY_VERIFY(root->navigator());
        Navigator* navigator = root->navigator();
        // The first page is the home screen, which has nothing to go back to.
        QVERIFY(!navigator->canPop());

        // A screen that needs no composition to open: this container has none.
        navigator->pushPage(AppRoutes::templatesLocation(QStringLiteral("audit-1")));
        QWidget* page = navigator->currentPage();
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("app_bar_title"))->text(),
            QStringLiteral("Template Library"));
        auto* back = page->findChild<QWidget*>(QStringLiteral("app_bar_back"));
        QVERIFY(back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        // Read straight after the click with no wait, so going back has to take the screen off the
        // stack at once, whatever is still being animated.
        QCOMPARE(navigator->depth(), 1);
    }

    // What live sync could not show as rows is said over whichever screen is open.
    void liveSyncNoticesShowOverTheScreen_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        // The count of 2 does not appear in this text, while the two rows below need it for the
        // number and for "record" or "records".
        QTest::newRow("rows unreadable") << "unreadable" << 2 << "Some records could not be read.";
        QTest::newRow("one record kept")
            << "kept" << 1 << "Not found in the cloud: 1 record kept on this device.";
        QTest::newRow("records kept")
            << "kept" << 3 << "Not found in the cloud: 3 records kept on this device.";
    }
    void liveSyncNoticesShowOverTheScreen()
    {
        QFETCH(QString, notice);
        QFETCH(int, count);
        QFETCH(QString, shown);
        auto gate = std::make_shared<Gate>();
        ProviderContainer providers({gatedReadiness(gate)});
        const std::unique_ptr<AppRoot> root = openedApp(providers, gate);
        QTRY_VERIFY(root->navigator());
        // Read from the window's own container, so the signals come from the same service instance
        // that the window listens to.
        const std::shared_ptr<LiveSyncService> live = providers.read(liveSyncProvider);
        if (notice == QLatin1String("kept"))
            Q_EMIT live->recordsKept(count);
        else
            Q_EMIT live->rowsUnreadable(count);
        QTRY_COMPARE(SnackBarHost::of(root.get())->currentText(), shown);
        // The text can match before the bar has settled; the pause gives it time before the
        // picture is taken.
        QTest::qWait(300);
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        // Notice and count are both in the name, as in live_notice_kept3.png, so the rows do not
        // overwrite each other's picture.
        QVERIFY(root->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/live_notice_") + notice
            + QString::number(count) + QStringLiteral(".png")));
    }
};

QTEST_MAIN(TestAppRoot)
#include "tst_approot.moc"
