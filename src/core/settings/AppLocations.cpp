/*
 * Resolves folders and preferences either from the system or below one root folder. The
 * environment variable is looked up on each call, so a change to it affects later calls but not
 * paths already handed out.
 */
#include "core/settings/AppLocations.h"

#include <QDir>
#include <QSettings>

namespace {

QString dataRoot()
{
    const QString root = qEnvironmentVariable("VORDA_DATA_ROOT");
    // A relative root is resolved against the current directory, and cleaning drops a trailing
    // slash, so "/tmp/t1/" leads to "/tmp/t1/config".
    return root.isEmpty() ? QString() : QDir::cleanPath(QDir(root).absolutePath());
}

QString folderName(QStandardPaths::StandardLocation location)
{
    switch (location) {
    case QStandardPaths::AppConfigLocation:
        return QStringLiteral("config");
    case QStandardPaths::AppDataLocation:
        return QStringLiteral("data");
    case QStandardPaths::AppLocalDataLocation:
        return QStringLiteral("local");
    case QStandardPaths::CacheLocation:
        return QStringLiteral("cache");
    case QStandardPaths::DocumentsLocation:
        return QStringLiteral("documents");
    case QStandardPaths::PicturesLocation:
        return QStringLiteral("pictures");
    default:
        // The number keeps unnamed kinds in separate folders.
        return QStringLiteral("location-%1").arg(int(location));
    }
}

} // namespace

QString appLocation(QStandardPaths::StandardLocation location)
{
    const QString root = dataRoot();
    if (root.isEmpty())
        return QStandardPaths::writableLocation(location);
    return root + QLatin1Char('/') + folderName(location);
}

std::unique_ptr<QSettings> appPreferences()
{
    const QString root = dataRoot();
    if (root.isEmpty()) {
        return std::make_unique<QSettings>(
            QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VORDA"), QStringLiteral("VORDA"));
    }
    // The same "config" folder that appLocation() gives for AppConfigLocation.
    return std::make_unique<QSettings>(root + QStringLiteral("/config/VORDA.ini"), QSettings::IniFormat);
}
