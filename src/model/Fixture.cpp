#include "model/Fixture.h"

#include <tuple>

#include "model/CloudRow.h"
#include "model/EnumLists.h"
#include "model/LocalRow.h"
#include "model/PhotoRecord.h"
#include "model/PhotoReferences.h"
#include "model/RowValues.h"

namespace {

const PhotoRecord::Columns<Fixture>& ownColumns()
{
    static const PhotoRecord::Columns<Fixture> columns{&Fixture::fixturePhotoUrl, &Fixture::fixturePartNumber,
        QStringLiteral("fixturePhotoUrl"), QStringLiteral("fixturePartNumber"),
        QStringLiteral("fixture_photo_url"), QStringLiteral("fixture_part_number")};
    return columns;
}

} // namespace

const QStringList& Fixture::localColumns()
{
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("areaId"), QStringLiteral("poleId"),
        QStringLiteral("roomName"), QStringLiteral("fixtureType"), QStringLiteral("customFixtureType"),
        QStringLiteral("quantity"), QStringLiteral("stripLightLength"),
        QStringLiteral("customStripLightLength"), QStringLiteral("diameter"),
        QStringLiteral("canOrientation"), QStringLiteral("lampTechnology"),
        QStringLiteral("customLampTechnology"), QStringLiteral("lampType"), QStringLiteral("customLampType"),
        QStringLiteral("lampBaseType"), QStringLiteral("customBaseType"), QStringLiteral("lampsPerFixture"),
        QStringLiteral("customLampsPerFixture"), QStringLiteral("colorTemperature"),
        QStringLiteral("customColorTemp"), QStringLiteral("wattage"), QStringLiteral("mountingType"),
        QStringLiteral("customMountingType"), QStringLiteral("mountingSurface"),
        QStringLiteral("customMountingSurface"), QStringLiteral("mountingHeight"),
        QStringLiteral("fixtureFootprint"), QStringLiteral("controlType"),
        QStringLiteral("customControlType"), QStringLiteral("sensors"), QStringLiteral("hasEmergency"),
        QStringLiteral("voltage"), QStringLiteral("customVoltage"), QStringLiteral("conduitType"),
        QStringLiteral("trofferSubtypes"), QStringLiteral("customTrofferSubtype"), QStringLiteral("notes"),
        QStringLiteral("fixturePhotoUrl"), QStringLiteral("lampPhotoUrl"),
        QStringLiteral("fixturePartNumber"), QStringLiteral("lampPartNumber"), QStringLiteral("photoUrls"),
        QStringLiteral("createdAt"), QStringLiteral("updatedAt")};
    return columns;
}

Fixture Fixture::fromMap(const QVariantMap& map)
{
    return fromRow(LocalRow(map));
}

Fixture Fixture::fromRow(const LocalRow& row)
{
    Fixture r = emptyForRow<Fixture>();
    r.id = row.text(QStringLiteral("id"));
    r.areaId = row.text(QStringLiteral("areaId"));
    r.poleId = row.optText(QStringLiteral("poleId"));
    r.roomName = row.text(QStringLiteral("roomName"));
    r.fixtureType = row.enumValue<FixtureType>(QStringLiteral("fixtureType"));
    r.customFixtureType = row.optText(QStringLiteral("customFixtureType"));
    r.quantity = row.count(QStringLiteral("quantity"));
    r.stripLightLength = row.optEnum<StripLightLength>(QStringLiteral("stripLightLength"));
    r.customStripLightLength = row.optReal(QStringLiteral("customStripLightLength"));
    r.diameter = row.optText(QStringLiteral("diameter"));
    r.canOrientation = row.optEnum<CanOrientation>(QStringLiteral("canOrientation"));
    r.lampTechnology = row.enumValue<LampTechnology>(QStringLiteral("lampTechnology"));
    r.customLampTechnology = row.optText(QStringLiteral("customLampTechnology"));
    r.lampType = row.enumValue<LampType>(QStringLiteral("lampType"));
    r.customLampType = row.optText(QStringLiteral("customLampType"));
    r.lampBaseType = row.enumValue<LampBaseType>(QStringLiteral("lampBaseType"));
    r.customBaseType = row.optText(QStringLiteral("customBaseType"));
    r.lampsPerFixture = row.count(QStringLiteral("lampsPerFixture"));
    r.customLampsPerFixture = row.optText(QStringLiteral("customLampsPerFixture"));
    r.colorTemperature = row.enumValue<ColorTemperature>(QStringLiteral("colorTemperature"));
    r.customColorTemp = row.optText(QStringLiteral("customColorTemp"));
    r.wattage = row.optReal(QStringLiteral("wattage"));
    r.mountingType = row.enumValue<MountingType>(QStringLiteral("mountingType"));
    r.customMountingType = row.optText(QStringLiteral("customMountingType"));
    r.mountingSurface = row.enumValue<MountingSurface>(QStringLiteral("mountingSurface"));
    r.customMountingSurface = row.optText(QStringLiteral("customMountingSurface"));
    r.mountingHeight = row.optReal(QStringLiteral("mountingHeight"));
    r.fixtureFootprint = row.optText(QStringLiteral("fixtureFootprint"));
    r.controlType = row.enumValue<ControlType>(QStringLiteral("controlType"));
    r.customControlType = row.optText(QStringLiteral("customControlType"));
    r.sensors = row.enumList<SensorType>(QStringLiteral("sensors"));
    r.hasEmergency = row.flag(QStringLiteral("hasEmergency"));
    r.voltage = row.enumValue<Voltage>(QStringLiteral("voltage"));
    r.customVoltage = row.optText(QStringLiteral("customVoltage"));
    r.conduitType = row.enumValue<ConduitType>(QStringLiteral("conduitType"));
    r.trofferSubtypes = row.enumList<TrofferSubtype>(QStringLiteral("trofferSubtypes"));
    r.customTrofferSubtype = row.optText(QStringLiteral("customTrofferSubtype"));
    PhotoRecord::readLocal(r, row, ownColumns());
    return r;
}

QVariantMap Fixture::toMap() const
{
    QVariantMap map{
        {QStringLiteral("id"), id},
        {QStringLiteral("areaId"), areaId},
        {QStringLiteral("poleId"), localValue(poleId)},
        {QStringLiteral("roomName"), roomName},
        {QStringLiteral("fixtureType"), enumIndex(fixtureType)},
        {QStringLiteral("customFixtureType"), localValue(customFixtureType)},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("stripLightLength"), localIndex(stripLightLength)},
        {QStringLiteral("customStripLightLength"), localValue(customStripLightLength)},
        {QStringLiteral("diameter"), localValue(diameter)},
        {QStringLiteral("canOrientation"), localIndex(canOrientation)},
        {QStringLiteral("lampTechnology"), enumIndex(lampTechnology)},
        {QStringLiteral("customLampTechnology"), localValue(customLampTechnology)},
        {QStringLiteral("lampType"), enumIndex(lampType)},
        {QStringLiteral("customLampType"), localValue(customLampType)},
        {QStringLiteral("lampBaseType"), enumIndex(lampBaseType)},
        {QStringLiteral("customBaseType"), localValue(customBaseType)},
        {QStringLiteral("lampsPerFixture"), lampsPerFixture},
        {QStringLiteral("customLampsPerFixture"), localValue(customLampsPerFixture)},
        {QStringLiteral("colorTemperature"), enumIndex(colorTemperature)},
        {QStringLiteral("customColorTemp"), localValue(customColorTemp)},
        {QStringLiteral("wattage"), localValue(wattage)},
        {QStringLiteral("mountingType"), enumIndex(mountingType)},
        {QStringLiteral("customMountingType"), localValue(customMountingType)},
        {QStringLiteral("mountingSurface"), enumIndex(mountingSurface)},
        {QStringLiteral("customMountingSurface"), localValue(customMountingSurface)},
        {QStringLiteral("mountingHeight"), localValue(mountingHeight)},
        {QStringLiteral("fixtureFootprint"), localValue(fixtureFootprint)},
        {QStringLiteral("controlType"), enumIndex(controlType)},
        {QStringLiteral("customControlType"), localValue(customControlType)},
        {QStringLiteral("sensors"), joinIndexes(sensors)},
        {QStringLiteral("hasEmergency"), localFlag(hasEmergency)},
        {QStringLiteral("voltage"), enumIndex(voltage)},
        {QStringLiteral("customVoltage"), localValue(customVoltage)},
        {QStringLiteral("conduitType"), enumIndex(conduitType)},
        {QStringLiteral("trofferSubtypes"), joinIndexes(trofferSubtypes)},
        {QStringLiteral("customTrofferSubtype"), localValue(customTrofferSubtype)},
    };
    PhotoRecord::writeLocal(map, *this, ownColumns());
    return map;
}

Fixture Fixture::fromJson(const QJsonObject& json)
{
    const CloudRow row(json);
    Fixture r = emptyForRow<Fixture>();
    r.id = row.text(QStringLiteral("id"));
    r.areaId = row.text(QStringLiteral("area_id"));
    r.poleId = row.optText(QStringLiteral("pole_id"));
    r.roomName = row.text(QStringLiteral("room_name"));
    r.fixtureType = row.enumOr(QStringLiteral("fixture_type"), FixtureType::troffer2x4);
    r.customFixtureType = row.optText(QStringLiteral("custom_fixture_type"));
    r.quantity = row.countOr(QStringLiteral("quantity"), 1);
    r.stripLightLength = row.optEnum<StripLightLength>(QStringLiteral("strip_light_length"));
    r.customStripLightLength = row.optReal(QStringLiteral("custom_strip_light_length"));
    r.diameter = row.optText(QStringLiteral("diameter"));
    r.canOrientation = row.optEnum<CanOrientation>(QStringLiteral("can_orientation"));
    r.lampTechnology = row.enumOr(QStringLiteral("lamp_technology"), LampTechnology::led);
    r.customLampTechnology = row.optText(QStringLiteral("custom_lamp_technology"));
    r.lampType = row.enumOr(QStringLiteral("lamp_type"), LampType::integrated);
    r.customLampType = row.optText(QStringLiteral("custom_lamp_type"));
    r.lampBaseType = row.enumOr(QStringLiteral("lamp_base_type"), LampBaseType::biPin);
    r.customBaseType = row.optText(QStringLiteral("custom_base_type"));
    r.lampsPerFixture = row.countOr(QStringLiteral("lamps_per_fixture"), 1);
    r.customLampsPerFixture = row.optText(QStringLiteral("custom_lamps_per_fixture"));
    r.colorTemperature = row.enumOr(QStringLiteral("color_temperature"), ColorTemperature::k4000);
    r.customColorTemp = row.optText(QStringLiteral("custom_color_temp"));
    r.wattage = row.optReal(QStringLiteral("wattage"));
    r.mountingType = row.enumOr(QStringLiteral("mounting_type"), MountingType::ceiling);
    r.customMountingType = row.optText(QStringLiteral("custom_mounting_type"));
    r.mountingSurface = row.enumOr(QStringLiteral("mounting_surface"), MountingSurface::dropCeiling);
    r.customMountingSurface = row.optText(QStringLiteral("custom_mounting_surface"));
    r.mountingHeight = row.optReal(QStringLiteral("mounting_height"));
    r.fixtureFootprint = row.optText(QStringLiteral("fixture_footprint"));
    r.controlType = row.enumOr(QStringLiteral("control_type"), ControlType::wallSwitch);
    r.customControlType = row.optText(QStringLiteral("custom_control_type"));
    r.sensors = parseCloudSensors(row.optText(QStringLiteral("sensors")));
    r.hasEmergency = row.flag(QStringLiteral("has_emergency"));
    r.voltage = row.enumOr(QStringLiteral("voltage"), Voltage::v120);
    r.customVoltage = row.optText(QStringLiteral("custom_voltage"));
    r.conduitType = row.enumOr(QStringLiteral("conduit_type"), ConduitType::other);
    r.trofferSubtypes = parseCloudTrofferSubtypes(row.optText(QStringLiteral("troffer_subtypes")));
    r.customTrofferSubtype = row.optText(QStringLiteral("custom_troffer_subtype"));
    PhotoRecord::readCloud(r, row, ownColumns());
    return r;
}

QJsonObject Fixture::toCloudRow(const QString& deviceTag, const QDateTime& syncedAt) const
{
    QJsonObject row{
        {QStringLiteral("id"), id},
        {QStringLiteral("area_id"), areaId},
        {QStringLiteral("pole_id"), cloudValue(poleId)},
        {QStringLiteral("room_name"), roomName},
        {QStringLiteral("fixture_type"), enumIndex(fixtureType)},
        {QStringLiteral("custom_fixture_type"), cloudValue(customFixtureType)},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("strip_light_length"), cloudIndex(stripLightLength)},
        {QStringLiteral("custom_strip_light_length"), cloudValue(customStripLightLength)},
        {QStringLiteral("diameter"), cloudValue(diameter)},
        {QStringLiteral("can_orientation"), cloudIndex(canOrientation)},
        {QStringLiteral("lamp_technology"), enumIndex(lampTechnology)},
        {QStringLiteral("custom_lamp_technology"), cloudValue(customLampTechnology)},
        {QStringLiteral("lamp_type"), enumIndex(lampType)},
        {QStringLiteral("custom_lamp_type"), cloudValue(customLampType)},
        {QStringLiteral("lamp_base_type"), enumIndex(lampBaseType)},
        {QStringLiteral("custom_base_type"), cloudValue(customBaseType)},
        {QStringLiteral("lamps_per_fixture"), lampsPerFixture},
        {QStringLiteral("custom_lamps_per_fixture"), cloudValue(customLampsPerFixture)},
        {QStringLiteral("color_temperature"), enumIndex(colorTemperature)},
        {QStringLiteral("custom_color_temp"), cloudValue(customColorTemp)},
        {QStringLiteral("wattage"), cloudValue(wattage)},
        {QStringLiteral("mounting_type"), enumIndex(mountingType)},
        {QStringLiteral("custom_mounting_type"), cloudValue(customMountingType)},
        {QStringLiteral("mounting_surface"), enumIndex(mountingSurface)},
        {QStringLiteral("custom_mounting_surface"), cloudValue(customMountingSurface)},
        {QStringLiteral("mounting_height"), cloudValue(mountingHeight)},
        {QStringLiteral("fixture_footprint"), cloudValue(fixtureFootprint)},
        {QStringLiteral("control_type"), enumIndex(controlType)},
        {QStringLiteral("custom_control_type"), cloudValue(customControlType)},
        {QStringLiteral("sensors"), joinIndexes(sensors)},
        {QStringLiteral("has_emergency"), hasEmergency},
        {QStringLiteral("voltage"), enumIndex(voltage)},
        {QStringLiteral("custom_voltage"), cloudValue(customVoltage)},
        {QStringLiteral("conduit_type"), enumIndex(conduitType)},
        {QStringLiteral("troffer_subtypes"), joinIndexes(trofferSubtypes)},
        {QStringLiteral("custom_troffer_subtype"), cloudValue(customTrofferSubtype)},
    };
    PhotoRecord::writeCloud(row, *this, ownColumns(), deviceTag, syncedAt);
    return row;
}

Fixture Fixture::copyWith(const std::optional<QDateTime>& newUpdatedAt,
    const std::optional<QString>& newPoleId, bool clearPoleId) const
{
    Fixture f = *this;
    f.updatedAt = newUpdatedAt.value_or(QDateTime::currentDateTime());
    if (clearPoleId)
        f.poleId.reset();
    else if (newPoleId)
        f.poleId = newPoleId;
    return f;
}

Fixture Fixture::copyAsNew(const std::optional<QString>& newAreaId) const
{
    Fixture f = PhotoRecord::copyAsNew(*this, newAreaId, ownColumns());
    f.poleId.reset();
    // Detach the lists so the copy never shares storage with the original.
    f.sensors.detach();
    f.trofferSubtypes.detach();
    return f;
}

QString Fixture::shortCode() const
{
    return QStringList{enumCode(lampTechnology), enumCode(fixtureType),
        QString::number(lampsPerFixture) + QLatin1Char('L'), enumCode(colorTemperature)}
        .join(QLatin1Char('-'));
}

QString Fixture::displayTitle() const
{
    const QString type = fixtureType == FixtureType::other
        ? customFixtureType.value_or(QStringLiteral("Custom"))
        : fixtureTypeLabel(fixtureType);
    return type + QLatin1Char(' ') + lampTechnologyLabel(lampTechnology) + QLatin1Char(' ')
        + QString::number(lampsPerFixture) + QStringLiteral("L ") + colorTemperatureLabel(colorTemperature);
}

bool Fixture::operator==(const Fixture& o) const
{
    const auto fields = [](const Fixture& r) {
        return std::tie(r.id, r.areaId, r.poleId, r.roomName, r.fixtureType, r.customFixtureType, r.quantity,
            r.stripLightLength, r.customStripLightLength, r.diameter, r.canOrientation, r.lampTechnology,
            r.customLampTechnology, r.lampType, r.customLampType, r.lampBaseType, r.customBaseType,
            r.lampsPerFixture, r.customLampsPerFixture, r.colorTemperature, r.customColorTemp, r.wattage,
            r.mountingType, r.customMountingType, r.mountingSurface, r.customMountingSurface,
            r.mountingHeight, r.fixtureFootprint, r.controlType, r.customControlType, r.sensors,
            r.hasEmergency, r.voltage, r.customVoltage, r.conduitType, r.trofferSubtypes,
            r.customTrofferSubtype, r.notes, r.fixturePhotoUrl, r.lampPhotoUrl, r.fixturePartNumber,
            r.lampPartNumber, r.photoUrls);
    };
    static_assert(std::tuple_size_v<decltype(fields(o))> == 45 - 2, "every field but the times");
    return fields(*this) == fields(o) && sameTime(createdAt, o.createdAt) && sameTime(updatedAt, o.updatedAt);
}
