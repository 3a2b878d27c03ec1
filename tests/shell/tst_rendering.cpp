/*
 * Draws pages, overlays and the logo into images and judges them by single pixels, by counts of
 * similar colours and by the texts of named child widgets. For widgets, save takes the picture and
 * keeps a PNG of it, and countNear then measures the image or a part cut out of it. Pixel
 * positions are written for the fixed sizes set in each case, so changing a size means working
 * them out again. Most cases show one page or overlay alone, while applicationViewOnAnAudit runs a
 * whole AppRoot on replaced providers.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/AppBootstrap.h"
#include "core/database/DatabaseService.h"
#include "core/services/CoreProviders.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "shell/AppRoot.h"
#include "shell/AppRouteTable.h"
#include "ui/overlays/Overlays.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/AppLogo.h"
#include "ui/widgets/DeleteConfirmationDialog.h"

// Renders the pages and overlays a person sees first and checks the colours and texts on the picture.
class TestRendering : public QObject
{
    Q_OBJECT

    static QImage save(QWidget* widget, const QString& name)
    {
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        // The widget paints itself into the pixmap, so windows lying over it do not matter. Image
        // and widget coordinates agree only at a device pixel ratio of 1, as the pixmap is scaled
        // by that ratio.
        const QImage image = widget->grab().toImage();
        image.save(QDir(QStringLiteral(VORDA_TEST_OUTPUT_DIR)).filePath(name + QStringLiteral(".png")));
        return image;
    }

    // How many pixels are close to the colour.
    static int countNear(const QImage& image, QColor colour, int tolerance = 24)
    {
        int n = 0;
        for (int y = 0; y < image.height(); y += 1) {
            for (int x = 0; x < image.width(); x += 1) {
                const QColor c = image.pixelColor(x, y);
                // The limit holds for each channel separately and includes its ends; alpha is
                // ignored. For the gold 0xFFFFC629, which is 255, 198, 41, a tolerance of 24
                // accepts red from 231, green from 174 to 222 and blue from 17 to 65.
                if (std::abs(c.red() - colour.red()) <= tolerance
                    && std::abs(c.green() - colour.green()) <= tolerance
                    && std::abs(c.blue() - colour.blue()) <= tolerance) {
                    ++n;
                }
            }
        }
        return n;
    }

    // A visible host for overlays, owned by the caller. Overlays are opened on it and looked up
    // through it afterwards, so it must outlive their use.
    std::unique_ptr<QWidget> window()
    {
        auto w = std::make_unique<QWidget>();
        w->setAutoFillBackground(true);
        w->resize(480, 800);
        w->show();
        return w;
    }

private Q_SLOTS:
    // Runs once before the cases, since the colours and texts they check depend on the theme and
    // the fonts.
    void initTestCase()
    {
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    void loadingPage()
    {
        // The builder returns a bare pointer to a page without a parent, so the test takes
        // ownership.
        std::unique_ptr<QWidget> page(buildLoadingPage());
        page->resize(480, 800);
        page->show();
        QTest::qWait(50);
        const QImage image = save(page.get(), QStringLiteral("loading_page"));
        QCOMPARE(image.pixelColor(5, 5), QColor(AppColors::background));
        QCOMPARE(image.pixelColor(470, 790), QColor(AppColors::background));
        // The gold ring sits in the middle and nowhere else.
        const QImage middle = image.copy(200, 360, 80, 80);
        QVERIFY(countNear(middle, QColor(0xFFFFC629)) > 20);
        // Equal counts mean that the square from (200, 360) to (279, 439) holds all the gold there
        // is; a single similar pixel elsewhere breaks the equality.
        QCOMPARE(countNear(image, QColor(0xFFFFC629)), countNear(middle, QColor(0xFFFFC629)));
    }

    void initErrorPage()
    {
        std::unique_ptr<QWidget> page(buildInitErrorPage());
        page->resize(480, 800);
        page->show();
        const QImage image = save(page.get(), QStringLiteral("init_error_page"));
        QCOMPARE(image.pixelColor(5, 5), QColor(AppColors::background));
        QVERIFY(countNear(image, QColor(0xFFF44336), 30) > 30);
        auto* text = page->findChild<QLabel*>(QStringLiteral("init_error_text"));
        QCOMPARE(text->text(), QStringLiteral("Failed to initialize app"));
        QVERIFY(text->isVisible());
        // geometry() is relative to the label's parent, so the comparison with the page's
        // rectangle relies on the label being a direct child of the page.
        QVERIFY(page->rect().contains(text->geometry()));
    }

    void deleteConfirmation()
    {
        auto w = window();
        showDeleteConfirmation(w.get(),
            QStringLiteral("North Parking Lot — Building B entrance and the long walkway"),
            QStringLiteral("area"), QStringLiteral("3 poles, 12 fixtures"));
        // The checks below expect final colours; a barrier still fading in would let more of the
        // background through.
        QTest::qWait(300);
        const QImage image = save(w.get(), QStringLiteral("delete_confirmation"));
        // The dialog is reached through the window's list of open routes. first() needs a list
        // that is not empty, so the dialog must be open by now.
        ModalRoute* route = ModalRoute::openRoutes(w.get()).first();
        QWidget* dialog = route->content();
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("delete_confirmation_title"))->text(),
            QStringLiteral("Delete area?"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("delete_confirmation_warning"))->text(),
            QStringLiteral("This action cannot be undone"));
        // Barrier: black at 70 % over the window's dark background.
        const QColor barrier = image.pixelColor(2, 2);
        // At 70 % black, 30 % of the background remains, so a channel stays under 10 only if it
        // was below about 33 before. The corner pixel lies well away from the panel.
        QVERIFY(barrier.red() < 10 && barrier.green() < 10);
        // The panel's own colour, and the destructive button's red tint.
        QVERIFY(countNear(image, QColor(AppColors::card), 2) > 1000);
        // A tint mixes with the colour beneath it, hence the much wider tolerance than for the
        // flat panel colour.
        QVERIFY(countNear(image, QColor(AppColors::error), 40) > 50);
        // Closed while the window still exists; neither the route nor the dialog is used after
        // this.
        route->close();
    }

    void applicationViewOnAnAudit()
    {
        // Declared first and so destroyed last: the directory is removed only after the settings
        // and the database inside it are gone.
        QTemporaryDir dir;
        SettingsStore store(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
        DatabaseService database(
            {dir.filePath(QStringLiteral("databases")), dir.filePath(QStringLiteral("legacy"))});
        CurrentCompany company;
        // The container receives bare addresses of the store, the database and the company, so all
        // three are declared before it and outlive it. Readiness answers false at once, which is
        // enough to open the application view.
        ProviderContainer providers({appReadyProvider.overrideWith([](Ref&) {
                                         return std::make_shared<AppReadiness>(
                                             []() -> QCoro::Task<bool> { co_return false; });
                                     }),
            settingsStoreProvider.overrideWithValue(&store), localDbProvider.overrideWithValue(&database),
            currentCompanyProvider.overrideWithValue(&company)});
        AppRoot root(providers, AppRoutes::appRouteTable());
        root.resize(800, 600);
        root.show();
        QTRY_VERIFY(root.navigator());
        // The id holds a space, angle brackets and a slash, so it reaches the screen only if the
        // location escapes it. The second argument marks the audit as a cloud one.
        root.navigator()->pushPage(AppRoutes::projectLocation(QStringLiteral("Audit <b>7</b>"), true));
        // A picture taken during the transition could show two pages mixed together.
        QTRY_VERIFY(!root.navigator()->isAnimating());
        const QImage image = save(&root, QStringLiteral("application_view"));
        QCOMPARE(image.pixelColor(400, 300), QColor(AppColors::background));
        // The audit screen answers for the route; a team audit without a company is not found.
        auto* message
            = root.navigator()->currentPage()->findChild<QLabel*>(QStringLiteral("project_message"));
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("Project not found"));
        // Moves the label's rectangle from its parent's coordinates to the window's. With the
        // label at (20, 30) in a parent at (0, 56), mapTo gives (20, 86); less pos() that is a
        // shift of (0, 56), and the rectangle starts at (20, 86).
        QVERIFY(countNear(image.copy(message->geometry().translated(
                              message->mapTo(&root, QPoint(0, 0)) - message->pos())),
                    QColor(AppColors::textSecondary), 40)
            > 10);
    }

    void logoIsAGoldMarkOnTransparent()
    {
        QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it must be cleared before the corner can be
        // expected to be transparent.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the image is saved and read.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            paintAppLogo(p, QRectF(0, 0, 128, 128), std::nullopt);
        }
        image.save(QDir(QStringLiteral(VORDA_TEST_OUTPUT_DIR)).filePath(QStringLiteral("app_logo.png")));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QVERIFY(countNear(image, QColor(AppColors::gold), 10) > 500);

        // Tinted, every drawn pixel takes the tint.
        QImage tinted(64, 64, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        {
            QPainter p(&tinted);
            paintAppLogo(p, QRectF(0, 0, 64, 64), QColor(Qt::white));
        }
        // Zero tolerance counts pure white only, and the next check makes sure that none of the
        // mark's own gold is left.
        QVERIFY(countNear(tinted, QColor(Qt::white), 0) > 100);
        QCOMPARE(countNear(tinted, QColor(AppColors::gold), 10), 0);
    }

    void snackBar()
    {
        auto w = window();
        showSnackBar(w.get(),
            QStringLiteral(
                "Collaboration must be active to make changes. Ask Dana to start a live session."));
        const QImage image = save(w.get(), QStringLiteral("snack_bar"));
        QFrame* bar = SnackBarHost::of(w.get())->current();
        QVERIFY(bar);
        const QRect r = bar->geometry();
        // Four pixels in from the left edge at half height, clear of the text, so the bar's own
        // colour shows. Using geometry() on the picture relies on the bar being placed in the
        // window's coordinates.
        QCOMPARE(image.pixelColor(r.left() + 4, r.center().y()), QColor(AppColors::card));
        // The window is 800 high, so the bar has to end within its lowest hundred pixels.
        QVERIFY(r.bottom() > 700);
        // Only the bar's own rectangle is counted, so light pixels elsewhere in the window cannot
        // pass for its text.
        QVERIFY(countNear(image.copy(r), QColor(AppColors::textPrimary), 60) > 50);
    }
};

QTEST_MAIN(TestRendering)
#include "tst_rendering.moc"
