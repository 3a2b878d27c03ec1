#pragma once

#include <QString>

#include <optional>

struct CloudAudit;
struct Project;

// Whether a local audit belongs to the signed-in user of this device.
namespace AuditOwnership {

// The company user id decides when both sides have one; otherwise the device part of the tag, so that
// an audit saved here under another user name is still this device's, and the same user name on
// another device is not.
bool isCreatedBy(const Project& project, const std::optional<QString>& deviceTag,
    const std::optional<QString>& companyUserId);
// The same rule on an audit's creator columns alone.
bool isCreatedBy(const std::optional<QString>& creatorUserId, const std::optional<QString>& deviceId,
    const std::optional<QString>& deviceTag, const std::optional<QString>& companyUserId);

// Whether the signed-in user owns an audit read from the cloud: as isCreatedBy, except that an audit
// without a device id is nobody's, since anyone could otherwise claim it.
bool isOwnerOfCloudAudit(
    const Project& project, const QString& deviceTag, const std::optional<QString>& companyUserId);

// The same rule for a team list row.
bool isOwnCloudAudit(
    const CloudAudit& audit, const QString& deviceTag, const std::optional<QString>& companyUserId);

} // namespace AuditOwnership
