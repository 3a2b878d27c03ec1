/*
 * Converts projects between local rows, cloud rows and the struct through RecordFields<Project>,
 * and applies a set of changes to a copy. The cloud row is finished here with the owner's details
 * and the sync time, which the caller supplies.
 */
#include "model/Project.h"

#include "model/CloudRow.h"
#include "model/LocalRow.h"
#include "model/RecordFields.h"
#include "model/RowValues.h"

const QStringList& Project::localColumns()
{
    return RecordFields<Project>::localColumns();
}

Project Project::fromMap(const QVariantMap& map)
{
    return fromRow(LocalRow(map));
}

Project Project::fromRow(const LocalRow& row)
{
    return RecordFields<Project>::fromLocal(row);
}

QVariantMap Project::toMap() const
{
    return RecordFields<Project>::toLocal(*this);
}

Project Project::fromJson(const QJsonObject& json)
{
    return RecordFields<Project>::fromCloud(CloudRow(json));
}

QJsonObject Project::toCloudRow(const QString& ownerDeviceId, const QString& ownerCreatorName,
    const std::optional<QString>& ownerCreatorUserId, const QDateTime& syncedAt) const
{
    QJsonObject row = RecordFields<Project>::toCloud(*this);
    // The owner's details come from the arguments, not from this project's own device and creator
    // fields, and replace any value already in the row under the same key.
    row.insert(QStringLiteral("device_id"), ownerDeviceId);
    row.insert(QStringLiteral("creator_name"), ownerCreatorName);
    // Without a user id nothing is inserted, so this step does not overwrite the key with null.
    if (ownerCreatorUserId)
        row.insert(QStringLiteral("creator_user_id"), *ownerCreatorUserId);
    row.insert(QStringLiteral("synced_at"), cloudTime(syncedAt));
    return row;
}

Project Project::copyWith(const ProjectChanges& c) const
{
    // Starting from a full copy means that a field not named below keeps its value.
    Project p = *this;
    // With value_or, a missing change keeps the present value and there is no way to empty the
    // field. The applyTo fields instead hand their present value to the change, which works out
    // the new one.
    p.name = c.name.value_or(name);
    p.address = c.address.applyTo(address);
    p.city = c.city.applyTo(city);
    p.state = c.state.applyTo(state);
    p.postalCode = c.postalCode.applyTo(postalCode);
    p.clientName = c.clientName.applyTo(clientName);
    p.buildingType = c.buildingType.value_or(buildingType);
    p.buildingSqFt = c.buildingSqFt.applyTo(buildingSqFt);
    p.utilityCompany = c.utilityCompany.applyTo(utilityCompany);
    p.summaryNotes = c.summaryNotes.applyTo(summaryNotes);
    p.status = c.status.value_or(status);
    p.completedAt = c.completedAt.applyTo(completedAt);
    p.deviceId = c.deviceId.applyTo(deviceId);
    p.creatorName = c.creatorName.applyTo(creatorName);
    p.creatorUserId = c.creatorUserId.applyTo(creatorUserId);
    p.allowTeamEditing = c.allowTeamEditing.value_or(allowTeamEditing);
    p.isCollaborationActive = c.isCollaborationActive.value_or(isCollaborationActive);
    p.activeCollaborationId = c.activeCollaborationId.applyTo(activeCollaborationId);
    // Unlike the fields above, a missing time does not keep the old one: each copy counts as
    // updated now unless the caller gives a time.
    p.updatedAt = c.updatedAt.value_or(QDateTime::currentDateTime());
    return p;
}

bool Project::operator==(const Project& o) const
{
    return RecordFields<Project>::equal(*this, o);
}
