/*
 * Converts a company user to and from its JSON row and compares two of them. Reading goes column
 * by column through CloudRow, whose RowError ends it before a partly filled user can be returned.
 * Writing uses the same keys, with the access type as its name and the time as text.
 */
#include "model/CompanyUser.h"

#include <tuple>

#include "model/CloudRow.h"
#include "model/TimeText.h"

CompanyUser CompanyUser::fromJson(const QJsonObject& json)
{
    const CloudRow row(json);
    CompanyUser u;
    u.id = row.text(QStringLiteral("id"));
    u.email = row.text(QStringLiteral("email"));
    u.companyId = row.text(QStringLiteral("company_id"));
    u.isActive = row.strictFlagOr(QStringLiteral("is_active"), true);
    // The two flags default in opposite directions: a row without them is an active user with no
    // admin rights.
    u.isCompanyAdmin = row.strictFlagOr(QStringLiteral("is_company_admin"), false);
    // "full" stands in for an absent or null column; a text that is present goes to
    // accessTypeFromString unchanged.
    u.accessType
        = accessTypeFromString(row.optText(QStringLiteral("access_type")).value_or(QStringLiteral("full")));
    u.createdAt = row.time(QStringLiteral("created_at"));
    return u;
}

QJsonObject CompanyUser::toJson() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("company_id"), companyId},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("is_company_admin"), isCompanyAdmin},
        {QStringLiteral("access_type"), accessTypeName(accessType)},
        {QStringLiteral("created_at"), formatTime(createdAt)},
    };
}

bool CompanyUser::operator==(const CompanyUser& o) const
{
    return std::tie(id, email, companyId, isActive, isCompanyAdmin, accessType)
        == std::tie(o.id, o.email, o.companyId, o.isActive, o.isCompanyAdmin, o.accessType)
        && sameTime(createdAt, o.createdAt);
}
