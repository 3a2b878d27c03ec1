#pragma once

#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <optional>

#include "core/providers/ProviderContainer.h"
#include "core/services/AuthService.h"
#include "core/services/CompanyValidationController.h"
#include "core/services/DeviceSessionService.h"
#include "core/settings/AccountDeployment.h"
#include "core/settings/CurrentCompany.h"
#include "support/AuditFixture.h"
#include "support/services/FakeConnectivityMonitor.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakePresenceService.h"
#include "support/services/FakeSyncEngine.h"

class AccountConnection;

// The account service as a test scripts it: one answer for every login, and a stored session.
class ScriptedAuth : public AuthService
{
public:
    QCoro::Task<AuthResult> login(QString code, QString email, QString password) override;
    QCoro::Task<std::optional<UserSession>> readStoredSession() override;
    QCoro::Task<std::optional<AuthResult>> silentRefresh() override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> rememberEmail(QString email) override;
    bool isBusy() const override { return false; }

    AuthResult answer;
    std::optional<UserSession> stored;
    // "CODE email password" of each login asked.
    QStringList logins;
    int signOuts = 0;
    // While set, a login waits until release() is called.
    bool holdLogins = false;
    void release();

private:
    std::shared_ptr<bool> m_released;
};

// Device sessions that record their calls: "register USER DEVICE", "remove USER DEVICE".
class CountingDevices : public DeviceSessionService
{
public:
    QCoro::Task<void> registerDevice(QString user, QString device, QString platform) override;
    QCoro::Task<int> countOtherDevices(QString user, QString device) override;
    QCoro::Task<void> remove(QString user, QString device) override;

    QStringList calls;
    int others = 0;
    // A failure after the portal said yes, as a backend that breaks mid-login gives one.
    bool registerThrows = false;
};

// Ann of Acme Lighting (user cu-1, company c-1, code ACME, schema acme) as the portal answers her.
UserSession annSession();
// A company_users row of company c-1 as the backend has it.
QJsonObject companyUserRow(const QString& id, const QString& email, bool admin, const QString& accessType);
// The review account of the rig's deployment, with "demo-" as the demo company prefix.
const ReviewAccount& reviewAccount();
// The rig's web portal: nothing listens there; pages opened on it are caught by the tests that open them.
QUrl rigPortalUrl();

// A local database, its settings and a provider container whose account services are scripted, so
// that a login, the e-mail check and a disconnect run end to end without a network. Ann's company
// user row is in the cloud tables, a limited user with audits p-1 and p-2.
class AccountRig
{
public:
    AccountRig();
    ~AccountRig();

    AccountConnection& connection();
    int count(const QString& tableAndCondition);

    AuditFixture fx;
    std::shared_ptr<ScriptedAuth> auth = std::make_shared<ScriptedAuth>();
    std::shared_ptr<CountingDevices> devices = std::make_shared<CountingDevices>();
    std::shared_ptr<UnconfiguredCompanyValidationController> validation
        = std::make_shared<UnconfiguredCompanyValidationController>();
    std::shared_ptr<FakePresenceService> presence = std::make_shared<FakePresenceService>();
    std::shared_ptr<FakeLiveSyncService> live = std::make_shared<FakeLiveSyncService>();
    std::shared_ptr<FakeSyncEngine> engine = std::make_shared<FakeSyncEngine>();
    std::shared_ptr<FakeConnectivityMonitor> connectivity = std::make_shared<FakeConnectivityMonitor>();
    CurrentCompany& company = fx.company;
    std::unique_ptr<ProviderContainer> providers;
};
