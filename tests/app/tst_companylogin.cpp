/*
 * Signs a device in and out through the application's own composition and checks that three places
 * agree: the settings store, the backend's device_sessions rows and the session in the keychain.
 * init() builds a fresh world for each test, ending with the provider container through which the
 * tests reach the services, and cleanup() signs out and takes that world down. Where a test needs
 * a change on the company's side it edits the backend's tables directly, so the device has to find
 * out by asking. A restart is played by a second service or store on the same keychain name and
 * ini file.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include "app/AppComposition.h"
#include "app/StartUp.h"
#include "cloud/auth/KeychainSecureStore.h"
#include "cloud/auth/PortalAuthService.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/controllers/AccountConnection.h"
#include "core/controllers/PeriodicCompanyValidation.h"
#include "core/database/DatabaseService.h"
#include "core/providers/ProviderContainer.h"
#include "core/services/AuthService.h"
#include "core/services/CompanyValidationController.h"
#include "core/services/CoreProviders.h"
#include "core/services/DeviceSessionService.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/AccountDeployment.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "support/BackendStandIn.h"
#include "support/PortalStandIn.h"

// A device signs in to its company as the application composes itself, against the portal and backend
// stand-ins, with the system keychain: the stored connection and its device session, a changed e-mail
// checked with the company, a company switched off, and a disconnect that leaves nothing behind.
class TestCompanyLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackendStandIn> m_backend;
    std::unique_ptr<PortalStandIn> m_portal;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<SettingsStore> m_settings;
    std::shared_ptr<DatabaseService> m_database;
    std::unique_ptr<ProviderContainer> m_providers;
    // New for each test. A second KeychainSecureStore under this name sees what the application
    // stored, which is how the tests look at what a restart would find.
    QString m_keychainService;
    QString m_company;
    BackendStandIn::User m_ann;

    AccountConnection& connection() { return *m_providers->read(accountConnectionProvider); }
    std::shared_ptr<AuthService> auth() { return m_providers->read(authServiceProvider); }
    // The provider hands the controller out under a more general type, while the tests want the
    // concrete class. The cast gives null if the container was composed with another
    // implementation.
    std::shared_ptr<PeriodicCompanyValidation> validation()
    {
        return std::dynamic_pointer_cast<PeriodicCompanyValidation>(
            m_providers->read(companyValidationControllerProvider));
    }

    // Reads the backend's own table at each call, so it shows what has arrived there and not what
    // the device believes it sent.
    QList<QJsonObject> deviceSessions() const
    {
        QList<QJsonObject> rows;
        for (const QJsonValue& row : m_backend->rows(QStringLiteral("device_sessions")))
            rows << row.toObject();
        return rows;
    }

    // Returns once the first company check is over and the next is scheduled, so a test that edits
    // the backend afterwards does not race with the check that the login started.
    void signInAsAnn()
    {
        const auto outcome = QCoro::waitFor(connection().login(" acme ", " Ann@Acme.test", "secret pw"));
        QCOMPARE(outcome.kind, AccountConnection::LoginOutcome::Kind::connected);
        QVERIFY(!outcome.auth.notKept());
        // The company check that the login starts has had its first answer.
        QTRY_VERIFY(validation()->isScheduled());
    }

private Q_SLOTS:
    // Sends QStandardPaths to its test locations, so that nothing looked up there lands in the
    // real user's folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The order counts: the backend has to run before the portal and the client can be given its
    // address, and the environment is set before the container exists, because services are made
    // from it when first read.
    void init()
    {
        m_backend = std::make_unique<BackendStandIn>();
        QVERIFY(m_backend->start());
        m_company = m_backend->addCompany(
            QStringLiteral("acme"), QStringLiteral("ACME"), QStringLiteral("Acme Lighting"));
        m_ann = m_backend->addUser(
            QStringLiteral("ann@acme.test"), QStringLiteral("secret pw"), m_company, true);
        m_backend->addUser(QStringLiteral("bob@acme.test"), QStringLiteral("bob pw"), m_company);
        m_portal = std::make_unique<PortalStandIn>(m_backend.get());
        QVERIFY(m_portal->start());
        m_portal->setFullName(QStringLiteral("ann@acme.test"), QStringLiteral("Ann Example"));
        QVERIFY(initBackendOnce(BackendConfig{m_backend->url().toString(), m_backend->anonKey()}).ok());
        // No other line hands the application the portal's and the echo server's addresses, so
        // these variables must be in place before the account service is made.
        qputenv("VORDA_PORTAL_BASE_URL", m_portal->url().toString().toUtf8());
        qputenv("VORDA_ECHO_URL", m_portal->echoUrl().toString().toUtf8());

        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_shared<SettingsStore>(
            std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
        m_database = std::make_shared<DatabaseService>(DatabaseService::Options{
            m_dir->filePath(QStringLiteral("databases")), m_dir->filePath(QStringLiteral("legacy"))});
        std::vector<ProviderOverride> overrides
            = applicationOverrides(CompositionParts{m_settings, m_database, {}});
        // The application's account service, on a keychain service of this test's own: tests run side by
        // side.
        m_keychainService = QStringLiteral("VORDA-test-") + QUuid::createUuid().toString(QUuid::Id128);
        // A local copy, so that the factory captures the name by value and does not depend on the
        // test object when the container calls it later.
        const QString service = m_keychainService;
        overrides.push_back(
            authServiceProvider.overrideWith([service](Ref& ref) -> std::shared_ptr<AuthService> {
                const auto deployed = ref.read(accountDeploymentProvider);
                PortalAuthService::Options options;
                options.portalBaseUrl = deployed->portalBaseUrl;
                options.echoUrl = deployed->echoUrl;
                return std::make_shared<PortalAuthService>(
                    options, std::make_shared<KeychainSecureStore>(service));
            }));
        m_providers = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Takes the world down from the user's side inwards: sign-out while the container and both
    // servers still run, then the container, then the shared client, then the servers. Signing out
    // matters beyond this test, since a keychain entry is not removed with the temporary folder.
    void cleanup()
    {
        // The container is the last thing init() makes, so it is null when a check there failed
        // early, and auth() would then have nothing to read from.
        if (m_providers)
            QCoro::waitFor(auth()->signOut());
        m_providers.reset();
        BackendClient::resetForTests();
        m_portal.reset();
        m_backend.reset();
        m_dir.reset();
        qunsetenv("VORDA_PORTAL_BASE_URL");
        qunsetenv("VORDA_ECHO_URL");
    }

    // Follows one login into each place it must reach. The expected values are those of the
    // company and user records, not the typed ones, and the user's name is the one given to the
    // portal.
    void portalLoginConnectsTheDevice()
    {
        signInAsAnn();
        const AppSettings s = m_settings->load();
        QVERIFY(s.isConnected);
        QCOMPARE(s.companyCode, QStringLiteral("ACME"));
        QCOMPARE(s.companyId, m_company);
        QCOMPARE(s.companySchema, QStringLiteral("acme"));
        QCOMPARE(s.companyName, QStringLiteral("Acme Lighting"));
        QCOMPARE(s.companyUserId, m_ann.companyUserId);
        QCOMPARE(s.userEmail, QStringLiteral("ann@acme.test"));
        QCOMPARE(s.userName, QStringLiteral("Ann Example"));
        QVERIFY(s.isCompanyAdmin);
        QCOMPARE(s.accessType, AccessType::full);
        // The running container must see the new company as well, not just the stored settings.
        QCOMPARE(m_providers->read(currentCompanyProvider)->schema(), QStringLiteral("acme"));

        const QList<QJsonObject> sessions = deviceSessions();
        // Also guards the lines below: a wrong count ends the test here, before first() could be
        // called on an empty list.
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.first().value("company_user_id").toString(), m_ann.companyUserId);
        QCOMPARE(sessions.first().value("device_id").toString(), s.deviceId);
        QCOMPARE(sessions.first().value("device_platform").toString(), DeviceSessionService::platformName());

        // What the next start reads from the keychain.
        PortalAuthService restarted({}, std::make_shared<KeychainSecureStore>(m_keychainService));
        // This service shares nothing with the running one but the keychain name, so what it
        // returns must have been written there. Default options are enough, as reading a stored
        // session needs no portal address.
        const std::optional<UserSession> stored = QCoro::waitFor(restarted.readStoredSession());
        QVERIFY(stored);
        // The session's userId is the id of the company_users row, the same value that the
        // settings keep as companyUserId.
        QCOMPARE(stored->userId, m_ann.companyUserId);
        QCOMPARE(stored->companyId, m_company);
    }

    // The first check follows the start; a company switched off on the backend is marked at the next.
    void switchedOffCompanyIsMarked()
    {
        signInAsAnn();
        // The this-> is needed: the local variable of the same name already hides the method in
        // its own initializer.
        const auto validation = this->validation();
        QVERIFY(validation);
        QVERIFY(validation->isRunning());
        QVERIFY(!m_settings->load().companyInvalid);

        m_backend->tables().setValue(
            QStringLiteral("companies"), m_company, QStringLiteral("is_active"), false);
        // Stopping and starting brings the next check forward, so the test does not wait for the
        // scheduled one.
        validation->stop();
        validation->start();
        QTRY_VERIFY(m_settings->load().companyInvalid);
        // Marking the company invalid is not a disconnect; the device stays connected.
        QVERIFY(m_settings->load().isConnected);
    }

    // A changed e-mail counts only when it is the signed-in user's own in the company.
    void changedEmailIsCheckedWithTheCompany_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("renamed"); // the backend already has Ann under the new address
        QTest::addColumn<bool>("backendDown");
        QTest::addColumn<int>("expected");
        using Check = AccountConnection::EmailCheck;
        QTest::newRow("ann's new address") << "Ann.New@acme.test " << true << false << int(Check::saved);
        // Bob belongs to the same company, so membership alone must not be enough.
        QTest::newRow("bob's address") << "bob@acme.test" << false << false << int(Check::notAuthorized);
        QTest::newRow("nobody's address")
            << "nobody@acme.test" << false << false << int(Check::notAuthorized);
        // Ann is renamed here too, so the failed request is the one thing that keeps this row from
        // ending as saved.
        QTest::newRow("backend down") << "Ann.New@acme.test" << true << true << int(Check::failed);
    }

    void changedEmailIsCheckedWithTheCompany()
    {
        QFETCH(QString, email);
        QFETCH(bool, renamed);
        QFETCH(bool, backendDown);
        QFETCH(int, expected);
        signInAsAnn();
        if (renamed) {
            m_backend->tables().setValue(QStringLiteral("company_users"), m_ann.companyUserId,
                QStringLiteral("email"), QStringLiteral("ann.new@acme.test"));
        }
        // Set after the sign-in, so that the login's own requests do not use up the single 503
        // meant for the check.
        if (backendDown)
            m_backend->failNextRequests(
                1, 503, R"({"message":"down"})", QStringLiteral("/rest/v1/companies"));

        QCOMPARE(int(QCoro::waitFor(connection().checkEmail(email))), expected);
        const AppSettings s = m_settings->load();
        switch (AccountConnection::EmailCheck(expected)) {
        case AccountConnection::EmailCheck::saved:
            QVERIFY(s.isConnected);
            QCOMPARE(s.userEmail, QStringLiteral("ann.new@acme.test"));
            QCOMPARE(s.companyUserId, m_ann.companyUserId);
            break;
        // A check without an answer says nothing about the address, so both the connection and the
        // old e-mail stay.
        case AccountConnection::EmailCheck::failed:
            QVERIFY(s.isConnected);
            QCOMPARE(s.userEmail, QStringLiteral("ann@acme.test"));
            break;
        // A refusal costs the device its connection, and the row on the backend and the session in
        // the keychain must go with it.
        case AccountConnection::EmailCheck::notAuthorized:
            QVERIFY(!s.isConnected);
            QVERIFY(deviceSessions().isEmpty());
            QVERIFY(!QCoro::waitFor(auth()->readStoredSession()));
            break;
        }
    }

    // A confirmed new e-mail is still the user's after a restart: the start's repair from the stored
    // session must not bring the old address back, nor widen a limited user to full access.
    void changedEmailSurvivesARestart()
    {
        // init() does not keep Bob's record, so his id is looked up by e-mail. Without a match the
        // result is an empty user, which the check below catches.
        const BackendStandIn::User bob = [this] {
            for (const QJsonValue& row : m_backend->rows(QStringLiteral("company_users")))
                if (row.toObject().value("email").toString() == QStringLiteral("bob@acme.test"))
                    return BackendStandIn::User{
                        {}, row.toObject().value("id").toString(), QStringLiteral("bob@acme.test")};
            return BackendStandIn::User{};
        }();
        QVERIFY(!bob.companyUserId.isEmpty());
        // Set before the login, so that the login itself stores the limited access which the
        // restart must then preserve.
        m_backend->tables().setValue(QStringLiteral("company_users"), bob.companyUserId,
            QStringLiteral("access_type"), QStringLiteral("limited"));
        const auto outcome = QCoro::waitFor(connection().login("ACME", "bob@acme.test", "bob pw"));
        QCOMPARE(outcome.kind, AccountConnection::LoginOutcome::Kind::connected);
        QCOMPARE(m_settings->load().accessType, AccessType::limited);

        m_backend->tables().setValue(QStringLiteral("company_users"), bob.companyUserId,
            QStringLiteral("email"), QStringLiteral("bob.new@acme.test"));
        QCOMPARE(QCoro::waitFor(connection().checkEmail("bob.new@acme.test")),
            AccountConnection::EmailCheck::saved);
        const AppSettings before = m_settings->load();

        // A second store on the same ini file. QSettings objects on one file share their values
        // within a process, so it sees what the first store wrote.
        SettingsStore restartedStore(
            std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
        PortalAuthService restartedAuth({}, std::make_shared<KeychainSecureStore>(m_keychainService));
        QCoro::waitFor(restoreSettingsFromSession(restartedAuth, restartedStore));
        const AppSettings after = restartedStore.load();
        QCOMPARE(after.userEmail, QStringLiteral("bob.new@acme.test"));
        QCOMPARE(after.accessType, AccessType::limited);
        // Compares the whole record, so a change that the restore makes to another field fails
        // too.
        QCOMPARE(after, before);
    }

    void disconnectLeavesNothingOfTheCompany()
    {
        signInAsAnn();
        // Read before the disconnect, so that the comparison below also shows that the device
        // keeps its id.
        const QString device = m_settings->deviceId();
        QCoro::waitFor(connection().disconnect());

        // Starts from a default record: a company value left behind makes the comparison fail, and
        // the device id and the user's name are the two values that may remain.
        AppSettings expected;
        expected.deviceId = device;
        expected.userName = QStringLiteral("Ann Example");
        QCOMPARE(m_settings->load(), expected);
        QVERIFY(deviceSessions().isEmpty());
        QVERIFY(!QCoro::waitFor(auth()->readStoredSession()));
        // The session must not come back by way of a refresh either.
        QVERIFY(!QCoro::waitFor(auth()->silentRefresh()));
        QVERIFY(!m_providers->read(currentCompanyProvider)->schema());
        QVERIFY(!validation()->isRunning());
        // The user's access channel went with the connection.
        QTRY_VERIFY(BackendClient::sharedClient()->realtime().channels().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCompanyLogin)
#include "tst_companylogin.moc"
