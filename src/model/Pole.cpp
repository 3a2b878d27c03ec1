#include "model/Pole.h"

#include <cmath>
#include <tuple>

#include "model/CloudRow.h"
#include "model/EnumLists.h"
#include "model/LocalRow.h"
#include "model/PhotoRecord.h"
#include "model/PhotoReferences.h"
#include "model/RowValues.h"

namespace {

const PhotoRecord::Columns<Pole>& ownColumns()
{
    static const PhotoRecord::Columns<Pole> columns{&Pole::polePhotoUrl, &Pole::polePartNumber,
        QStringLiteral("polePhotoUrl"), QStringLiteral("polePartNumber"), QStringLiteral("pole_photo_url"),
        QStringLiteral("pole_part_number")};
    return columns;
}

} // namespace

const QStringList& Pole::localColumns()
{
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("areaId"),
        QStringLiteral("spaceName"), QStringLiteral("material"), QStringLiteral("customMaterial"),
        QStringLiteral("color"), QStringLiteral("customColor"), QStringLiteral("shape"),
        QStringLiteral("customShape"), QStringLiteral("diameter"), QStringLiteral("width"),
        QStringLiteral("height"), QStringLiteral("fixtureMountingHeight"), QStringLiteral("dimensions"),
        QStringLiteral("isTapered"), QStringLiteral("bottomCircumference"),
        QStringLiteral("topCircumference"), QStringLiteral("boltCircle"), QStringLiteral("headsPerPole"),
        QStringLiteral("headTechnology"), QStringLiteral("headVoltage"), QStringLiteral("customHeadVoltage"),
        QStringLiteral("headWattage"), QStringLiteral("headColorTemp"), QStringLiteral("customHeadColorTemp"),
        QStringLiteral("headFixtureType"), QStringLiteral("customHeadFixtureType"),
        QStringLiteral("headLampType"), QStringLiteral("customHeadLampType"), QStringLiteral("headLampBase"),
        QStringLiteral("customHeadLampBase"), QStringLiteral("headLampsPerFixture"),
        QStringLiteral("customHeadLampsPerFixture"), QStringLiteral("headControlType"),
        QStringLiteral("customHeadControlType"), QStringLiteral("headSensors"),
        QStringLiteral("headConduitType"), QStringLiteral("customHeadConduitType"),
        QStringLiteral("headHasEmergency"), QStringLiteral("headFixtureFootprint"),
        QStringLiteral("headFixturePartNumber"), QStringLiteral("headFixturePhotoUrl"),
        QStringLiteral("poleMountingOptions"), QStringLiteral("customPoleMountingOption"),
        QStringLiteral("floodsPerPole"), QStringLiteral("floodTechnology"), QStringLiteral("floodVoltage"),
        QStringLiteral("customFloodVoltage"), QStringLiteral("floodWattage"),
        QStringLiteral("floodColorTemp"), QStringLiteral("customFloodColorTemp"), QStringLiteral("baseType"),
        QStringLiteral("customBaseType"), QStringLiteral("baseHeight"), QStringLiteral("hasCorrosion"),
        QStringLiteral("missingHandholeCover"), QStringLiteral("missingBaseCover"),
        QStringLiteral("hasOtherDamage"), QStringLiteral("otherDamageDescription"),
        QStringLiteral("hasPhotocell"), QStringLiteral("photocellIndividual"), QStringLiteral("quantity"),
        QStringLiteral("notes"), QStringLiteral("polePhotoUrl"), QStringLiteral("lampPhotoUrl"),
        QStringLiteral("polePartNumber"), QStringLiteral("lampPartNumber"), QStringLiteral("photoUrls"),
        QStringLiteral("createdAt"), QStringLiteral("updatedAt")};
    return columns;
}

Pole Pole::fromMap(const QVariantMap& map)
{
    return fromRow(LocalRow(map));
}

Pole Pole::fromRow(const LocalRow& row)
{
    Pole r = emptyForRow<Pole>();
    r.id = row.text(QStringLiteral("id"));
    r.areaId = row.text(QStringLiteral("areaId"));
    r.spaceName = row.text(QStringLiteral("spaceName"));
    r.material = row.enumValue<PoleMaterial>(QStringLiteral("material"));
    r.customMaterial = row.optText(QStringLiteral("customMaterial"));
    r.color = row.enumValue<PoleColor>(QStringLiteral("color"));
    r.customColor = row.optText(QStringLiteral("customColor"));
    r.shape = row.enumOr(QStringLiteral("shape"), PoleShape::round);
    r.customShape = row.optText(QStringLiteral("customShape"));
    r.diameter = row.optReal(QStringLiteral("diameter"));
    r.width = row.optReal(QStringLiteral("width"));
    r.height = row.optReal(QStringLiteral("height"));
    r.fixtureMountingHeight = row.optReal(QStringLiteral("fixtureMountingHeight"));
    r.dimensions = row.optText(QStringLiteral("dimensions"));
    r.isTapered = row.flag(QStringLiteral("isTapered"));
    r.bottomCircumference = row.optText(QStringLiteral("bottomCircumference"));
    r.topCircumference = row.optText(QStringLiteral("topCircumference"));
    r.boltCircle = row.optText(QStringLiteral("boltCircle"));
    r.headsPerPole = row.count(QStringLiteral("headsPerPole"));
    r.headTechnology = row.enumValue<PoleLightTechnology>(QStringLiteral("headTechnology"));
    r.headVoltage = row.enumValue<PoleVoltage>(QStringLiteral("headVoltage"));
    r.customHeadVoltage = row.optText(QStringLiteral("customHeadVoltage"));
    r.headWattage = row.optReal(QStringLiteral("headWattage"));
    r.headColorTemp = row.enumOr(QStringLiteral("headColorTemp"), ColorTemperature::k4000);
    r.customHeadColorTemp = row.optText(QStringLiteral("customHeadColorTemp"));
    r.headFixtureType = row.enumOr(QStringLiteral("headFixtureType"), FixtureType::other);
    r.customHeadFixtureType = row.optText(QStringLiteral("customHeadFixtureType"));
    r.headLampType = row.enumOr(QStringLiteral("headLampType"), LampType::integrated);
    r.customHeadLampType = row.optText(QStringLiteral("customHeadLampType"));
    r.headLampBase = row.enumOr(QStringLiteral("headLampBase"), LampBaseType::other);
    r.customHeadLampBase = row.optText(QStringLiteral("customHeadLampBase"));
    r.headLampsPerFixture = row.countOr(QStringLiteral("headLampsPerFixture"), 1);
    r.customHeadLampsPerFixture = row.optText(QStringLiteral("customHeadLampsPerFixture"));
    r.headControlType = row.enumOr(QStringLiteral("headControlType"), ControlType::photocell);
    r.customHeadControlType = row.optText(QStringLiteral("customHeadControlType"));
    r.headSensors = row.enumList<SensorType>(QStringLiteral("headSensors"));
    r.headConduitType = row.enumOr(QStringLiteral("headConduitType"), ConduitType::other);
    r.customHeadConduitType = row.optText(QStringLiteral("customHeadConduitType"));
    r.headHasEmergency = row.flagOr(QStringLiteral("headHasEmergency"), false);
    r.headFixtureFootprint = row.optText(QStringLiteral("headFixtureFootprint"));
    r.headFixturePartNumber = row.optText(QStringLiteral("headFixturePartNumber"));
    r.headFixturePhotoUrl = row.optText(QStringLiteral("headFixturePhotoUrl"));
    r.poleMountingOptions = row.enumList<PoleMountingOption>(QStringLiteral("poleMountingOptions"));
    r.customPoleMountingOption = row.optText(QStringLiteral("customPoleMountingOption"));
    r.floodsPerPole = row.count(QStringLiteral("floodsPerPole"));
    r.floodTechnology = row.enumValue<PoleLightTechnology>(QStringLiteral("floodTechnology"));
    r.floodVoltage = row.enumValue<PoleVoltage>(QStringLiteral("floodVoltage"));
    r.customFloodVoltage = row.optText(QStringLiteral("customFloodVoltage"));
    r.floodWattage = row.optReal(QStringLiteral("floodWattage"));
    r.floodColorTemp = row.enumOr(QStringLiteral("floodColorTemp"), ColorTemperature::k4000);
    r.customFloodColorTemp = row.optText(QStringLiteral("customFloodColorTemp"));
    r.baseType = row.enumValue<PoleBaseType>(QStringLiteral("baseType"));
    r.customBaseType = row.optText(QStringLiteral("customBaseType"));
    r.baseHeight = row.optReal(QStringLiteral("baseHeight"));
    r.hasCorrosion = row.flag(QStringLiteral("hasCorrosion"));
    r.missingHandholeCover = row.flag(QStringLiteral("missingHandholeCover"));
    r.missingBaseCover = row.flag(QStringLiteral("missingBaseCover"));
    r.hasOtherDamage = row.flagOr(QStringLiteral("hasOtherDamage"), false);
    r.otherDamageDescription = row.optText(QStringLiteral("otherDamageDescription"));
    r.hasPhotocell = row.flag(QStringLiteral("hasPhotocell"));
    r.photocellIndividual = row.flag(QStringLiteral("photocellIndividual"));
    r.quantity = row.count(QStringLiteral("quantity"));
    PhotoRecord::readLocal(r, row, ownColumns());
    return r;
}

QVariantMap Pole::toMap() const
{
    QVariantMap map{
        {QStringLiteral("id"), id},
        {QStringLiteral("areaId"), areaId},
        {QStringLiteral("spaceName"), spaceName},
        {QStringLiteral("material"), enumIndex(material)},
        {QStringLiteral("customMaterial"), localValue(customMaterial)},
        {QStringLiteral("color"), enumIndex(color)},
        {QStringLiteral("customColor"), localValue(customColor)},
        {QStringLiteral("shape"), enumIndex(shape)},
        {QStringLiteral("customShape"), localValue(customShape)},
        {QStringLiteral("diameter"), localValue(diameter)},
        {QStringLiteral("width"), localValue(width)},
        {QStringLiteral("height"), localValue(height)},
        {QStringLiteral("fixtureMountingHeight"), localValue(fixtureMountingHeight)},
        {QStringLiteral("dimensions"), localValue(dimensions)},
        {QStringLiteral("isTapered"), localFlag(isTapered)},
        {QStringLiteral("bottomCircumference"), localValue(bottomCircumference)},
        {QStringLiteral("topCircumference"), localValue(topCircumference)},
        {QStringLiteral("boltCircle"), localValue(boltCircle)},
        {QStringLiteral("headsPerPole"), headsPerPole},
        {QStringLiteral("headTechnology"), enumIndex(headTechnology)},
        {QStringLiteral("headVoltage"), enumIndex(headVoltage)},
        {QStringLiteral("customHeadVoltage"), localValue(customHeadVoltage)},
        {QStringLiteral("headWattage"), localValue(headWattage)},
        {QStringLiteral("headColorTemp"), enumIndex(headColorTemp)},
        {QStringLiteral("customHeadColorTemp"), localValue(customHeadColorTemp)},
        {QStringLiteral("headFixtureType"), enumIndex(headFixtureType)},
        {QStringLiteral("customHeadFixtureType"), localValue(customHeadFixtureType)},
        {QStringLiteral("headLampType"), enumIndex(headLampType)},
        {QStringLiteral("customHeadLampType"), localValue(customHeadLampType)},
        {QStringLiteral("headLampBase"), enumIndex(headLampBase)},
        {QStringLiteral("customHeadLampBase"), localValue(customHeadLampBase)},
        {QStringLiteral("headLampsPerFixture"), headLampsPerFixture},
        {QStringLiteral("customHeadLampsPerFixture"), localValue(customHeadLampsPerFixture)},
        {QStringLiteral("headControlType"), enumIndex(headControlType)},
        {QStringLiteral("customHeadControlType"), localValue(customHeadControlType)},
        {QStringLiteral("headSensors"), joinIndexes(headSensors)},
        {QStringLiteral("headConduitType"), enumIndex(headConduitType)},
        {QStringLiteral("customHeadConduitType"), localValue(customHeadConduitType)},
        {QStringLiteral("headHasEmergency"), localFlag(headHasEmergency)},
        {QStringLiteral("headFixtureFootprint"), localValue(headFixtureFootprint)},
        {QStringLiteral("headFixturePartNumber"), localValue(headFixturePartNumber)},
        {QStringLiteral("headFixturePhotoUrl"), localValue(headFixturePhotoUrl)},
        {QStringLiteral("poleMountingOptions"), joinIndexes(poleMountingOptions)},
        {QStringLiteral("customPoleMountingOption"), localValue(customPoleMountingOption)},
        {QStringLiteral("floodsPerPole"), floodsPerPole},
        {QStringLiteral("floodTechnology"), enumIndex(floodTechnology)},
        {QStringLiteral("floodVoltage"), enumIndex(floodVoltage)},
        {QStringLiteral("customFloodVoltage"), localValue(customFloodVoltage)},
        {QStringLiteral("floodWattage"), localValue(floodWattage)},
        {QStringLiteral("floodColorTemp"), enumIndex(floodColorTemp)},
        {QStringLiteral("customFloodColorTemp"), localValue(customFloodColorTemp)},
        {QStringLiteral("baseType"), enumIndex(baseType)},
        {QStringLiteral("customBaseType"), localValue(customBaseType)},
        {QStringLiteral("baseHeight"), localValue(baseHeight)},
        {QStringLiteral("hasCorrosion"), localFlag(hasCorrosion)},
        {QStringLiteral("missingHandholeCover"), localFlag(missingHandholeCover)},
        {QStringLiteral("missingBaseCover"), localFlag(missingBaseCover)},
        {QStringLiteral("hasOtherDamage"), localFlag(hasOtherDamage)},
        {QStringLiteral("otherDamageDescription"), localValue(otherDamageDescription)},
        {QStringLiteral("hasPhotocell"), localFlag(hasPhotocell)},
        {QStringLiteral("photocellIndividual"), localFlag(photocellIndividual)},
        {QStringLiteral("quantity"), quantity},
    };
    PhotoRecord::writeLocal(map, *this, ownColumns());
    return map;
}

Pole Pole::fromJson(const QJsonObject& json)
{
    const CloudRow row(json);
    Pole r = emptyForRow<Pole>();
    r.id = row.text(QStringLiteral("id"));
    r.areaId = row.text(QStringLiteral("area_id"));
    r.spaceName = row.text(QStringLiteral("space_name"));
    r.material = row.enumOr(QStringLiteral("material"), PoleMaterial::aluminum);
    r.customMaterial = row.optText(QStringLiteral("custom_material"));
    r.color = row.enumOr(QStringLiteral("color"), PoleColor::bronze);
    r.customColor = row.optText(QStringLiteral("custom_color"));
    r.shape = row.enumOr(QStringLiteral("shape"), PoleShape::round);
    r.customShape = row.optText(QStringLiteral("custom_shape"));
    r.diameter = row.optReal(QStringLiteral("diameter"));
    r.width = row.optReal(QStringLiteral("width"));
    r.height = row.optReal(QStringLiteral("height"));
    r.fixtureMountingHeight = row.optReal(QStringLiteral("fixture_mounting_height"));
    r.dimensions = row.optText(QStringLiteral("dimensions"));
    r.isTapered = row.flag(QStringLiteral("is_tapered"));
    r.bottomCircumference = row.optText(QStringLiteral("bottom_circumference"));
    r.topCircumference = row.optText(QStringLiteral("top_circumference"));
    r.boltCircle = row.optText(QStringLiteral("bolt_circle"));
    r.headsPerPole = row.countOr(QStringLiteral("heads_per_pole"), 1);
    r.headTechnology = row.enumOr(QStringLiteral("head_technology"), PoleLightTechnology::led);
    r.headVoltage = row.enumOr(QStringLiteral("head_voltage"), PoleVoltage::v277);
    r.customHeadVoltage = row.optText(QStringLiteral("custom_head_voltage"));
    r.headWattage = row.optReal(QStringLiteral("head_wattage"));
    r.headColorTemp = row.enumOr(QStringLiteral("head_color_temp"), ColorTemperature::k4000);
    r.customHeadColorTemp = row.optText(QStringLiteral("custom_head_color_temp"));
    r.headFixtureType = row.enumOr(QStringLiteral("head_fixture_type"), FixtureType::troffer2x4);
    r.customHeadFixtureType = row.optText(QStringLiteral("custom_head_fixture_type"));
    r.headLampType = row.enumOr(QStringLiteral("head_lamp_type"), LampType::integrated);
    r.customHeadLampType = row.optText(QStringLiteral("custom_head_lamp_type"));
    r.headLampBase = row.enumOr(QStringLiteral("head_lamp_base"), LampBaseType::other);
    r.customHeadLampBase = row.optText(QStringLiteral("custom_head_lamp_base"));
    r.headLampsPerFixture = row.countOr(QStringLiteral("head_lamps_per_fixture"), 1);
    r.customHeadLampsPerFixture = row.optText(QStringLiteral("custom_head_lamps_per_fixture"));
    r.headControlType = row.enumOr(QStringLiteral("head_control_type"), ControlType::photocell);
    r.customHeadControlType = row.optText(QStringLiteral("custom_head_control_type"));
    r.headSensors = parseCloudSensors(row.optText(QStringLiteral("head_sensors")));
    r.headConduitType = row.enumOr(QStringLiteral("head_conduit_type"), ConduitType::other);
    r.customHeadConduitType = row.optText(QStringLiteral("custom_head_conduit_type"));
    r.headHasEmergency = row.flag(QStringLiteral("head_has_emergency"));
    r.headFixtureFootprint = row.optText(QStringLiteral("head_fixture_footprint"));
    r.headFixturePartNumber = row.optText(QStringLiteral("head_fixture_part_number"));
    r.headFixturePhotoUrl = row.photo(QStringLiteral("head_fixture_photo_url"));
    r.poleMountingOptions = parseCloudMountingOptions(row.optText(QStringLiteral("pole_mounting_options")));
    r.customPoleMountingOption = row.optText(QStringLiteral("custom_pole_mounting_option"));
    r.floodsPerPole = row.countOr(QStringLiteral("floods_per_pole"), 0);
    r.floodTechnology = row.enumOr(QStringLiteral("flood_technology"), PoleLightTechnology::led);
    r.floodVoltage = row.enumOr(QStringLiteral("flood_voltage"), PoleVoltage::v277);
    r.customFloodVoltage = row.optText(QStringLiteral("custom_flood_voltage"));
    r.floodWattage = row.optReal(QStringLiteral("flood_wattage"));
    r.floodColorTemp = row.enumOr(QStringLiteral("flood_color_temp"), ColorTemperature::k4000);
    r.customFloodColorTemp = row.optText(QStringLiteral("custom_flood_color_temp"));
    r.baseType = row.enumOr(QStringLiteral("base_type"), PoleBaseType::concreteBase);
    r.customBaseType = row.optText(QStringLiteral("custom_base_type"));
    r.baseHeight = row.optReal(QStringLiteral("base_height"));
    r.hasCorrosion = row.flag(QStringLiteral("has_corrosion"));
    r.missingHandholeCover = row.flag(QStringLiteral("missing_handhole_cover"));
    r.missingBaseCover = row.flag(QStringLiteral("missing_base_cover"));
    r.hasOtherDamage = row.flag(QStringLiteral("has_other_damage"));
    r.otherDamageDescription = row.optText(QStringLiteral("other_damage_description"));
    r.hasPhotocell = row.flag(QStringLiteral("has_photocell"));
    r.photocellIndividual = row.flag(QStringLiteral("photocell_individual"));
    r.quantity = row.countOr(QStringLiteral("quantity"), 1);
    PhotoRecord::readCloud(r, row, ownColumns());
    return r;
}

QJsonObject Pole::toCloudRow(const QString& deviceTag, const QDateTime& syncedAt) const
{
    QJsonObject row{
        {QStringLiteral("id"), id},
        {QStringLiteral("area_id"), areaId},
        {QStringLiteral("space_name"), spaceName},
        {QStringLiteral("material"), enumIndex(material)},
        {QStringLiteral("custom_material"), cloudValue(customMaterial)},
        {QStringLiteral("color"), enumIndex(color)},
        {QStringLiteral("custom_color"), cloudValue(customColor)},
        {QStringLiteral("shape"), enumIndex(shape)},
        {QStringLiteral("custom_shape"), cloudValue(customShape)},
        {QStringLiteral("diameter"), cloudValue(diameter)},
        {QStringLiteral("width"), cloudValue(width)},
        {QStringLiteral("height"), cloudValue(height)},
        {QStringLiteral("fixture_mounting_height"), cloudValue(fixtureMountingHeight)},
        {QStringLiteral("dimensions"), cloudValue(dimensions)},
        {QStringLiteral("is_tapered"), isTapered},
        {QStringLiteral("bottom_circumference"), cloudValue(bottomCircumference)},
        {QStringLiteral("top_circumference"), cloudValue(topCircumference)},
        {QStringLiteral("bolt_circle"), cloudValue(boltCircle)},
        {QStringLiteral("heads_per_pole"), headsPerPole},
        {QStringLiteral("head_technology"), enumIndex(headTechnology)},
        {QStringLiteral("head_voltage"), enumIndex(headVoltage)},
        {QStringLiteral("custom_head_voltage"), cloudValue(customHeadVoltage)},
        {QStringLiteral("head_wattage"), cloudValue(headWattage)},
        {QStringLiteral("head_color_temp"), enumIndex(headColorTemp)},
        {QStringLiteral("custom_head_color_temp"), cloudValue(customHeadColorTemp)},
        {QStringLiteral("head_fixture_type"), enumIndex(headFixtureType)},
        {QStringLiteral("custom_head_fixture_type"), cloudValue(customHeadFixtureType)},
        {QStringLiteral("head_lamp_type"), enumIndex(headLampType)},
        {QStringLiteral("custom_head_lamp_type"), cloudValue(customHeadLampType)},
        {QStringLiteral("head_lamp_base"), enumIndex(headLampBase)},
        {QStringLiteral("custom_head_lamp_base"), cloudValue(customHeadLampBase)},
        {QStringLiteral("head_lamps_per_fixture"), headLampsPerFixture},
        {QStringLiteral("custom_head_lamps_per_fixture"), cloudValue(customHeadLampsPerFixture)},
        {QStringLiteral("head_control_type"), enumIndex(headControlType)},
        {QStringLiteral("custom_head_control_type"), cloudValue(customHeadControlType)},
        {QStringLiteral("head_sensors"), joinIndexes(headSensors)},
        {QStringLiteral("head_conduit_type"), enumIndex(headConduitType)},
        {QStringLiteral("custom_head_conduit_type"), cloudValue(customHeadConduitType)},
        {QStringLiteral("head_has_emergency"), headHasEmergency},
        {QStringLiteral("head_fixture_footprint"), cloudValue(headFixtureFootprint)},
        {QStringLiteral("head_fixture_part_number"), cloudValue(headFixturePartNumber)},
        {QStringLiteral("head_fixture_photo_url"), cloudValue(sanitizePhotoReference(headFixturePhotoUrl))},
        {QStringLiteral("pole_mounting_options"), joinIndexes(poleMountingOptions)},
        {QStringLiteral("custom_pole_mounting_option"), cloudValue(customPoleMountingOption)},
        {QStringLiteral("floods_per_pole"), floodsPerPole},
        {QStringLiteral("flood_technology"), enumIndex(floodTechnology)},
        {QStringLiteral("flood_voltage"), enumIndex(floodVoltage)},
        {QStringLiteral("custom_flood_voltage"), cloudValue(customFloodVoltage)},
        {QStringLiteral("flood_wattage"), cloudValue(floodWattage)},
        {QStringLiteral("flood_color_temp"), enumIndex(floodColorTemp)},
        {QStringLiteral("custom_flood_color_temp"), cloudValue(customFloodColorTemp)},
        {QStringLiteral("base_type"), enumIndex(baseType)},
        {QStringLiteral("custom_base_type"), cloudValue(customBaseType)},
        {QStringLiteral("base_height"), cloudValue(baseHeight)},
        {QStringLiteral("has_corrosion"), hasCorrosion},
        {QStringLiteral("missing_handhole_cover"), missingHandholeCover},
        {QStringLiteral("missing_base_cover"), missingBaseCover},
        {QStringLiteral("has_other_damage"), hasOtherDamage},
        {QStringLiteral("other_damage_description"), cloudValue(otherDamageDescription)},
        {QStringLiteral("has_photocell"), hasPhotocell},
        {QStringLiteral("photocell_individual"), photocellIndividual},
        {QStringLiteral("quantity"), quantity},
    };
    PhotoRecord::writeCloud(row, *this, ownColumns(), deviceTag, syncedAt);
    return row;
}

Pole Pole::copyWith(const std::optional<QDateTime>& newUpdatedAt) const
{
    Pole p = *this;
    p.updatedAt = newUpdatedAt.value_or(QDateTime::currentDateTime());
    return p;
}

Pole Pole::copyAsNew(const std::optional<QString>& newAreaId) const
{
    Pole p = PhotoRecord::copyAsNew(*this, newAreaId, ownColumns());
    p.headFixturePhotoUrl.reset();
    p.headFixturePartNumber.reset();
    // Detach the lists so the copy never shares storage with the original.
    p.headSensors.detach();
    p.poleMountingOptions.detach();
    return p;
}

QString Pole::shortCode() const
{
    QStringList parts{QStringLiteral("P"), enumCode(material)};
    // A height with no whole-feet form in the integer range (not a number, infinite, or beyond 2^63) is
    // left out like a missing one; casting it would be undefined.
    constexpr double integerLimit = 9223372036854775808.0;
    const double feet = height ? std::trunc(*height) : 0.0;
    if (height && std::isfinite(feet) && feet >= -integerLimit && feet < integerLimit)
        parts.append(QString::number(static_cast<long long>(feet)) + QStringLiteral("ft"));
    parts.append(QString::number(headsPerPole) + QLatin1Char('H'));
    parts.append(enumCode(headTechnology));
    return parts.join(QLatin1Char('-'));
}

bool Pole::operator==(const Pole& o) const
{
    const auto fields = [](const Pole& r) {
        return std::tie(r.id, r.areaId, r.spaceName, r.material, r.customMaterial, r.color, r.customColor,
            r.shape, r.customShape, r.diameter, r.width, r.height, r.fixtureMountingHeight, r.dimensions,
            r.isTapered, r.bottomCircumference, r.topCircumference, r.boltCircle, r.headsPerPole,
            r.headTechnology, r.headVoltage, r.customHeadVoltage, r.headWattage, r.headColorTemp,
            r.customHeadColorTemp, r.headFixtureType, r.customHeadFixtureType, r.headLampType,
            r.customHeadLampType, r.headLampBase, r.customHeadLampBase, r.headLampsPerFixture,
            r.customHeadLampsPerFixture, r.headControlType, r.customHeadControlType, r.headSensors,
            r.headConduitType, r.customHeadConduitType, r.headHasEmergency, r.headFixtureFootprint,
            r.headFixturePartNumber, r.headFixturePhotoUrl, r.poleMountingOptions, r.customPoleMountingOption,
            r.floodsPerPole, r.floodTechnology, r.floodVoltage, r.customFloodVoltage, r.floodWattage,
            r.floodColorTemp, r.customFloodColorTemp, r.baseType, r.customBaseType, r.baseHeight,
            r.hasCorrosion, r.missingHandholeCover, r.missingBaseCover, r.hasOtherDamage,
            r.otherDamageDescription, r.hasPhotocell, r.photocellIndividual, r.quantity, r.notes,
            r.polePhotoUrl, r.lampPhotoUrl, r.polePartNumber, r.lampPartNumber, r.photoUrls);
    };
    static_assert(std::tuple_size_v<decltype(fields(o))> == 70 - 2, "every field but the times");
    return fields(*this) == fields(o) && sameTime(createdAt, o.createdAt) && sameTime(updatedAt, o.updatedAt);
}
