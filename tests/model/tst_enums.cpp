/*
 * Fixes the order, names, text forms, labels, colours and codes of the model enums. Templates walk
 * an enum by index and join one string per value, so a whole enum is compared with a single
 * literal, and adding, removing, renaming or moving a value makes the test fail. The results are
 * computed while the data tables are built and stored as plain values, which lets one test slot
 * serve many enum types. A few indexes and texts are also checked one by one.
 */
#include <QSet>
#include <QTest>

#include <functional>

#include "model/AccessType.h"
#include "model/AreaEnums.h"
#include "model/Fixture.h"
#include "model/FixtureEnums.h"
#include "model/Labels.h"
#include "model/Pole.h"
#include "model/PoleEnums.h"
#include "model/ProjectEnums.h"
#include "model/SessionEnums.h"

namespace {

// Applies `show` to every value of E in index order and joins the results.
template <class E> QString joined(const std::function<QString(E)>& show, QChar separator = QLatin1Char(','))
{
    // The joined text shows order as well as content, so two swapped values are caught. The
    // separator must not occur in a piece, or the pieces could no longer be told apart.
    QStringList parts;
    for (E value : enumValues<E>())
        parts.append(show(value));
    return parts.join(separator);
}

template <class E> QString names()
{
    // E has to be given by hand, since the compiler can't deduce it from a lambda passed as a
    // std::function.
    return joined<E>([](E v) { return enumName(v); });
}

// Every index maps to a value and back, nothing outside 0..count-1 maps, and names are unique.
template <class E> bool roundTrips()
{
    // Names already met; a second use of a name ends the check with false.
    QSet<QString> seen;
    for (int i = 0; i < enumCount<E>(); ++i) {
        const std::optional<E> value = enumFromIndex<E>(i);
        // The test for an empty optional must come first, because the terms after it read the
        // value.
        if (!value || enumIndex(*value) != i || seen.contains(enumName(*value)))
            return false;
        // The full text must be the table's prefix, a dot and the name, as in
        // "AreaType.electricalPanel".
        if (enumText(*value)
            != QString::fromLatin1(EnumTable<E>::prefix) + QLatin1Char('.') + enumName(*value))
            return false;
        seen.insert(enumName(*value));
    }
    // Tries the nearest index on each side of the range. For CanOrientation, with two values,
    // these are -1 and 2, and both must give an empty optional.
    return !enumFromIndex<E>(-1) && !enumFromIndex<E>(enumCount<E>());
}

// Carries what the templates found for one enum without naming the enum's type, so that probes of
// different enums fit in one table column.
struct EnumProbe
{
    QString names;
    int count;
    bool roundTrips;
    QString prefix;
};

// Runs the checks at once, while the table is being built. A failed round trip is only recorded
// here as false and is reported later by valuesInIndexOrder.
template <class E> EnumProbe probe()
{
    return {names<E>(), enumCount<E>(), roundTrips<E>(), QString::fromLatin1(EnumTable<E>::prefix)};
}

} // namespace

// Lets a test data column hold an EnumProbe. The macro specialises a Qt template, so it has to
// stand outside the namespace above.
Q_DECLARE_METATYPE(EnumProbe)

class TestEnums : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesInIndexOrder_data();
    void valuesInIndexOrder();
    void indexesOthersRelyOn();
    void textForm();
    void accessTypeFromString_data();
    void accessTypeFromString();
    void labels_data();
    void labels();
    void voltageLabelServesBothVoltages();
    void statusColours();
    void codes_data();
    void codes();
};

void TestEnums::valuesInIndexOrder_data()
{
    QTest::addColumn<EnumProbe>("probe");
    QTest::addColumn<QString>("expected");
    // The name is the row's tag and also the prefix the enum is expected to have, because
    // valuesInIndexOrder compares the two. It can't be reworded freely.
    const auto row = [](const char* name, EnumProbe p, const char* values) {
        QTest::newRow(name) << p << QString::fromLatin1(values);
    };
    row("AreaType", probe<AreaType>(), "interior,exterior,electricalPanel");
    row("PanelPhase", probe<PanelPhase>(), "singlePhase,threePhase");
    row("PanelVoltage", probe<PanelVoltage>(),
        "v120,v120_240,v120_208,v240,v277_480,v480,v347_600,v600,other");
    row("PanelAmperage", probe<PanelAmperage>(), "a100,a125,a200,a225,a400,a600,a800,a1000,a1200,other");
    // Adjacent literals are glued together, so each piece but the last must end in its own comma;
    // otherwise two names would run into one. There are 21 names here, with indexes 0 to 20.
    row("FixtureType", probe<FixtureType>(),
        "troffer2x4,troffer2x2,troffer1x4,recessedCan,surfaceMount,pendant,sconce,wallPack,highBay,lowBay,"
        "stripLight,trackLight,undercabinet,exitSign,emergencyLight,bollard,floodLight,chandelier,vanity,"
        "coveLight,"
        "other");
    row("LampTechnology", probe<LampTechnology>(),
        "led,fluorescent,incandescent,halogen,hid,metalHalide,hps,mercuryVapor,cfl,other");
    row("LampType", probe<LampType>(),
        "screwIn,pl,integrated,t8,t5,linearTube,plL,uBend,miniature,mr16,par,halogen,other");
    row("LampBaseType", probe<LampBaseType>(),
        "e26,e12,gu24,gu10,gu5_3,g13,g5,g24,gx24,g24d,g24q,gx23,gx32,mogul,biPin,other");
    row("StripLightLength", probe<StripLightLength>(), "ft1,ft2,ft3,ft4,ft8,other");
    row("ColorTemperature", probe<ColorTemperature>(), "amber,k2700,k3000,k3500,k4000,k5000,k6500,other");
    row("MountingType", probe<MountingType>(),
        "wall,ceiling,recessedDropCeiling,recessedDrywall,recessedConcrete,surfaceCeiling,surfaceWall,"
        "pendant,track,"
        "pole,ground,other");
    row("ControlType", probe<ControlType>(),
        "wallSwitch,bms,dimmer,timer,photocell,motionSensor,remote,smart,none,other");
    row("SensorType", probe<SensorType>(),
        "occupancy,daylight,vacancy,motionPir,motionMicrowave,audio,other");
    row("Voltage", probe<Voltage>(), "v120,v208,v240,v277,v347,v480,v600,other");
    row("ConduitType", probe<ConduitType>(), "mc,hardPipe,emt,flex,romex,exposed,none,other");
    row("TrofferSubtype", probe<TrofferSubtype>(), "volumetric,centerBasket,prismatic,parabolic,other");
    row("CanOrientation", probe<CanOrientation>(), "horizontal,vertical");
    row("MountingSurface", probe<MountingSurface>(),
        "dropCeiling,drywall,concrete,wood,metal,plaster,exposed,other");
    row("PoleMaterial", probe<PoleMaterial>(), "aluminum,steel,concrete,fiberglass,wood,other");
    row("PoleColor", probe<PoleColor>(), "bronze,black,white,gray,green,silver,other");
    row("PoleShape", probe<PoleShape>(), "round,square,other");
    row("PoleBaseType", probe<PoleBaseType>(), "directBurial,concreteBase,anchorBase,breakaway,other");
    row("PoleLightTechnology", probe<PoleLightTechnology>(), "led,hid,metalHalide,hps,mercuryVapor,other");
    // Same names in the same order as Voltage, but a separate type that could change on its own.
    row("PoleVoltage", probe<PoleVoltage>(), "v120,v208,v240,v277,v347,v480,v600,other");
    row("PoleMountingOption", probe<PoleMountingOption>(),
        "straightArm,knuckle,tenon,bullhorn,slipFitter,yoke,other");
    row("BuildingType", probe<BuildingType>(),
        "singleFamily,multiFamily,parkingLot,hospitality,retail,commercialOffice,educational,industrial,"
        "healthcare,"
        "other");
    row("AuditStatus", probe<AuditStatus>(), "draft,inProgress,completed");
    row("AccessType", probe<AccessType>(), "full,limited");
    row("CollaborationEventType", probe<CollaborationEventType>(),
        "userJoined,userLeft,auditCreated,auditUpdated,auditDeleted,areaChanged,fixtureChanged,poleChanged");
    row("SyncStatus", probe<SyncStatus>(), "idle,syncing,success,error,offline");
    row("AppBootstrapState", probe<AppBootstrapState>(), "initializing,ready,error");
    row("AuthErrorType", probe<AuthErrorType>(),
        "invalidCredentials,accountPendingConfirmation,passwordNotSet,accountDeactivated,networkError,"
        "unknown");
    row("LiveSyncStatus", probe<LiveSyncStatus>(), "idle,syncing,synced");
    row("LockReason", probe<LockReason>(), "disconnected,companyInvalid");
    // The expected prefix starts with an underscore although the C++ type does not, so the prefix
    // can't be taken from the type's name.
    row("_TogglePosition", probe<TogglePosition>(), "first,middle,last");
}

void TestEnums::valuesInIndexOrder()
{
    QFETCH(EnumProbe, probe);
    QFETCH(QString, expected);
    QCOMPARE(probe.names, expected);
    // A list has one more name than it has commas: "horizontal,vertical" has one comma and must
    // give a count of 2.
    QCOMPARE(probe.count, int(expected.count(QLatin1Char(',')) + 1));
    QVERIFY(probe.roundTrips);
    // The tag of the current row is the name that was passed to the row helper.
    QCOMPARE(probe.prefix, QString::fromLatin1(QTest::currentDataTag()));
}

// Repeats single positions as plain numbers. If someone moves a value and updates the order table
// to match, the test above passes again, but this one still fails for the positions listed.
void TestEnums::indexesOthersRelyOn()
{
    // The result is an optional, so an index without a value fails the comparison too.
    QCOMPARE(enumFromIndex<BuildingType>(4), BuildingType::retail);
    QCOMPARE(enumFromIndex<BuildingType>(5), BuildingType::commercialOffice);
    QCOMPARE(enumFromIndex<LampBaseType>(14), LampBaseType::biPin);
    QCOMPARE(enumFromIndex<LampBaseType>(15), LampBaseType::other);
    // Other is the last fixture type; the fixture tests use 21 as the first index that must be
    // refused.
    QCOMPARE(enumFromIndex<FixtureType>(20), FixtureType::other);
    // The audit events take indexes 2 to 4, and the area, fixture and pole events 5 to 7. These
    // lines hold the ends of both runs in place.
    QCOMPARE(enumIndex(CollaborationEventType::auditCreated), 2);
    QCOMPARE(enumIndex(CollaborationEventType::auditDeleted), 4);
    QCOMPARE(enumIndex(CollaborationEventType::areaChanged), 5);
    QCOMPARE(enumIndex(CollaborationEventType::poleChanged), 7);
    QCOMPARE(enumIndex(LiveSyncStatus::syncing), 1);
    QCOMPARE(enumIndex(LiveSyncStatus::synced), 2);
    QCOMPARE(enumIndex(SyncStatus::offline), 4);
}

void TestEnums::textForm()
{
    QCOMPARE(enumText(AreaType::electricalPanel), QStringLiteral("AreaType.electricalPanel"));
    QCOMPARE(enumText(CollaborationEventType::fixtureChanged),
        QStringLiteral("CollaborationEventType.fixtureChanged"));
    // The text follows the table's prefix, underscore included.
    QCOMPARE(enumText(TogglePosition::middle), QStringLiteral("_TogglePosition.middle"));
    QCOMPARE(enumText(PanelVoltage::v120_240), QStringLiteral("PanelVoltage.v120_240"));
    // Gives the bare name, without the prefix that enumText puts in front.
    QCOMPARE(accessTypeName(AccessType::limited), QStringLiteral("limited"));
}

// Letter case is ignored, and only "full" or an empty text gives full access. Anything else, even
// a near miss, gives limited.
void TestEnums::accessTypeFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<AccessType>("expected");
    QTest::newRow("limited") << "limited" << AccessType::limited;
    QTest::newRow("Limited") << "Limited" << AccessType::limited;
    QTest::newRow("LIMITED") << "LIMITED" << AccessType::limited;
    QTest::newRow("misspelt") << "limitd" << AccessType::limited;
    // Blanks are not trimmed, so " full " counts as unknown text and gives limited.
    QTest::newRow("blank around full") << " full " << AccessType::limited;
    QTest::newRow("full") << "full" << AccessType::full;
    QTest::newRow("FULL") << "FULL" << AccessType::full;
    QTest::newRow("empty, as for an absent value") << "" << AccessType::full;
}

void TestEnums::accessTypeFromString()
{
    QFETCH(QString, text);
    // The leading :: is needed. Inside this class the plain name would find the test slot, which
    // takes no argument.
    QTEST(::accessTypeFromString(text), "expected");
}

// Both columns are plain text: the labels are joined here, and the slot only compares two strings.
// A mismatch therefore shows the whole list, and the position of a label tells which value is
// wrong.
void TestEnums::labels_data()
{
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, const QString& labels, const char* expected) {
        QTest::newRow(name) << labels << QString::fromUtf8(expected);
    };
    // Labels contain spaces, slashes and brackets, but none of the expected ones has a bar, so it
    // separates them clearly.
    const QChar bar = QLatin1Char('|');
    // Passing the function this way works only while it can be called with just the enum value, so
    // the label functions of Fixture and Pole must stay static.
    row("fixture type", joined<FixtureType>(&Fixture::fixtureTypeLabel, bar),
        "2x4 Troffer|2x2 Troffer|1x4 Troffer|Recessed Can|Surface Mount|Pendant|Sconce|Wall Pack|High "
        "Bay|Low Bay|"
        "Strip Light|Track Light|Under Cabinet|Exit Sign|Emergency Light|Bollard|Flood "
        "Light|Chandelier|Vanity|"
        "Cove Light|Other");
    row("lamp technology", joined<LampTechnology>(&Fixture::lampTechnologyLabel, bar),
        "LED|Fluorescent|Incandescent|Halogen|HID|Metal Halide|HPS|Mercury Vapor|CFL|Other");
    // Labels can't be derived from the names: t8 becomes "T8 Fluorescent" and plL becomes "PL-L".
    row("lamp type", joined<LampType>(&Fixture::lampTypeLabel, bar),
        "Screw-in|PL|Integrated|T8 Fluorescent|T5 Fluorescent|Linear "
        "Tube|PL-L|U-Bend|Miniature|MR16|PAR|Halogen|Other");
    row("lamp base", joined<LampBaseType>(&Fixture::lampBaseLabel, bar),
        "E26 (Medium)|E12 (Candelabra)|GU24|GU10|GU5.3 (MR16)|G13 (T8/T12)|G5 (T5)|G24|GX24 (4-pin)|G24d "
        "(2-pin)|"
        "G24q (4-pin)|GX23 (2-pin)|GX32 (Circular)|Mogul (E39)|Bi-Pin|Other");
    row("strip length", joined<StripLightLength>(&Fixture::stripLengthLabel, bar),
        "1 ft|2 ft|3 ft|4 ft|8 ft|Other");
    row("colour temperature", joined<ColorTemperature>(&Fixture::colorTemperatureLabel, bar),
        "Amber|2700K|3000K|3500K|4000K|5000K|6500K|Other");
    row("mounting type", joined<MountingType>(&Fixture::mountingTypeLabel, bar),
        "Wall|Ceiling|Recessed (Drop Ceiling)|Recessed (Drywall)|Recessed (Concrete)|Surface (Ceiling)|"
        "Surface (Wall)|Pendant|Track|Pole|Ground|Other");
    row("mounting surface", joined<MountingSurface>(&Fixture::mountingSurfaceLabel, bar),
        "Drop Ceiling|Drywall|Concrete|Wood|Metal|Plaster|Exposed|Other");
    row("control type", joined<ControlType>(&Fixture::controlTypeLabel, bar),
        "Wall Switch|BMS|Dimmer|Timer|Photocell|Motion Sensor|Remote|Smart|None|Other");
    row("conduit type", joined<ConduitType>(&Fixture::conduitTypeLabel, bar),
        "MC Cable|Hard Pipe|EMT|Flex|Romex|Exposed|None|Other");
    row("sensor", joined<SensorType>(&Fixture::sensorLabel, bar),
        "Occupancy|Daylight|Vacancy|Motion (PIR)|Motion (Microwave)|Audio|Other");
    // voltageLabel accepts two enum types, so its bare name would not say which one is meant. The
    // parameter type of the lambda settles it.
    row("fixture voltage", joined<Voltage>([](Voltage v) { return voltageLabel(v); }, bar),
        "120V|208V|240V|277V|347V|480V|600V|Other");
    row("pole voltage", joined<PoleVoltage>([](PoleVoltage v) { return voltageLabel(v); }, bar),
        "120V|208V|240V|277V|347V|480V|600V|Other");
    row("pole material", joined<PoleMaterial>(&Pole::materialLabel, bar),
        "Aluminum|Steel|Concrete|Fiberglass|Wood|Other");
    row("pole colour", joined<PoleColor>(&Pole::colorLabel, bar),
        "Bronze|Black|White|Gray|Green|Silver|Other");
    row("pole shape", joined<PoleShape>(&Pole::shapeLabel, bar), "Round|Square|Other");
    row("pole base", joined<PoleBaseType>(&Pole::baseTypeLabel, bar),
        "Direct Burial|Concrete Base|Anchor Base|Breakaway|Other");
    row("pole technology", joined<PoleLightTechnology>(&Pole::technologyLabel, bar),
        "LED|HID|Metal Halide|HPS|Mercury Vapor|Other");
    row("pole mounting option", joined<PoleMountingOption>(&Pole::mountingOptionLabel, bar),
        "Straight Arm|Knuckle|Tenon|Bullhorn|Slip-fitter|Yoke|Other");
    // From here on the labels come straight from the enumLabel template, one instance per enum,
    // with no class function in between.
    row("troffer subtype", joined<TrofferSubtype>(&enumLabel<TrofferSubtype>, bar),
        "Volumetric|Center Basket|Prismatic|Parabolic|Other");
    row("can orientation", joined<CanOrientation>(&enumLabel<CanOrientation>, bar), "Horizontal|Vertical");
    row("building type", joined<BuildingType>(&enumLabel<BuildingType>, bar),
        "Single Family|Multi-Family|Parking Lot|Hospitality|Retail|Commercial Office|Educational|Industrial|"
        "Healthcare|Other");
    row("audit status", joined<AuditStatus>(&enumLabel<AuditStatus>, bar), "Draft|In Progress|Completed");
}

void TestEnums::labels()
{
    QFETCH(QString, labels);
    QFETCH(QString, expected);
    QCOMPARE(labels, expected);
}

void TestEnums::voltageLabelServesBothVoltages()
{
    QCOMPARE(voltageLabel(Voltage::v347), QStringLiteral("347V"));
    // Two different types must give the same label for the same voltage.
    QCOMPARE(voltageLabel(PoleVoltage::v347), voltageLabel(Voltage::v347));
}

void TestEnums::statusColours()
{
    // The numbers are compared as unsigned: with FF in the top byte they are too large for a
    // signed 32-bit int.
    QCOMPARE(auditStatusColor(AuditStatus::draft), 0xFF616161u);
    QCOMPARE(auditStatusColor(AuditStatus::inProgress), 0xFFE89830u);
    QCOMPARE(auditStatusColor(AuditStatus::completed), 0xFF4CAF50u);
}

// A code identifies a value only within its own enum. HID, MH and OTH, for instance, occur for
// both lamps and poles, so a code must be read together with the column it came from.
void TestEnums::codes_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lamp technology") << joined<LampTechnology>(&enumCode<LampTechnology>)
                                     << "LED,F,INC,HAL,HID,MH,HPS,MV,CFL,OTH";
    QTest::newRow("fixture type")
        << joined<FixtureType>(&enumCode<FixtureType>)
        << "2x4,2x2,1x4,CAN,SFC,PND,SCN,WPK,HB,LB,STR,TRK,UC,EXT,EMG,BOL,FLD,CHN,VAN,COV,OTH";
    // The code drops two zeros that the label keeps: k2700 has the code 27K and the label 2700K.
    QTest::newRow("colour temperature")
        << joined<ColorTemperature>(&enumCode<ColorTemperature>) << "AMB,27K,30K,35K,40K,50K,65K,OTH";
    QTest::newRow("pole material") << joined<PoleMaterial>(&enumCode<PoleMaterial>) << "AL,STL,CON,FG,WD,OTH";
    // These match the codes of the lamp technologies with the same names, so a change to one list
    // probably calls for the same change in the other.
    QTest::newRow("pole technology") << joined<PoleLightTechnology>(&enumCode<PoleLightTechnology>)
                                     << "LED,HID,MH,HPS,MV,OTH";
}

void TestEnums::codes()
{
    QFETCH(QString, codes);
    QFETCH(QString, expected);
    QCOMPARE(codes, expected);
}

// No GUI application is created. The include that follows supplies the meta-object code for the
// class above and must come after its declaration.
QTEST_GUILESS_MAIN(TestEnums)
#include "tst_enums.moc"
