/*
 * Builds the device tag and compares two settings values field by field.
 */
#include "core/settings/UserSettings.h"

#include "model/TimeText.h"

QString UserSettings::deviceTag() const
{
    // Name Ann and device id 12ab give Ann_12ab; an empty name counts as none.
    if (userName && !userName->isEmpty())
        return *userName + u'_' + deviceId;
    return deviceId;
}

bool UserSettings::operator==(const UserSettings& other) const
{
    // A new field must be added here, or values differing only in it compare equal.
    return userName == other.userName && userEmail == other.userEmail && deviceId == other.deviceId
        && isConnected == other.isConnected && sameTime(lastSyncAt, other.lastSyncAt)
        && companyUserId == other.companyUserId && isCompanyAdmin == other.isCompanyAdmin
        && accessType == other.accessType && allowedProjectIds == other.allowedProjectIds
        && companyInvalid == other.companyInvalid;
}
