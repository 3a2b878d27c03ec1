/*
 * Turns one cloud row into a team list summary, words its location and compares two summaries.
 * fromJson reads through CloudRow, with no fallback for the id, the name and the created and
 * updated times; other columns it keeps get a default or stay unset.
 */
#include "model/CloudAudit.h"

#include <QStringList>

#include <tuple>

#include "model/CloudRow.h"
#include "model/TimeText.h"

CloudAudit CloudAudit::fromJson(const QJsonObject& json)
{
    const CloudRow row(json);
    CloudAudit a;
    a.id = row.text(QStringLiteral("id"));
    a.name = row.text(QStringLiteral("name"));
    // Columns that are not kept must still be well-formed: a malformed row is not shown half-read.
    row.time(QStringLiteral("created_at"));
    row.optTime(QStringLiteral("completed_at"));
    row.optTime(QStringLiteral("synced_at"));
    row.optText(QStringLiteral("postal_code"));
    row.optInteger(QStringLiteral("building_sq_ft"));
    row.optText(QStringLiteral("utility_company"));
    row.optText(QStringLiteral("summary_notes"));
    row.optText(QStringLiteral("active_collaboration_id"));

    a.deviceId = row.optText(QStringLiteral("device_id")).value_or(QString());
    a.creatorName = row.optText(QStringLiteral("creator_name")).value_or(QStringLiteral("Unknown"));
    a.creatorUserId = row.optText(QStringLiteral("creator_user_id"));
    a.address = row.optText(QStringLiteral("address"));
    a.city = row.optText(QStringLiteral("city"));
    a.state = row.optText(QStringLiteral("state"));
    a.clientName = row.optText(QStringLiteral("client_name"));
    // The fallbacks here and for the two flags equal the struct's own defaults.
    a.buildingType = row.enumOr(QStringLiteral("building_type"), BuildingType::retail);
    a.status = row.enumOr(QStringLiteral("status"), AuditStatus::draft);
    a.allowTeamEditing = row.strictFlagOr(QStringLiteral("allow_team_editing"), false);
    a.isCollaborationActive = row.strictFlagOr(QStringLiteral("is_collaboration_active"), false);
    a.updatedAt = row.time(QStringLiteral("updated_at"));
    return a;
}

std::optional<QString> CloudAudit::locationText() const
{
    QStringList parts;
    // City comes before state and empty parts are skipped: "Austin" and "TX" give "Austin, TX", an
    // empty city gives "TX".
    for (const std::optional<QString>& part : {city, state}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    // The address is passed on as it is, so the result is unset when the address is.
    if (parts.isEmpty())
        return address;
    return parts.join(QStringLiteral(", "));
}

bool CloudAudit::operator==(const CloudAudit& o) const
{
    const auto fields = [](const CloudAudit& a) {
        return std::tie(a.id, a.deviceId, a.creatorName, a.creatorUserId, a.name, a.address, a.city, a.state,
            a.clientName, a.buildingType, a.status, a.allowTeamEditing, a.isCollaborationActive);
    };
    // The struct has 14 fields and 13 are tied; updatedAt is left out because sameTime compares it
    // below. A new field has to be added to the tie and the 14 raised with it.
    static_assert(std::tuple_size_v<decltype(fields(o))> == 14 - 1, "every field but the time");
    return fields(*this) == fields(o) && sameTime(updatedAt, o.updatedAt);
}
