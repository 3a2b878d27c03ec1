/*
 * Decides ownership by comparing creator ids first and device tags second. The local and the cloud
 * rule share that order and differ when ids are missing: the local one leans towards yes, the
 * cloud one refuses an audit without a device id.
 */
#include "core/records/AuditOwnership.h"

#include "core/settings/AppSettings.h"
#include "model/CloudAudit.h"
#include "model/Project.h"

namespace AuditOwnership {

bool isCreatedBy(const Project& project, const std::optional<QString>& deviceTag,
    const std::optional<QString>& companyUserId)
{
    return isCreatedBy(project.creatorUserId, project.deviceId, deviceTag, companyUserId);
}

bool isCreatedBy(const std::optional<QString>& creatorUserId, const std::optional<QString>& deviceId,
    const std::optional<QString>& deviceTag, const std::optional<QString>& companyUserId)
{
    // When both company ids are there the answer is final: a different id means no, even on the
    // same device. If either is missing, the device decides.
    if (companyUserId && creatorUserId && !creatorUserId->isEmpty()) {
        return *creatorUserId == *companyUserId;
    }
    if (!deviceTag) {
        return true;
    }
    // A missing device id counts as one's own, while an empty one below does not.
    if (!deviceId) {
        return true;
    }
    if (deviceId->isEmpty()) {
        return false;
    }
    return deviceTagSuffixView(*deviceId) == deviceTagSuffixView(*deviceTag);
}

namespace {

bool ownsByIds(const std::optional<QString>& creatorUserId, const QString& deviceId, const QString& deviceTag,
    const std::optional<QString>& companyUserId)
{
    if (companyUserId && creatorUserId && !creatorUserId->isEmpty())
        return *creatorUserId == *companyUserId;
    if (deviceId.isEmpty())
        return false;
    return deviceTagSuffixView(deviceId) == deviceTagSuffixView(deviceTag);
}

} // namespace

bool isOwnerOfCloudAudit(
    const Project& project, const QString& deviceTag, const std::optional<QString>& companyUserId)
{
    // A missing device id becomes an empty one, which ownsByIds refuses.
    return ownsByIds(project.creatorUserId, project.deviceId.value_or(QString()), deviceTag, companyUserId);
}

bool isOwnCloudAudit(
    const CloudAudit& audit, const QString& deviceTag, const std::optional<QString>& companyUserId)
{
    return ownsByIds(audit.creatorUserId, audit.deviceId, deviceTag, companyUserId);
}

} // namespace AuditOwnership
