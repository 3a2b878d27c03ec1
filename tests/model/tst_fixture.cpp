/*
 * Tests that a Fixture survives both of its stored forms, the local row (toMap and fromMap) and
 * the cloud row (toCloudRow and fromJson), and that its copy methods change only the fields they
 * should. The local reader is strict: a null in a required column or a bad piece in a list throws
 * RowError. The cloud reader fills in defaults and skips unusable list pieces, but still throws on
 * a single value of the wrong type or out of range. The failure tests take a good row and spoil
 * one column.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "model/Fixture.h"
#include "model/RowError.h"
#include "model/TimeText.h"
#include "support/model/ModelSamples.h"

namespace {

// Has no enum, count or flag columns, so whatever cloudDefaults finds in those fields comes from
// the reader itself.
QJsonObject cloudFixtureRow()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("fix-9")},
        {QStringLiteral("area_id"), QStringLiteral("area-2")},
        {QStringLiteral("room_name"), QStringLiteral("Office")},
        {QStringLiteral("created_at"), QStringLiteral("2026-01-01T10:00:00.000Z")},
        {QStringLiteral("updated_at"), QStringLiteral("2026-01-01T10:00:00.000Z")},
        {QStringLiteral("device_id"), QStringLiteral("someone_dev")},
    };
}

bool isRecent(const QDateTime& time)
{
    // Accepts a time less than five seconds before or after now. A test that is paused longer than
    // that, for example in a debugger, will fail.
    return qAbs(time.msecsTo(QDateTime::currentDateTime())) < 5000;
}

} // namespace

class TestFixture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localRowRoundTrips_data();
    void localRowRoundTrips();
    void templateJsonRoundTrips();
    void newFixtureDefaults();
    void localReadFails_data();
    void localReadFails();
    void localOptionalEnumsReadNull();
    void cloudRowRoundTrips();
    void cloudDefaults();
    void cloudReadsLeniently();
    void cloudReadFails_data();
    void cloudReadFails();
    void copyWith_data();
    void copyWith();
    void copyAsNewIsUnassignedWithoutPhotos();
};

void TestFixture::localRowRoundTrips_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::newRow("every field set") << samples::fullFixture();
    // Shows that optional fields left unset come back unset, and not as zero or an empty text.
    QTest::newRow("only required fields") << samples::minimalFixture();
}

void TestFixture::localRowRoundTrips()
{
    QFETCH(Fixture, fixture);
    const QVariantMap row = fixture.toMap();
    // The count is the same for both samples, so unset fields still get a column.
    QCOMPARE(row.size(), 45);
    QCOMPARE(Fixture::localColumns().size(), 45);
    // Sets ignore order and repeats; the two size checks above are what would catch a column
    // listed twice.
    QCOMPARE(QSet<QString>(row.keyBegin(), row.keyEnd()),
        QSet<QString>(Fixture::localColumns().begin(), Fixture::localColumns().end()));
    QCOMPARE(Fixture::fromMap(row), fixture);
}

void TestFixture::templateJsonRoundTrips()
{
    // A template stores the local row as JSON text; numbers come back through the JSON codec.
    const Fixture f = samples::fullFixture();
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(f.toMap())).toJson();
    // Whole numbers don't come back from JSON as a plain int, so fromMap has to accept the number
    // types that JSON produces.
    QCOMPARE(Fixture::fromMap(QJsonDocument::fromJson(text).object().toVariantMap()), f);
}

void TestFixture::newFixtureDefaults()
{
    const Fixture f = samples::minimalFixture();
    // 32 hex digits and 4 hyphens: a UUID without braces, which would make it 38. The pattern
    // below also rules out capital letters.
    QCOMPARE(f.id.size(), 36);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$")).match(f.id).hasMatch());
    QCOMPARE(f.lampType, LampType::integrated);
    // Differs from the cloud default for a missing column, which is biPin.
    QCOMPARE(f.lampBaseType, LampBaseType::other);
    QCOMPARE(f.conduitType, ConduitType::other);
    QCOMPARE(f.hasEmergency, false);
    QVERIFY(f.sensors.isEmpty() && f.trofferSubtypes.isEmpty() && f.photoUrls.isEmpty());
    QVERIFY(!f.poleId && !f.stripLightLength && !f.canOrientation && !f.notes && !f.fixturePhotoUrl);
    QVERIFY(isRecent(f.createdAt) && isRecent(f.updatedAt));
}

void TestFixture::localReadFails_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    for (const char* key :
        {"id", "areaId", "roomName", "fixtureType", "quantity", "lampTechnology", "lampType", "lampBaseType",
            "lampsPerFixture", "colorTemperature", "mountingType", "mountingSurface", "controlType",
            "hasEmergency", "voltage", "conduitType", "createdAt", "updatedAt"})
        QTest::addRow("%s NULL", key) << QString::fromLatin1(key) << QVariant();
    // A list with nothing between two commas is refused as a whole; the empty piece is not
    // skipped.
    QTest::newRow("sensor empty piece") << "sensors" << QVariant(QStringLiteral("0,,2"));
    // Troffer subtypes have indexes 0 to 4, so 5 is the first one outside. The cloud reader drops
    // the same piece without an error.
    QTest::newRow("troffer subtype 5") << "trofferSubtypes" << QVariant(QStringLiteral("5"));
    QTest::newRow("strip length 6") << "stripLightLength" << QVariant(6);
    QTest::newRow("fixture type 21") << "fixtureType" << QVariant(21);
    // Text is not converted to a number, even when it looks like one.
    QTest::newRow("wattage as text") << "wattage" << QVariant(QStringLiteral("32"));
    QTest::newRow("room as number") << "roomName" << QVariant(5);
}

void TestFixture::localReadFails()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QVariantMap row = samples::fullFixture().toMap();
    row.insert(column, value);
    QVERIFY_THROWS_EXCEPTION(RowError, Fixture::fromMap(row));
}

// The counterpart of localReadFails: these columns may be null. Single values then read as unset,
// and the two lists as empty.
void TestFixture::localOptionalEnumsReadNull()
{
    QVariantMap row = samples::fullFixture().toMap();
    for (const char* key :
        {"poleId", "stripLightLength", "canOrientation", "wattage", "sensors", "photoUrls"})
        row.insert(QString::fromLatin1(key), QVariant());
    const Fixture f = Fixture::fromMap(row);
    QVERIFY(!f.poleId && !f.stripLightLength && !f.canOrientation && !f.wattage);
    QVERIFY(f.sensors.isEmpty() && f.photoUrls.isEmpty());
}

void TestFixture::cloudRowRoundTrips()
{
    Fixture f = samples::fullFixture();
    const QJsonObject row = f.toCloudRow(QStringLiteral("ana_dev"), samples::utcTime());
    // Two columns more than the local row.
    QCOMPARE(row.size(), 47);
    // Lists are stored as enum indexes in the fixture's own order, unsorted: 6 is other and 0 is
    // occupancy.
    QCOMPARE(row.value(QStringLiteral("sensors")).toString(), QStringLiteral("6,0"));
    QCOMPARE(row.value(QStringLiteral("troffer_subtypes")).toString(), QStringLiteral("3,0"));
    QCOMPARE(row.value(QStringLiteral("has_emergency")), QJsonValue(true));
    QVERIFY(row.value(QStringLiteral("lamp_photo_url")).isNull());
    QCOMPARE(row.value(QStringLiteral("photo_urls")).toString(),
        QStringLiteral("https://cdn.example.test/f1.jpg"));

    // The cloud row does not carry these two fields as the sample has them, so f is first brought
    // to what the row can give back.
    f.lampPhotoUrl.reset();
    f.photoUrls = {QStringLiteral("https://cdn.example.test/f1.jpg")};
    QCOMPARE(Fixture::fromJson(row), f);

    const QJsonObject bare = samples::minimalFixture().toCloudRow(QStringLiteral("d"));
    // An unset field must be written as null. A missing key would fail here, since a lookup then
    // gives Undefined, which isNull does not accept.
    QVERIFY(bare.value(QStringLiteral("strip_light_length")).isNull());
    QVERIFY(bare.value(QStringLiteral("pole_id")).isNull());
}

// The defaults are not simply index 0: the colour temperature falls back to k4000, which has index
// 4, and the mounting type to ceiling, which has index 1.
void TestFixture::cloudDefaults()
{
    const Fixture f = Fixture::fromJson(cloudFixtureRow());
    QCOMPARE(f.fixtureType, FixtureType::troffer2x4);
    QCOMPARE(f.lampTechnology, LampTechnology::led);
    QCOMPARE(f.lampType, LampType::integrated);
    QCOMPARE(f.lampBaseType, LampBaseType::biPin);
    QCOMPARE(f.colorTemperature, ColorTemperature::k4000);
    QCOMPARE(f.mountingType, MountingType::ceiling);
    QCOMPARE(f.mountingSurface, MountingSurface::dropCeiling);
    QCOMPARE(f.controlType, ControlType::wallSwitch);
    QCOMPARE(f.voltage, Voltage::v120);
    QCOMPARE(f.conduitType, ConduitType::other);
    QCOMPARE(f.quantity, 1);
    QCOMPARE(f.lampsPerFixture, 1);
    QCOMPARE(f.hasEmergency, false);
    QVERIFY(!f.stripLightLength && !f.canOrientation && !f.poleId);
}

void TestFixture::cloudReadsLeniently()
{
    QJsonObject row = cloudFixtureRow();
    // Piece 5 is out of range and dropped, and the rest keep their order: 0, 4, 2 gives
    // volumetric, other, prismatic.
    row.insert(QStringLiteral("troffer_subtypes"), QStringLiteral("0,4,5,2"));
    // Here x is not a number and 9 lies beyond the last index, 6. That leaves 0, 3 and 6.
    row.insert(QStringLiteral("sensors"), QStringLiteral("0,3,x,9,6"));
    row.insert(QStringLiteral("strip_light_length"), QJsonValue::Null);
    row.insert(QStringLiteral("has_emergency"), 1);
    // A bare file name is not kept as a photo URL; the field reads as unset.
    row.insert(QStringLiteral("fixture_photo_url"), QStringLiteral("photo.jpg"));
    row.insert(QStringLiteral("wattage"), 40);
    const Fixture f = Fixture::fromJson(row);
    QCOMPARE(f.trofferSubtypes,
        QList<TrofferSubtype>(
            {TrofferSubtype::volumetric, TrofferSubtype::other, TrofferSubtype::prismatic}));
    QCOMPARE(f.sensors, QList<SensorType>({SensorType::occupancy, SensorType::motionPir, SensorType::other}));
    QVERIFY(!f.stripLightLength);
    QCOMPARE(f.hasEmergency, true);
    QVERIFY(!f.fixturePhotoUrl);
    QCOMPARE(f.wattage, 40.0);
}

void TestFixture::cloudReadFails_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("strip length as text") << "strip_light_length" << QJsonValue(QStringLiteral("1"));
    QTest::newRow("no room name") << "room_name" << QJsonValue(QJsonValue::Null);
    QTest::newRow("pole id as number") << "pole_id" << QJsonValue(4);
    // Lamp bases end at index 15. Out of range is an error for a single value, though it is only
    // skipped inside a list.
    QTest::newRow("lamp base out of range") << "lamp_base_type" << QJsonValue(16);
    QTest::newRow("wattage as text") << "wattage" << QJsonValue(QStringLiteral("40"));
    // The text has the shape of a time, but there is no hour 25.
    QTest::newRow("bad created_at") << "created_at" << QJsonValue(QStringLiteral("2026-01-01T25:00:00Z"));
}

void TestFixture::cloudReadFails()
{
    QFETCH(QString, column);
    QFETCH(QJsonValue, value);
    QJsonObject row = cloudFixtureRow();
    row.insert(column, value);
    QVERIFY_THROWS_EXCEPTION(RowError, Fixture::fromJson(row));
}

// Order of precedence for the pole: clearing wins, then a given pole, then the fixture's own.
void TestFixture::copyWith_data()
{
    QTest::addColumn<std::optional<QString>>("poleId");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<std::optional<QString>>("expected");
    const std::optional<QString> own = samples::fullFixture().poleId;
    const std::optional<QString> other = QStringLiteral("pole-2");
    QTest::newRow("clear wins over a given pole") << other << true << std::optional<QString>();
    QTest::newRow("given pole") << other << false << other;
    QTest::newRow("neither keeps the pole") << std::optional<QString>() << false << own;
    QTest::newRow("clear alone") << std::optional<QString>() << true << std::optional<QString>();
}

void TestFixture::copyWith()
{
    QFETCH(std::optional<QString>, poleId);
    QFETCH(bool, clear);
    QFETCH(std::optional<QString>, expected);
    const Fixture f = samples::fullFixture();
    // With no time given, the copy is stamped with the current one.
    Fixture c = f.copyWith(std::nullopt, poleId, clear);
    QCOMPARE(c.poleId, expected);
    QVERIFY(isRecent(c.updatedAt));
    // Puts back the two fields that may differ, so that one comparison proves all the compared
    // others unchanged.
    c.poleId = f.poleId;
    c.updatedAt = f.updatedAt;
    QCOMPARE(c, f);

    const QDateTime given = samples::utcTime().addSecs(5);
    QVERIFY(sameTime(f.copyWith(given).updatedAt, given));
}

// The copy gets a new id and new times, and loses its pole, photos and part numbers. It stays in
// the same area and keeps its room, quantity and notes.
void TestFixture::copyAsNewIsUnassignedWithoutPhotos()
{
    const Fixture f = samples::fullFixture();
    const Fixture c = f.copyAsNew();
    QVERIFY(c.id != f.id);
    QVERIFY(!c.poleId);
    QVERIFY(c.photoUrls.isEmpty());
    QVERIFY(!c.fixturePhotoUrl && !c.lampPhotoUrl && !c.fixturePartNumber && !c.lampPartNumber);
    QVERIFY(isRecent(c.createdAt) && isRecent(c.updatedAt));
    QCOMPARE(c.sensors, f.sensors);
    // Qt lists normally share their storage after a copy until one of them is changed. The equal
    // contents must sit in separate storage here.
    QVERIFY(!c.sensors.isSharedWith(f.sensors));
    QVERIFY(!c.trofferSubtypes.isSharedWith(f.trofferSubtypes));
    QCOMPARE(c.roomName, f.roomName);
    QCOMPARE(c.quantity, f.quantity);
    QCOMPARE(c.notes, f.notes);
    QCOMPARE(c.areaId, f.areaId);
}

// Runs under a plain core application, and again needs the .moc included last, since the test
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestFixture)
#include "tst_fixture.moc"
