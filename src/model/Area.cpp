/*
 * Converts an area to and from its local and cloud rows, makes edited copies and words the panel
 * labels. Both row forms, the column list and equality go through RecordFields<Area>, while
 * copyWith names its fields by hand, so a new editable field needs its own line there.
 */
#include "model/Area.h"

#include "model/CloudRow.h"
#include "model/LocalRow.h"
#include "model/RecordFields.h"
#include "model/RowValues.h"

namespace {

const QString noValue = QStringLiteral("\u2014");

// The custom text counts only for `other`: v240 with the custom text "208V" still reads "240V",
// whereas `other` with it reads "208V". E must have an `other` value, which PanelPhase lacks.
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
    return RecordFields<Area>::localColumns();
}

Area Area::fromMap(const QVariantMap& map)
{
    return fromRow(LocalRow(map));
}

Area Area::fromRow(const LocalRow& row)
{
    return RecordFields<Area>::fromLocal(row);
}

QVariantMap Area::toMap() const
{
    return RecordFields<Area>::toLocal(*this);
}

Area Area::fromJson(const QJsonObject& json)
{
    return RecordFields<Area>::fromCloud(CloudRow(json));
}

QJsonObject Area::toCloudRow(const QString& deviceTag, const QDateTime& syncedAt) const
{
    // The area holds neither a device tag nor a sync time, so both are added from the arguments.
    QJsonObject row = RecordFields<Area>::toCloud(*this);
    row.insert(QStringLiteral("device_id"), deviceTag);
    row.insert(QStringLiteral("synced_at"), cloudTime(syncedAt));
    return row;
}

Area Area::copyWith(const AreaChanges& c) const
{
    Area a = *this;
    // An absent change keeps the old value; an empty name is a present one and replaces it.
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
    // Set even when `c` changes nothing.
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
    return RecordFields<Area>::equal(*this, o);
}
