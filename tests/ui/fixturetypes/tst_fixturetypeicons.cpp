#include <QApplication>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include "model/Fixture.h"
#include "ui/fixturetypes/FixtureIconTile.h"
#include "ui/fixturetypes/FixtureTypeIconPainter.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"

Q_DECLARE_METATYPE(FixtureType)
Q_DECLARE_METATYPE(ColorTemperature)

namespace {

QImage draw(FixtureType type, int lamps, const QColor& tint, int side, bool transparent = false)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(transparent ? QColor(Qt::transparent) : QColor(0xFF1A1A1A));
    QPainter painter(&image);
    FixtureTypeIconPainter(type, lamps, tint).paint(painter, QRectF(0, 0, side, side));
    return image;
}

// The box of every pixel that is not transparent.
QRect opaqueBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 8) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Runs of bright, near-white pixels along one row: the lit parts a person counts.
int brightRuns(const QImage& image, int y)
{
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool bright = qGreen(image.pixel(x, y)) > 140;
        runs += bright && !inside ? 1 : 0;
        inside = bright;
    }
    return runs;
}

Fixture fixtureOf(FixtureType type, int lamps, ColorTemperature temperature)
{
    Fixture f;
    f.areaId = QStringLiteral("area");
    f.fixtureType = type;
    f.lampsPerFixture = lamps;
    f.colorTemperature = temperature;
    return f;
}

// The tile's rounded square alone, for the drop shadow the glow is specified as.
class PlainSquare : public QWidget
{
public:
    PlainSquare(int side, QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(square, QColor(0xFF1A1A1A));
    }
};

QString outputPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/fixture_types"));
    return QStringLiteral(VORDA_TEST_OUTPUT_DIR "/fixture_types/") + name + QStringLiteral(".png");
}

} // namespace

// The fixture-type drawings and the tile around them, judged on the pictures they paint.
class TestFixtureTypeIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(AppFonts::registerFonts()); }

    void everyTypeDrawsItsPicture_data()
    {
        QTest::addColumn<FixtureType>("type");
        for (const auto& entry : EnumTable<FixtureType>::entries) {
            QTest::newRow(entry.name) << entry.value;
        }
    }

    // Each drawing at the list size and the preview size, saved for a person to look at: something of the
    // fixture's own greys and of its light shows inside the glow, and the large one is not a blown-up
    // small one (it has detail the small one cannot hold).
    void everyTypeDrawsItsPicture()
    {
        QFETCH(FixtureType, type);
        const QColor tint = FixtureTypeIconPainter::tintFor(ColorTemperature::k3000);
        const QString name = enumName(type);
        for (const int side : {48, 450}) {
            const QImage image = draw(type, 2, tint, side);
            QVERIFY(image.save(outputPath(QStringLiteral("%1_%2").arg(name).arg(side))));
            const QImage background = draw(FixtureType::other, 2, QColor(Qt::transparent), side);
            int differing = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    differing += image.pixel(x, y) != background.pixel(x, y) ? 1 : 0;
                }
            }
            QVERIFY2(differing > side * side / 50, qPrintable(QStringLiteral("%1 px differ").arg(differing)));
        }
    }

    // The whole set on one sheet, at both sizes, each in a tile as the editor shows it.
    void contactSheet()
    {
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        palette.setColor(QPalette::Window, QColor(AppColors::background));
        sheet.setPalette(palette);
        sheet.resize(7 * 160 + 20, 3 * 160 + 100);
        const auto& entries = EnumTable<FixtureType>::entries;
        const ColorTemperature temperatures[]
            = {ColorTemperature::amber, ColorTemperature::k3000, ColorTemperature::k5000};
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            auto* tile = new FixtureIconTile(
                fixtureOf(entries[i].value, 1 + i % 4, temperatures[i % 3]), 120, &sheet);
            tile->move(30 + (i % 7) * 160, 30 + (i / 7) * 160);
            auto* small = new FixtureIconTile(
                fixtureOf(entries[i].value, 1 + i % 4, temperatures[i % 3]), 48, &sheet);
            small->move(20 + i * 52, 3 * 160 + 30);
        }
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QImage image = sheet.grab().toImage();
        QVERIFY(image.save(outputPath(QStringLiteral("all_tiles"))));
        // Around a tile its glow lightens the page; well away from every tile it stays the page.
        QVERIFY(qRed(image.pixel(28, 90)) > qRed(AppColors::background));
        QCOMPARE(image.pixel(5, 5), QColor(AppColors::background).rgb());
    }

    // Around the tile, its glow is the drop shadow it is specified with (the tint at 20 %, blur 20 and
    // spread 2, as one blur of 22) painted by Qt's own effect on the same rounded square: the glow is
    // drawn from a kept picture and must look the same.
    void glowIsTheTilesDropShadow_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<ColorTemperature>("temperature");
        QTest::newRow("list tile, amber") << 44 << ColorTemperature::amber;
        QTest::newRow("preview, 6500K") << 450 << ColorTemperature::k6500;
        QTest::newRow("odd side, 3000K") << 97 << ColorTemperature::k3000;
    }

    void glowIsTheTilesDropShadow()
    {
        QFETCH(int, side);
        QFETCH(ColorTemperature, temperature);
        constexpr int margin = 40;
        const auto paintedPage = [&](bool reference) {
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette palette = page.palette();
            palette.setColor(QPalette::Window, QColor(AppColors::background));
            page.setPalette(palette);
            page.resize(side + 2 * margin, side + 2 * margin);
            QWidget* tile = nullptr;
            if (reference) {
                tile = new PlainSquare(side, &page);
                auto* shadow = new QGraphicsDropShadowEffect(tile);
                shadow->setOffset(0, 0);
                shadow->setBlurRadius(22);
                shadow->setColor(
                    AppColors::withAlpha(FixtureTypeIconPainter::tintFor(temperature).rgba(), 0.2));
                tile->setGraphicsEffect(shadow);
            } else {
                tile = new FixtureIconTile(fixtureOf(FixtureType::pendant, 1, temperature), side, &page);
            }
            tile->move(margin, margin);
            page.show();
            if (!QTest::qWaitForWindowExposed(&page))
                return QImage();
            return page.grab().toImage();
        };
        const QImage expected = paintedPage(true);
        const QImage painted = paintedPage(false);
        QVERIFY(!painted.isNull() && painted.size() == expected.size());
        QVERIFY(painted.save(outputPath(QStringLiteral("glow_%1").arg(side))));
        const QRect tile(margin, margin, side, side);
        int worst = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                if (tile.contains(x, y))
                    continue;
                const QRgb a = painted.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                    std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("a glow pixel differs by %1").arg(worst)));
        // And there is a glow to compare: beside the tile the page is lighter than far from it.
        QVERIFY(qRed(painted.pixel(margin - 3, margin + side / 2)) > qRed(painted.pixel(2, 2)));
    }

    // The troffer's body keeps the proportions of its size: the glow is left out (transparent tint) so the
    // picture is the body and its shadow alone.
    void trofferProportions_data()
    {
        QTest::addColumn<FixtureType>("type");
        QTest::addColumn<double>("ratio");
        QTest::newRow("2x4") << FixtureType::troffer2x4 << 2.0;
        QTest::newRow("2x2 is square") << FixtureType::troffer2x2 << 1.0;
        QTest::newRow("1x4 is 3.5 to 1, not 4") << FixtureType::troffer1x4 << 3.5;
    }

    void trofferProportions()
    {
        QFETCH(FixtureType, type);
        QFETCH(double, ratio);
        const QRect body = opaqueBounds(draw(type, 1, QColor(Qt::transparent), 450, true));
        // The shadow adds 3 px on the right and at the bottom.
        QVERIFY(std::abs(body.width() - 3 - 0.75 * 450) <= 2);
        QVERIFY(std::abs(body.height() - 3 - 0.75 * 450 / ratio) <= 2);
    }

    // What a large lamp count draws is bounded, and small counts still draw the fixture's least.
    void repeatedPartsAreBounded_data()
    {
        QTest::addColumn<FixtureType>("type");
        QTest::addColumn<int>("lamps");
        QTest::addColumn<int>("parts");
        QTest::newRow("troffer, 1 lamp: no divider") << FixtureType::troffer2x4 << 1 << 0;
        QTest::newRow("troffer, 2 lamps: 1 divider") << FixtureType::troffer2x2 << 2 << 1;
        QTest::newRow("troffer, 6 lamps: 3 dividers") << FixtureType::troffer1x4 << 6 << 3;
        QTest::newRow("vanity, 1 lamp: 2 bulbs") << FixtureType::vanity << 1 << 2;
        QTest::newRow("vanity, 9 lamps: 5 bulbs") << FixtureType::vanity << 9 << 5;
        QTest::newRow("strip, 2 lamps: 6 dots") << FixtureType::stripLight << 2 << 6;
        QTest::newRow("strip, 40 lamps: 16 dots") << FixtureType::stripLight << 40 << 16;
        QTest::newRow("cove as strip") << FixtureType::coveLight << 40 << 16;
        QTest::newRow("track, 0 lamps: 1 head") << FixtureType::trackLight << 0 << 1;
        QTest::newRow("track, 7 lamps: 4 heads") << FixtureType::trackLight << 7 << 4;
        QTest::newRow("undercabinet, 1 lamp: 4 dots") << FixtureType::undercabinet << 1 << 4;
        QTest::newRow("undercabinet, 30 lamps: 12 dots") << FixtureType::undercabinet << 30 << 12;
        QTest::newRow("chandelier, 1 lamp: 3 arms") << FixtureType::chandelier << 1 << 3;
        QTest::newRow("chandelier, 10 lamps: 6 arms") << FixtureType::chandelier << 10 << 6;
        QTest::newRow("pendant has none") << FixtureType::pendant << 5 << 0;
    }

    void repeatedPartsAreBounded()
    {
        QFETCH(FixtureType, type);
        QFETCH(int, lamps);
        QFETCH(int, parts);
        QCOMPARE(FixtureTypeIconPainter::repeatedParts(type, lamps), parts);
    }

    // The vanity's bulbs as painted, counted along the bar's middle on a red glow (which has no green).
    void vanityBulbsOnThePicture_data()
    {
        QTest::addColumn<int>("lamps");
        QTest::addColumn<int>("bulbs");
        QTest::newRow("1 lamp") << 1 << 2;
        QTest::newRow("3 lamps") << 3 << 3;
        QTest::newRow("9 lamps") << 9 << 5;
    }

    void vanityBulbsOnThePicture()
    {
        QFETCH(int, lamps);
        QFETCH(int, bulbs);
        const QImage image = draw(FixtureType::vanity, lamps, QColor(0xFFFF0000), 450);
        // The bulbs' highlight sits a quarter of their radius above and left of their centres.
        QCOMPARE(brightRuns(image, static_cast<int>(0.45 * 450 - 0.25 * 0.085 * 450)), bulbs);
    }

    void sharedPictures_data()
    {
        QTest::addColumn<FixtureType>("a");
        QTest::addColumn<FixtureType>("b");
        QTest::newRow("high and low bay") << FixtureType::highBay << FixtureType::lowBay;
        QTest::newRow("strip and cove") << FixtureType::stripLight << FixtureType::coveLight;
    }

    void sharedPictures()
    {
        QFETCH(FixtureType, a);
        QFETCH(FixtureType, b);
        const QColor tint = FixtureTypeIconPainter::tintFor(ColorTemperature::k3500);
        QCOMPARE(draw(a, 3, tint, 120), draw(b, 3, tint, 120));
        QVERIFY(draw(a, 3, tint, 120) != draw(FixtureType::pendant, 3, tint, 120));
    }

    void tints_data()
    {
        QTest::addColumn<ColorTemperature>("temperature");
        QTest::addColumn<QRgb>("tint");
        QTest::newRow("amber") << ColorTemperature::amber << QRgb(0xFFE89830);
        QTest::newRow("2700K") << ColorTemperature::k2700 << QRgb(0xFFF5B041);
        QTest::newRow("3000K") << ColorTemperature::k3000 << QRgb(0xFFF8C471);
        QTest::newRow("3500K") << ColorTemperature::k3500 << QRgb(0xFFFAD7A0);
        QTest::newRow("4000K") << ColorTemperature::k4000 << QRgb(0xFFFEF5E7);
        QTest::newRow("5000K") << ColorTemperature::k5000 << QRgb(0xFFF4F6F7);
        QTest::newRow("6500K") << ColorTemperature::k6500 << QRgb(0xFFE8F0FE);
        QTest::newRow("other as 4000K") << ColorTemperature::other << QRgb(0xFFFEF5E7);
    }

    void tints()
    {
        QFETCH(ColorTemperature, temperature);
        QFETCH(QRgb, tint);
        QCOMPARE(FixtureTypeIconPainter::tintFor(temperature).rgba(), tint);
    }

    void shouldRepaint_data()
    {
        QTest::addColumn<FixtureType>("type");
        QTest::addColumn<int>("lamps");
        QTest::addColumn<QRgb>("tint");
        QTest::addColumn<bool>("repaint");
        QTest::newRow("same") << FixtureType::sconce << 2 << QRgb(0xFFF5B041) << false;
        QTest::newRow("type") << FixtureType::bollard << 2 << QRgb(0xFFF5B041) << true;
        QTest::newRow("lamps") << FixtureType::sconce << 3 << QRgb(0xFFF5B041) << true;
        QTest::newRow("tint") << FixtureType::sconce << 2 << QRgb(0xFFE8F0FE) << true;
    }

    void shouldRepaint()
    {
        QFETCH(FixtureType, type);
        QFETCH(int, lamps);
        QFETCH(QRgb, tint);
        QFETCH(bool, repaint);
        const FixtureTypeIconPainter previous(FixtureType::sconce, 2, QColor(0xFFF5B041));
        QCOMPARE(FixtureTypeIconPainter(type, lamps, QColor(tint)).shouldRepaint(previous), repaint);
    }

    // One lamp: no badge; two: a gold "×2" in the top right corner.
    void lampBadge()
    {
        QWidget host;
        host.resize(300, 300);
        auto* single = new FixtureIconTile(
            fixtureOf(FixtureType::recessedCan, 1, ColorTemperature::k4000), 120, &host);
        auto* twin = new FixtureIconTile(
            fixtureOf(FixtureType::recessedCan, 2, ColorTemperature::k4000), 120, &host);
        twin->move(150, 0);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(single->badgeText().isEmpty());
        QCOMPARE(twin->badgeText(), QStringLiteral("×2"));
        QCOMPARE(single->size(), QSize(120, 120));
        const QImage a = single->grab().toImage();
        const QImage b = twin->grab().toImage();
        const QColor gold(AppColors::gold);
        const auto goldAt = [&](const QImage& image) { return image.pixelColor(120 - 6, 6) == gold; };
        QVERIFY(!goldAt(a));
        QVERIFY(goldAt(b));
    }

    // Only what the tile reads changes it: the colour temperature cross-fades the drawing and moves the
    // glow; the quantity does nothing.
    void changesAnimateOnlyWhatTheTileShows()
    {
        QWidget host;
        Fixture f = fixtureOf(FixtureType::troffer2x4, 2, ColorTemperature::amber);
        auto* tile = new FixtureIconTile(f, 96, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QColor amberGlow = tile->glowColor();

        f.quantity = 40;
        tile->setFixture(f);
        QVERIFY(!tile->isCrossFading());
        QCOMPARE(tile->glowColor(), amberGlow);

        f.colorTemperature = ColorTemperature::k6500;
        tile->setFixture(f);
        QVERIFY(tile->isCrossFading());
        QCOMPARE(tile->drawing().tint(), QColor(0xFFE8F0FE));
        QTRY_VERIFY_WITH_TIMEOUT(!tile->isCrossFading(), 2000);
        QCOMPARE(tile->glowColor(), AppColors::withAlpha(0xFFE8F0FE, 0.2));

        f.fixtureType = FixtureType::chandelier;
        tile->setFixture(f);
        QVERIFY(tile->isCrossFading());
        QCOMPARE(tile->glowColor(), AppColors::withAlpha(0xFFE8F0FE, 0.2));
    }
};

QTEST_MAIN(TestFixtureTypeIcons)
#include "tst_fixturetypeicons.moc"
