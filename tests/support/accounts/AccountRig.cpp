/*
 * Sets up account tests with scripted services in place of the real ones. The rig puts its fakes,
 * database and settings into a provider container as overrides, so the account code under test
 * runs against objects the test can script and inspect. Its default data describes one user, Ann,
 * whose ids agree between the session that login returns and the cloud rows. The fakes log their
 * calls and answer from plain fields.
 */
#include "support/accounts/AccountRig.h"

#include <QCoroTimer>

#include <stdexcept>

#include "core/controllers/AccountConnection.h"
#include "core/database/Database.h"
#include "core/database/Statement.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/AppSettings.h"

// The arguments are taken by value because a coroutine may outlive the caller's strings while it
// is suspended. The attempt is logged before any hold, and the answer is read after it, so a test
// can see a login pending and still change its outcome.
QCoro::Task<AuthResult> ScriptedAuth::login(QString code, QString email, QString password)
{
    logins << code + ' ' + email + ' ' + password;
    if (holdLogins) {
        // Each held login polls a flag of its own every 5 ms, and m_released keeps the latest one,
        // which release() sets. Clearing holdLogins does not free a login already waiting.
        auto released = std::make_shared<bool>(false);
        m_released = released;
        while (!*released) {
            auto wait = QCoro::sleepFor(std::chrono::milliseconds(5));
            co_await wait;
        }
    }
    co_return answer;
}

void ScriptedAuth::release()
{
    if (m_released)
        *m_released = true;
}

QCoro::Task<std::optional<UserSession>> ScriptedAuth::readStoredSession()
{
    co_return stored;
}

QCoro::Task<std::optional<AuthResult>> ScriptedAuth::silentRefresh()
{
    co_return std::nullopt;
}

// Clears the stored session too, so a later readStoredSession() finds none.
QCoro::Task<void> ScriptedAuth::signOut()
{
    ++signOuts;
    stored.reset();
    co_return;
}

// The call is logged before the throw, so a failed registration shows up in calls as well. The
// exception reaches whoever awaits the task.
QCoro::Task<void> CountingDevices::registerDevice(QString user, QString device, QString)
{
    calls << "register " + user + ' ' + device;
    if (registerThrows)
        throw std::runtime_error("device_sessions: connection reset");
    co_return;
}

QCoro::Task<void> ScriptedAuth::rememberEmail(QString email)
{
    if (stored)
        stored->email = email.trimmed().toLower();
    co_return;
}

QCoro::Task<int> CountingDevices::countOtherDevices(QString, QString)
{
    co_return others;
}

QCoro::Task<void> CountingDevices::remove(QString user, QString device)
{
    calls << "remove " + user + ' ' + device;
    co_return;
}

UserSession annSession()
{
    return UserSession{"cu-1", "ann@acme.test", "Ann Example", false, "c-1", "Acme Lighting", "ACME", "acme"};
}

// The row is always active and in company "c-1", the company of annSession().
QJsonObject companyUserRow(const QString& id, const QString& email, bool admin, const QString& accessType)
{
    return QJsonObject{{"id", id}, {"email", email}, {"company_id", "c-1"}, {"is_active", true},
        {"is_company_admin", admin}, {"access_type", accessType}, {"created_at", "2026-01-05T09:00:00Z"}};
}

const ReviewAccount& reviewAccount()
{
    static const ReviewAccount account{
        "review@vorda.test", "Rev1ew pass", "REVIEW", "reviewer-1", "Riley Reviewer", "demo-1"};
    return account;
}

QUrl rigPortalUrl()
{
    return QUrl(QStringLiteral("http://127.0.0.1:9/portal/"));
}

AccountRig::AccountRig()
{
    // This prefix is set outside the rig and would outlast it, so the destructor clears it. It
    // matches the deployment's prefix below and the review account's "demo-1".
    setDemoCompanyPrefix(QStringLiteral("demo-"));
    auto deployment = std::make_shared<const AccountDeployment>(
        AccountDeployment{rigPortalUrl(), {}, "demo-", reviewAccount()});
    // The container gets pointers to the rig's own objects, so what a test changes on them after
    // construction still takes effect.
    providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        settingsStoreProvider.overrideWithValue(&fx.settings),
        localDbProvider.overrideWithValue(&fx.database),
        currentCompanyProvider.overrideWithValue(&company),
        auditCloudClientProvider.overrideWithValue(std::shared_ptr<AuditCloudClient>(fx.cloud)),
        accountDeploymentProvider.overrideWithValue(deployment),
        authServiceProvider.overrideWithValue(std::shared_ptr<AuthService>(auth)),
        deviceSessionServiceProvider.overrideWithValue(std::shared_ptr<DeviceSessionService>(devices)),
        companyValidationControllerProvider.overrideWithValue(
            std::shared_ptr<CompanyValidationController>(validation)),
        presenceServiceProvider.overrideWithValue(std::shared_ptr<PresenceService>(presence)),
        liveSyncProvider.overrideWithValue(std::shared_ptr<LiveSyncService>(live)),
        syncEngineProvider.overrideWithValue(std::shared_ptr<SyncEngine>(engine)),
        connectivityMonitorProvider.overrideWithValue(std::shared_ptr<ConnectivityMonitor>(connectivity)),
    });
    auth->answer = AuthResult::succeeded(annSession());
    // Ann starts as a limited user with access to projects "p-1" and "p-2"; the access rows point
    // to her through "cu-1".
    fx.cloud->tables["company_users"] = {companyUserRow("cu-1", "ann@acme.test", false, "limited")};
    fx.cloud->tables["user_project_access"]
        = {QJsonObject{{"company_user_id", "cu-1"}, {"project_id", "p-1"}},
            QJsonObject{{"company_user_id", "cu-1"}, {"project_id", "p-2"}}};
}

AccountRig::~AccountRig()
{
    // The container goes first, while the members its overrides point to are still alive.
    providers.reset();
    setDemoCompanyPrefix(std::nullopt);
}

AccountConnection& AccountRig::connection()
{
    return *providers->read(accountConnectionProvider);
}

// The argument is pasted in after FROM, so it can be a table name alone or one with a WHERE
// clause, its values already quoted as SQL. COUNT(*) yields exactly one row even when nothing
// matches, so a single step is enough.
int AccountRig::count(const QString& tableAndCondition)
{
    Statement st = fx.database.database().prepare("SELECT COUNT(*) FROM " + tableAndCondition);
    st.step();
    return static_cast<int>(st.integer(0));
}
