#pragma once

// The process-wide schema and company id of the signed-in company. The bootstrap and the login paths
// set them; the cloud table prefix, presence, the owner checks and the photo paths read them.

#include <QString>

#include <optional>

namespace CurrentCompany {

std::optional<QString> schema();
std::optional<QString> companyId();
void setSchema(const std::optional<QString>& schema);
void setCompanyId(const std::optional<QString>& companyId);
void clear();

} // namespace CurrentCompany

// The schema followed by "_", or empty text when no schema is set.
QString cloudTablePrefix();
