/*
 * Keeps the settings and two id lists as JSON text and the device id as plain text, each under its
 * own preferences key. The first successful load fills a cache that later loads return, and a save
 * replaces it once the text is written. Writes and removals are synced and their status checked at
 * once, so a failure reaches the caller as an exception.
 */
#include "core/settings/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUuid>

#include <stdexcept>

#include "core/settings/AppLocations.h"
#include "model/RowError.h"

namespace {

const QString kSettingsKey = QStringLiteral("app_settings");
const QString kDeviceIdKey = QStringLiteral("device_id");
const QString kDemoAuditsKey = QStringLiteral("demo_audit_ids");
const QString kDemoWorkKey = QStringLiteral("demo_work_audit_ids");

} // namespace

SettingsStore::SettingsStore(std::unique_ptr<QSettings> preferences)
    : m_preferences(preferences ? std::move(preferences) : defaultPreferences())
{ }

std::unique_ptr<QSettings> SettingsStore::defaultPreferences()
{
    return appPreferences();
}

SettingsStore::~SettingsStore() = default;

AppSettings SettingsStore::load()
{
    if (m_cache)
        return *m_cache;
    // On a first run this creates and writes the id, so load can throw the write's runtime_error
    // as well as RowError.
    const QString deviceId = this->deviceId();
    const QVariant stored = m_preferences->value(kSettingsKey);
    AppSettings settings;
    if (!stored.isValid()) {
        settings.deviceId = deviceId;
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
        if (!document.isObject())
            throw RowError(kSettingsKey, QStringLiteral("not a JSON object"));
        QJsonObject json = document.object();
        // The stored device id is the installation's, whatever an older settings text says.
        json.insert(QStringLiteral("deviceId"), deviceId);
        settings = AppSettings::fromJson(json);
    }
    m_cache = settings;
    return settings;
}

void SettingsStore::save(const AppSettings& settings)
{
    write(kSettingsKey, QString::fromUtf8(settings.toJsonText()));
    m_cache = settings;
    // Comes after the cache is set because listeners such as CurrentCompany call load from this
    // signal; emitted earlier, they would read the previous settings.
    Q_EMIT settingsChanged(settings);
}

QString SettingsStore::deviceId()
{
    const QString stored = m_preferences->value(kDeviceIdKey).toString();
    if (!stored.isEmpty())
        return stored;
    // The cut falls inside the UUID's third group: 8 + 1 + 4 + 1 + 2 characters, hyphens included,
    // as in 123e4567-e89b-42.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).left(16);
    write(kDeviceIdKey, id);
    return id;
}

QStringList SettingsStore::demoAuditIds()
{
    return idList(kDemoAuditsKey);
}

void SettingsStore::setDemoAuditIds(const QStringList& ids)
{
    setIdList(kDemoAuditsKey, ids);
}

QStringList SettingsStore::demoWorkAuditIds()
{
    return idList(kDemoWorkKey);
}

void SettingsStore::setDemoWorkAuditIds(const QStringList& ids)
{
    setIdList(kDemoWorkKey, ids);
}

QStringList SettingsStore::idList(const QString& key)
{
    QStringList ids;
    // Missing or unparsable text gives an empty array, and entries that are not strings are
    // skipped below, so bad content yields a shorter list where load would throw.
    const QJsonArray list = QJsonDocument::fromJson(m_preferences->value(key).toString().toUtf8()).array();
    for (const QJsonValue& id : list) {
        if (id.isString())
            ids << id.toString();
    }
    return ids;
}

void SettingsStore::setIdList(const QString& key, const QStringList& ids)
{
    // An empty list removes the key instead of storing "[]"; idList reads both as empty.
    if (ids.isEmpty()) {
        m_preferences->remove(key);
        m_preferences->sync();
        if (m_preferences->status() != QSettings::NoError)
            throw std::runtime_error("cannot write the preferences key " + key.toStdString());
        return;
    }
    write(key,
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact)));
}

void SettingsStore::write(const QString& key, const QString& value)
{
    m_preferences->setValue(key, value);
    // setValue may leave the change in memory; sync writes it out, so the status below can tell
    // whether that worked.
    m_preferences->sync();
    if (m_preferences->status() != QSettings::NoError)
        throw std::runtime_error("cannot write the preferences key " + key.toStdString());
}
