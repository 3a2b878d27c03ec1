#include "ui/photos/CameraBackendLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPluginLoader>

Q_LOGGING_CATEGORY(lcCameraLoader, "vorda.camera.loader")

namespace {

QStringList pluginCandidates()
{
    // Where the installation puts it relative to the program (plugins/ beside vorda.exe, the library
    // folder on Linux); the build tree's plugin folder when run from there.
    QStringList candidates{QCoreApplication::applicationDirPath()
        + QStringLiteral("/" VORDA_INSTALLED_PLUGIN_DIR "/vorda_camera")};
#ifdef VORDA_BUILD_PLUGIN_DIR
    candidates.append(QStringLiteral(VORDA_BUILD_PLUGIN_DIR "/vorda_camera"));
#endif
    return candidates;
}

CameraBackendFactory* factory(QString* problem)
{
    // A plugin is never unloaded: its code may still be on the stack of a finished camera's events.
    static CameraBackendFactory* loaded = nullptr;
    if (loaded)
        return loaded;
    QStringList reasons;
    for (const QString& candidate : pluginCandidates()) {
        auto* loader = new QPluginLoader(candidate, QCoreApplication::instance());
        if (QObject* root = loader->instance()) {
            if (auto* made = qobject_cast<CameraBackendFactory*>(root)) {
                loaded = made;
                return loaded;
            }
            reasons.append(
                QStringLiteral("%1 is not a camera plugin").arg(QDir::toNativeSeparators(candidate)));
        } else {
            reasons.append(loader->errorString());
        }
        delete loader;
    }
    *problem = reasons.join(QStringLiteral("; "));
    qCWarning(lcCameraLoader) << "[Camera] Camera plugin not loaded:" << *problem;
    return nullptr;
}

} // namespace

std::unique_ptr<CameraBackend> loadCameraBackend(QString* problem)
{
    CameraBackendFactory* made = factory(problem);
    if (!made)
        return nullptr;
    return made->create();
}
