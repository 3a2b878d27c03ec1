#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

#include "core/settings/UserSettings.h"
#include "model/AccessType.h"

struct AppSettingsChanges;

// The company connection of this installation, stored as JSON under the preferences key app_settings:
// the company and the user's side. A value: change it through copyWith, which can replace fields but
// never clear one, and never touches deviceId. Where it is stored, not where the company is read:
// that is CurrentCompany.
struct AppSettings : UserSettings
{
    std::optional<QString> companyCode{};
    std::optional<QString> companyId{};
    std::optional<QString> companySchema{};
    std::optional<QString> companyName{};

    // The fourteen keys; QJsonObject keeps them sorted, toJsonText writes them in their own order.
    QJsonObject toJson() const;
    QByteArray toJsonText() const;
    // Throws RowError (model/RowError.h) for a value of the wrong type or a missing deviceId.
    static AppSettings fromJson(const QJsonObject& json);

    AppSettings copyWith(const AppSettingsChanges& changes) const;

    // Whether the cloud features run at all: code and schema set, and an e-mail that is not empty.
    bool isConfigured() const;
    bool isDemoCompany() const;

    bool operator==(const AppSettings& other) const;
};

struct AppSettingsChanges
{
    std::optional<QString> companyCode{};
    std::optional<QString> companyId{};
    std::optional<QString> companySchema{};
    std::optional<QString> companyName{};
    std::optional<QString> userName{};
    std::optional<QString> userEmail{};
    std::optional<bool> isConnected{};
    std::optional<QDateTime> lastSyncAt{};
    std::optional<QString> companyUserId{};
    std::optional<bool> isCompanyAdmin{};
    std::optional<AccessType> accessType{};
    std::optional<QSet<QString>> allowedProjectIds{};
    std::optional<bool> companyInvalid{};
};

// The device part of a device tag: the text after its last "_", or the whole text without one. An
// audit saved on this device under another user name still carries this device's suffix.
QString deviceTagSuffix(const QString& tag);
// The same part without a copy, for comparisons made once per audit of a list.
QStringView deviceTagSuffixView(const QString& tag);

// The demo company of the review login is recognised by the start of its id, a deployment setting
// that start-up hands over; without one no company is the demo company.
void setDemoCompanyPrefix(const std::optional<QString>& prefix);
bool isDemoCompany(const std::optional<QString>& companyId);
