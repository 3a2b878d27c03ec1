/*
 * Converts the application settings to JSON and back, applies partial changes to a copy, and
 * answers questions about the company and device tags. Reading is strict about types: a value of
 * the wrong type throws RowError, while an absent or null one usually falls back to a default. The
 * demo check depends on a process-wide prefix, so setDemoCompanyPrefix() has to run before
 * isDemoCompany() can answer true.
 */
#include "core/settings/AppSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>

#include "model/OrderedJson.h"
#include "model/RowError.h"
#include "model/TimeText.h"

namespace {

// Shared by the whole process and unset at start, which means that no company counts as a demo.
std::optional<QString> g_demoCompanyPrefix;

QJsonValue optionalText(const std::optional<QString>& value)
{
    // An unset value is written as an explicit null, which readText() turns back into unset; an
    // empty string stays an empty string.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> readText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    // Null and absent are treated alike, so settings saved before a key existed can still be read.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw RowError(key, QStringLiteral("not text"));
    return value.toString();
}

bool readFlag(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return false;
    if (!value.isBool())
        throw RowError(key, QStringLiteral("not a boolean"));
    return value.toBool();
}

QSet<QString> readIds(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return {};
    if (!value.isArray())
        throw RowError(key, QStringLiteral("not a list"));
    QSet<QString> ids;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            throw RowError(key, QStringLiteral("not a list of texts"));
        // Being a set, it drops repeated ids without complaint.
        ids.insert(item.toString());
    }
    return ids;
}

} // namespace

QJsonObject AppSettings::toJson() const
{
    // Parsed from the text form, so the list of fields is kept in one place. QJsonObject sorts its
    // keys, so use toJsonText() where the order of the fields matters.
    return QJsonDocument::fromJson(toJsonText()).object();
}

QByteArray AppSettings::toJsonText() const
{
    QStringList ids(allowedProjectIds.begin(), allowedProjectIds.end());
    // A QSet has no stable iteration order; sorting makes equal sets give the same text.
    ids.sort();
    return orderedJsonObject({
        {"companyCode", optionalText(companyCode)},
        {"companyId", optionalText(companyId)},
        {"companySchema", optionalText(companySchema)},
        {"companyName", optionalText(companyName)},
        {"userName", optionalText(userName)},
        {"userEmail", optionalText(userEmail)},
        {"deviceId", deviceId},
        {"isConnected", isConnected},
        {"lastSyncAt", lastSyncAt ? QJsonValue(formatTime(*lastSyncAt)) : QJsonValue(QJsonValue::Null)},
        {"companyUserId", optionalText(companyUserId)},
        {"isCompanyAdmin", isCompanyAdmin},
        {"accessType", accessTypeName(accessType)},
        {"allowedProjectIds", QJsonArray::fromStringList(ids)},
        {"companyInvalid", companyInvalid},
    });
}

AppSettings AppSettings::fromJson(const QJsonObject& json)
{
    AppSettings settings;
    settings.companyCode = readText(json, QStringLiteral("companyCode"));
    settings.companyId = readText(json, QStringLiteral("companyId"));
    settings.companySchema = readText(json, QStringLiteral("companySchema"));
    settings.companyName = readText(json, QStringLiteral("companyName"));
    settings.userName = readText(json, QStringLiteral("userName"));
    settings.userEmail = readText(json, QStringLiteral("userEmail"));
    const std::optional<QString> deviceId = readText(json, QStringLiteral("deviceId"));
    // The only field that must be present: there is no default that could stand for this device.
    // An empty string is accepted.
    if (!deviceId)
        throw RowError(QStringLiteral("deviceId"), QStringLiteral("missing"));
    settings.deviceId = *deviceId;
    settings.isConnected = readFlag(json, QStringLiteral("isConnected"));
    if (const std::optional<QString> lastSync = readText(json, QStringLiteral("lastSyncAt"))) {
        settings.lastSyncAt = parseTime(*lastSync);
        // A time that cannot be parsed is an error, so it is not mistaken for a device that has
        // never synced.
        if (!settings.lastSyncAt)
            throw RowError(QStringLiteral("lastSyncAt"), QStringLiteral("not a time"));
    }
    settings.companyUserId = readText(json, QStringLiteral("companyUserId"));
    settings.isCompanyAdmin = readFlag(json, QStringLiteral("isCompanyAdmin"));
    // Settings without an access type are read as "full".
    settings.accessType
        = accessTypeFromString(readText(json, QStringLiteral("accessType")).value_or(QStringLiteral("full")));
    settings.allowedProjectIds = readIds(json, QStringLiteral("allowedProjectIds"));
    settings.companyInvalid = readFlag(json, QStringLiteral("companyInvalid"));
    return settings;
}

AppSettings AppSettings::copyWith(const AppSettingsChanges& changes) const
{
    AppSettings copy = *this;
    // An unset change leaves the field as it was. The device id is not among the changes applied,
    // so the copy keeps this one's id.
    const auto apply = [](auto& field, const auto& change) {
        if (change)
            field = *change;
    };
    apply(copy.companyCode, changes.companyCode);
    apply(copy.companyId, changes.companyId);
    apply(copy.companySchema, changes.companySchema);
    apply(copy.companyName, changes.companyName);
    apply(copy.userName, changes.userName);
    apply(copy.userEmail, changes.userEmail);
    apply(copy.isConnected, changes.isConnected);
    apply(copy.lastSyncAt, changes.lastSyncAt);
    apply(copy.companyUserId, changes.companyUserId);
    apply(copy.isCompanyAdmin, changes.isCompanyAdmin);
    apply(copy.accessType, changes.accessType);
    apply(copy.allowedProjectIds, changes.allowedProjectIds);
    apply(copy.companyInvalid, changes.companyInvalid);
    return copy;
}

bool AppSettings::isConfigured() const
{
    // Code and schema need only be set, whereas the email must also have text in it.
    return companyCode && companySchema && userEmail && !userEmail->isEmpty();
}

bool AppSettings::isDemoCompany() const
{
    return ::isDemoCompany(companyId);
}

bool AppSettings::operator==(const AppSettings& other) const
{
    // Only the four company fields are compared here and the rest is left to the UserSettings
    // part, so a field added to AppSettings itself must be added to this list.
    return companyCode == other.companyCode && companyId == other.companyId
        && companySchema == other.companySchema && companyName == other.companyName
        && UserSettings::operator==(other);
}

void setDemoCompanyPrefix(const std::optional<QString>& prefix)
{
    // An empty prefix is stored as unset; otherwise startsWith() would hold for every company id
    // and all of them would count as demos.
    g_demoCompanyPrefix = prefix && !prefix->isEmpty() ? prefix : std::nullopt;
}

bool isDemoCompany(const std::optional<QString>& companyId)
{
    // False while either the prefix or the id is unset. The comparison is case-sensitive: with
    // prefix "demo-", "demo-7" is a demo and "Demo-7" is not.
    return g_demoCompanyPrefix && companyId && companyId->startsWith(*g_demoCompanyPrefix);
}

QString deviceTagSuffix(const QString& tag)
{
    const QStringView suffix = deviceTagSuffixView(tag);
    // Equal sizes mean that there was no underscore, so the tag itself is returned and shares its
    // data instead of being copied.
    return suffix.size() == tag.size() ? tag : suffix.toString();
}

// The view points into the caller's string, so the tag must outlive it and stay unchanged; pass no
// temporary whose result is kept.
QStringView deviceTagSuffixView(const QString& tag)
{
    const qsizetype underscore = tag.lastIndexOf(u'_');
    // The last underscore decides: "a_b_c" has it at 3 and gives "c", "abc_" gives an empty view,
    // and "abc" comes back whole.
    return underscore < 0 ? QStringView(tag) : QStringView(tag).mid(underscore + 1);
}
