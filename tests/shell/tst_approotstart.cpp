#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

#include "app/AppBootstrap.h"
#include "shell/AppRoot.h"
#include "shell/AppRouteTable.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/PhosphorIcon.h"

// The root view in a process that has not registered the fonts, as the program starts: the first
// frame comes before the bootstrap, and the fonts are in place before any page that shows text.
namespace {

struct StartRecord
{
    bool started = false;
    bool pageDrawnFirst = false;
    QString sansFamily;
    bool iconGlyphPresent = false;
    QImage onScreen; // the window as it stood when the bootstrap started
};

class PaintWatch : public QObject
{
public:
    bool drawn = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            drawn = true;
        }
        return false;
    }
};

QCoro::Task<bool> readyAtOnce()
{
    co_return true;
}

ProviderOverride recordingReadiness(std::shared_ptr<StartRecord> record, PaintWatch* watch, QWidget** window)
{
    return appReadyProvider.overrideWith([record, watch, window](Ref&) {
        return std::make_shared<AppReadiness>([record, watch, window] {
            record->started = true;
            record->pageDrawnFirst = watch->drawn;
            if (*window) {
                record->onScreen = (*window)->grab().toImage();
            }
            // The alias is known only once the fonts are registered: the system may have the family itself.
            record->sansFamily = QFontInfo(QFont(QStringLiteral("NotoSans"))).family();
            record->iconGlyphPresent
                = QFontMetrics(QFont(AppFonts::icon)).inFontUcs4(AppIcons::warningCircle);
            return readyAtOnce();
        });
    });
}

} // namespace

class TestAppRootStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBootstrapStartsAfterTheLoadingPageIsDrawnWithTheFontsInPlace()
    {
        QVERIFY(QFont::substitutes(QStringLiteral("NotoSans")).isEmpty());
        auto record = std::make_shared<StartRecord>();
        PaintWatch watch;
        QWidget* window = nullptr;
        ProviderContainer providers({recordingReadiness(record, &watch, &window)});
        AppRoot root(providers, AppRoutes::appRouteTable());
        window = &root;
        root.currentPage()->installEventFilter(&watch);
        root.resize(800, 600);
        root.show();
        QVERIFY(!record->started);

        QTRY_VERIFY(record->started);
        QVERIFY(record->pageDrawnFirst);
        QCOMPARE(record->sansFamily, QStringLiteral("Noto Sans"));
        QVERIFY(record->iconGlyphPresent);
        // What was on screen meanwhile: the dark page with the gold ring in its middle.
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        record->onScreen.save(QDir(QStringLiteral(VORDA_TEST_OUTPUT_DIR)).filePath("root_first_frame.png"));
        QCOMPARE(record->onScreen.pixelColor(5, 5), QColor(AppColors::background));
        QCOMPARE(record->onScreen.pixelColor(795, 595), QColor(AppColors::background));
        int gold = 0;
        for (int y = 260; y < 340; ++y) {
            for (int x = 360; x < 440; ++x) {
                const QColor c = record->onScreen.pixelColor(x, y);
                gold += c.red() > 200 && c.green() > 150 && c.blue() < 120;
            }
        }
        QVERIFY(gold > 20);
        QTRY_COMPARE(root.stage(), AppRoot::Stage::app);
    }

    void aWindowThatIsNeverDrawnStartsTheBootstrapAnyway()
    {
        auto record = std::make_shared<StartRecord>();
        PaintWatch watch;
        QWidget* window = nullptr; // not grabbed: grabbing would draw it
        ProviderContainer providers({recordingReadiness(record, &watch, &window)});
        AppRoot root(providers, AppRoutes::appRouteTable());
        root.currentPage()->installEventFilter(&watch);
        // A window the system never exposes, as when it starts minimised.
        root.setUpdatesEnabled(false);
        root.show();
        QCoreApplication::processEvents();
        QVERIFY(!record->started);

        QTRY_VERIFY_WITH_TIMEOUT(record->started, AppRoot::undrawnStartDelayMs * 4);
        QVERIFY(!watch.drawn);
        QTRY_COMPARE(root.stage(), AppRoot::Stage::app);
    }
};

QTEST_MAIN(TestAppRootStart)
#include "tst_approotstart.moc"
