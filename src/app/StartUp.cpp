/*
 * Prepares the state the root view starts with: the settings, an optional demo login and the
 * allowed orientations. The two coroutines compare what is stored with what is wanted before
 * changing anything, and turn standard exceptions into log warnings so that start-up goes on. The
 * orientation and system bar functions only compute and log.
 */
#include "app/StartUp.h"

#include <QLoggingCategory>

#include "core/controllers/AccountConnection.h"
#include "core/providers/ProviderContainer.h"
#include "core/services/AuthService.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/AccountDeployment.h"
#include "core/settings/SettingsStore.h"

Q_LOGGING_CATEGORY(lcStartUp, "vorda.startup")

namespace {

QString names(const QList<DeviceOrientation>& orientations)
{
    // Indexed by the enum's value, so the order must match DeviceOrientation; a new enumerator
    // needs its text here as well.
    static const char* const text[] = {"portraitUp", "portraitDown", "landscapeLeft", "landscapeRight"};
    QStringList out;
    for (DeviceOrientation o : orientations) {
        out << QString::fromLatin1(text[static_cast<int>(o)]);
    }
    return out.join(QLatin1String(", "));
}

} // namespace

QList<DeviceOrientation> orientationsForView(
    qreal physicalWidth, qreal physicalHeight, qreal devicePixelRatio)
{
    // Physical pixels become logical ones first. A view of 1600 x 2560 at ratio 2 is 800 x 1280,
    // so its shortest side of 800 allows all four orientations; 1080 x 2400 at ratio 3 gives 360
    // and portrait only.
    const qreal width = physicalWidth / devicePixelRatio;
    const qreal height = physicalHeight / devicePixelRatio;
    // std::min with a NaN depends on the order of its arguments: min(800, NaN) is 800. Testing
    // first makes either NaN count, and as NaN >= 600 is false, the result is portrait only.
    const qreal shortest = (std::isnan(width) || std::isnan(height)) ? std::nan("") : std::min(width, height);
    if (shortest >= 600) {
        return {DeviceOrientation::portraitUp, DeviceOrientation::portraitDown,
            DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeRight};
    }
    return {DeviceOrientation::portraitUp, DeviceOrientation::portraitDown};
}

void applySystemUiStyle()
{
    qCDebug(lcStartUp) << "System bars: navigation #0D0D0D light icons, status transparent light icons";
}

void applyOrientations(const QList<DeviceOrientation>& orientations)
{
    qCDebug(lcStartUp).noquote() << "Allowed orientations:" << names(orientations);
}

void applyPreferredOrientations()
{
    applyOrientations({DeviceOrientation::portraitUp, DeviceOrientation::portraitDown});
}

QCoro::Task<void> restoreSettingsFromSession(AuthService& auth, SettingsStore& store)
{
    // The block also catches what the awaited read throws. The store is written once, at the very
    // end, so a failure before that leaves the old settings whole.
    try {
        QCoro::Task<std::optional<UserSession>> reading = auth.readStoredSession();
        const std::optional<UserSession> session = co_await reading;
        if (!session) {
            co_return;
        }
        const AppSettings current = store.load();
        // Both company and e-mail must match, as the same person may belong to another company.
        // Settings that match are not rewritten, which keeps values such as lastSyncAt that the
        // rebuild would clear.
        if (current.isConnected && current.companyId == session->companyId
            && current.userEmail == session->email) {
            co_return;
        }
        // Starts from defaults instead of a copy of current, so nothing of a previous account is
        // carried over by accident. A new field in AppSettings falls back to its default here
        // unless it is set below.
        AppSettings rebuilt;
        rebuilt.companyCode = session->companyCode;
        rebuilt.companyId = session->companyId;
        rebuilt.companySchema = session->databaseSchema;
        rebuilt.companyName = session->companyName;
        // A session without a full name keeps the name already stored.
        rebuilt.userName
            = session->fullName.isEmpty() ? current.userName : std::optional<QString>(session->fullName);
        rebuilt.userEmail = session->email;
        rebuilt.deviceId = store.deviceId();
        rebuilt.isConnected = true;
        rebuilt.lastSyncAt = std::nullopt;
        rebuilt.companyUserId = session->userId;
        rebuilt.isCompanyAdmin = session->isCompanyAdmin;
        rebuilt.accessType = AccessType::full;
        rebuilt.allowedProjectIds = {};
        rebuilt.companyInvalid = false;
        store.save(rebuilt);
    } catch (const std::exception& e) {
        qCWarning(lcStartUp) << "Settings could not be restored from the stored session:" << e.what();
    }
}

QCoro::Task<void> reviewLoginAtStart(ProviderContainer& providers)
{
    try {
        const std::optional<ReviewAccount> review = providers.read(accountDeploymentProvider)->reviewAccount;
        if (!review) {
            qCWarning(lcStartUp) << "[Demo] No review account is set up; starting signed out";
            co_return;
        }
        // Checked before the login, because logging in would replace the account the device is
        // connected to.
        if (providers.read(settingsStoreProvider)->load().isConnected) {
            qCInfo(lcStartUp) << "[Demo] Already connected; the review login is left to the settings screen";
            co_return;
        }
        auto connection = providers.read(accountConnectionProvider);
        auto login = connection->login(review->companyCode, review->email, review->password);
        const AccountConnection::LoginOutcome outcome = co_await login;
        // The demo outcome needs no message and falls through both branches. Unsynced work is told
        // apart from a failure because it waits for the user's decision; the remaining kinds are
        // logged as failed.
        if (outcome.kind == AccountConnection::LoginOutcome::Kind::unsyncedWork) {
            qCWarning(lcStartUp)
                << "[Demo] Local work has not reached the cloud; the demo company is left to "
                   "the settings screen, which asks first";
        } else if (outcome.kind != AccountConnection::LoginOutcome::Kind::demo) {
            qCWarning(lcStartUp).noquote() << "[Demo] Review login failed:" << outcome.auth.message();
        }
    } catch (const std::exception& e) {
        qCWarning(lcStartUp) << "[Demo] Review login at start failed:" << e.what();
    }
}
