#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "core/settings/AppSettings.h"
#include "core/settings/CloudScope.h"

// Keeps the company connection settings and this installation's device id in the preferences store.
// Hands out one cached value, writes every change as JSON text and says settingsChanged after each save.
// The application's one store lives in its provider container; tests give their own preferences file.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    // Without a preferences handle the store uses the application's default preferences.
    explicit SettingsStore(std::unique_ptr<QSettings> preferences = {});

    // The application's own preferences file, whatever names the running process has set.
    static std::unique_ptr<QSettings> defaultPreferences();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    ~SettingsStore();

    // The cached settings, read once. Throws RowError for stored text that is not a settings object;
    // nothing is cached then, so the next load reads again.
    AppSettings load();
    // Writes, caches and says settingsChanged. Throws std::runtime_error when the write fails, before
    // the cache changes.
    void save(const AppSettings& settings);
    // 16 characters of a new version-4 UUID, made and stored on first use.
    QString deviceId();
    // Audits the demo company left on this device; the next real login removes them.
    QStringList demoAuditIds();
    void setDemoAuditIds(const QStringList& ids);
    // Those of them the user made or changed in demo mode: removed only once the user agreed.
    QStringList demoWorkAuditIds();
    void setDemoWorkAuditIds(const QStringList& ids);

Q_SIGNALS:
    // The user's side of what was saved: the company is CurrentCompany's to say.
    void settingsChanged(const UserSettings& settings);

private:
    void write(const QString& key, const QString& value);
    QStringList idList(const QString& key);
    void setIdList(const QString& key, const QStringList& ids);

    std::unique_ptr<QSettings> m_preferences;
    std::optional<AppSettings> m_cache;
};
