/*
 * Gives the bodies of the services used while no backend is configured, together with the platform
 * name that device sessions report. The coroutines finish without suspending and answer with a
 * neutral value: nothing stored, zero, or a success with no work behind it. Login and a sync run
 * are the exceptions, since they report failure. Only pause and resume change any state here.
 */
#include <QLoggingCategory>
#include <QSysInfo>

#include "core/services/AuthService.h"
#include "core/services/DeviceSessionService.h"
#include "core/services/LiveSyncService.h"
#include "core/services/PhotoPass.h"
#include "core/services/PresenceService.h"
#include "core/services/SyncEngine.h"

Q_LOGGING_CATEGORY(lcUnconfigured, "vorda.services")

QCoro::Task<AuthResult> UnconfiguredAuthService::login(QString, QString, QString)
{
    // Login has to fail visibly, so it carries the ordinary text for an unknown error; the kind
    // Usage sets it apart from a network or server failure.
    co_return AuthResult::failed(
        AuthErrorType::unknown, loginFailureText(AuthErrorType::unknown), Error::Kind::Usage);
}

QCoro::Task<void> UnconfiguredAuthService::signOut()
{
    // The co_return is what makes this body a coroutine; without it no Task would be returned.
    co_return;
}

QCoro::Task<void> UnconfiguredAuthService::rememberEmail(QString)
{
    co_return;
}

QCoro::Task<std::optional<UserSession>> UnconfiguredAuthService::readStoredSession()
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<AuthResult>> UnconfiguredAuthService::silentRefresh()
{
    qCInfo(lcUnconfigured).noquote() << "[Auth] Attempting silent refresh...";
    qCInfo(lcUnconfigured).noquote() << "[Auth] No stored credentials for silent refresh";
    // No value means that no refresh was attempted, which differs from an AuthResult that reports
    // a failed one.
    co_return std::nullopt;
}

QCoro::Task<int> UnconfiguredPhotoPass::processQueue()
{
    co_return 0;
}

QCoro::Task<void> UnconfiguredDeviceSessionService::registerDevice(QString, QString, QString)
{
    co_return;
}

QCoro::Task<int> UnconfiguredDeviceSessionService::countOtherDevices(QString, QString)
{
    co_return 0;
}

QCoro::Task<void> UnconfiguredDeviceSessionService::remove(QString, QString)
{
    co_return;
}

// Belongs to the base class, so real services share it. The system is chosen at compile time; one
// outside the three named gets Qt's kernel name, such as "freebsd".
QString DeviceSessionService::platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::kernelType();
#endif
}

QCoro::Task<Result<std::monostate>> UnconfiguredPresenceService::start()
{
    co_return Result<std::monostate>::success();
}

QCoro::Task<void> UnconfiguredPresenceService::setCurrentProject(std::optional<QString>)
{
    co_return;
}

QCoro::Task<void> UnconfiguredPresenceService::subscribeAccessChanges(QString)
{
    co_return;
}

QCoro::Task<bool> UnconfiguredSyncEngine::syncNow()
{
    // False because nothing was pushed; status() stays idle, so this does not show up as a sync
    // error.
    co_return false;
}

void UnconfiguredLiveSyncService::pause()
{
    m_paused = true;
    qCInfo(lcUnconfigured).noquote() << "[LiveSyncCoordinator] Paused";
}

void UnconfiguredLiveSyncService::resume()
{
    m_paused = false;
    qCInfo(lcUnconfigured).noquote() << "[LiveSyncCoordinator] Resumed";
}

QCoro::Task<Result<std::monostate>> UnconfiguredLiveSyncService::enterProject(QString)
{
    qCInfo(lcUnconfigured).noquote() << "[LiveSyncCoordinator] Not configured, skipping init";
    // Success here means only that there was nothing to open, so entering a project goes on
    // without live sync.
    co_return Result<std::monostate>::success();
}

QCoro::Task<Result<std::monostate>> UnconfiguredLiveSyncService::enterArea(QString, QString)
{
    qCInfo(lcUnconfigured).noquote() << "[LiveSyncCoordinator] Not configured, skipping init";
    co_return Result<std::monostate>::success();
}

QCoro::Task<Result<std::monostate>> UnconfiguredLiveSyncService::syncAll()
{
    co_return Result<std::monostate>::success();
}

QCoro::Task<Result<std::monostate>> UnconfiguredLiveSyncService::startTeamAudits()
{
    co_return Result<std::monostate>::success();
}
