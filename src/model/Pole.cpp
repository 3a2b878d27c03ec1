/*
 * Converts poles between local rows, cloud rows and the struct, makes copies of them and builds
 * their short code. The row conversions and the comparison are handed to RecordFields<Pole>, so a
 * change to how a column is read or written belongs there and not here. What remains here is what
 * concerns a pole as a whole: the device and sync stamps, the copies and the code text.
 */
#include "model/Pole.h"

#include <cmath>

#include "model/CloudRow.h"
#include "model/LocalRow.h"
#include "model/PhotoRecord.h"
#include "model/RecordFields.h"
#include "model/RowValues.h"

const QStringList& Pole::localColumns()
{
    return RecordFields<Pole>::localColumns();
}

Pole Pole::fromMap(const QVariantMap& map)
{
    return fromRow(LocalRow(map));
}

Pole Pole::fromRow(const LocalRow& row)
{
    return RecordFields<Pole>::fromLocal(row);
}

QVariantMap Pole::toMap() const
{
    return RecordFields<Pole>::toLocal(*this);
}

Pole Pole::fromJson(const QJsonObject& json)
{
    return RecordFields<Pole>::fromCloud(CloudRow(json));
}

QJsonObject Pole::toCloudRow(const QString& deviceTag, const QDateTime& syncedAt) const
{
    QJsonObject row = RecordFields<Pole>::toCloud(*this);
    // Inserted after the table's fields, so these two values replace any already in the row under
    // the same keys.
    row.insert(QStringLiteral("device_id"), deviceTag);
    row.insert(QStringLiteral("synced_at"), cloudTime(syncedAt));
    return row;
}

Pole Pole::copyWith(const std::optional<QDateTime>& newUpdatedAt) const
{
    // The id stays, so the result is still the same pole; copyAsNew is the one that gives a new
    // identity.
    Pole p = *this;
    p.updatedAt = newUpdatedAt.value_or(QDateTime::currentDateTime());
    return p;
}

Pole Pole::copyAsNew(const std::optional<QString>& newAreaId) const
{
    Pole p = PhotoRecord::copyAsNew(*this, newAreaId, &Pole::polePhotoUrl, &Pole::polePartNumber);
    // The shared copy clears only the pair passed to it and the lamp's, so the head fixture's
    // photo and part number are cleared here.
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
    // The upper bound is exclusive because 2^63 itself does not fit in a long long, while -2^63
    // does. Truncation drops the fraction, so a steel pole of 30.75 feet with one metal halide
    // head gives "P-STL-30ft-1H-MH".
    if (height && std::isfinite(feet) && feet >= -integerLimit && feet < integerLimit)
        parts.append(QString::number(static_cast<long long>(feet)) + QStringLiteral("ft"));
    parts.append(QString::number(headsPerPole) + QLatin1Char('H'));
    parts.append(enumCode(headTechnology));
    return parts.join(QLatin1Char('-'));
}

bool Pole::operator==(const Pole& o) const
{
    return RecordFields<Pole>::equal(*this, o);
}
