#include "model/PoleFlood.h"

#include <tuple>

#include "model/CloudRow.h"
#include "model/LocalRow.h"
#include "model/RowValues.h"

const QStringList& PoleFlood::localColumns()
{
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("poleId"),
        QStringLiteral("technology"), QStringLiteral("voltage"), QStringLiteral("customVoltage"),
        QStringLiteral("wattage"), QStringLiteral("colorTemp"), QStringLiteral("customColorTemp"),
        QStringLiteral("notes"), QStringLiteral("createdAt"), QStringLiteral("updatedAt")};
    return columns;
}

PoleFlood PoleFlood::fromMap(const QVariantMap& map)
{
    return fromRow(LocalRow(map));
}

PoleFlood PoleFlood::fromRow(const LocalRow& row)
{
    PoleFlood r = emptyForRow<PoleFlood>();
    r.id = row.text(QStringLiteral("id"));
    r.poleId = row.text(QStringLiteral("poleId"));
    r.technology = row.enumValue<PoleLightTechnology>(QStringLiteral("technology"));
    r.voltage = row.enumValue<PoleVoltage>(QStringLiteral("voltage"));
    r.customVoltage = row.optText(QStringLiteral("customVoltage"));
    r.wattage = row.optReal(QStringLiteral("wattage"));
    r.colorTemp = row.enumOr(QStringLiteral("colorTemp"), ColorTemperature::k4000);
    r.customColorTemp = row.optText(QStringLiteral("customColorTemp"));
    r.notes = row.optText(QStringLiteral("notes"));
    r.createdAt = row.time(QStringLiteral("createdAt"));
    r.updatedAt = row.time(QStringLiteral("updatedAt"));
    return r;
}

PoleFlood PoleFlood::fromJson(const QJsonObject& json)
{
    const CloudRow row(json);
    PoleFlood r{.id = {}, .createdAt = {}, .updatedAt = {}};
    r.id = row.text(QStringLiteral("id"));
    r.poleId = row.text(QStringLiteral("pole_id"));
    r.technology = row.enumOr(QStringLiteral("technology"), PoleLightTechnology::led);
    r.voltage = row.enumOr(QStringLiteral("voltage"), PoleVoltage::v277);
    r.customVoltage = row.optText(QStringLiteral("custom_voltage"));
    r.wattage = row.optReal(QStringLiteral("wattage"));
    r.colorTemp = row.enumOr(QStringLiteral("color_temp"), ColorTemperature::k4000);
    r.customColorTemp = row.optText(QStringLiteral("custom_color_temp"));
    r.notes = row.optText(QStringLiteral("notes"));
    r.createdAt = row.time(QStringLiteral("created_at"));
    r.updatedAt = row.time(QStringLiteral("updated_at"));
    return r;
}

QVariantMap PoleFlood::toMap() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("poleId"), poleId},
        {QStringLiteral("technology"), enumIndex(technology)},
        {QStringLiteral("voltage"), enumIndex(voltage)},
        {QStringLiteral("customVoltage"), localValue(customVoltage)},
        {QStringLiteral("wattage"), localValue(wattage)},
        {QStringLiteral("colorTemp"), enumIndex(colorTemp)},
        {QStringLiteral("customColorTemp"), localValue(customColorTemp)},
        {QStringLiteral("notes"), localValue(notes)},
        {QStringLiteral("createdAt"), localTime(createdAt)},
        {QStringLiteral("updatedAt"), localTime(updatedAt)},
    };
}

QJsonObject PoleFlood::toCloudRow(const QString& deviceTag) const
{
    QJsonObject row{
        {QStringLiteral("id"), id},
        {QStringLiteral("pole_id"), poleId},
        {QStringLiteral("technology"), enumIndex(technology)},
        {QStringLiteral("voltage"), enumIndex(voltage)},
        {QStringLiteral("custom_voltage"), cloudValue(customVoltage)},
        {QStringLiteral("wattage"), cloudValue(wattage)},
        {QStringLiteral("color_temp"), enumIndex(colorTemp)},
        {QStringLiteral("custom_color_temp"), cloudValue(customColorTemp)},
        {QStringLiteral("notes"), cloudValue(notes)},
        {QStringLiteral("created_at"), cloudTime(createdAt.toUTC())},
        {QStringLiteral("updated_at"), cloudTime(updatedAt.toUTC())},
    };
    row.insert(QStringLiteral("device_id"), deviceTag);
    return row;
}

PoleFlood PoleFlood::copyWith(const std::optional<QDateTime>& newUpdatedAt) const
{
    PoleFlood f = *this;
    f.updatedAt = newUpdatedAt.value_or(QDateTime::currentDateTime());
    return f;
}

bool PoleFlood::operator==(const PoleFlood& o) const
{
    const auto fields = [](const PoleFlood& r) {
        return std::tie(r.id, r.poleId, r.technology, r.voltage, r.customVoltage, r.wattage, r.colorTemp,
            r.customColorTemp, r.notes);
    };
    static_assert(std::tuple_size_v<decltype(fields(o))> == 11 - 2, "every field but the times");
    return fields(*this) == fields(o) && sameTime(createdAt, o.createdAt) && sameTime(updatedAt, o.updatedAt);
}
