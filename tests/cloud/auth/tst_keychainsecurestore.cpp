/*
 * Checks KeychainSecureStore against a real keyring, first alone and then beneath
 * PortalAuthService. Each test works under its own random service name, and store() opens that
 * name again through a new object, so a value read back must have come from the vault and not from
 * memory. The restart test signs in with one service, destroys it, and lets a second one pick up
 * the stored session and credentials. Without a session bus the whole class is skipped.
 */
#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QUuid>
#include <QtTest>

#include "cloud/auth/KeychainSecureStore.h"
#include "cloud/auth/PortalAuthService.h"
#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "support/BackendStandIn.h"
#include "support/PortalStandIn.h"

// The session and credentials in the session's real vault (the test runner starts a private bus with an
// unlocked keyring); a fresh service name per run keeps runs and the user's own entries apart.
class TestKeychainSecureStore : public QObject
{
    Q_OBJECT

    QString m_service;

    // Each call makes a separate object over the same service name, which is how the tests imitate
    // another process opening the vault.
    std::shared_ptr<KeychainSecureStore> store() const
    {
        return std::make_shared<KeychainSecureStore>(m_service);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QSKIP in initTestCase skips all tests of the class, so a machine without a bus reports a
        // skip rather than vault errors.
        if (!QProcessEnvironment::systemEnvironment().contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
            QSKIP("needs a session bus with a keyring: run through scripts/test or the lead's runner");
    }

    // Id128 writes the UUID as 32 hex digits without braces or dashes.
    void init() { m_service = QStringLiteral("VORDA-test-") + QUuid::createUuid().toString(QUuid::Id128); }

    void cleanup()
    {
        // QtTest also calls this after a failed test, so entries don't stay in the keyring. The
        // two keys are the ones the tests and PortalAuthService write; a new key needs its own
        // line here.
        auto vault = store();
        QCoro::waitFor(vault->remove(QStringLiteral("auth_session")));
        QCoro::waitFor(vault->remove(QStringLiteral("auth_credentials")));
        BackendClient::resetForTests();
    }

    void keepsReadsAndRemoves()
    {
        auto vault = store();
        // Nothing stored is an empty value, not a failure.
        const SecureStoreRead absent = QCoro::waitFor(vault->read(QStringLiteral("auth_session")));
        QVERIFY2(absent.ok(), qPrintable(absent.error().message));
        QVERIFY(!*absent);

        // Double blanks, escaped quotes and non-ASCII letters would each change if the store
        // trimmed, re-encoded or unescaped the value.
        const QString secret = QStringLiteral("{\"password\":\"  spaced \\\"quoted\\\" \u00fcn\u00efcode\"}");
        const SecureStoreStatus written
            = QCoro::waitFor(vault->write(QStringLiteral("auth_credentials"), secret));
        QVERIFY2(written.ok(), qPrintable(written.error().message));
        // Read through a new store object, so a value merely cached in the first one would not
        // pass.
        const SecureStoreRead kept = QCoro::waitFor(store()->read(QStringLiteral("auth_credentials")));
        QVERIFY2(kept.ok(), qPrintable(kept.error().message));
        QCOMPARE(*kept, std::optional<QString>(secret));

        QVERIFY(QCoro::waitFor(vault->remove(QStringLiteral("auth_credentials"))).ok());
        const SecureStoreRead removed = QCoro::waitFor(vault->read(QStringLiteral("auth_credentials")));
        QVERIFY2(removed.ok(), qPrintable(removed.error().message));
        QVERIFY(!*removed);
        // Removing again is no failure.
        QVERIFY(QCoro::waitFor(vault->remove(QStringLiteral("auth_credentials"))).ok());
    }

    // Sign in, "restart" with a new service over the same vault: the session is still there and the
    // silent re-login gives the backend client a session again without asking.
    void signedInAcrossARestart()
    {
        BackendStandIn backend;
        QVERIFY(backend.start());
        const QString companyId = backend.addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        backend.addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), companyId);
        PortalStandIn portal(&backend);
        QVERIFY(portal.start());
        PortalAuthService::Options options;
        options.portalBaseUrl = portal.url();

        // Declared outside the block because the first service is destroyed at its end, as on a
        // real exit; only this copy and the vault outlive it.
        UserSession signedIn;
        {
            PortalAuthService auth(options, store());
            const AuthResult result = QCoro::waitFor(
                auth.login(QStringLiteral("acme"), QStringLiteral("ann@acme.test"), QStringLiteral("pw")));
            QVERIFY(result.success());
            QVERIFY(!result.notKept());
            signedIn = *result.user();
        }

        // The backend client is set up only after the first login. It therefore has no session
        // yet, and the one found below can only come from silentRefresh.
        QVERIFY(initBackendOnce(BackendConfig{backend.url().toString(), backend.anonKey()}).ok());
        PortalAuthService restarted(options, store());
        QCOMPARE(QCoro::waitFor(restarted.readStoredSession()), signedIn);
        const auto refreshed = QCoro::waitFor(restarted.silentRefresh());
        QVERIFY(refreshed && refreshed->success());
        QVERIFY(BackendClient::sharedClient()->auth().currentSession());

        // Sign-out must clear both entries: without the session nothing is read back, and without
        // the credentials silentRefresh returns no result at all instead of a failed login.
        QCoro::waitFor(restarted.signOut());
        QVERIFY(!QCoro::waitFor(restarted.readStoredSession()));
        QVERIFY(!QCoro::waitFor(restarted.silentRefresh()));
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "tst_keychainsecurestore.moc"
