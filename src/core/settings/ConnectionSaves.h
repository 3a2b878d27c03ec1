#pragma once

// The small saves of the company connection: each loads the stored settings, changes its fields and
// saves through the store, which tells every listener. They throw what the store throws.

#include <QSet>
#include <QString>

#include <optional>

#include "model/AccessType.h"

class SettingsStore;

struct CompanyConnection
{
    AccessType accessType = AccessType::full;
    QString companyCode;
    QString companyId;
    QString companyName;
    QString companySchema;
    QString companyUserId;
    bool isCompanyAdmin = false;
    QString userEmail;
    QSet<QString> allowedProjectIds;
};

// Also sets isConnected and clears companyInvalid; the user name, last sync and device id stay.
void saveCompanyConnection(SettingsStore& store, const CompanyConnection& connection);
void saveAccessRights(
    SettingsStore& store, AccessType accessType, const QSet<QString>& allowedProjectIds, bool isCompanyAdmin);
void saveUserEmail(SettingsStore& store, const QString& email);
void saveUserName(SettingsStore& store, const QString& name);
// What a disconnect leaves: the device id and the user name to keep, everything else back to a fresh
// install's values.
void saveDisconnected(SettingsStore& store, const std::optional<QString>& userName);
