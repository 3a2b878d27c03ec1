/*
 * Builds fixed model records for tests and turns records into text for failed comparisons. The
 * builders share two constant times and otherwise use literals or their arguments, so repeated
 * calls give equal field values and a test may change its copy freely. Some ids link the samples:
 * the full area carries the id of the full project, and the full flood and full fixture carry the
 * id of the full pole. The toString() overloads send a record through its toMap() and then through
 * one helper that makes the JSON.
 */
#include "support/model/ModelSamples.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace samples {

QDateTime localTime()
{
    // The wall clock reading is fixed, but the instant it stands for depends on the time zone of
    // the machine. The 589 ms matter: a conversion that keeps whole seconds gives 09:26:53.000,
    // which no longer compares equal.
    return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, 589), Qt::LocalTime);
}

QDateTime utcTime()
{
    // The 42 ms need their leading zero in text: 17:05:00.042 written as 17:05:00.42 would be read
    // back as 420 ms. The date differs from that of localTime(), so a swap of two fields filled
    // from the two functions shows.
    return QDateTime(QDate(2026, 11, 2), QTime(17, 5, 0, 42), Qt::UTC);
}

Project fullProject()
{
    // Designated initialisers have to follow the order in which the struct declares its fields,
    // here and in the other builders. Two texts consist of digits on purpose of the check: the
    // postal code "04101" would come back as 4101 from a number, and the collaboration id is above
    // 2147483647, so it does not fit a signed 32-bit integer. createdAt is local and updatedAt
    // UTC, which covers both kinds of time in one record.
    return Project{
        .id = QStringLiteral("0b7e2f4a-1c3d-4e5f-8a9b-0c1d2e3f4a5b"),
        .name = QStringLiteral("Harbor Plaza"),
        .address = QStringLiteral("12 Quay Street"),
        .city = QStringLiteral("Portland"),
        .state = QStringLiteral("ME"),
        .postalCode = QStringLiteral("04101"),
        .clientName = QStringLiteral("Harbor Holdings"),
        .buildingType = BuildingType::healthcare,
        .buildingSqFt = 125000,
        .utilityCompany = QStringLiteral("Central Power"),
        .summaryNotes = QStringLiteral("Two loading docks"),
        .status = AuditStatus::completed,
        .completedAt = utcTime(),
        .deviceId = QStringLiteral("ana_device-1"),
        .creatorName = QStringLiteral("Ana"),
        .creatorUserId = QStringLiteral("cu-7"),
        .allowTeamEditing = true,
        .isCollaborationActive = true,
        .activeCollaborationId = QStringLiteral("1765843200000"),
        .createdAt = localTime(),
        .updatedAt = utcTime(),
    };
}

Project minimalProject()
{
    // Fields that are not named, the id among them, keep the defaults of the struct. Both times
    // are the same, as in a record that was not changed after it was made.
    return Project{.name = QStringLiteral("Lot 4"), .createdAt = localTime(), .updatedAt = localTime()};
}

Area fullPanelArea()
{
    // Custom texts appear in both situations: beside `other` for the voltage ("220V") and beside a
    // named value for the amperage (a1200 with "n/a"), so a conversion that keeps the text just
    // for `other` loses "n/a". The panel photos hold an absolute and a relative path, while
    // photoUrls holds a web address; mixing up the two lists therefore shows.
    return Area{
        .id = QStringLiteral("a1b2c3d4-0000-4000-8000-000000000001"),
        .projectId = QStringLiteral("0b7e2f4a-1c3d-4e5f-8a9b-0c1d2e3f4a5b"),
        .name = QStringLiteral("Main panel"),
        .areaType = AreaType::electricalPanel,
        .floor = QStringLiteral("B1"),
        .description = QStringLiteral("Behind the boiler"),
        .createdAt = localTime(),
        .updatedAt = utcTime(),
        .panelVoltage = PanelVoltage::other,
        .customPanelVoltage = QStringLiteral("220V"),
        .panelAmperage = PanelAmperage::a1200,
        .customPanelAmperage = QStringLiteral("n/a"),
        .panelPhase = PanelPhase::threePhase,
        .hasSurgeProtection = true,
        .breakers = QStringLiteral("1-20A lights; 2-30A HVAC"),
        .panelIsInterior = false,
        .panelNotes = QStringLiteral("Label faded"),
        .panelPhotoUrls
        = {QStringLiteral("/home/ana/Documents/p1.jpg"), QStringLiteral("s/a/b/panel/x/p2.jpg")},
        .photoUrls = {QStringLiteral("https://cdn.example.test/1.jpg")},
    };
}

Area minimalArea()
{
    // "p-1" is not the id of a sample project, so a test that needs the parent record has to
    // replace it or provide one.
    return Area{.projectId = QStringLiteral("p-1"),
        .name = QStringLiteral("Lobby"),
        .createdAt = localTime(),
        .updatedAt = localTime()};
}

Pole fullPole()
{
    // Numbers of the same kind differ, so a swap shows: 2 heads, 3 lamps per head fixture, 1 flood
    // and a quantity of 4, or 400.5 for the heads against 150 for the floods. Sizes such as 6.5
    // and 4.25 lose their fraction when they pass through an integer. The single photo fields hold
    // a web address, a relative path and a Windows path; the doubled backslashes in the source are
    // single ones in the string. The sensors and mounting options have two entries each, so their
    // order can be checked.
    return Pole{
        .id = QStringLiteral("pole-0001-4000-8000-000000000001"),
        .areaId = QStringLiteral("area-1"),
        .spaceName = QStringLiteral("North lot"),
        .material = PoleMaterial::fiberglass,
        .customMaterial = QStringLiteral("composite"),
        .color = PoleColor::green,
        .customColor = QStringLiteral("forest"),
        .shape = PoleShape::square,
        .customShape = QStringLiteral("fluted"),
        .diameter = 6.5,
        .width = 4.25,
        .height = 25.9,
        .fixtureMountingHeight = 24.0,
        .dimensions = QStringLiteral("6x6"),
        .isTapered = true,
        .bottomCircumference = QStringLiteral("30in"),
        .topCircumference = QStringLiteral("18in"),
        .boltCircle = QStringLiteral("11in"),
        .headsPerPole = 2,
        .headTechnology = PoleLightTechnology::metalHalide,
        .headVoltage = PoleVoltage::other,
        .customHeadVoltage = QStringLiteral("415V"),
        .headWattage = 400.5,
        .headColorTemp = ColorTemperature::other,
        .customHeadColorTemp = QStringLiteral("4200K"),
        .headFixtureType = FixtureType::floodLight,
        .customHeadFixtureType = QStringLiteral("shoebox"),
        .headLampType = LampType::par,
        .customHeadLampType = QStringLiteral("ED28"),
        .headLampBase = LampBaseType::mogul,
        .customHeadLampBase = QStringLiteral("E40"),
        .headLampsPerFixture = 3,
        .customHeadLampsPerFixture = QStringLiteral("3+1"),
        .headControlType = ControlType::timer,
        .customHeadControlType = QStringLiteral("astro"),
        .headSensors = {SensorType::motionPir, SensorType::daylight},
        .headConduitType = ConduitType::emt,
        .customHeadConduitType = QStringLiteral("PVC"),
        .headHasEmergency = true,
        .headFixtureFootprint = QStringLiteral("24x12"),
        .headFixturePartNumber = QStringLiteral("HF-100"),
        .headFixturePhotoUrl = QStringLiteral("https://cdn.example.test/head.jpg"),
        .poleMountingOptions = {PoleMountingOption::yoke, PoleMountingOption::straightArm},
        .customPoleMountingOption = QStringLiteral("side"),
        .floodsPerPole = 1,
        .floodTechnology = PoleLightTechnology::hps,
        .floodVoltage = PoleVoltage::v480,
        .customFloodVoltage = QStringLiteral("480V"),
        .floodWattage = 150.0,
        .floodColorTemp = ColorTemperature::k3000,
        .customFloodColorTemp = QStringLiteral("warm"),
        .baseType = PoleBaseType::anchorBase,
        .customBaseType = QStringLiteral("pier"),
        .baseHeight = 2.5,
        .hasCorrosion = true,
        .missingHandholeCover = true,
        .missingBaseCover = true,
        .hasOtherDamage = true,
        .otherDamageDescription = QStringLiteral("dent"),
        .hasPhotocell = true,
        .photocellIndividual = false,
        .quantity = 4,
        .notes = QStringLiteral("near gate"),
        .polePhotoUrl = QStringLiteral("s/p/a/pole_photo/x/pole.jpg"),
        .lampPhotoUrl = QStringLiteral("C:\\Users\\ana\\lamp.jpg"),
        .polePartNumber = QStringLiteral("PP-1"),
        .lampPartNumber = QStringLiteral("LP-2"),
        .photoUrls = {QStringLiteral("/tmp/a.jpg"), QStringLiteral("https://cdn.example.test/b.jpg")},
        .createdAt = localTime(),
        .updatedAt = utcTime(),
    };
}

Pole minimalPole()
{
    // The height and the head wattage are given as std::nullopt, so this record tests that a
    // missing number stays missing and does not turn into 0. The times are not set here, unlike in
    // minimalArea().
    return Pole{.areaId = QStringLiteral("area-1"),
        .spaceName = QStringLiteral("East"),
        .material = PoleMaterial::steel,
        .color = PoleColor::black,
        .height = std::nullopt,
        .headsPerPole = 1,
        .headTechnology = PoleLightTechnology::led,
        .headVoltage = PoleVoltage::v277,
        .headWattage = std::nullopt,
        .baseType = PoleBaseType::directBurial,
        .hasPhotocell = false,
        .quantity = 1};
}

PoleFlood fullPoleFlood()
{
    // The voltage and the colour temperature are both `other`, so their meaning rests on the
    // custom texts "415V" and "4100K". The poleId is the id of fullPole(); changing one of them
    // breaks the link.
    return PoleFlood{
        .id = QStringLiteral("flood-1"),
        .poleId = QStringLiteral("pole-0001-4000-8000-000000000001"),
        .technology = PoleLightTechnology::mercuryVapor,
        .voltage = PoleVoltage::other,
        .customVoltage = QStringLiteral("415V"),
        .wattage = 175.0,
        .colorTemp = ColorTemperature::other,
        .customColorTemp = QStringLiteral("4100K"),
        .notes = QStringLiteral("aimed at sign"),
        .createdAt = localTime(),
        .updatedAt = utcTime(),
    };
}

Fixture fullFixture()
{
    return Fixture{
        .id = QStringLiteral("fix-0001-4000-8000-000000000001"),
        .areaId = QStringLiteral("area-2"),
        .poleId = QStringLiteral("pole-0001-4000-8000-000000000001"),
        .roomName = QStringLiteral("Kitchen"),
        .fixtureType = FixtureType::stripLight,
        .customFixtureType = QStringLiteral("linear"),
        .quantity = 12,
        .stripLightLength = StripLightLength::other,
        .customStripLightLength = 5.5,
        .diameter = QStringLiteral("6in"),
        .canOrientation = CanOrientation::vertical,
        .lampTechnology = LampTechnology::fluorescent,
        .customLampTechnology = QStringLiteral("T12"),
        .lampType = LampType::t8,
        .customLampType = QStringLiteral("T8 HO"),
        .lampBaseType = LampBaseType::g13,
        .customBaseType = QStringLiteral("R17d"),
        .lampsPerFixture = 2,
        .customLampsPerFixture = QStringLiteral("2+"),
        .colorTemperature = ColorTemperature::k3500,
        .customColorTemp = QStringLiteral("3600K"),
        .wattage = 32.5,
        .mountingType = MountingType::surfaceCeiling,
        .customMountingType = QStringLiteral("chain"),
        .mountingSurface = MountingSurface::plaster,
        .customMountingSurface = QStringLiteral("tin"),
        .mountingHeight = 9.0,
        .fixtureFootprint = QStringLiteral("4ft"),
        .controlType = ControlType::bms,
        .customControlType = QStringLiteral("DALI"),
        .sensors = {SensorType::other, SensorType::occupancy},
        .hasEmergency = true,
        .voltage = Voltage::v347,
        .customVoltage = QStringLiteral("347V"),
        .conduitType = ConduitType::romex,
        .trofferSubtypes = {TrofferSubtype::parabolic, TrofferSubtype::volumetric},
        .customTrofferSubtype = QStringLiteral("louvre"),
        .notes = QStringLiteral("flickers"),
        .fixturePhotoUrl = QStringLiteral("s/p/a/fixture_photo/x/f.jpg"),
        .lampPhotoUrl = QStringLiteral("file:///tmp/lamp.jpg"),
        .fixturePartNumber = QStringLiteral("FX-9"),
        .lampPartNumber = QStringLiteral("LX-3"),
        .photoUrls = {QStringLiteral("https://cdn.example.test/f1.jpg"), QStringLiteral("D:/photos/f2.jpg")},
        .createdAt = localTime(),
        .updatedAt = utcTime(),
    };
}

Fixture minimalFixture()
{
    // The wattage is deliberately without a value, and poleId is not set, so the fixture belongs
    // to an area alone.
    return Fixture{.areaId = QStringLiteral("area-2"),
        .roomName = QStringLiteral("Hall"),
        .fixtureType = FixtureType::troffer2x4,
        .quantity = 1,
        .lampTechnology = LampTechnology::led,
        .lampsPerFixture = 2,
        .colorTemperature = ColorTemperature::k4000,
        .wattage = std::nullopt,
        .mountingType = MountingType::recessedDropCeiling,
        .mountingSurface = MountingSurface::dropCeiling,
        .controlType = ControlType::wallSwitch,
        .voltage = Voltage::v120};
}

Fixture recessedCans(const QString& areaId, const QString& room)
{
    // The area and the room come from the caller and are taken as given; the id keeps its default.
    // Quantity, lamps, wattage and voltage (4, 2, 32, v277) all differ from those of wallPack()
    // (1, 1, 40, v120), so a test that stores both can tell which one it reads back.
    return Fixture{.areaId = areaId,
        .roomName = room,
        .fixtureType = FixtureType::recessedCan,
        .quantity = 4,
        .lampTechnology = LampTechnology::led,
        .lampsPerFixture = 2,
        .colorTemperature = ColorTemperature::k3000,
        .wattage = 32,
        .mountingType = MountingType::recessedDrywall,
        .mountingSurface = MountingSurface::drywall,
        .controlType = ControlType::dimmer,
        .voltage = Voltage::v277};
}

Fixture wallPack(const QString& areaId, const QString& room)
{
    // poleId is not set here, so a caller that wants the fixture on a pole has to fill it in
    // itself.
    return Fixture{.areaId = areaId,
        .roomName = room,
        .fixtureType = FixtureType::wallPack,
        .quantity = 1,
        .lampTechnology = LampTechnology::led,
        .lampsPerFixture = 1,
        .colorTemperature = ColorTemperature::k4000,
        .wattage = 40,
        .mountingType = MountingType::wall,
        .mountingSurface = MountingSurface::concrete,
        .controlType = ControlType::photocell,
        .voltage = Voltage::v120};
}

} // namespace samples

namespace {

char* rowText(const QVariantMap& row)
{
    // A QVariantMap is sorted by key, and the JSON object does not keep an insertion order either,
    // so the texts of two equal rows have their columns in the same place. Compact output puts the
    // row on one line, and an empty map gives "{}".
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact);
    // QtTest releases the text with delete[], so it has to come from new[] and cannot point into
    // the local byte array. The extra byte is for the terminating zero, which QByteArray keeps
    // behind its data and the copy takes along: "{}" has size 2 and fills 3 bytes.
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.constData(), static_cast<size_t>(text.size()) + 1);
    return copy;
}

} // namespace

// QtTest finds an overload by the type of its argument, so these functions stand outside the
// samples namespace. The caller owns the returned text.
char* toString(const Project& project)
{
    return rowText(project.toMap());
}

char* toString(const Area& area)
{
    return rowText(area.toMap());
}

char* toString(const Pole& pole)
{
    return rowText(pole.toMap());
}

char* toString(const PoleFlood& flood)
{
    return rowText(flood.toMap());
}

char* toString(const Fixture& fixture)
{
    return rowText(fixture.toMap());
}
