/*
 * Holds the schema and company id in one static object behind free functions. Getters return
 * copies, so a value already read does not change with a later set or clear.
 */
#include "core/state/CurrentCompany.h"

namespace {

struct Values
{
    std::optional<QString> schema;
    std::optional<QString> companyId;
};

Values& values()
{
    static Values v;
    return v;
}

} // namespace

namespace CurrentCompany {

std::optional<QString> schema()
{
    return values().schema;
}

std::optional<QString> companyId()
{
    return values().companyId;
}

void setSchema(const std::optional<QString>& schema)
{
    values().schema = schema;
}

void setCompanyId(const std::optional<QString>& companyId)
{
    values().companyId = companyId;
}

void clear()
{
    values() = {};
}

} // namespace CurrentCompany

QString cloudTablePrefix()
{
    const auto schema = CurrentCompany::schema();
    // Schema s1 gives "s1_", ready to precede a table name.
    return schema ? *schema + QLatin1Char('_') : QString();
}
