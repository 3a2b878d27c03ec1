#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

#include "model/AccessType.h"

struct AppSettings;

// The saved settings without the company: the user of this installation, the device, the connection
// and the user's access. The company (code, id, schema, name, demo mode) is read from CurrentCompany
// alone, so nothing published here can name a company that has gone.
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

    UserSettings() = default;
    // What of the saved settings is not the company's.
    UserSettings(const AppSettings& saved);

    // As AppSettings::deviceTag: "name_deviceId", or the id alone.
    QString deviceTag() const;

    bool operator==(const UserSettings&) const = default;
};

// The device_id stamped on cloud rows and the user key of presence: "name_deviceId", or the id alone.
QString deviceTagOf(const std::optional<QString>& userName, const QString& deviceId);
