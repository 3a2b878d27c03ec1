/*
 * Checks the short codes and display titles that fixtures and poles build from their fields. The
 * tests are data-driven: a `_data` function fills a table of inputs and expected strings, and Qt
 * runs the test function of the same name once for each row. The rows start from a sample record
 * and change only some of its fields, so the expected strings also rest on the values the samples
 * bring along. No widget is shown, hence the main function without a GUI.
 */
#include <QTest>

#include <limits>

#include "model/Fixture.h"
#include "model/Pole.h"
#include "support/model/ModelSamples.h"

class TestShortCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixtureShortCode_data();
    void fixtureShortCode();
    void poleShortCode_data();
    void poleShortCode();
    void fixtureDisplayTitle_data();
    void fixtureDisplayTitle();
};

void TestShortCodes::fixtureShortCode_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QString>("expected");
    Fixture f = samples::minimalFixture(); // led, troffer2x4, 2 lamps, k4000
    QTest::newRow("led troffer") << f << "LED-2x4-2L-40K";
    Fixture other = f;
    other.lampTechnology = LampTechnology::other;
    other.fixtureType = FixtureType::other;
    other.colorTemperature = ColorTemperature::other;
    other.lampsPerFixture = 3;
    // The three custom texts are filled in so that the row fails if one of them gets into the code
    // in place of OTH.
    other.customFixtureType = QStringLiteral("Custom Thing");
    other.customLampTechnology = QStringLiteral("Plasma");
    other.customColorTemp = QStringLiteral("4100K");
    QTest::newRow("custom texts are not used") << other << "OTH-OTH-3L-OTH";
    Fixture cfl = f;
    cfl.lampTechnology = LampTechnology::fluorescent;
    cfl.fixtureType = FixtureType::undercabinet;
    cfl.colorTemperature = ColorTemperature::amber;
    cfl.lampsPerFixture = 12;
    QTest::newRow("fluorescent under cabinet") << cfl << "F-UC-12L-AMB";
}

void TestShortCodes::fixtureShortCode()
{
    QFETCH(Fixture, fixture);
    QTEST(fixture.shortCode(), "expected");
}

void TestShortCodes::poleShortCode_data()
{
    QTest::addColumn<std::optional<double>>("height");
    QTest::addColumn<QString>("expected");
    QTest::newRow("25.9 cut toward zero") << std::optional<double>(25.9) << "P-AL-25ft-2H-LED";
    // An absent height takes its hyphen along, so the code has four parts instead of five.
    QTest::newRow("no height: four parts") << std::optional<double>() << "P-AL-2H-LED";
    QTest::newRow("0.4") << std::optional<double>(0.4) << "P-AL-0ft-2H-LED";
    QTest::newRow("25.0") << std::optional<double>(25.0) << "P-AL-25ft-2H-LED";
    // Not-a-number and infinity have no integer value to cut to, so the code is expected to look
    // as if no height were set.
    QTest::newRow("not a number") << std::optional<double>(std::numeric_limits<double>::quiet_NaN())
                                  << "P-AL-2H-LED";
    QTest::newRow("infinite") << std::optional<double>(std::numeric_limits<double>::infinity())
                              << "P-AL-2H-LED";
    QTest::newRow("1e20, past the integer range") << std::optional<double>(1e20) << "P-AL-2H-LED";
    QTest::newRow("-1e20") << std::optional<double>(-1e20) << "P-AL-2H-LED";
    // One more than the largest signed 64-bit integer, so the height part is already left out
    // here.
    QTest::newRow("2^63") << std::optional<double>(9223372036854775808.0) << "P-AL-2H-LED";
    // Doubles just below 2^63 lie 1024 apart, so 9223372036854775808 - 1024 is the last height
    // that still fits.
    QTest::newRow("largest in range")
        << std::optional<double>(9223372036854774784.0) << "P-AL-9223372036854774784ft-2H-LED";
    // The first hyphen separates the parts and the second is the minus sign.
    QTest::newRow("-12.7 cut toward zero") << std::optional<double>(-12.7) << "P-AL--12ft-2H-LED";
}

void TestShortCodes::poleShortCode()
{
    QFETCH(std::optional<double>, height);
    Pole p = samples::minimalPole();
    p.material = PoleMaterial::aluminum;
    p.headsPerPole = 2;
    p.headTechnology = PoleLightTechnology::led;
    p.height = height;
    QTEST(p.shortCode(), "expected");

    // The height still comes from the row, so the middle of the code differs from row to row and
    // only its start and end are compared.
    p.material = PoleMaterial::other;
    p.headTechnology = PoleLightTechnology::mercuryVapor;
    p.customMaterial = QStringLiteral("Bamboo");
    QVERIFY(p.shortCode().startsWith(QStringLiteral("P-OTH-")));
    QVERIFY(p.shortCode().endsWith(QStringLiteral("-2H-MV")));
}

void TestShortCodes::fixtureDisplayTitle_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QString>("expected");
    const Fixture f = samples::minimalFixture();
    QTest::newRow("2x4 troffer") << f << "2x4 Troffer LED 2L 4000K";
    Fixture custom = f;
    custom.fixtureType = FixtureType::other;
    custom.lampTechnology = LampTechnology::cfl;
    custom.lampsPerFixture = 1;
    custom.colorTemperature = ColorTemperature::amber;
    QTest::newRow("other without custom type") << custom << "Custom CFL 1L Amber";
    custom.customFixtureType = QStringLiteral("Sign Box");
    QTest::newRow("other with custom type") << custom << "Sign Box CFL 1L Amber";
    Fixture others = f;
    others.lampTechnology = LampTechnology::other;
    others.colorTemperature = ColorTemperature::other;
    others.customLampTechnology = QStringLiteral("Plasma");
    others.customColorTemp = QStringLiteral("4100K");
    // Set although the type is a troffer: a custom type counts only when the type is "other".
    others.customFixtureType = QStringLiteral("unused for a troffer");
    QTest::newRow("custom technology and colour are not used") << others << "2x4 Troffer Other 2L Other";
}

void TestShortCodes::fixtureDisplayTitle()
{
    QFETCH(Fixture, fixture);
    QTEST(fixture.displayTitle(), "expected");
}

QTEST_GUILESS_MAIN(TestShortCodes)
#include "tst_shortcodes.moc"
