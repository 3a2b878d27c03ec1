/*
 * Converts the five records to and from local and cloud rows, and compares them, from one
 * compile-time table for each record. A table row ties a local name, a cloud name and a data
 * member to a kind, and the kind does the work on the value. A conversion gets its table through
 * tableOf, walks it with forEachColumn and takes the key at the same position from a name list
 * built once from that table. One new row thus brings a field into reading, writing and equality
 * alike. The instantiations at the end make the functions available to other source files.
 */
#include "model/RecordFields.h"

#include "model/Area.h"
#include "model/FieldTable.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"

using namespace FieldTable;

namespace {

// One table a record, in the order of its local columns (a row read by position is cheapest in that
// order). Names, fallbacks and kinds are what stored files and the cloud already hold.
template <class Record> struct TableOf;

// The fallbacks given here (retail, draft and false for both flags) equal the initializers in
// Project.h. Change them together, or an audit read through a fallback would differ from a newly
// built one.
template <> struct TableOf<Project>
{
    using P = Project;
    // The two strings are stored names, so a member can be renamed by changing only its pointer,
    // while a changed string no longer finds the values already written. A row's position serves
    // both name lists: postalCode is at position 5, counting from 0, so its local key is
    // "postalCode" and its cloud key is "postal_code", each taken from position 5 of its own list.
    static constexpr auto columns = std::make_tuple(column("id", "id", &P::id, text),
        column("name", "name", &P::name, text), column("address", "address", &P::address, optText),
        column("city", "city", &P::city, optText), column("state", "state", &P::state, optText),
        column("postalCode", "postal_code", &P::postalCode, optText),
        column("clientName", "client_name", &P::clientName, optText),
        column("buildingType", "building_type", &P::buildingType, enumOr(BuildingType::retail)),
        column("buildingSqFt", "building_sq_ft", &P::buildingSqFt, integer),
        column("utilityCompany", "utility_company", &P::utilityCompany, optText),
        column("summaryNotes", "summary_notes", &P::summaryNotes, optText),
        column("status", "status", &P::status, enumOr(AuditStatus::draft)),
        column("completedAt", "completed_at", &P::completedAt, optDateTime),
        // The owner fields go to the cloud as the caller of toCloudRow says, not as the record holds them.
        column("deviceId", "device_id", &P::deviceId, optText, CloudWrite::byCaller),
        column("creatorName", "creator_name", &P::creatorName, optText, CloudWrite::byCaller),
        column("creatorUserId", "creator_user_id", &P::creatorUserId, optText, CloudWrite::byCaller),
        column("allowTeamEditing", "allow_team_editing", &P::allowTeamEditing, flagOr(false)),
        column("isCollaborationActive", "is_collaboration_active", &P::isCollaborationActive, flagOr(false)),
        column("activeCollaborationId", "active_collaboration_id", &P::activeCollaborationId, optText),
        column("createdAt", "created_at", &P::createdAt, dateTime),
        column("updatedAt", "updated_at", &P::updatedAt, dateTime));
};

// Earlier versions joined an area's photo lists with ",", every other list with "|".
constexpr Photos areaPhotos{','};

// The row order is that of the local table, not a grouping by subject: createdAt and updatedAt
// stand at positions 6 and 7, before the panel fields, and the two photo lists come last. Moving
// the times to the end, as in the other tables, would change localColumns() with them.
template <> struct TableOf<Area>
{
    using A = Area;
    // Both photo lists must keep areaPhotos; the `photos` kind that poles and fixtures use does
    // not carry the comma set above.
    static constexpr auto columns = std::make_tuple(column("id", "id", &A::id, text),
        column("projectId", "project_id", &A::projectId, text), column("name", "name", &A::name, text),
        column("areaType", "area_type", &A::areaType, enumOr(AreaType::interior)),
        column("floor", "floor", &A::floor, optText),
        column("description", "description", &A::description, optText),
        column("createdAt", "created_at", &A::createdAt, dateTime),
        column("updatedAt", "updated_at", &A::updatedAt, dateTime),
        column("panelVoltage", "panel_voltage", &A::panelVoltage, optEnum),
        column("customPanelVoltage", "custom_panel_voltage", &A::customPanelVoltage, optText),
        column("panelAmperage", "panel_amperage", &A::panelAmperage, optEnum),
        column("customPanelAmperage", "custom_panel_amperage", &A::customPanelAmperage, optText),
        column("panelPhase", "panel_phase", &A::panelPhase, optEnum),
        column("hasSurgeProtection", "has_surge_protection", &A::hasSurgeProtection, flagOr(false)),
        column("breakers", "breakers", &A::breakers, optText),
        // Only an explicit false or 0 moves a panel outside.
        column("panelIsInterior", "panel_is_interior", &A::panelIsInterior, flagOr(true)),
        column("panelNotes", "panel_notes", &A::panelNotes, optText),
        column("panelPhotoUrls", "panel_photo_urls", &A::panelPhotoUrls, areaPhotos),
        column("photoUrls", "photo_urls", &A::photoUrls, areaPhotos));
};

// The compile-time checks do not see a crossed pairing. If polePhotoUrl and lampPhotoUrl swapped
// their member pointers, each name and each member would still occur once and the types would
// still fit, yet each photo would be stored under the other's name. Compare both names with the
// pointer when copying a neighbouring row.
template <> struct TableOf<Pole>
{
    using P = Pole;
    // The same enumeration can have different kinds within this table, so copy a kind with care:
    // headVoltage is enumRequired, while headColorTemp is enumOr. The counts differ in their
    // argument as well, 1 for headsPerPole and 0 for floodsPerPole. The two arguments of
    // headFixtureType's enumOr are both FixtureType values, so exchanging them would still
    // compile.
    static constexpr auto columns = std::make_tuple(column("id", "id", &P::id, text),
        column("areaId", "area_id", &P::areaId, text), column("spaceName", "space_name", &P::spaceName, text),
        column("material", "material", &P::material, enumRequired(PoleMaterial::aluminum)),
        column("customMaterial", "custom_material", &P::customMaterial, optText),
        column("color", "color", &P::color, enumRequired(PoleColor::bronze)),
        column("customColor", "custom_color", &P::customColor, optText),
        column("shape", "shape", &P::shape, enumOr(PoleShape::round)),
        column("customShape", "custom_shape", &P::customShape, optText),
        column("diameter", "diameter", &P::diameter, real), column("width", "width", &P::width, real),
        column("height", "height", &P::height, real),
        column("fixtureMountingHeight", "fixture_mounting_height", &P::fixtureMountingHeight, real),
        column("dimensions", "dimensions", &P::dimensions, optText),
        column("isTapered", "is_tapered", &P::isTapered, flagRequired),
        column("bottomCircumference", "bottom_circumference", &P::bottomCircumference, optText),
        column("topCircumference", "top_circumference", &P::topCircumference, optText),
        column("boltCircle", "bolt_circle", &P::boltCircle, optText),
        column("headsPerPole", "heads_per_pole", &P::headsPerPole, countRequired(1)),
        column(
            "headTechnology", "head_technology", &P::headTechnology, enumRequired(PoleLightTechnology::led)),
        column("headVoltage", "head_voltage", &P::headVoltage, enumRequired(PoleVoltage::v277)),
        column("customHeadVoltage", "custom_head_voltage", &P::customHeadVoltage, optText),
        column("headWattage", "head_wattage", &P::headWattage, real),
        column("headColorTemp", "head_color_temp", &P::headColorTemp, enumOr(ColorTemperature::k4000)),
        column("customHeadColorTemp", "custom_head_color_temp", &P::customHeadColorTemp, optText),
        column("headFixtureType", "head_fixture_type", &P::headFixtureType,
            enumOr(FixtureType::other, FixtureType::troffer2x4)),
        column("customHeadFixtureType", "custom_head_fixture_type", &P::customHeadFixtureType, optText),
        column("headLampType", "head_lamp_type", &P::headLampType, enumOr(LampType::integrated)),
        column("customHeadLampType", "custom_head_lamp_type", &P::customHeadLampType, optText),
        column("headLampBase", "head_lamp_base", &P::headLampBase, enumOr(LampBaseType::other)),
        column("customHeadLampBase", "custom_head_lamp_base", &P::customHeadLampBase, optText),
        column("headLampsPerFixture", "head_lamps_per_fixture", &P::headLampsPerFixture, countOr(1)),
        column("customHeadLampsPerFixture", "custom_head_lamps_per_fixture", &P::customHeadLampsPerFixture,
            optText),
        column("headControlType", "head_control_type", &P::headControlType, enumOr(ControlType::photocell)),
        column("customHeadControlType", "custom_head_control_type", &P::customHeadControlType, optText),
        column("headSensors", "head_sensors", &P::headSensors, enumList(&parseCloudSensors)),
        column("headConduitType", "head_conduit_type", &P::headConduitType, enumOr(ConduitType::other)),
        column("customHeadConduitType", "custom_head_conduit_type", &P::customHeadConduitType, optText),
        column("headHasEmergency", "head_has_emergency", &P::headHasEmergency, flagOr(false)),
        column("headFixtureFootprint", "head_fixture_footprint", &P::headFixtureFootprint, optText),
        column("headFixturePartNumber", "head_fixture_part_number", &P::headFixturePartNumber, optText),
        column("headFixturePhotoUrl", "head_fixture_photo_url", &P::headFixturePhotoUrl, photo),
        column("poleMountingOptions", "pole_mounting_options", &P::poleMountingOptions,
            enumList(&parseCloudMountingOptions)),
        column(
            "customPoleMountingOption", "custom_pole_mounting_option", &P::customPoleMountingOption, optText),
        column("floodsPerPole", "floods_per_pole", &P::floodsPerPole, countRequired(0)),
        column("floodTechnology", "flood_technology", &P::floodTechnology,
            enumRequired(PoleLightTechnology::led)),
        column("floodVoltage", "flood_voltage", &P::floodVoltage, enumRequired(PoleVoltage::v277)),
        column("customFloodVoltage", "custom_flood_voltage", &P::customFloodVoltage, optText),
        column("floodWattage", "flood_wattage", &P::floodWattage, real),
        column("floodColorTemp", "flood_color_temp", &P::floodColorTemp, enumOr(ColorTemperature::k4000)),
        column("customFloodColorTemp", "custom_flood_color_temp", &P::customFloodColorTemp, optText),
        column("baseType", "base_type", &P::baseType, enumRequired(PoleBaseType::concreteBase)),
        column("customBaseType", "custom_base_type", &P::customBaseType, optText),
        column("baseHeight", "base_height", &P::baseHeight, real),
        column("hasCorrosion", "has_corrosion", &P::hasCorrosion, flagRequired),
        column("missingHandholeCover", "missing_handhole_cover", &P::missingHandholeCover, flagRequired),
        column("missingBaseCover", "missing_base_cover", &P::missingBaseCover, flagRequired),
        column("hasOtherDamage", "has_other_damage", &P::hasOtherDamage, flagOr(false)),
        column("otherDamageDescription", "other_damage_description", &P::otherDamageDescription, optText),
        column("hasPhotocell", "has_photocell", &P::hasPhotocell, flagRequired),
        column("photocellIndividual", "photocell_individual", &P::photocellIndividual, flagRequired),
        column("quantity", "quantity", &P::quantity, countRequired(1)),
        column("notes", "notes", &P::notes, optText),
        column("polePhotoUrl", "pole_photo_url", &P::polePhotoUrl, photo),
        column("lampPhotoUrl", "lamp_photo_url", &P::lampPhotoUrl, photo),
        column("polePartNumber", "pole_part_number", &P::polePartNumber, optText),
        column("lampPartNumber", "lamp_part_number", &P::lampPartNumber, optText),
        column("photoUrls", "photo_urls", &P::photoUrls, photos),
        column("createdAt", "created_at", &P::createdAt, dateTime),
        column("updatedAt", "updated_at", &P::updatedAt, dateTime));
};

// Has the same cloud fields for technology, voltage, wattage and color temperature as a pole's own
// flood columns, but without the "flood" prefix; the two tables are separate, so a change to one
// leaves the other as it was.
template <> struct TableOf<PoleFlood>
{
    using F = PoleFlood;
    // Declared before `columns`, whose initializer uses it. Both times of a flood share this kind,
    // so they are handled alike; the other tables use dateTime instead.
    static constexpr Time utc{true};
    static constexpr auto columns = std::make_tuple(column("id", "id", &F::id, text),
        column("poleId", "pole_id", &F::poleId, text),
        column("technology", "technology", &F::technology, enumRequired(PoleLightTechnology::led)),
        column("voltage", "voltage", &F::voltage, enumRequired(PoleVoltage::v277)),
        column("customVoltage", "custom_voltage", &F::customVoltage, optText),
        column("wattage", "wattage", &F::wattage, real),
        column("colorTemp", "color_temp", &F::colorTemp, enumOr(ColorTemperature::k4000)),
        column("customColorTemp", "custom_color_temp", &F::customColorTemp, optText),
        column("notes", "notes", &F::notes, optText), column("createdAt", "created_at", &F::createdAt, utc),
        column("updatedAt", "updated_at", &F::updatedAt, utc));
};

// The fallbacks belong to the record, not to the enumeration: ControlType has wallSwitch here and
// photocell for a pole's head, and LampBaseType has biPin here and other there. One shared default
// for each enumeration would therefore change how one of the two records is read.
template <> struct TableOf<Fixture>
{
    using F = Fixture;
    // A name has to be unique only within its own table: "custom_base_type" is a column of
    // fixtures and of poles. The area is read as text but the pole as optText, as a fixture need
    // not belong to a pole.
    static constexpr auto columns = std::make_tuple(column("id", "id", &F::id, text),
        column("areaId", "area_id", &F::areaId, text), column("poleId", "pole_id", &F::poleId, optText),
        column("roomName", "room_name", &F::roomName, text),
        column("fixtureType", "fixture_type", &F::fixtureType, enumRequired(FixtureType::troffer2x4)),
        column("customFixtureType", "custom_fixture_type", &F::customFixtureType, optText),
        column("quantity", "quantity", &F::quantity, countRequired(1)),
        column("stripLightLength", "strip_light_length", &F::stripLightLength, optEnum),
        column("customStripLightLength", "custom_strip_light_length", &F::customStripLightLength, real),
        column("diameter", "diameter", &F::diameter, optText),
        column("canOrientation", "can_orientation", &F::canOrientation, optEnum),
        column("lampTechnology", "lamp_technology", &F::lampTechnology, enumRequired(LampTechnology::led)),
        column("customLampTechnology", "custom_lamp_technology", &F::customLampTechnology, optText),
        column("lampType", "lamp_type", &F::lampType, enumRequired(LampType::integrated)),
        column("customLampType", "custom_lamp_type", &F::customLampType, optText),
        column("lampBaseType", "lamp_base_type", &F::lampBaseType, enumRequired(LampBaseType::biPin)),
        column("customBaseType", "custom_base_type", &F::customBaseType, optText),
        column("lampsPerFixture", "lamps_per_fixture", &F::lampsPerFixture, countRequired(1)),
        column("customLampsPerFixture", "custom_lamps_per_fixture", &F::customLampsPerFixture, optText),
        column("colorTemperature", "color_temperature", &F::colorTemperature,
            enumRequired(ColorTemperature::k4000)),
        column("customColorTemp", "custom_color_temp", &F::customColorTemp, optText),
        column("wattage", "wattage", &F::wattage, real),
        column("mountingType", "mounting_type", &F::mountingType, enumRequired(MountingType::ceiling)),
        column("customMountingType", "custom_mounting_type", &F::customMountingType, optText),
        column("mountingSurface", "mounting_surface", &F::mountingSurface,
            enumRequired(MountingSurface::dropCeiling)),
        column("customMountingSurface", "custom_mounting_surface", &F::customMountingSurface, optText),
        column("mountingHeight", "mounting_height", &F::mountingHeight, real),
        column("fixtureFootprint", "fixture_footprint", &F::fixtureFootprint, optText),
        column("controlType", "control_type", &F::controlType, enumRequired(ControlType::wallSwitch)),
        column("customControlType", "custom_control_type", &F::customControlType, optText),
        column("sensors", "sensors", &F::sensors, enumList(&parseCloudSensors)),
        column("hasEmergency", "has_emergency", &F::hasEmergency, flagRequired),
        column("voltage", "voltage", &F::voltage, enumRequired(Voltage::v120)),
        column("customVoltage", "custom_voltage", &F::customVoltage, optText),
        column("conduitType", "conduit_type", &F::conduitType, enumRequired(ConduitType::other)),
        column(
            "trofferSubtypes", "troffer_subtypes", &F::trofferSubtypes, enumList(&parseCloudTrofferSubtypes)),
        column("customTrofferSubtype", "custom_troffer_subtype", &F::customTrofferSubtype, optText),
        column("notes", "notes", &F::notes, optText),
        column("fixturePhotoUrl", "fixture_photo_url", &F::fixturePhotoUrl, photo),
        column("lampPhotoUrl", "lamp_photo_url", &F::lampPhotoUrl, photo),
        column("fixturePartNumber", "fixture_part_number", &F::fixturePartNumber, optText),
        column("lampPartNumber", "lamp_part_number", &F::lampPartNumber, optText),
        column("photoUrls", "photo_urls", &F::photoUrls, photos),
        column("createdAt", "created_at", &F::createdAt, dateTime),
        column("updatedAt", "updated_at", &F::updatedAt, dateTime));
};

// The record's table, checked as it is built: a data member without a row, a member with two rows or
// a name used twice does not compile.
template <class Record> constexpr const auto& tableOf()
{
    // A reference to the static table, not a copy, so what is returned stays valid for the whole
    // run and can be used in the constant expressions below.
    constexpr const auto& columns = TableOf<Record>::columns;
    // decltype gives a reference type here, for which std::tuple_size has no definition, hence
    // remove_cvref_t. Project passes with 21 rows for 21 data members; a 22nd member without a row
    // stops the build.
    static_assert(hasMemberCount<Record, std::tuple_size_v<std::remove_cvref_t<decltype(columns)>>>(),
        "every data member of the record has a row in its field table");
    // The count alone is not enough: a table that listed city twice and left out state would still
    // have 21 rows. Together the two checks prove that no member is missed.
    static_assert(eachMemberOnce(columns), "no member has two rows");
    // A repeated name would not fail at run time: the second insert into a map or JSON object
    // would replace the first value, and one field would be lost.
    static_assert(namesUnique(columns), "no local or cloud name is used twice");
    return columns;
}

// The cloud counterpart of localColumns(), kept in this file because only the two cloud
// conversions need it. As a template it holds a separate list for each record type.
template <class Record> const QStringList& cloudKeys()
{
    // Built on the first call and then kept; the language makes this initialization run once even
    // when threads call at the same time.
    static const QStringList keys = cloudNames(tableOf<Record>());
    return keys;
}

} // namespace

// Has to return the same list on every call, by reference: fromLocal passes its strings to a
// reader that matches them by address, and a list rebuilt for each call would defeat that.
template <class Record> const QStringList& RecordFields<Record>::localColumns()
{
    // Taken from the table rather than written out again, so the list cannot drift from the rows
    // it indexes.
    static const QStringList columns = localNames(tableOf<Record>());
    return columns;
}

// Fills a local record and returns it only after the last column. An exception thrown by a kind,
// such as RowError, leaves through here and discards the record, so the caller never holds a
// half-filled one.
template <class Record> Record RecordFields<Record>::fromLocal(const LocalRow& row)
{
    // The keys are the column list's own strings, which the positional reader matches by address.
    const QStringList& keys = localColumns();
    // Only the id and the two times start out empty; the other members still have their own
    // initializers, so a project's buildingType is retail until its column has been read.
    Record record = emptyForRow<Record>();
    // The lambda is generic because each column has its own type, with its own member pointer and
    // kind. `at` is the column's position in the table and so also the position of its key.
    forEachColumn(tableOf<Record>(), [&](const auto& column, std::size_t at) {
        column.kind.fromLocal(record.*column.member, row, keys.at(at));
    });
    return record;
}

// Writes every column, the owner fields of a project included, because cloudWrite concerns only
// toCloud. A QVariantMap sorts by key, so "address" comes before "id" in the result; code that
// needs the row order has to take it from localColumns().
template <class Record> QVariantMap RecordFields<Record>::toLocal(const Record& record)
{
    const QStringList& keys = localColumns();
    QVariantMap map;
    forEachColumn(tableOf<Record>(), [&](const auto& column, std::size_t at) {
        map.insert(keys.at(at), column.kind.toLocal(record.*column.member));
    });
    return map;
}

// Reads the columns marked byCaller as well: a project takes its device_id from the cloud row
// although toCloud does not send it back. Failure works as in fromLocal, with no partial record
// returned.
template <class Record> Record RecordFields<Record>::fromCloud(const CloudRow& row)
{
    const QStringList& keys = cloudKeys<Record>();
    // Skips making a UUID and asking the clock for values that the row replaces, which counts when
    // many rows are read.
    Record record = emptyForRow<Record>();
    forEachColumn(tableOf<Record>(), [&](const auto& column, std::size_t at) {
        column.kind.fromCloud(record.*column.member, row, keys.at(at));
    });
    return record;
}

// Gives an incomplete row for a project: 18 of its 21 columns, without device_id, creator_name and
// creator_user_id. Project::toCloudRow's caller supplies these.
template <class Record> QJsonObject RecordFields<Record>::toCloud(const Record& record)
{
    const QStringList& keys = cloudKeys<Record>();
    QJsonObject row;
    // Skipped columns still count in `at`, so the keys after them stay aligned: allowTeamEditing
    // is at position 16 and gets "allow_team_editing", although the three columns before it write
    // nothing.
    forEachColumn(tableOf<Record>(), [&](const auto& column, std::size_t at) {
        // A skipped column leaves its key out altogether instead of writing null. An upsert can
        // then keep a stored creator_user_id, where a null would ask for it to be cleared.
        if (column.cloudWrite == CloudWrite::fromRecord)
            row.insert(keys.at(at), column.kind.toCloud(record.*column.member));
    });
    return row;
}

// Compares every member in the table, id and times included, so a duplicate given a new identity
// is not equal to its source.
template <class Record> bool RecordFields<Record>::equal(const Record& a, const Record& b)
{
    // The fold over && stops at the first pair that differs, so the cheap id comparison in the
    // first row usually settles the matter for two unrelated records.
    return std::apply(
        [&](const auto&... columns) { return (sameValue(a.*columns.member, b.*columns.member) && ...); },
        tableOf<Record>());
}

// The function bodies are visible only in this file, so other files link against these
// instantiations. A new record needs both a TableOf specialization and a line here: without the
// first this file does not compile, without the second its callers do not link. Each line also
// compiles all the functions and so runs the table checks for its record.
template struct RecordFields<Project>;
template struct RecordFields<Area>;
template struct RecordFields<Pole>;
template struct RecordFields<PoleFlood>;
template struct RecordFields<Fixture>;
