#include "model/Project.h"

#include <tuple>

#include "model/CloudRow.h"
#include "model/LocalRow.h"
#include "model/RowValues.h"

const QStringList& Project::localColumns()
{
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("address"),
        QStringLiteral("city"), QStringLiteral("state"), QStringLiteral("postalCode"),
        QStringLiteral("clientName"), QStringLiteral("buildingType"), QStringLiteral("buildingSqFt"),
        QStringLiteral("utilityCompany"), QStringLiteral("summaryNotes"), QStringLiteral("status"),
        QStringLiteral("completedAt"), QStringLiteral("deviceId"), QStringLiteral("creatorName"),
        QStringLiteral("creatorUserId"), QStringLiteral("allowTeamEditing"),
        QStringLiteral("isCollaborationActive"), QStringLiteral("activeCollaborationId"),
        QStringLiteral("createdAt"), QStringLiteral("updatedAt")};
    return columns;
}

Project Project::fromMap(const QVariantMap& map)
{
    return fromRow(LocalRow(map));
}

Project Project::fromRow(const LocalRow& row)
{
    Project p = emptyForRow<Project>();
    p.id = row.text(QStringLiteral("id"));
    p.name = row.text(QStringLiteral("name"));
    p.address = row.optText(QStringLiteral("address"));
    p.city = row.optText(QStringLiteral("city"));
    p.state = row.optText(QStringLiteral("state"));
    p.postalCode = row.optText(QStringLiteral("postalCode"));
    p.clientName = row.optText(QStringLiteral("clientName"));
    p.buildingType = row.enumOr(QStringLiteral("buildingType"), BuildingType::retail);
    p.buildingSqFt = row.optInteger(QStringLiteral("buildingSqFt"));
    p.utilityCompany = row.optText(QStringLiteral("utilityCompany"));
    p.summaryNotes = row.optText(QStringLiteral("summaryNotes"));
    p.status = row.enumOr(QStringLiteral("status"), AuditStatus::draft);
    p.completedAt = row.optTime(QStringLiteral("completedAt"));
    p.deviceId = row.optText(QStringLiteral("deviceId"));
    p.creatorName = row.optText(QStringLiteral("creatorName"));
    p.creatorUserId = row.optText(QStringLiteral("creatorUserId"));
    p.allowTeamEditing = row.flagOr(QStringLiteral("allowTeamEditing"), false);
    p.isCollaborationActive = row.flagOr(QStringLiteral("isCollaborationActive"), false);
    p.activeCollaborationId = row.optText(QStringLiteral("activeCollaborationId"));
    p.createdAt = row.time(QStringLiteral("createdAt"));
    p.updatedAt = row.time(QStringLiteral("updatedAt"));
    return p;
}

QVariantMap Project::toMap() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("address"), localValue(address)},
        {QStringLiteral("city"), localValue(city)},
        {QStringLiteral("state"), localValue(state)},
        {QStringLiteral("postalCode"), localValue(postalCode)},
        {QStringLiteral("clientName"), localValue(clientName)},
        {QStringLiteral("buildingType"), enumIndex(buildingType)},
        {QStringLiteral("buildingSqFt"), localValue(buildingSqFt)},
        {QStringLiteral("utilityCompany"), localValue(utilityCompany)},
        {QStringLiteral("summaryNotes"), localValue(summaryNotes)},
        {QStringLiteral("status"), enumIndex(status)},
        {QStringLiteral("completedAt"), localTime(completedAt)},
        {QStringLiteral("deviceId"), localValue(deviceId)},
        {QStringLiteral("creatorName"), localValue(creatorName)},
        {QStringLiteral("creatorUserId"), localValue(creatorUserId)},
        {QStringLiteral("allowTeamEditing"), localFlag(allowTeamEditing)},
        {QStringLiteral("isCollaborationActive"), localFlag(isCollaborationActive)},
        {QStringLiteral("activeCollaborationId"), localValue(activeCollaborationId)},
        {QStringLiteral("createdAt"), localTime(createdAt)},
        {QStringLiteral("updatedAt"), localTime(updatedAt)},
    };
}

Project Project::fromJson(const QJsonObject& json)
{
    const CloudRow row(json);
    Project p;
    p.id = row.text(QStringLiteral("id"));
    p.name = row.text(QStringLiteral("name"));
    p.address = row.optText(QStringLiteral("address"));
    p.city = row.optText(QStringLiteral("city"));
    p.state = row.optText(QStringLiteral("state"));
    p.postalCode = row.optText(QStringLiteral("postal_code"));
    p.clientName = row.optText(QStringLiteral("client_name"));
    p.buildingType = row.enumOr(QStringLiteral("building_type"), BuildingType::retail);
    p.buildingSqFt = row.optInteger(QStringLiteral("building_sq_ft"));
    p.utilityCompany = row.optText(QStringLiteral("utility_company"));
    p.summaryNotes = row.optText(QStringLiteral("summary_notes"));
    p.status = row.enumOr(QStringLiteral("status"), AuditStatus::draft);
    p.completedAt = row.optTime(QStringLiteral("completed_at"));
    p.deviceId = row.optText(QStringLiteral("device_id"));
    p.creatorName = row.optText(QStringLiteral("creator_name"));
    p.creatorUserId = row.optText(QStringLiteral("creator_user_id"));
    p.allowTeamEditing = row.flag(QStringLiteral("allow_team_editing"));
    p.isCollaborationActive = row.flag(QStringLiteral("is_collaboration_active"));
    p.activeCollaborationId = row.optText(QStringLiteral("active_collaboration_id"));
    p.createdAt = row.time(QStringLiteral("created_at"));
    p.updatedAt = row.time(QStringLiteral("updated_at"));
    return p;
}

QJsonObject Project::toCloudRow(const QString& ownerDeviceId, const QString& ownerCreatorName,
    const std::optional<QString>& ownerCreatorUserId, const QDateTime& syncedAt) const
{
    QJsonObject row{
        {QStringLiteral("id"), id},
        {QStringLiteral("device_id"), ownerDeviceId},
        {QStringLiteral("creator_name"), ownerCreatorName},
        {QStringLiteral("name"), name},
        {QStringLiteral("address"), cloudValue(address)},
        {QStringLiteral("city"), cloudValue(city)},
        {QStringLiteral("state"), cloudValue(state)},
        {QStringLiteral("postal_code"), cloudValue(postalCode)},
        {QStringLiteral("client_name"), cloudValue(clientName)},
        {QStringLiteral("building_type"), enumIndex(buildingType)},
        {QStringLiteral("building_sq_ft"), cloudValue(buildingSqFt)},
        {QStringLiteral("utility_company"), cloudValue(utilityCompany)},
        {QStringLiteral("summary_notes"), cloudValue(summaryNotes)},
        {QStringLiteral("status"), enumIndex(status)},
        {QStringLiteral("completed_at"), cloudTime(completedAt)},
        {QStringLiteral("allow_team_editing"), allowTeamEditing},
        {QStringLiteral("is_collaboration_active"), isCollaborationActive},
        {QStringLiteral("active_collaboration_id"), cloudValue(activeCollaborationId)},
        {QStringLiteral("created_at"), cloudTime(createdAt)},
        {QStringLiteral("updated_at"), cloudTime(updatedAt)},
        {QStringLiteral("synced_at"), cloudTime(syncedAt)},
    };
    if (ownerCreatorUserId)
        row.insert(QStringLiteral("creator_user_id"), *ownerCreatorUserId);
    return row;
}

Project Project::copyWith(const ProjectChanges& c) const
{
    Project p = *this;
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
    p.updatedAt = c.updatedAt.value_or(QDateTime::currentDateTime());
    return p;
}

bool Project::operator==(const Project& o) const
{
    const auto fields = [](const Project& p) {
        return std::tie(p.id, p.name, p.address, p.city, p.state, p.postalCode, p.clientName, p.buildingType,
            p.buildingSqFt, p.utilityCompany, p.summaryNotes, p.status, p.deviceId, p.creatorName,
            p.creatorUserId, p.allowTeamEditing, p.isCollaborationActive, p.activeCollaborationId);
    };
    static_assert(std::tuple_size_v<decltype(fields(o))> == 21 - 3, "every field but the times");
    return fields(*this) == fields(o) && sameTime(completedAt, o.completedAt)
        && sameTime(createdAt, o.createdAt) && sameTime(updatedAt, o.updatedAt);
}
