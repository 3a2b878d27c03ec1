/*
 * Converts a company to and from its JSON row and compares two of them. CloudRow throws at the
 * first unreadable column, so fromJson never returns a partly filled company.
 */
#include "model/Company.h"

#include <tuple>

#include "model/CloudRow.h"
#include "model/TimeText.h"

Company Company::fromJson(const QJsonObject& json)
{
    const CloudRow row(json);
    Company c;
    c.id = row.text(QStringLiteral("id"));
    c.name = row.text(QStringLiteral("name"));
    c.accessCode = row.text(QStringLiteral("access_code"));
    c.databaseSchema = row.text(QStringLiteral("database_schema"));
    // Absent or null reads as active.
    c.isActive = row.strictFlagOr(QStringLiteral("is_active"), true);
    c.createdAt = row.time(QStringLiteral("created_at"));
    return c;
}

QJsonObject Company::toJson() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("access_code"), accessCode},
        {QStringLiteral("database_schema"), databaseSchema},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("created_at"), formatTime(createdAt)},
    };
}

bool Company::operator==(const Company& o) const
{
    return std::tie(id, name, accessCode, databaseSchema, isActive)
        == std::tie(o.id, o.name, o.accessCode, o.databaseSchema, o.isActive)
        && sameTime(createdAt, o.createdAt);
}
