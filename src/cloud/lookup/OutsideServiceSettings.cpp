/*
 * Puts together the addresses, keys and time-outs of the outside services in layers: the built-in
 * defaults, then a JSON file, then the environment. Each layer takes the settings so far by value,
 * overwrites only what it names and returns the result, so the later layer wins field by field.
 * With chatTimeoutMs 10000 in the file and 5000 in the environment, load() gives 5000; without the
 * variable it gives 10000.
 */
#include "cloud/lookup/OutsideServiceSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "core/settings/AppLocations.h"

namespace {

// A missing member or one that is not a string leaves the setting as it was; an empty string is
// applied and clears it.
void applyText(const QJsonObject& object, const char* key, auto&& apply)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        apply(value.toString());
}

// Tests for presence, not content: a variable that is set but empty still replaces the file's
// value, which lets the environment switch a service off.
void applyEnv(const QProcessEnvironment& env, const char* name, auto&& apply)
{
    const QString key = QString::fromLatin1(name);
    if (env.contains(key))
        apply(env.value(key));
}

// Accepts whole numbers from 0 up, with spaces around them: " 5000 " gives 5000 and "0" gives 0,
// while "-1", "20s" or an empty text keeps the fallback.
int toTimeout(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

} // namespace

OutsideServiceSettings OutsideServiceSettings::fromJson(
    const QJsonObject& object, OutsideServiceSettings base)
{
    applyText(object, "placesBaseUrl", [&](const QString& v) { base.places.baseUrl = QUrl(v); });
    applyText(object, "placesApiKey", [&](const QString& v) { base.places.apiKey = v; });
    applyText(object, "chatBaseUrl", [&](const QString& v) { base.chatCompletions.baseUrl = QUrl(v); });
    applyText(object, "chatApiKey", [&](const QString& v) { base.chatCompletions.apiKey = v; });
    // Only a JSON number counts, so "5000" in quotes is passed over. toInt() returns its argument
    // for a number that is not whole: 1500.5 keeps the earlier time-out.
    if (object.value(QLatin1String("placesTimeoutMs")).isDouble())
        base.places.timeoutMs = object.value(QLatin1String("placesTimeoutMs")).toInt(base.places.timeoutMs);
    if (object.value(QLatin1String("chatTimeoutMs")).isDouble())
        base.chatCompletions.timeoutMs
            = object.value(QLatin1String("chatTimeoutMs")).toInt(base.chatCompletions.timeoutMs);
    if (object.value(QLatin1String("imageAnalysisTimeoutMs")).isDouble())
        base.imageAnalysisTimeoutMs
            = object.value(QLatin1String("imageAnalysisTimeoutMs")).toInt(base.imageAnalysisTimeoutMs);
    return base;
}

OutsideServiceSettings OutsideServiceSettings::fromEnvironment(OutsideServiceSettings base)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    applyEnv(env, "VORDA_PLACES_BASE_URL", [&](const QString& v) { base.places.baseUrl = QUrl(v); });
    applyEnv(env, "VORDA_PLACES_API_KEY", [&](const QString& v) { base.places.apiKey = v; });
    // The fallback is the value reached so far, so an unreadable variable keeps the file's
    // time-out and does not return to the built-in one.
    applyEnv(env, "VORDA_PLACES_TIMEOUT_MS",
        [&](const QString& v) { base.places.timeoutMs = toTimeout(v, base.places.timeoutMs); });
    applyEnv(env, "VORDA_CHAT_BASE_URL", [&](const QString& v) { base.chatCompletions.baseUrl = QUrl(v); });
    applyEnv(env, "VORDA_CHAT_API_KEY", [&](const QString& v) { base.chatCompletions.apiKey = v; });
    applyEnv(env, "VORDA_CHAT_TIMEOUT_MS", [&](const QString& v) {
        base.chatCompletions.timeoutMs = toTimeout(v, base.chatCompletions.timeoutMs);
    });
    applyEnv(env, "VORDA_IMAGE_ANALYSIS_TIMEOUT_MS",
        [&](const QString& v) { base.imageAnalysisTimeoutMs = toTimeout(v, base.imageAnalysisTimeoutMs); });
    return base;
}

OutsideServiceSettings OutsideServiceSettings::load()
{
    OutsideServiceSettings settings;
    const QString folder = appLocation(QStandardPaths::AppConfigLocation);
    QFile file(QDir(folder).filePath(QStringLiteral("outside_services.json")));
    // The file is optional: when it cannot be opened, or holds no JSON object, the defaults stand
    // and the environment alone can still configure the services.
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        if (doc.isObject())
            settings = fromJson(doc.object(), settings);
    }
    return fromEnvironment(settings);
}
