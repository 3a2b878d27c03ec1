#pragma once

// The backend's address and public key, read once from the configuration file. A deployment puts its
// own app_config.json next to the executable or in the user's configuration folder; without one the
// compiled-in asset serves.

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

struct AppConfig
{
    QString supabaseUrl;
    QString supabaseAnonKey;

    // Both keys must be text; throws std::runtime_error otherwise.
    static AppConfig fromJson(const QJsonObject& json);
    // Reads the first existing file of the list; throws std::runtime_error when none can be read, the
    // text is not a JSON object or a key is missing or not text.
    static QCoro::Task<AppConfig> load(QStringList candidates = defaultLocations());
    // Next to the executable, then the user's configuration folder, then the compiled-in asset.
    static QStringList defaultLocations();

    bool operator==(const AppConfig&) const = default;
};
