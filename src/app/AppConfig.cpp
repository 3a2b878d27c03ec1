/*
 * Finds the configuration file and turns it into an AppConfig. load() goes through the candidate
 * paths and stops at the first file that exists: its content is either accepted or ends in an
 * exception, and a bad file never gives way to the next candidate.
 */
#include "app/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <stdexcept>

#include "core/settings/AppLocations.h"

namespace {

const QString kFileName = QStringLiteral("app_config.json");

QString requiredText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    // An empty string passes: only the type is checked, and a missing key gives an undefined value
    // that fails here too.
    if (!value.isString()) {
        throw std::runtime_error(
            QStringLiteral("Configuration key %1 is missing or not text").arg(key).toStdString());
    }
    return value.toString();
}

} // namespace

AppConfig AppConfig::fromJson(const QJsonObject& json)
{
    return {requiredText(json, QStringLiteral("supabaseUrl")),
        requiredText(json, QStringLiteral("supabaseAnonKey"))};
}

QStringList AppConfig::defaultLocations()
{
    QStringList locations;
    locations << QDir(QCoreApplication::applicationDirPath()).filePath(kFileName);
    const QString configDir = appLocation(QStandardPaths::AppConfigLocation);
    // QDir with an empty path means the current directory, so an unknown folder has to be left
    // out.
    if (!configDir.isEmpty()) {
        locations << QDir(configDir).filePath(kFileName);
    }
    locations << QStringLiteral(":/assets/config/app_config.json");
    return locations;
}

QCoro::Task<AppConfig> AppConfig::load(QStringList candidates)
{
    for (const QString& path : candidates) {
        QFile file(path);
        if (!file.exists()) {
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(
                QStringLiteral("Configuration %1 cannot be read").arg(path).toStdString());
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            throw std::runtime_error(
                QStringLiteral("Configuration %1 is not a JSON object").arg(path).toStdString());
        }
        co_return fromJson(doc.object());
    }
    // Reached when no candidate exists, which includes an empty list.
    throw std::runtime_error("No configuration file found");
}
