/*
 * Checks how Pole and PoleFlood values convert to and from two row forms, the local QVariantMap
 * with camelCase keys and the cloud QJsonObject with snake_case keys. Most tests take a sample
 * value or a bare cloud row, change an entry or two, and look at what the reader makes of it. The
 * local reader refuses a list with a bad piece, where the cloud reader drops the piece, and some
 * defaults differ between the two. Failure tests are driven by tables, and a row that cannot be
 * read must end in RowError. The tests share no state, so their order does not matter.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/RowError.h"
#include "model/TemplateData.h"
#include "model/TimeText.h"
#include "support/model/ModelSamples.h"

namespace {

// Carries identity, times and sync fields but no pole attributes, so cloudDefaults can read it as
// it stands and see what the reader fills in. An attribute added here would hide its default from
// that test. QJsonObject::insert replaces an existing key, which lets other tests override entries
// such as id.
QJsonObject cloudPoleRow()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("pole-9")},
        {QStringLiteral("area_id"), QStringLiteral("area-1")},
        {QStringLiteral("space_name"), QStringLiteral("Gate")},
        {QStringLiteral("created_at"), QStringLiteral("2026-01-01T10:00:00.000Z")},
        {QStringLiteral("updated_at"), QStringLiteral("2026-01-01T10:00:00.000Z")},
        {QStringLiteral("device_id"), QStringLiteral("someone_dev")},
        {QStringLiteral("synced_at"), QStringLiteral("2026-01-01T10:00:01.000Z")},
    };
}

// Accepts a difference of up to 4999 ms in either direction, so times taken from the clock can be
// tested without a fixed clock. msecsTo compares instants, so local and UTC times are judged
// alike.
bool isRecent(const QDateTime& time)
{
    return qAbs(time.msecsTo(QDateTime::currentDateTime())) < 5000;
}

// Accepts lower-case text without braces in the random (version 4) layout: the third group starts
// with 4 and the fourth with 8, 9, a or b.
bool isUuid(const QString& id)
{
    // Static, so the pattern is built on the first call and reused afterwards.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return pattern.match(id).hasMatch();
}

} // namespace

// The Qt Test runner calls the private slots. One ending in _data fills the table for the slot
// whose name it extends, so the two must be renamed together, or the QFETCH calls find no data.
class TestPole : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localRowRoundTrips_data();
    void localRowRoundTrips();
    void newPoleDefaults();
    void localNullDefaults();
    void localReadFails_data();
    void localReadFails();
    void localPhotoListKeepsEmptyPieces();
    void photoListsKeepEveryCharacter();
    void localFlagIsTrueOnlyForOne();
    void cloudRowRoundTrips();
    void cloudDefaults();
    void cloudReadsLeniently();
    void cloudFlags_data();
    void cloudFlags();
    void cloudReadFails_data();
    void cloudReadFails();
    void copyWithChangesOnlyUpdatedAt();
    void copyAsNewDropsPhotosAndPartNumbers();

    void floodLocalRowRoundTrips();
    void floodDefaultsAndNulls();
    void floodReadFails_data();
    void floodReadFails();
    void floodCloudRowIsUtc();
    void floodCopyWith();
};

// Covers both extremes of the optional fields. The sparse pole shows that values left unset stay
// unset after a write and a read.
void TestPole::localRowRoundTrips_data()
{
    QTest::addColumn<Pole>("pole");
    QTest::newRow("every field set") << samples::fullPole();
    QTest::newRow("only required fields") << samples::minimalPole();
}

void TestPole::localRowRoundTrips()
{
    QFETCH(Pole, pole);
    const QVariantMap row = pole.toMap();
    // QSet folds duplicates, so comparing sets alone would miss a name listed twice in
    // localColumns. With both sizes at 70 and the sets equal, each name occurs once. A new column
    // has to raise both numbers.
    QCOMPARE(row.size(), 70);
    QCOMPARE(Pole::localColumns().size(), 70);
    QCOMPARE(QSet<QString>(row.keyBegin(), row.keyEnd()),
        QSet<QString>(Pole::localColumns().begin(), Pole::localColumns().end()));
    QCOMPARE(Pole::fromMap(row), pole);
}

void TestPole::newPoleDefaults()
{
    const Pole p = samples::minimalPole();
    QVERIFY(isUuid(p.id));
    // Two samples built in turn must differ in id, which shows that the id is made for each object
    // and is not a constant.
    QVERIFY(p.id != samples::minimalPole().id);
    QCOMPARE(p.shape, PoleShape::round);
    QCOMPARE(p.headColorTemp, ColorTemperature::k4000);
    QCOMPARE(p.floodColorTemp, ColorTemperature::k4000);
    QCOMPARE(p.headFixtureType, FixtureType::other);
    QCOMPARE(p.headLampType, LampType::integrated);
    QCOMPARE(p.headLampBase, LampBaseType::other);
    QCOMPARE(p.headLampsPerFixture, 1);
    QCOMPARE(p.headControlType, ControlType::photocell);
    QCOMPARE(p.headConduitType, ConduitType::other);
    QCOMPARE(p.floodsPerPole, 0);
    QCOMPARE(p.floodTechnology, PoleLightTechnology::led);
    QCOMPARE(p.floodVoltage, PoleVoltage::v277);
    QCOMPARE(p.photocellIndividual, true);
    QVERIFY(!p.isTapered && !p.headHasEmergency && !p.hasCorrosion && !p.missingHandholeCover
        && !p.missingBaseCover && !p.hasOtherDamage);
    QVERIFY(p.headSensors.isEmpty() && p.poleMountingOptions.isEmpty() && p.photoUrls.isEmpty());
    QVERIFY(!p.diameter && !p.polePhotoUrl && !p.notes);
    QVERIFY(isRecent(p.createdAt) && isRecent(p.updatedAt));
    // isRecent looks at the instant alone, so the local form of the time needs its own check.
    QCOMPARE(p.createdAt.timeSpec(), Qt::LocalTime);
}

// Empties columns of a full row that are allowed to be NULL and checks the replacement: an enum
// default, one lamp, false, an empty list or no value. The NULL columns in localReadFails_data
// throw instead, so moving a column from optional to required means moving it from this list to
// that one.
void TestPole::localNullDefaults()
{
    QVariantMap row = samples::fullPole().toMap();
    // A default-built QVariant plays the part of NULL: the key stays in the map but holds no
    // value.
    for (const char* key :
        {"shape", "headColorTemp", "headFixtureType", "headLampType", "headLampBase", "headControlType",
            "headConduitType", "floodColorTemp", "headLampsPerFixture", "headHasEmergency", "hasOtherDamage",
            "headSensors", "poleMountingOptions", "photoUrls", "height", "notes"})
        row.insert(QString::fromLatin1(key), QVariant());
    const Pole p = Pole::fromMap(row);
    QCOMPARE(p.shape, PoleShape::round);
    QCOMPARE(p.headColorTemp, ColorTemperature::k4000);
    QCOMPARE(p.headFixtureType, FixtureType::other);
    QCOMPARE(p.headLampType, LampType::integrated);
    QCOMPARE(p.headLampBase, LampBaseType::other);
    QCOMPARE(p.headControlType, ControlType::photocell);
    QCOMPARE(p.headConduitType, ConduitType::other);
    QCOMPARE(p.floodColorTemp, ColorTemperature::k4000);
    QCOMPARE(p.headLampsPerFixture, 1);
    QCOMPARE(p.headHasEmergency, false);
    QCOMPARE(p.hasOtherDamage, false);
    QVERIFY(p.headSensors.isEmpty() && p.poleMountingOptions.isEmpty() && p.photoUrls.isEmpty());
    QVERIFY(!p.height && !p.notes);
}

void TestPole::localReadFails_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    // NULL in one of these columns fails the whole read. addRow formats the row name, so a failure
    // is reported as, for example, "material NULL".
    for (const char* key : {"id", "areaId", "spaceName", "material", "color", "isTapered", "headsPerPole",
             "headTechnology", "headVoltage", "floodsPerPole", "floodTechnology", "floodVoltage", "baseType",
             "hasCorrosion", "missingHandholeCover", "missingBaseCover", "hasPhotocell",
             "photocellIndividual", "quantity", "createdAt", "updatedAt"})
        QTest::addRow("%s NULL", key) << QString::fromLatin1(key) << QVariant();
    // A list column is text with comma-separated enum numbers, and one bad piece fails the row: x
    // is no number, "1,,3" has an empty middle piece, and 7 is no sensor.
    QTest::newRow("sensor piece x") << "headSensors" << QVariant(QStringLiteral("1,x"));
    QTest::newRow("sensor empty piece") << "headSensors" << QVariant(QStringLiteral("1,,3"));
    QTest::newRow("sensor index 7") << "headSensors" << QVariant(QStringLiteral("7"));
    QTest::newRow("mounting option index 7") << "poleMountingOptions" << QVariant(QStringLiteral("0,7"));
    QTest::newRow("lamp base 16") << "headLampBase" << QVariant(16);
    // Text is not converted, even where it would parse as a number: "0" is refused for an enum and
    // "25" for a real.
    QTest::newRow("material as text") << "material" << QVariant(QStringLiteral("0"));
    QTest::newRow("height as text") << "height" << QVariant(QStringLiteral("25"));
    QTest::newRow("quantity as real") << "quantity" << QVariant(1.5);
    // Gives 2147483648, one more than a 32-bit int can hold. The cast comes first so that the
    // shift is done in 64 bits.
    QTest::newRow("quantity beyond int") << "quantity" << QVariant(qint64(1) << 31);
    QTest::newRow("createdAt not a time") << "createdAt" << QVariant(QStringLiteral("noon"));
}

// Spoils one entry of a row that localRowRoundTrips shows to be readable, so the RowError can be
// put down to that column.
void TestPole::localReadFails()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QVariantMap row = samples::fullPole().toMap();
    row.insert(column, value);
    QVERIFY_THROWS_EXCEPTION(RowError, Pole::fromMap(row));
}

// The doubled separator gives three pieces with an empty one in the middle. Skipping empty pieces
// while splitting would shorten the list to two.
void TestPole::localPhotoListKeepsEmptyPieces()
{
    QVariantMap row = samples::fullPole().toMap();
    row.insert(QStringLiteral("photoUrls"), QStringLiteral("/a.jpg||b/c.jpg"));
    QCOMPARE(Pole::fromMap(row).photoUrls,
        QStringList({QStringLiteral("/a.jpg"), QString(), QStringLiteral("b/c.jpg")}));
}

void TestPole::photoListsKeepEveryCharacter()
{
    Pole pole = samples::fullPole();
    const QStringList uploaded{QStringLiteral("acme/p-1/a-1/pole/x-1/pole_1.jpg"),
        QStringLiteral("acme/p-1/a-1/pole/x-1/pole_4.jpg")};
    // Mixes in characters that a separator could clash with: "|", a comma, spaces and backslashes.
    // Joined with a bare "|", these four paths would come back as five pieces, so the local row
    // needs a form that keeps them apart.
    pole.photoUrls = {uploaded[0], QStringLiteral("/home/ana/a|b, c/pole_2.jpg"),
        QStringLiteral("C:\\Users\\ana\\OneDrive - Acme, Inc\\Documents/pole_3.jpg"), uploaded[1]};
    QCOMPARE(Pole::fromMap(pole.toMap()).photoUrls, pole.photoUrls);

    // A shared template keeps the "|" list that other devices read, with the bucket paths alone.
    const QJsonObject shared
        = QJsonDocument::fromJson(poleTemplateDataForCloud(templateDataOf(pole)).toUtf8()).object();
    QCOMPARE(shared.value(QStringLiteral("photoUrls")).toString(), uploaded.join(QLatin1Char('|')));
    // Reading the shared text back gives two photos where the pole had four, since the paths from
    // the user's own disk were left out when it was written.
    QCOMPARE(poleFromTemplateData(poleTemplateDataForCloud(templateDataOf(pole))).photoUrls, uploaded);
}

void TestPole::localFlagIsTrueOnlyForOne()
{
    QVariantMap row = samples::fullPole().toMap();
    // A plain conversion to bool would turn 2 into true. Here it must read as false, and without
    // an error.
    row.insert(QStringLiteral("isTapered"), 2);
    row.insert(QStringLiteral("height"), 30); // whole numbers read as reals
    const Pole p = Pole::fromMap(row);
    QCOMPARE(p.isTapered, false);
    QCOMPARE(p.height, 30.0);
}

// Writing to the cloud loses local photo paths, so the row cannot simply be compared with its
// source. The test checks what was dropped, then applies the same losses to the sample before
// comparing.
void TestPole::cloudRowRoundTrips()
{
    Pole p = samples::fullPole();
    const QJsonObject row = p.toCloudRow(QStringLiteral("ana_dev"), samples::utcTime());
    // Two keys more than the 70 of the local row; toCloudRow is also handed a device id and a
    // time.
    QCOMPARE(row.size(), 72);
    QCOMPARE(row.value(QStringLiteral("is_tapered")), QJsonValue(true));
    // Order is part of the data: the numbers are written as the list holds them, 3 before 1, and
    // are not sorted.
    QCOMPARE(row.value(QStringLiteral("head_sensors")).toString(), QStringLiteral("3,1"));
    QCOMPARE(row.value(QStringLiteral("pole_mounting_options")).toString(), QStringLiteral("5,0"));
    // Local paths never reach the cloud.
    QVERIFY(row.value(QStringLiteral("lamp_photo_url")).isNull());
    QCOMPARE(
        row.value(QStringLiteral("photo_urls")).toString(), QStringLiteral("https://cdn.example.test/b.jpg"));

    // From here on p is the expected result, cut down to what the row could carry. The remaining
    // fields must match without exception.
    p.lampPhotoUrl.reset();
    p.photoUrls = {QStringLiteral("https://cdn.example.test/b.jpg")};
    QCOMPARE(Pole::fromJson(row), p);
}

// The cloud reader supplies values for material, quantity, hasPhotocell and others, where the
// local reader throws on NULL.
void TestPole::cloudDefaults()
{
    const Pole p = Pole::fromJson(cloudPoleRow());
    QCOMPARE(p.material, PoleMaterial::aluminum);
    QCOMPARE(p.color, PoleColor::bronze);
    QCOMPARE(p.shape, PoleShape::round);
    QCOMPARE(p.headsPerPole, 1);
    QCOMPARE(p.headTechnology, PoleLightTechnology::led);
    QCOMPARE(p.headVoltage, PoleVoltage::v277);
    QCOMPARE(p.headColorTemp, ColorTemperature::k4000);
    // Differs from the local reader and from a new pole, which both use other. The defaults
    // therefore cannot be merged into one table without changing what some rows read as.
    QCOMPARE(p.headFixtureType, FixtureType::troffer2x4);
    QCOMPARE(p.headLampType, LampType::integrated);
    QCOMPARE(p.headLampBase, LampBaseType::other);
    QCOMPARE(p.headLampsPerFixture, 1);
    QCOMPARE(p.headControlType, ControlType::photocell);
    QCOMPARE(p.headConduitType, ConduitType::other);
    QCOMPARE(p.floodsPerPole, 0);
    QCOMPARE(p.floodTechnology, PoleLightTechnology::led);
    QCOMPARE(p.floodVoltage, PoleVoltage::v277);
    QCOMPARE(p.floodColorTemp, ColorTemperature::k4000);
    QCOMPARE(p.baseType, PoleBaseType::concreteBase);
    QCOMPARE(p.quantity, 1);
    // Another difference: the minimal sample in newPoleDefaults has true here.
    QCOMPARE(p.photocellIndividual, false);
    QCOMPARE(p.hasPhotocell, false);
    QVERIFY(!p.height && !p.headWattage && p.headSensors.isEmpty() && p.photoUrls.isEmpty());
}

void TestPole::cloudReadsLeniently()
{
    QJsonObject row = cloudPoleRow();
    // x is no number and 9 is no sensor, so both are dropped. 1 and 3 remain, in that order, as
    // daylight and motionPir.
    row.insert(QStringLiteral("head_sensors"), QStringLiteral("1,x,9,3"));
    // 7 and -1 are out of range and vanish. 6 becomes other, and the two 2s become two tenon
    // entries, so duplicates stay in this list.
    row.insert(QStringLiteral("pole_mounting_options"), QStringLiteral("6,7,-1,2,2"));
    // Trimmed, the second piece equals the first and is dropped as a duplicate; the Windows path
    // is dropped as local. One entry is left, so photo lists are made unique while mounting
    // options are not.
    row.insert(QStringLiteral("photo_urls"),
        QStringLiteral("s/a/b/pole/i/1.jpg| s/a/b/pole/i/1.jpg |C:\\Users\\x\\2.jpg"));
    // An absolute path on a device reads as no photo, while the web address below merely loses the
    // spaces around it.
    row.insert(QStringLiteral("pole_photo_url"), QStringLiteral("/storage/emulated/0/p.jpg"));
    row.insert(QStringLiteral("head_fixture_photo_url"), QStringLiteral("  https://h.test/h.jpg "));
    const Pole p = Pole::fromJson(row);
    QCOMPARE(p.headSensors, QList<SensorType>({SensorType::daylight, SensorType::motionPir}));
    QCOMPARE(p.poleMountingOptions,
        QList<PoleMountingOption>(
            {PoleMountingOption::other, PoleMountingOption::tenon, PoleMountingOption::tenon}));
    QCOMPARE(p.photoUrls, QStringList{QStringLiteral("s/a/b/pole/i/1.jpg")});
    QVERIFY(!p.polePhotoUrl);
    QCOMPARE(p.headFixturePhotoUrl, QStringLiteral("https://h.test/h.jpg"));
}

// A value that is not a flag, such as the text "true" or null, gives false and does not fail the
// row.
void TestPole::cloudFlags_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QJsonValue(true) << true;
    QTest::newRow("1") << QJsonValue(1) << true;
    QTest::newRow("0") << QJsonValue(0) << false;
    QTest::newRow("text true") << QJsonValue(QStringLiteral("true")) << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
}

void TestPole::cloudFlags()
{
    QFETCH(QJsonValue, value);
    QJsonObject row = cloudPoleRow();
    row.insert(QStringLiteral("is_tapered"), value);
    // QTEST compares with the table column of the given name, so "expected" needs no QFETCH.
    QTEST(Pole::fromJson(row).isTapered, "expected");
}

// Shows where the leniency ends. An unknown number inside a list is dropped, but an unknown number
// in a single enum column, such as material 6, fails the row, and so do missing identity fields
// and times.
void TestPole::cloudReadFails_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("no id") << "id" << QJsonValue(QJsonValue::Null);
    QTest::newRow("area id as number") << "area_id" << QJsonValue(3);
    QTest::newRow("no space name") << "space_name" << QJsonValue(QJsonValue::Null);
    QTest::newRow("no created_at") << "created_at" << QJsonValue(QJsonValue::Null);
    QTest::newRow("bad updated_at") << "updated_at" << QJsonValue(QStringLiteral("later"));
    QTest::newRow("height as text") << "height" << QJsonValue(QStringLiteral("25"));
    QTest::newRow("material out of range") << "material" << QJsonValue(6);
    QTest::newRow("quantity as text") << "quantity" << QJsonValue(QStringLiteral("2"));
    // A double holds 3000000000 exactly, so the fault is not a fraction but the size: the largest
    // 32-bit int is 2147483647.
    QTest::newRow("quantity beyond int") << "quantity" << QJsonValue(3.0e9);
    // List columns must be text; a bare 3 is not taken for a list of one piece.
    QTest::newRow("sensors as number") << "head_sensors" << QJsonValue(3);
}

void TestPole::cloudReadFails()
{
    QFETCH(QString, column);
    QFETCH(QJsonValue, value);
    QJsonObject row = cloudPoleRow();
    row.insert(column, value);
    QVERIFY_THROWS_EXCEPTION(RowError, Pole::fromJson(row));
}

void TestPole::copyWithChangesOnlyUpdatedAt()
{
    const Pole p = samples::fullPole();
    const QDateTime later = samples::localTime().addSecs(60);
    Pole c = p.copyWith(later);
    QVERIFY(sameTime(c.updatedAt, later));
    // With the old time put back, one comparison covers the remaining fields, including ones added
    // to Pole's equality later.
    c.updatedAt = p.updatedAt;
    QCOMPARE(c, p);
    // Without an argument, copyWith stamps the copy with the current time.
    QVERIFY(isRecent(p.copyWith().updatedAt));
}

void TestPole::copyAsNewDropsPhotosAndPartNumbers()
{
    const Pole p = samples::fullPole();
    const Pole c = p.copyAsNew();
    QVERIFY(c.id != p.id);
    QVERIFY(isUuid(c.id));
    QVERIFY(isRecent(c.createdAt) && isRecent(c.updatedAt));
    QVERIFY(c.photoUrls.isEmpty());
    QVERIFY(!c.polePhotoUrl && !c.lampPhotoUrl && !c.polePartNumber && !c.lampPartNumber
        && !c.headFixturePhotoUrl && !c.headFixturePartNumber);
    QCOMPARE(c.headSensors, p.headSensors);
    QCOMPARE(c.poleMountingOptions, p.poleMountingOptions);
    // Qt lists share their storage after a plain assignment until one side changes. The copy must
    // already have storage of its own, so replacing the copying step in copyAsNew with an
    // assignment would fail here.
    QVERIFY(!c.headSensors.isSharedWith(p.headSensors));
    QVERIFY(!c.poleMountingOptions.isSharedWith(p.poleMountingOptions));

    // Works backwards: the fields that a new pole must not inherit are restored from p, so any
    // difference left is a field that was lost by mistake. A further field that copyAsNew resets
    // has to be restored here too.
    Pole expected = c;
    expected.id = p.id;
    expected.createdAt = p.createdAt;
    expected.updatedAt = p.updatedAt;
    expected.photoUrls = p.photoUrls;
    expected.polePhotoUrl = p.polePhotoUrl;
    expected.lampPhotoUrl = p.lampPhotoUrl;
    expected.polePartNumber = p.polePartNumber;
    expected.lampPartNumber = p.lampPartNumber;
    expected.headFixturePhotoUrl = p.headFixturePhotoUrl;
    expected.headFixturePartNumber = p.headFixturePartNumber;
    QCOMPARE(expected, p); // everything else carried over
}

void TestPole::floodLocalRowRoundTrips()
{
    const PoleFlood full = samples::fullPoleFlood();
    QCOMPARE(full.toMap().size(), 11);
    QCOMPARE(PoleFlood::fromMap(full.toMap()), full);
    // Another device's flood comes back through its cloud row, its times in UTC.
    PoleFlood inUtc = full;
    // toUTC changes how the time is held, not the instant it stands for.
    inUtc.createdAt = full.createdAt.toUTC();
    inUtc.updatedAt = full.updatedAt.toUTC();
    QCOMPARE(PoleFlood::fromJson(full.toCloudRow(QStringLiteral("device-1"))), inUtc);

    // Members not named take their defaults, so the id and both times are generated here and must
    // come back from the row as well. Designated initialisers have to follow the order in which
    // PoleFlood declares its members.
    const PoleFlood bare{.poleId = QStringLiteral("p"),
        .technology = PoleLightTechnology::led,
        .voltage = PoleVoltage::v120,
        .colorTemp = ColorTemperature::amber};
    QCOMPARE(PoleFlood::fromMap(bare.toMap()), bare);
}

void TestPole::floodDefaultsAndNulls()
{
    const PoleFlood bare{.poleId = QStringLiteral("p"),
        .technology = PoleLightTechnology::led,
        .voltage = PoleVoltage::v120,
        .colorTemp = ColorTemperature::amber};
    QVERIFY(isUuid(bare.id));
    QVERIFY(!bare.customVoltage && !bare.wattage && !bare.customColorTemp && !bare.notes);
    QVERIFY(isRecent(bare.createdAt) && isRecent(bare.updatedAt));

    QVariantMap row = samples::fullPoleFlood().toMap();
    // A NULL colour temperature falls back to k4000, whereas NULL in technology or voltage is
    // refused in floodReadFails_data.
    row.insert(QStringLiteral("colorTemp"), QVariant());
    row.insert(QStringLiteral("wattage"), 150); // any number, kept as a real
    const PoleFlood f = PoleFlood::fromMap(row);
    QCOMPARE(f.colorTemp, ColorTemperature::k4000);
    QCOMPARE(f.wattage, 150.0);
}

void TestPole::floodReadFails_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    for (const char* key : {"id", "poleId", "technology", "voltage", "createdAt", "updatedAt"})
        QTest::addRow("%s NULL", key) << QString::fromLatin1(key) << QVariant();
    // A number outside the enum is an error and is not replaced with a default.
    QTest::newRow("voltage 8") << "voltage" << QVariant(8);
    QTest::newRow("wattage as text") << "wattage" << QVariant(QStringLiteral("150"));
}

// The unchanged row reads without error in floodLocalRowRoundTrips, so the one replaced entry is
// what must cause the throw.
void TestPole::floodReadFails()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QVariantMap row = samples::fullPoleFlood().toMap();
    row.insert(column, value);
    QVERIFY_THROWS_EXCEPTION(RowError, PoleFlood::fromMap(row));
}

void TestPole::floodCloudRowIsUtc()
{
    PoleFlood f = samples::fullPoleFlood();
    // 10:00 at five hours behind UTC is 15:00Z; the pole row would keep the local form.
    f.createdAt = QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::OffsetFromUTC, -5 * 3600).toLocalTime();
    const QJsonObject row = f.toCloudRow(QStringLiteral("ana_dev"));
    // The 11 local columns plus device_id. Unlike a pole, a flood passes no sync time to
    // toCloudRow, and its row has no synced_at.
    QCOMPARE(row.size(), 12);
    QVERIFY(!row.contains(QStringLiteral("synced_at")));
    QCOMPARE(row.value(QStringLiteral("created_at")).toString(), QStringLiteral("2026-06-01T15:00:00.000Z"));
    QCOMPARE(row.value(QStringLiteral("device_id")).toString(), QStringLiteral("ana_dev"));
    QCOMPARE(row.value(QStringLiteral("technology")).toInt(), 4);
}

void TestPole::floodCopyWith()
{
    const PoleFlood f = samples::fullPoleFlood();
    PoleFlood c = f.copyWith();
    QVERIFY(isRecent(c.updatedAt));
    QCOMPARE(c.id, f.id);
    QVERIFY(sameTime(c.createdAt, f.createdAt));
    // Same device as in copyWithChangesOnlyUpdatedAt: undo the one allowed change, then compare
    // everything at once.
    c.updatedAt = f.updatedAt;
    QCOMPARE(c, f);
}

// Starts a core application without a GUI, so the tests run where there is no display. The moc
// include after it is needed because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestPole)
#include "tst_pole.moc"
