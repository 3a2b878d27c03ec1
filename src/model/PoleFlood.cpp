/*
 * Converts floods between local rows, cloud rows and the struct by handing each conversion, and
 * the comparison, to RecordFields<PoleFlood>. Only the device tag of a cloud row and the new
 * update time of a copy are set here.
 */
#include "model/PoleFlood.h"

#include "model/CloudRow.h"
#include "model/LocalRow.h"
#include "model/RecordFields.h"

const QStringList& PoleFlood::localColumns()
{
    return RecordFields<PoleFlood>::localColumns();
}

PoleFlood PoleFlood::fromMap(const QVariantMap& map)
{
    return fromRow(LocalRow(map));
}

PoleFlood PoleFlood::fromRow(const LocalRow& row)
{
    return RecordFields<PoleFlood>::fromLocal(row);
}

PoleFlood PoleFlood::fromJson(const QJsonObject& json)
{
    return RecordFields<PoleFlood>::fromCloud(CloudRow(json));
}

QVariantMap PoleFlood::toMap() const
{
    return RecordFields<PoleFlood>::toLocal(*this);
}

QJsonObject PoleFlood::toCloudRow(const QString& deviceTag) const
{
    QJsonObject row = RecordFields<PoleFlood>::toCloud(*this);
    // The tag comes from the caller because a flood has no device field of its own.
    row.insert(QStringLiteral("device_id"), deviceTag);
    return row;
}

PoleFlood PoleFlood::copyWith(const std::optional<QDateTime>& newUpdatedAt) const
{
    PoleFlood f = *this;
    // The id and creation time stay as they were, so the result is a newer state of the same
    // flood.
    f.updatedAt = newUpdatedAt.value_or(QDateTime::currentDateTime());
    return f;
}

bool PoleFlood::operator==(const PoleFlood& o) const
{
    return RecordFields<PoleFlood>::equal(*this, o);
}
