/*
 * Checks how an Area travels between memory, the local database row and the cloud row, and what
 * each reader does with missing, odd or older values. The local side uses toMap() and fromMap(),
 * the cloud side toCloudRow() and fromJson(). Most tests start from a valid sample or row and
 * change just the columns in question, so a different result can be traced to them. The last tests
 * cover copyWith() and the panel labels.
 */
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include "model/Area.h"
#include "model/RowError.h"
#include "model/TimeText.h"
#include "support/model/ModelSamples.h"

namespace {

// The ids, the name and the two times, with no flags or photo lists, so a test that adds nothing
// sees the reader's defaults.
QJsonObject cloudAreaRow()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("a-1")},
        {QStringLiteral("project_id"), QStringLiteral("p-1")},
        {QStringLiteral("name"), QStringLiteral("Panel")},
        {QStringLiteral("created_at"), QStringLiteral("2026-01-01T10:00:00.000Z")},
        {QStringLiteral("updated_at"), QStringLiteral("2026-01-01T10:00:00.000Z")},
    };
}

} // namespace

// Qt Test runs a slot ending in _data before its namesake and then calls the namesake once per
// row. The column names given there must match those in QFETCH and QTEST.
class TestArea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localRowRoundTrips_data();
    void localRowRoundTrips();
    void localPhotoListsOfEarlierVersions_data();
    void localPhotoListsOfEarlierVersions();
    void photoPathsSurviveEveryRow_data();
    void photoPathsSurviveEveryRow();
    void localFlags_data();
    void localFlags();
    void localReadFails_data();
    void localReadFails();
    void cloudRowRoundTrips();
    void cloudFlags_data();
    void cloudFlags();
    void cloudPhotoListsAreCleaned();
    void copyWithReplacesAndClears();
    void copyWithKeepsIdentityAndRefreshesTime();
    void panelLabels_data();
    void panelLabels();
};

void TestArea::localRowRoundTrips_data()
{
    QTest::addColumn<Area>("area");
    QTest::newRow("panel with every field") << samples::fullPanelArea();
    QTest::newRow("only required fields") << samples::minimalArea();
}

void TestArea::localRowRoundTrips()
{
    QFETCH(Area, area);
    const QVariantMap row = area.toMap();
    // A new local column changes this count and must also appear in localColumns(). The comparison
    // below uses sets, so the order of the columns does not matter.
    QCOMPARE(row.size(), 19);
    QCOMPARE(QSet<QString>(row.keyBegin(), row.keyEnd()),
        QSet<QString>(Area::localColumns().begin(), Area::localColumns().end()));
    QCOMPARE(Area::fromMap(row), area);
}

// In this older form the photos are joined by commas, and a path may itself contain a comma. The
// reader has to tell a separator from a comma inside a folder name.
void TestArea::localPhotoListsOfEarlierVersions_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two pieces") << QStringLiteral("a,b")
                                << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // Gives an empty list, not a list with one empty path.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("local path, then bucket path")
        << QStringLiteral("/home/ana/Documents/p1.jpg,s/a/b/panel/x/p2.jpg")
        << QStringList{QStringLiteral("/home/ana/Documents/p1.jpg"), QStringLiteral("s/a/b/panel/x/p2.jpg")};
    // An earlier version cut these paths at their commas; read now, each is one photo again.
    QTest::newRow("Documents under an organisation with a comma")
        << QStringLiteral("C:/Users/ana/OneDrive - Acme, Inc/Documents/VORDA Audits/Site/Panel/panel_1.jpg")
        << QStringList{QStringLiteral(
               "C:/Users/ana/OneDrive - Acme, Inc/Documents/VORDA Audits/Site/Panel/panel_1.jpg")};
    // Two commas but only two photos: the first comma belongs to the folder name, and the second
    // separates the local path from the bucket path.
    QTest::newRow("backslashes, comma without a blank, then bucket path")
        << QStringLiteral(
               "C:\\Users\\ana\\OneDrive - Acme,Inc\\Documents/panel_1.jpg,acme/p/a/panel/a/panel_2.jpg")
        << QStringList{QStringLiteral("C:\\Users\\ana\\OneDrive - Acme,Inc\\Documents/panel_1.jpg"),
               QStringLiteral("acme/p/a/panel/a/panel_2.jpg")};
    // Cut at its commas, the middle piece runs from "Inc" to "panel_1.jpg" and has six parts, as
    // many as the bucket path in the row above. The number of parts alone therefore must not make
    // a piece a photo of its own; it has to be joined to the piece before it.
    QTest::newRow("comma in a folder of six parts")
        << QStringLiteral("/home/ana/Acme,Inc/Documents/VORDA Audits/Site/Panel/panel_1.jpg,/home/ana/x.jpg")
        << QStringList{QStringLiteral("/home/ana/Acme,Inc/Documents/VORDA Audits/Site/Panel/panel_1.jpg"),
               QStringLiteral("/home/ana/x.jpg")};
}

void TestArea::localPhotoListsOfEarlierVersions()
{
    QFETCH(QString, stored);
    QVariantMap row = samples::minimalArea().toMap();
    // Both columns get the same text, so both must follow the same reading rule.
    row.insert(QStringLiteral("photoUrls"), stored);
    row.insert(QStringLiteral("panelPhotoUrls"), stored);
    const Area read = Area::fromMap(row);
    QTEST(read.photoUrls, "expected");
    QTEST(read.panelPhotoUrls, "expected");
}

// These paths hold characters that a list format could take for its own: commas, brackets, quotes
// and the bar that separates photos in a cloud row.
void TestArea::photoPathsSurviveEveryRow_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("OneDrive of an organisation with a comma")
        << QStringLiteral("C:/Users/ana/OneDrive - Acme, Inc/Documents/VORDA Audits/Site/Panel/panel_1.jpg");
    QTest::newRow("drive letter and backslashes")
        << QStringLiteral("C:\\Users\\ana\\OneDrive - Acme, Inc\\Documents/panel_1.jpg");
    QTest::newRow("network share") << QStringLiteral("\\\\fileserver\\Audits, 2026\\Documents/panel_1.jpg");
    QTest::newRow("brackets, quotes and bars")
        << QStringLiteral("/home/ana/[old] \"Acme\" | Co, Ltd/Documents/panel_1.jpg");
}

// Follows one uploaded and one local photo through three steps: the local row, the pushed row and
// the reading on another device. Each step works on the result of the one before.
void TestArea::photoPathsSurviveEveryRow()
{
    QFETCH(QString, path);
    const QString uploaded = QStringLiteral("acme/p-1/a-1/panel/a-1/panel_0.jpg");
    Area area = samples::minimalArea();
    area.areaType = AreaType::electricalPanel;
    area.panelPhotoUrls = {uploaded, path};
    area.photoUrls = {path};

    // Written and read again on this device: the same two photos.
    const Area read = Area::fromMap(area.toMap());
    QCOMPARE(read.panelPhotoUrls, area.panelPhotoUrls);
    QCOMPARE(read.photoUrls, area.photoUrls);

    // Pushed: the photo not uploaded yet stays out, nothing of its path goes with the other.
    const QJsonObject row = read.toCloudRow(QStringLiteral("d"));
    // Two photos go in and one comes out, with no bar left over from the dropped path.
    QCOMPARE(row.value(QStringLiteral("panel_photo_urls")).toString(), uploaded);
    // toString() also gives an empty text for null or a missing key, so this shows that no path
    // leaks, not how the empty list is written.
    QCOMPARE(row.value(QStringLiteral("photo_urls")).toString(), QString());

    // Another device reads what was pushed.
    const Area other = Area::fromJson(row);
    QCOMPARE(other.panelPhotoUrls, QStringList{uploaded});
    QVERIFY(other.photoUrls.isEmpty());
}

void TestArea::localFlags_data()
{
    QTest::addColumn<QVariant>("interior");
    QTest::addColumn<QVariant>("surge");
    QTest::addColumn<bool>("expectedInterior");
    QTest::addColumn<bool>("expectedSurge");
    // The two flags have different defaults: without a value a panel counts as interior, but not
    // as having surge protection.
    QTest::newRow("NULL") << QVariant() << QVariant() << true << false;
    QTest::newRow("0") << QVariant(0) << QVariant(0) << false << false;
    QTest::newRow("1") << QVariant(1) << QVariant(1) << true << true;
    // A number other than 1 is not "no value". It reads as false, even for the interior flag,
    // whose default is true.
    QTest::newRow("2") << QVariant(2) << QVariant(2) << false << false;
}

void TestArea::localFlags()
{
    QFETCH(QVariant, interior);
    QFETCH(QVariant, surge);
    QVariantMap row = samples::minimalArea().toMap();
    row.insert(QStringLiteral("panelIsInterior"), interior);
    row.insert(QStringLiteral("hasSurgeProtection"), surge);
    const Area a = Area::fromMap(row);
    QTEST(a.panelIsInterior, "expectedInterior");
    QTEST(a.hasSurgeProtection, "expectedSurge");
}

// Each row puts one bad value into an otherwise full area: a number outside its enumeration, a
// missing required column, or a time with a stray letter.
void TestArea::localReadFails_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("panel voltage 9") << "panelVoltage" << QVariant(9);
    QTest::newRow("panel amperage 10") << "panelAmperage" << QVariant(10);
    QTest::newRow("panel phase 2") << "panelPhase" << QVariant(2);
    QTest::newRow("area type 3") << "areaType" << QVariant(3);
    QTest::newRow("no projectId") << "projectId" << QVariant();
    QTest::newRow("no updatedAt") << "updatedAt" << QVariant();
    QTest::newRow("createdAt not a time") << "createdAt" << QVariant(QStringLiteral("2026-01-01X"));
}

void TestArea::localReadFails()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QVariantMap row = samples::fullPanelArea().toMap();
    row.insert(column, value);
    // The whole row is refused. Replacing the bad value by a default would hide the damage, and
    // this check would fail.
    QVERIFY_THROWS_EXCEPTION(RowError, Area::fromMap(row));
}

void TestArea::cloudRowRoundTrips()
{
    Area a = samples::fullPanelArea();
    // Only references that a cloud row can carry, a bucket path and a web address. A local path
    // would be left out of the row, and the comparison of the whole area below could not hold.
    a.panelPhotoUrls
        = {QStringLiteral("s/a/b/panel/x/p2.jpg"), QStringLiteral("https://cdn.example.test/p3.jpg")};
    const QJsonObject row = a.toCloudRow(QStringLiteral("ana_dev"), samples::utcTime());
    // Two more than the 19 columns of the local row.
    QCOMPARE(row.size(), 21);
    QCOMPARE(row.value(QStringLiteral("device_id")).toString(), QStringLiteral("ana_dev"));
    // QJsonValue compares the type as well, so a number 0 would not pass here.
    QCOMPARE(row.value(QStringLiteral("panel_is_interior")), QJsonValue(false));
    QCOMPARE(row.value(QStringLiteral("panel_photo_urls")).toString(),
        QStringLiteral("s/a/b/panel/x/p2.jpg|https://cdn.example.test/p3.jpg"));
    QCOMPARE(Area::fromJson(row), a);

    const QJsonObject plain = samples::minimalArea().toCloudRow(QStringLiteral("d"));
    // isNull() is false for a missing key. An unset voltage must therefore be written as an
    // explicit null.
    QVERIFY(plain.value(QStringLiteral("panel_voltage")).isNull());
    QCOMPARE(plain.value(QStringLiteral("photo_urls")).toString(), QString());
}

// Missing and null give the defaults, true for interior and false for surge protection. Booleans
// and the numbers 0 and 1 are taken as they are.
void TestArea::cloudFlags_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("interior");
    QTest::addColumn<bool>("surge");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << true << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true << false;
    QTest::newRow("false") << QJsonValue(false) << false << false;
    QTest::newRow("0") << QJsonValue(0) << false << false;
    QTest::newRow("true") << QJsonValue(true) << true << true;
    QTest::newRow("1") << QJsonValue(1) << true << true;
    // A text is neither a boolean nor a number, so its content is not looked at. "false" gives the
    // default, which is true for interior.
    QTest::newRow("text") << QJsonValue(QStringLiteral("false")) << true << false;
}

void TestArea::cloudFlags()
{
    QFETCH(QJsonValue, value);
    QJsonObject row = cloudAreaRow();
    // Undefined stands for a column that is not in the row, so nothing is inserted for it.
    if (!value.isUndefined()) {
        row.insert(QStringLiteral("panel_is_interior"), value);
        row.insert(QStringLiteral("has_surge_protection"), value);
    }
    const Area a = Area::fromJson(row);
    QTEST(a.panelIsInterior, "interior");
    QTEST(a.hasSurgeProtection, "surge");
}

void TestArea::cloudPhotoListsAreCleaned()
{
    Area a = samples::minimalArea();
    // Four entries: a local path, a bucket path, a blank, and the same bucket path with blanks
    // around it. After dropping the first and third and trimming the last, the two that remain are
    // equal, so one is sent.
    a.panelPhotoUrls = {QStringLiteral("C:\\photos\\p.jpg"), QStringLiteral("s/a/b/panel/x/1.jpg"),
        QStringLiteral("  "), QStringLiteral(" s/a/b/panel/x/1.jpg ")};
    const QJsonObject row = a.toCloudRow(QStringLiteral("d"));
    QCOMPARE(row.value(QStringLiteral("panel_photo_urls")).toString(), QStringLiteral("s/a/b/panel/x/1.jpg"));
    // The local row is not cleaned: all four entries come back as they were, blanks and duplicate
    // included.
    QCOMPARE(Area::fromMap(a.toMap()).panelPhotoUrls, a.panelPhotoUrls);

    // Reading cleans too, so a row written by another device is held to the same rule. Of its four
    // pieces the local path, the empty one and the repeated address go, and one remains.
    QJsonObject incoming = cloudAreaRow();
    incoming.insert(QStringLiteral("photo_urls"),
        QStringLiteral("/tmp/x.jpg|https://h.test/a.jpg||https://h.test/a.jpg"));
    QCOMPARE(Area::fromJson(incoming).photoUrls, QStringList{QStringLiteral("https://h.test/a.jpg")});
}

void TestArea::copyWithReplacesAndClears()
{
    const Area a = samples::fullPanelArea();
    // A field given as std::nullopt is cleared, while a field left out keeps its value. The names
    // must stand in the order in which the struct declares them, as C++ requires for designated
    // initializers.
    const Area changed = a.copyWith({.name = QStringLiteral("Sub panel"),
        .panelVoltage = std::nullopt,
        .panelPhase = PanelPhase::singlePhase,
        .panelIsInterior = true,
        .panelNotes = std::nullopt});
    QCOMPARE(changed.name, QStringLiteral("Sub panel"));
    QVERIFY(!changed.panelVoltage);
    QCOMPARE(changed.panelPhase, PanelPhase::singlePhase);
    QCOMPARE(changed.panelIsInterior, true);
    QVERIFY(!changed.panelNotes);
    QCOMPARE(changed.panelAmperage, a.panelAmperage);
    QCOMPARE(changed.breakers, a.breakers);

    // With nothing given, the optional fields must not be taken as cleared.
    const Area kept = a.copyWith({});
    QCOMPARE(kept.panelVoltage, a.panelVoltage);
    QCOMPARE(kept.floor, a.floor);
}

void TestArea::copyWithKeepsIdentityAndRefreshesTime()
{
    const Area a = samples::fullPanelArea();
    // Replaces one photo list only; the other must stay as it was.
    const Area c = a.copyWith({.panelPhotoUrls = QStringList{QStringLiteral("x/y.jpg")}});
    QCOMPARE(c.id, a.id);
    QCOMPARE(c.projectId, a.projectId);
    QVERIFY(sameTime(c.createdAt, a.createdAt));
    QCOMPARE(c.photoUrls, a.photoUrls);
    QCOMPARE(c.panelPhotoUrls, QStringList{QStringLiteral("x/y.jpg")});
    // copyWith() sets the change time to the current clock. The five seconds leave room for a slow
    // machine, and the next line makes sure that the sample's own time was not simply kept.
    QVERIFY(qAbs(c.updatedAt.msecsTo(QDateTime::currentDateTime())) < 5000);
    QVERIFY(!sameTime(c.updatedAt, a.updatedAt));
}

void TestArea::panelLabels_data()
{
    QTest::addColumn<Area>("area");
    QTest::addColumn<QString>("voltage");
    QTest::addColumn<QString>("amperage");
    QTest::addColumn<QString>("phase");
    // Shown wherever the value itself is not set.
    const QString dash = QStringLiteral("\u2014");
    Area unset = samples::minimalArea();
    QTest::newRow("nothing set") << unset << dash << dash << dash;

    Area fixed = unset;
    fixed.panelVoltage = PanelVoltage::v120_208;
    fixed.panelAmperage = PanelAmperage::a200;
    fixed.panelPhase = PanelPhase::threePhase;
    // Custom text counts only when the choice is "other". Beside a fixed voltage it must not show.
    fixed.customPanelVoltage = QStringLiteral("ignored");
    QTest::newRow("fixed values") << fixed << "120/208V"
                                  << "200A"
                                  << "Three Phase";

    // Voltage has a custom text and shows it. Amperage has none, so the label falls back to
    // "Other".
    Area custom = unset;
    custom.panelVoltage = PanelVoltage::other;
    custom.customPanelVoltage = QStringLiteral("220V");
    custom.panelAmperage = PanelAmperage::other;
    custom.panelPhase = PanelPhase::singlePhase;
    QTest::newRow("other with and without custom text") << custom << "220V"
                                                        << "Other"
                                                        << "Single Phase";

    // Set but empty is different from not set: the label is then empty and does not fall back to
    // "Other".
    Area empty = custom;
    empty.customPanelVoltage = QString();
    empty.customPanelAmperage = QString();
    QTest::newRow("other with empty custom text") << empty << ""
                                                  << ""
                                                  << "Single Phase";

    // These labels are not built by one pattern: here the V stands after both numbers, but in
    // "120/208V" only at the end. Both spellings are fixed by this table.
    Area high = unset;
    high.panelVoltage = PanelVoltage::v347_600;
    high.panelAmperage = PanelAmperage::a1200;
    QTest::newRow("last fixed values") << high << "347V/600V"
                                       << "1200A" << dash;
}

void TestArea::panelLabels()
{
    QFETCH(Area, area);
    QTEST(area.panelVoltageLabel(), "voltage");
    QTEST(area.panelAmperageLabel(), "amperage");
    QTEST(area.panelPhaseLabel(), "phase");
}

QTEST_GUILESS_MAIN(TestArea)
#include "tst_area.moc"
