/*
 * Decides whether a project or cloud audit belongs to the signed-in user. User ids settle it when
 * both sides have one; otherwise the device suffixes are compared.
 */
#include "core/state/AuditOwnership.h"

#include "core/settings/AppSettings.h"
#include "model/CloudAudit.h"
#include "model/Project.h"

namespace AuditOwnership {

bool isCreatedBy(const Project& project, const std::optional<QString>& deviceTag,
    const std::optional<QString>& companyUserId)
{
    if (companyUserId && project.creatorUserId && !project.creatorUserId->isEmpty()) {
        return *project.creatorUserId == *companyUserId;
    }
    if (!deviceTag) {
        return true;
    }
    // A missing device id counts as the user's own, an empty one does not.
    if (!project.deviceId) {
        return true;
    }
    if (project.deviceId->isEmpty()) {
        return false;
    }
    // Ann_12ab and Bob_12ab both reduce to 12ab, so renaming the user keeps ownership.
    return deviceTagSuffix(*project.deviceId) == deviceTagSuffix(*deviceTag);
}

bool isOwnCloudAudit(
    const CloudAudit& audit, const QString& deviceTag, const std::optional<QString>& companyUserId)
{
    const QString creatorUserId = audit.creatorUserId.value_or(QString());
    if (companyUserId && !creatorUserId.isEmpty())
        return creatorUserId == *companyUserId;
    if (audit.deviceId.isEmpty())
        return false;
    return deviceTagSuffix(audit.deviceId) == deviceTagSuffix(deviceTag);
}

} // namespace AuditOwnership
