/*
 * Keeps a Fixture convertible between its local row, its cloud row and its in-memory form.
 * Reading, writing and comparing all go through RecordFields<Fixture>, so this code adds only what
 * that field list does not cover: the two sync columns, the copy rules and the composed display
 * texts.
 */
#include "model/Fixture.h"

#include "model/CloudRow.h"
#include "model/LocalRow.h"
#include "model/PhotoRecord.h"
#include "model/RecordFields.h"
#include "model/RowValues.h"

const QStringList& Fixture::localColumns()
{
    return RecordFields<Fixture>::localColumns();
}

Fixture Fixture::fromMap(const QVariantMap& map)
{
    // The map is wrapped in a LocalRow, so both local entry points share one reader and fail on
    // the same rows.
    return fromRow(LocalRow(map));
}

Fixture Fixture::fromRow(const LocalRow& row)
{
    return RecordFields<Fixture>::fromLocal(row);
}

QVariantMap Fixture::toMap() const
{
    return RecordFields<Fixture>::toLocal(*this);
}

Fixture Fixture::fromJson(const QJsonObject& json)
{
    return RecordFields<Fixture>::fromCloud(CloudRow(json));
}

QJsonObject Fixture::toCloudRow(const QString& deviceTag, const QDateTime& syncedAt) const
{
    QJsonObject row = RecordFields<Fixture>::toCloud(*this);
    // Inserted after the record's own fields, since QJsonObject::insert replaces a value already
    // held under the key.
    row.insert(QStringLiteral("device_id"), deviceTag);
    row.insert(QStringLiteral("synced_at"), cloudTime(syncedAt));
    return row;
}

Fixture Fixture::copyWith(const std::optional<QDateTime>& newUpdatedAt,
    const std::optional<QString>& newPoleId, bool clearPoleId) const
{
    Fixture f = *this;
    f.updatedAt = newUpdatedAt.value_or(QDateTime::currentDateTime());
    // Clearing needs its own flag because an empty newPoleId already means "keep the present
    // pole".
    if (clearPoleId)
        f.poleId.reset();
    else if (newPoleId)
        f.poleId = newPoleId;
    return f;
}

Fixture Fixture::copyAsNew(const std::optional<QString>& newAreaId) const
{
    Fixture f
        = PhotoRecord::copyAsNew(*this, newAreaId, &Fixture::fixturePhotoUrl, &Fixture::fixturePartNumber);
    // The pole is reset here because the shared copy is handed the area and two member pointers,
    // but not poleId.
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
    // Only the type has a custom text here; a lamp technology of other still shows its label,
    // "Other".
    const QString type = fixtureType == FixtureType::other
        ? customFixtureType.value_or(QStringLiteral("Custom"))
        : fixtureTypeLabel(fixtureType);
    return type + QLatin1Char(' ') + lampTechnologyLabel(lampTechnology) + QLatin1Char(' ')
        + QString::number(lampsPerFixture) + QStringLiteral("L ") + colorTemperatureLabel(colorTemperature);
}

bool Fixture::operator==(const Fixture& o) const
{
    return RecordFields<Fixture>::equal(*this, o);
}
