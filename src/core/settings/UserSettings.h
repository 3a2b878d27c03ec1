#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

#include "model/AccessType.h"

// The saved settings without the company: the user of this installation, the device, the connection
// and the user's access. What the settings store says after a save and what the settings state holds;
// the company (code, id, schema, name, demo mode) is read from CurrentCompany alone, so nothing that
// carries these can name a company that has gone.
struct UserSettings
{
    std::optional<QString> userName{};
    std::optional<QString> userEmail{};
    QString deviceId;
    bool isConnected = false;
    std::optional<QDateTime> lastSyncAt{};
    std::optional<QString> companyUserId{};
    bool isCompanyAdmin = false;
    AccessType accessType = AccessType::full;
    QSet<QString> allowedProjectIds;
    bool companyInvalid = false;

    // The device_id stamped on cloud rows and the user key of presence: "name_deviceId", or the id alone.
    QString deviceTag() const;

    bool operator==(const UserSettings& other) const;
};
