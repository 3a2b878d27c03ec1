/*
 * Checks the short strings that the ProjectTexts helpers build from numbers, dates, areas and
 * owner names. The tests are table driven: a slot ending in _data fills rows, and Qt Test runs the
 * slot of the same name once per row. There, QFETCH reads the inputs and QTEST compares a result
 * with the named column, so column names must match in both slots. No state is shared between
 * tests.
 */
#include <QtTest>

#include "model/Area.h"
#include "screens/project/ProjectTexts.h"

using namespace ProjectTexts;

class TestProjectTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 1999 is 1.999 thousands, which rounds to 2.0 and keeps the decimal, while an exact 2000
    // gives "2k". 12345 is 12.345 thousands and becomes "12.3k".
    void compactNumbers_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        // A row value must have exactly its column's type, so the numbers are cast to qint64.
        // Plain string literals are stored as QString.
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("950") << qint64(950) << "950";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1k";
        QTest::newRow("1500") << qint64(1500) << "1.5k";
        QTest::newRow("1999 rounds up but keeps its decimal") << qint64(1999) << "2.0k";
        QTest::newRow("2000") << qint64(2000) << "2k";
        QTest::newRow("2500") << qint64(2500) << "2.5k";
        QTest::newRow("12345") << qint64(12345) << "12.3k";
        QTest::newRow("250000") << qint64(250000) << "250k";
    }
    void compactNumbers()
    {
        QFETCH(qint64, n);
        QTEST(compactNumber(n), "text");
    }

    // Ages count in full 24-hour spans, not calendar days: 23 hours before noon on 14 March is
    // 13:00 on the 13th, yet still "today". 6 * 24 + 5 is 149 hours, six full spans, so "6d ago".
    // From seven spans on, the month and day appear instead.
    void relativeDates_data()
    {
        QTest::addColumn<qint64>("hoursAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("an hour ago") << qint64(1) << "today";
        QTest::newRow("23 hours ago") << qint64(23) << "today";
        QTest::newRow("30 hours ago") << qint64(30) << "yesterday";
        QTest::newRow("47 hours ago") << qint64(47) << "yesterday";
        QTest::newRow("3 days ago") << qint64(72) << "3d ago";
        QTest::newRow("6 days ago") << qint64(6 * 24 + 5) << "6d ago";
        QTest::newRow("7 days ago: month/day") << qint64(7 * 24) << "3/7";
        QTest::newRow("10 days ago") << qint64(10 * 24) << "3/4";
        // Negative hours lie in the future. Twelve hours ahead still reads "today", but 48 hours
        // ahead gives the date, 16 March, and not a relative count.
        QTest::newRow("half a day ahead") << qint64(-12) << "today";
        QTest::newRow("two days ahead") << qint64(-48) << "3/16";
    }
    void relativeDates()
    {
        QFETCH(qint64, hoursAgo);
        // A fixed reference time keeps the results independent of the real clock. Starting at noon
        // also means a one-hour daylight saving shift cannot move a date row onto another day.
        const QDateTime now(QDate(2026, 3, 14), QTime(12, 0));
        QTEST(relativeDate(now.addSecs(-hoursAgo * 3600), now), "text");
    }

    // Only a count of one keeps the noun singular, so zero reads "0 areas". The delete note is
    // empty at zero, as nothing else would be deleted.
    void counts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note");
        QTest::newRow("none") << qint64(0) << "area"
                              << "0 areas"
                              << "";
        QTest::newRow("one") << qint64(1) << "pole"
                             << "1 pole"
                             << "1 pole will also be deleted";
        QTest::newRow("many") << qint64(12) << "fixture"
                              << "12 fixtures"
                              << "12 fixtures will also be deleted";
    }
    void counts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, noun);
        QTEST(countOf(count, noun), "text");
        QTEST(deleteNote(count, noun), "note");
    }

    void areaSubtitles_data()
    {
        QTest::addColumn<Area>("area");
        QTest::addColumn<qint64>("fixtures");
        QTest::addColumn<qint64>("poles");
        QTest::addColumn<QString>("subtitle");
        // Builds a panel area in which an empty optional leaves that field unset. The name is the
        // same in each row and must not turn up in a subtitle.
        const auto panel = [](std::optional<PanelVoltage> v, std::optional<PanelAmperage> a,
                               std::optional<PanelPhase> p, std::optional<QString> customVoltage = {}) {
            Area area{.name = QStringLiteral("Main panel"), .areaType = AreaType::electricalPanel};
            area.panelVoltage = v;
            area.panelAmperage = a;
            area.panelPhase = p;
            area.customPanelVoltage = customVoltage;
            return area;
        };
        QTest::newRow("panel, all set")
            << panel(PanelVoltage::v120_208, PanelAmperage::a200, PanelPhase::threePhase) << qint64(0)
            << qint64(0) << "120/208V \u00B7 200A \u00B7 Three Phase";
        // Unset parts vanish together with their separator, so a single value stands alone.
        QTest::newRow("panel, phase only")
            << panel({}, {}, PanelPhase::singlePhase) << qint64(0) << qint64(0) << "Single Phase";
        // With no panel values the subtitle falls back to the type's label. The counts of 5 show
        // that a panel ignores fixtures and poles.
        QTest::newRow("panel, nothing set")
            << panel({}, {}, {}) << qint64(5) << qint64(5) << "Electrical Panel";
        // With PanelVoltage::other, the custom text takes the place of the voltage.
        QTest::newRow("panel, custom voltage")
            << panel(PanelVoltage::other, {}, {}, QStringLiteral("415V")) << qint64(0) << qint64(0) << "415V";
        Area exterior{.name = QStringLiteral("Lot"), .areaType = AreaType::exterior};
        // The floor is set only to prove that an exterior subtitle leaves it out. The 9 fixtures
        // in the next row serve the same purpose, since only poles count outdoors.
        exterior.floor = QStringLiteral("Ground");
        QTest::newRow("exterior, one pole, floor not shown")
            << exterior << qint64(9) << qint64(1) << "1 pole";
        QTest::newRow("exterior, none") << exterior << qint64(0) << qint64(0) << "0 poles";
        QTest::newRow("exterior, many") << exterior << qint64(0) << qint64(14) << "14 poles";
        Area interior{.name = QStringLiteral("Office"), .areaType = AreaType::interior};
        QTest::newRow("interior without floor") << interior << qint64(1) << qint64(3) << "1 fixture";
        // The earlier row holds its own copy of the area, so setting the floor here affects only
        // the row below. Interiors count fixtures, which is why the 3 poles above do not show.
        interior.floor = QStringLiteral("Level 2");
        QTest::newRow("interior with floor")
            << interior << qint64(8) << qint64(0) << "Level 2 \u00B7 8 fixtures";
    }
    void areaSubtitles()
    {
        QFETCH(Area, area);
        QFETCH(qint64, fixtures);
        QFETCH(qint64, poles);
        QTEST(areaSubtitle(area, fixtures, poles), "subtitle");
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("edit");
        QTest::newRow("named owner")
            << "Dana"
            << "Collaboration must be active to add areas. Ask Dana to start a live session."
            << "Collaboration must be active to delete areas. Ask Dana to start a live session."
            << "Collaboration must be active to edit. Ask Dana to start a live session.";
        QTest::newRow("unknown owner")
            << ""
            << "Collaboration must be active to add areas. Ask the owner to start a live session."
            << "Collaboration must be active to delete areas. Ask the owner to start a live session."
            << "Collaboration must be active to edit. Ask the owner to start a live session.";
    }
    void refusals()
    {
        QFETCH(QString, creator);
        // An empty creator becomes "the owner" here, so the refusal helpers receive a phrase that
        // fits their sentence either way.
        const QString owner = ownerName(creator);
        QTEST(addAreaRefusal(owner), "add");
        QTEST(deleteAreaRefusal(owner), "remove");
        QTEST(editRefusal(owner), "edit");
    }
};

// The helpers need only strings and dates, so a core application without a GUI is enough. The moc
// include must follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProjectTexts)
#include "tst_projecttexts.moc"
