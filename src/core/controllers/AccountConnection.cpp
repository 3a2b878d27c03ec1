#include "core/controllers/AccountConnection.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/demo/DemoData.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/CompanyDirectory.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/SyncQueue.h"
#include "core/services/AuthService.h"
#include "core/services/CompanyValidationController.h"
#include "core/services/CoreProviders.h"
#include "core/services/DeviceSessionService.h"
#include "core/services/LiveSyncService.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncController.h"
#include "core/settings/AccountDeployment.h"
#include "core/settings/ConnectionSaves.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcAccount, "vorda.account")

namespace {

// Resets the busy flag however the login ends.
struct BusyGuard
{
    QPointer<AccountConnection> owner;
    bool& flag;
    ~BusyGuard()
    {
        if (owner)
            flag = false;
    }
};

CompanyConnection connectionOf(
    const UserSession& session, AccessType accessType, bool isAdmin, const QSet<QString>& allowedProjectIds)
{
    CompanyConnection c;
    c.accessType = accessType;
    c.companyCode = session.companyCode;
    c.companyId = session.companyId;
    c.companyName = session.companyName;
    c.companySchema = session.databaseSchema;
    c.companyUserId = session.userId;
    c.isCompanyAdmin = isAdmin;
    c.userEmail = session.email;
    c.allowedProjectIds = allowedProjectIds;
    return c;
}

} // namespace

AccountConnection::AccountConnection(ProviderContainer& container)
    : m_container(container)
{ }

bool AccountConnection::isReviewLogin(
    const QString& companyCode, const QString& email, const QString& password) const
{
    return m_container.read(accountDeploymentProvider)->isReviewLogin(companyCode, email, password);
}

AccountConnection::PendingWork AccountConnection::pendingWork() const
{
    PendingWork work;
    work.syncEntries = m_container.read(syncQueueProvider)->pendingCount();
    work.photos = m_container.read(photoUploadQueueProvider)->pendingCount();
    work.demoAudits = int(demoWork().size());
    return work;
}

QStringList AccountConnection::demoWork() const
{
    // What the user did in demo mode: recorded when it ended, and what was done to its audits since.
    SettingsStore& store = *m_container.read(settingsStoreProvider);
    QStringList work = store.demoWorkAuditIds();
    const QStringList demoAudits = store.demoAuditIds();
    if (demoAudits.isEmpty())
        return work;
    for (const QString& id : DemoData::auditsWithQueuedWork(*m_container.read(localDbProvider), demoAudits)) {
        if (!work.contains(id))
            work << id;
    }
    return work;
}

QCoro::Task<AccountConnection::LoginOutcome> AccountConnection::login(
    QString companyCode, QString email, QString password, bool mayClearUnsyncedWork)
{
    if (m_busy) {
        co_return LoginOutcome{LoginOutcome::Kind::failed,
            AuthResult::failed(
                AuthErrorType::unknown, QStringLiteral("A login is already running."), Error::Kind::Usage)};
    }
    m_busy = true;
    BusyGuard guard{this, m_busy};
    auto task = connect(std::move(companyCode), std::move(email), std::move(password), mayClearUnsyncedWork);
    co_return co_await task;
}

QCoro::Task<AccountConnection::LoginOutcome> AccountConnection::connect(
    QString companyCode, QString email, QString password, bool mayClear)
{
    ProviderContainer& c = m_container;
    const bool review = isReviewLogin(companyCode, email, password);
    if (review && !mayClear && pendingWork().any()) {
        co_return LoginOutcome{LoginOutcome::Kind::unsyncedWork, {}};
    }
    SettingsStore& store = *c.read(settingsStoreProvider);
    if (review) {
        // The demo company's session comes from the deployment itself: whatever the account service
        // answers, a review login never connects a real company, and its password goes nowhere.
        const UserSession session = c.read(accountDeploymentProvider)->reviewAccount->session();
        if (!session.fullName.isEmpty()) {
            saveUserName(store, session.fullName);
        }
        // Demo mode: everything stays on this device; no session, access, validation or sync.
        saveCompanyConnection(store, connectionOf(session, AccessType::full, true, {}));
        DemoData demo(*c.read(localDbProvider), *c.read(templateRepositoryProvider));
        if (demo.seed()) {
            store.setDemoAuditIds({});
            c.read(presenceServiceProvider)->publishOnlineUsers(DemoData::teamMembers());
        } else {
            qCWarning(lcAccount).noquote()
                << "[Demo] Seeding stopped early; the demo company has fewer audits";
        }
        co_return LoginOutcome{LoginOutcome::Kind::demo, AuthResult::succeeded(session)};
    }

    if (!mayClear && !demoWork().isEmpty()) {
        co_return LoginOutcome{LoginOutcome::Kind::demoWork, {}};
    }
    auto auth = c.read(authServiceProvider);
    auto attempt = auth->login(companyCode, email, password);
    const AuthResult result = co_await attempt;
    if (!result.success()) {
        if (!result.message().isEmpty()) {
            co_return LoginOutcome{LoginOutcome::Kind::failed, result};
        }
        // A failure that came without words gets its type's text; where it arose stays with it.
        const AuthErrorType type = result.errorType().value_or(AuthErrorType::unknown);
        const Error& error = result.result().error();
        co_return LoginOutcome{LoginOutcome::Kind::failed,
            AuthResult::failed(type, loginFailureText(type), error.kind, error.httpStatus)};
    }
    const UserSession session = *result.user();
    // Before the device names the company: from then on the sync engine may push what is local.
    const QStringList demoAudits = store.demoAuditIds();
    if (!demoAudits.isEmpty()) {
        DemoData::removeAudits(*c.read(localDbProvider), demoAudits);
        store.setDemoAuditIds({});
        store.setDemoWorkAuditIds({});
    }
    if (!session.fullName.isEmpty()) {
        saveUserName(store, session.fullName);
    }

    CompanyDirectory directory(c.read(auditCloudClientProvider).get());
    auto accessTask = directory.fetchCompanyUserAccess(session.userId);
    const std::optional<CompanyDirectory::Access> access = co_await accessTask;
    saveCompanyConnection(store,
        connectionOf(session, access ? access->accessType : AccessType::full, session.isCompanyAdmin,
            access ? access->allowedProjectIds : QSet<QString>()));

    auto presence = c.read(presenceServiceProvider);
    auto subscribe = presence->subscribeAccessChanges(session.userId);
    co_await subscribe;

    const AppSettings settings = store.load();
    auto devices = c.read(deviceSessionServiceProvider);
    const QString platform = DeviceSessionService::platformName();
    auto registering = devices->registerDevice(session.userId, settings.deviceId, platform);
    co_await registering;
    auto counting = devices->countOtherDevices(session.userId, settings.deviceId);
    const int others = co_await counting;
    if (others > 0 && !session.fullName.isEmpty()) {
        // Two devices of one user differ in presence and in the rows they stamp.
        saveUserName(store, session.fullName + QStringLiteral(" - ") + platform);
    }

    c.read(companyValidationControllerProvider)->start();
    // The first push runs on its own: the login is done once the device is connected.
    runDetached(c.read(syncControllerProvider)->syncNow(), lcAccount, "[Auth] Sync after login failed:");
    co_return LoginOutcome{LoginOutcome::Kind::connected, result};
}

QCoro::Task<void> AccountConnection::disconnect()
{
    ProviderContainer& c = m_container;
    SettingsStore& store = *c.read(settingsStoreProvider);
    c.read(companyValidationControllerProvider)->stop();
    // Presence and the live-sync coordinator leave the company's and the user's channels themselves
    // when the saved settings below no longer name the company; the open audit and area go now.
    try {
        auto live = c.read(liveSyncProvider);
        live->leaveArea();
        live->leaveProject();
    } catch (const std::exception& error) {
        qCWarning(lcAccount).noquote() << "[Auth] Leaving the live channels failed:" << error.what();
    }

    AppSettings settings;
    try {
        settings = store.load();
    } catch (const std::exception& error) {
        qCWarning(lcAccount).noquote() << "[Auth] Settings unreadable at disconnect:" << error.what();
        settings.deviceId = store.deviceId();
    }
    const bool wasDemo = c.read(currentCompanyProvider)->isDemo();
    if (settings.companyUserId && !wasDemo) {
        auto removing
            = c.read(deviceSessionServiceProvider)->remove(*settings.companyUserId, settings.deviceId);
        co_await removing;
    }
    auto auth = c.read(authServiceProvider);
    auto reading = auth->readStoredSession();
    const std::optional<UserSession> stored = co_await reading;
    // The reviewer's name is the demo company's: kept, it would stamp a real company's rows later.
    std::optional<QString> keptName = wasDemo ? std::nullopt : settings.userName;
    if (stored && !stored->fullName.isEmpty()) {
        keptName = stored->fullName;
    }
    auto signingOut = auth->signOut();
    co_await signingOut;
    c.read(currentCompanyProvider)->clear();
    if (wasDemo) {
        // The demo audits stay to look at; the next real login removes them, and asks first when the user
        // made or changed some of them.
        try {
            QStringList work;
            store.setDemoAuditIds(DemoData::endDemoMode(*c.read(localDbProvider), &work));
            store.setDemoWorkAuditIds(work);
        } catch (const std::exception& error) {
            qCWarning(lcAccount).noquote() << "[Demo] Demo audits not set aside:" << error.what();
        }
    }
    try {
        saveDisconnected(store, keptName);
    } catch (const std::exception& error) {
        qCWarning(lcAccount).noquote() << "[Auth] Disconnected settings not saved:" << error.what();
    }
}

QCoro::Task<AccountConnection::EmailCheck> AccountConnection::checkEmail(
    QString email, std::function<void()> refused)
{
    ProviderContainer& c = m_container;
    SettingsStore& store = *c.read(settingsStoreProvider);
    try {
        const AppSettings settings = store.load();
        CompanyDirectory directory(c.read(auditCloudClientProvider).get());
        auto finding
            = directory.findCompanyUser(c.read(currentCompanyProvider)->code().value_or(QString()), email);
        const Result<std::optional<CompanyDirectory::Member>> lookup = co_await finding;
        // A lookup that failed says nothing about the address: the device stays connected.
        if (!lookup) {
            qCWarning(lcAccount).noquote() << "[Auth] E-mail check failed:" << lookup.error().message;
            co_return EmailCheck::failed;
        }
        const std::optional<CompanyDirectory::Member>& found = *lookup;
        if (!found || found->user.id != settings.companyUserId.value_or(QString())) {
            if (refused)
                refused();
            auto out = disconnect();
            co_await out;
            co_return EmailCheck::notAuthorized;
        }
        QSet<QString> allowed;
        if (found->user.accessType == AccessType::limited) {
            auto reading = directory.fetchAccessibleProjectIds(found->user.id);
            allowed = co_await reading;
        }
        saveUserEmail(store, email.trimmed().toLower());
        saveAccessRights(store, found->user.accessType, allowed, found->user.isCompanyAdmin);
        // The start compares the settings' e-mail with the stored session's: left at the old address,
        // it would rebuild the settings from the session, with full access and the old e-mail.
        auto remembering = c.read(authServiceProvider)->rememberEmail(email);
        co_await remembering;
        co_return EmailCheck::saved;
    } catch (const std::exception& error) {
        qCWarning(lcAccount).noquote() << "[Auth] E-mail check failed:" << error.what();
        co_return EmailCheck::failed;
    }
}

const Provider<std::shared_ptr<AccountConnection>> accountConnectionProvider("accountConnectionProvider",
    ProviderLifetime::Kept, [](Ref& ref) { return std::make_shared<AccountConnection>(ref.container()); });
