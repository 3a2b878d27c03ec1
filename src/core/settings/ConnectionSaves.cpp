/*
 * Most functions here lay a sparse set of changes over the stored settings, so a field left unset
 * in the changes keeps its saved value. The disconnect instead builds its settings from defaults.
 */
#include "core/settings/ConnectionSaves.h"

#include "core/settings/SettingsStore.h"

void saveCompanyConnection(SettingsStore& store, const CompanyConnection& connection)
{
    AppSettingsChanges changes;
    changes.accessType = connection.accessType;
    changes.companyCode = connection.companyCode;
    changes.companyId = connection.companyId;
    changes.companyName = connection.companyName;
    changes.companySchema = connection.companySchema;
    changes.companyUserId = connection.companyUserId;
    changes.isCompanyAdmin = connection.isCompanyAdmin;
    changes.userEmail = connection.userEmail;
    changes.allowedProjectIds = connection.allowedProjectIds;
    changes.isConnected = true;
    // Written out on purpose: left unset, a stored true would survive the copy and follow the user
    // into the new connection.
    changes.companyInvalid = false;
    store.save(store.load().copyWith(changes));
}

void saveAccessRights(
    SettingsStore& store, AccessType accessType, const QSet<QString>& allowedProjectIds, bool isCompanyAdmin)
{
    AppSettingsChanges changes;
    changes.accessType = accessType;
    changes.allowedProjectIds = allowedProjectIds;
    changes.isCompanyAdmin = isCompanyAdmin;
    store.save(store.load().copyWith(changes));
}

void saveUserEmail(SettingsStore& store, const QString& email)
{
    AppSettingsChanges changes;
    changes.userEmail = email;
    store.save(store.load().copyWith(changes));
}

void saveUserName(SettingsStore& store, const QString& name)
{
    AppSettingsChanges changes;
    changes.userName = name;
    store.save(store.load().copyWith(changes));
}

void saveDisconnected(SettingsStore& store, const std::optional<QString>& userName)
{
    // Not a copyWith, which could not empty the company fields.
    AppSettings fresh;
    // The store caches what it is given, so without this line later loads would return an empty
    // device id.
    fresh.deviceId = store.deviceId();
    fresh.userName = userName;
    store.save(fresh);
}
