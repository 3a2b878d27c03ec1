/*
 * Logs the name and version QCoreApplication holds at the moment of the call, so both must be set
 * before it; a standard exception ends as a warning.
 */
#include "app/VersionService.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVersion, "vorda.version")

namespace VersionService {

QCoro::Task<void> check()
{
    try {
        const QString name = QCoreApplication::applicationName();
        const QString version = QCoreApplication::applicationVersion();
        qCDebug(lcVersion) << "Package" << name << version;
    } catch (const std::exception& e) {
        qCWarning(lcVersion).noquote() << "[Version] check failed:" << e.what();
    }
    co_return;
}

} // namespace VersionService
