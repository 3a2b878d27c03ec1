#include "core/settings/UserSettings.h"

#include "core/settings/AppSettings.h"

UserSettings::UserSettings(const AppSettings& saved)
    : userName(saved.userName)
    , userEmail(saved.userEmail)
    , deviceId(saved.deviceId)
    , isConnected(saved.isConnected)
    , lastSyncAt(saved.lastSyncAt)
    , companyUserId(saved.companyUserId)
    , isCompanyAdmin(saved.isCompanyAdmin)
    , accessType(saved.accessType)
    , allowedProjectIds(saved.allowedProjectIds)
    , companyInvalid(saved.companyInvalid)
{ }

QString UserSettings::deviceTag() const
{
    return deviceTagOf(userName, deviceId);
}
