#include "model/Area.h"

#include <tuple>

#include "model/CloudRow.h"
#include "model/LocalRow.h"
#include "model/PhotoReferences.h"
#include "model/RowValues.h"

namespace {

// Earlier versions joined an area's photo lists with ",", every other list with "|".
const QChar areaPhotoSeparator = QLatin1Char(',');
const QString noValue = QStringLiteral("\u2014");

template <class E> QString panelLabel(const std::optional<E>& value, const std::optional<QString>& custom)
{
    if (!value)
        return noValue;
    if (*value == E::other)
        return custom.value_or(enumLabel(*value));
    return enumLabel(*value);
}

} // namespace

const QStringList& Area::localColumns()
{
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("projectId"),
        QStringLiteral("name"), QStringLiteral("areaType"), QStringLiteral("floor"),
        QStringLiteral("description"), QStringLiteral("createdAt"), QStringLiteral("updatedAt"),
        QStringLiteral("panelVoltage"), QStringLiteral("customPanelVoltage"), QStringLiteral("panelAmperage"),
        QStringLiteral("customPanelAmperage"), QStringLiteral("panelPhase"),
        QStringLiteral("hasSurgeProtection"), QStringLiteral("breakers"), QStringLiteral("panelIsInterior"),
        QStringLiteral("panelNotes"), QStringLiteral("panelPhotoUrls"), QStringLiteral("photoUrls")};
    return columns;
}

Area Area::fromMap(const QVariantMap& map)
{
    return fromRow(LocalRow(map));
}

Area Area::fromRow(const LocalRow& row)
{
    Area a = emptyForRow<Area>();
    a.id = row.text(QStringLiteral("id"));
    a.projectId = row.text(QStringLiteral("projectId"));
    a.name = row.text(QStringLiteral("name"));
    a.areaType = row.enumOr(QStringLiteral("areaType"), AreaType::interior);
    a.floor = row.optText(QStringLiteral("floor"));
    a.description = row.optText(QStringLiteral("description"));
    a.createdAt = row.time(QStringLiteral("createdAt"));
    a.updatedAt = row.time(QStringLiteral("updatedAt"));
    a.panelVoltage = row.optEnum<PanelVoltage>(QStringLiteral("panelVoltage"));
    a.customPanelVoltage = row.optText(QStringLiteral("customPanelVoltage"));
    a.panelAmperage = row.optEnum<PanelAmperage>(QStringLiteral("panelAmperage"));
    a.customPanelAmperage = row.optText(QStringLiteral("customPanelAmperage"));
    a.panelPhase = row.optEnum<PanelPhase>(QStringLiteral("panelPhase"));
    a.hasSurgeProtection = row.flagOr(QStringLiteral("hasSurgeProtection"), false);
    a.breakers = row.optText(QStringLiteral("breakers"));
    a.panelIsInterior = row.flagOr(QStringLiteral("panelIsInterior"), true);
    a.panelNotes = row.optText(QStringLiteral("panelNotes"));
    a.panelPhotoUrls = row.photoList(QStringLiteral("panelPhotoUrls"), areaPhotoSeparator);
    a.photoUrls = row.photoList(QStringLiteral("photoUrls"), areaPhotoSeparator);
    return a;
}

QVariantMap Area::toMap() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("projectId"), projectId},
        {QStringLiteral("name"), name},
        {QStringLiteral("areaType"), enumIndex(areaType)},
        {QStringLiteral("floor"), localValue(floor)},
        {QStringLiteral("description"), localValue(description)},
        {QStringLiteral("createdAt"), localTime(createdAt)},
        {QStringLiteral("updatedAt"), localTime(updatedAt)},
        {QStringLiteral("panelVoltage"), localIndex(panelVoltage)},
        {QStringLiteral("customPanelVoltage"), localValue(customPanelVoltage)},
        {QStringLiteral("panelAmperage"), localIndex(panelAmperage)},
        {QStringLiteral("customPanelAmperage"), localValue(customPanelAmperage)},
        {QStringLiteral("panelPhase"), localIndex(panelPhase)},
        {QStringLiteral("hasSurgeProtection"), localFlag(hasSurgeProtection)},
        {QStringLiteral("breakers"), localValue(breakers)},
        {QStringLiteral("panelIsInterior"), localFlag(panelIsInterior)},
        {QStringLiteral("panelNotes"), localValue(panelNotes)},
        {QStringLiteral("panelPhotoUrls"), encodeLocalPhotoList(panelPhotoUrls)},
        {QStringLiteral("photoUrls"), encodeLocalPhotoList(photoUrls)},
    };
}

Area Area::fromJson(const QJsonObject& json)
{
    const CloudRow row(json);
    Area a;
    a.id = row.text(QStringLiteral("id"));
    a.projectId = row.text(QStringLiteral("project_id"));
    a.name = row.text(QStringLiteral("name"));
    a.areaType = row.enumOr(QStringLiteral("area_type"), AreaType::interior);
    a.floor = row.optText(QStringLiteral("floor"));
    a.description = row.optText(QStringLiteral("description"));
    a.createdAt = row.time(QStringLiteral("created_at"));
    a.updatedAt = row.time(QStringLiteral("updated_at"));
    a.panelVoltage = row.optEnum<PanelVoltage>(QStringLiteral("panel_voltage"));
    a.customPanelVoltage = row.optText(QStringLiteral("custom_panel_voltage"));
    a.panelAmperage = row.optEnum<PanelAmperage>(QStringLiteral("panel_amperage"));
    a.customPanelAmperage = row.optText(QStringLiteral("custom_panel_amperage"));
    a.panelPhase = row.optEnum<PanelPhase>(QStringLiteral("panel_phase"));
    a.hasSurgeProtection = row.flag(QStringLiteral("has_surge_protection"));
    a.breakers = row.optText(QStringLiteral("breakers"));
    // Read the other way round: only an explicit false or 0 moves the panel outside.
    const QJsonValue interior = json.value(QStringLiteral("panel_is_interior"));
    a.panelIsInterior
        = !((interior.isBool() && !interior.toBool()) || (interior.isDouble() && interior.toDouble() == 0.0));
    a.panelNotes = row.optText(QStringLiteral("panel_notes"));
    a.panelPhotoUrls = row.photoList(QStringLiteral("panel_photo_urls"));
    a.photoUrls = row.photoList(QStringLiteral("photo_urls"));
    return a;
}

QJsonObject Area::toCloudRow(const QString& deviceTag, const QDateTime& syncedAt) const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("project_id"), projectId},
        {QStringLiteral("device_id"), deviceTag},
        {QStringLiteral("name"), name},
        {QStringLiteral("area_type"), enumIndex(areaType)},
        {QStringLiteral("floor"), cloudValue(floor)},
        {QStringLiteral("description"), cloudValue(description)},
        {QStringLiteral("panel_voltage"), cloudIndex(panelVoltage)},
        {QStringLiteral("custom_panel_voltage"), cloudValue(customPanelVoltage)},
        {QStringLiteral("panel_amperage"), cloudIndex(panelAmperage)},
        {QStringLiteral("custom_panel_amperage"), cloudValue(customPanelAmperage)},
        {QStringLiteral("panel_phase"), cloudIndex(panelPhase)},
        {QStringLiteral("has_surge_protection"), hasSurgeProtection},
        {QStringLiteral("breakers"), cloudValue(breakers)},
        {QStringLiteral("panel_is_interior"), panelIsInterior},
        {QStringLiteral("panel_notes"), cloudValue(panelNotes)},
        {QStringLiteral("panel_photo_urls"),
            sanitizePhotoReferences(panelPhotoUrls).join(photoListSeparator)},
        {QStringLiteral("photo_urls"), sanitizePhotoReferences(photoUrls).join(photoListSeparator)},
        {QStringLiteral("created_at"), cloudTime(createdAt)},
        {QStringLiteral("updated_at"), cloudTime(updatedAt)},
        {QStringLiteral("synced_at"), cloudTime(syncedAt)},
    };
}

Area Area::copyWith(const AreaChanges& c) const
{
    Area a = *this;
    a.name = c.name.value_or(name);
    a.areaType = c.areaType.value_or(areaType);
    a.floor = c.floor.applyTo(floor);
    a.description = c.description.applyTo(description);
    a.panelVoltage = c.panelVoltage.applyTo(panelVoltage);
    a.customPanelVoltage = c.customPanelVoltage.applyTo(customPanelVoltage);
    a.panelAmperage = c.panelAmperage.applyTo(panelAmperage);
    a.customPanelAmperage = c.customPanelAmperage.applyTo(customPanelAmperage);
    a.panelPhase = c.panelPhase.applyTo(panelPhase);
    a.hasSurgeProtection = c.hasSurgeProtection.value_or(hasSurgeProtection);
    a.breakers = c.breakers.applyTo(breakers);
    a.panelIsInterior = c.panelIsInterior.value_or(panelIsInterior);
    a.panelNotes = c.panelNotes.applyTo(panelNotes);
    a.panelPhotoUrls = c.panelPhotoUrls.value_or(panelPhotoUrls);
    a.updatedAt = QDateTime::currentDateTime();
    return a;
}

QString Area::panelVoltageLabel() const
{
    return panelLabel(panelVoltage, customPanelVoltage);
}

QString Area::panelAmperageLabel() const
{
    return panelLabel(panelAmperage, customPanelAmperage);
}

QString Area::panelPhaseLabel() const
{
    return panelPhase ? enumLabel(*panelPhase) : noValue;
}

bool Area::operator==(const Area& o) const
{
    const auto fields = [](const Area& a) {
        return std::tie(a.id, a.projectId, a.name, a.areaType, a.floor, a.description, a.panelVoltage,
            a.customPanelVoltage, a.panelAmperage, a.customPanelAmperage, a.panelPhase, a.hasSurgeProtection,
            a.breakers, a.panelIsInterior, a.panelNotes, a.panelPhotoUrls, a.photoUrls);
    };
    static_assert(std::tuple_size_v<decltype(fields(o))> == 19 - 2, "every field but the times");
    return fields(*this) == fields(o) && sameTime(createdAt, o.createdAt) && sameTime(updatedAt, o.updatedAt);
}
