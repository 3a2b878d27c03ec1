/*
 * Drives a real settings screen controller through its public calls, with an account rig standing
 * in for the services behind it. Each test gets a new rig and a new controller. A test first sets
 * how the rig will answer, then fills the form and runs a login to its end. It then checks both
 * sides: what the controller shows, and what reached the rig as recorded logins, saved settings or
 * table rows. Tests that need a login caught halfway hold it in the rig, wait until the screen is
 * busy, and release it later.
 */
#include <QtTest>

#include "core/controllers/AccountConnection.h"
#include "core/controllers/SettingsScreenController.h"
#include "core/settings/SettingsStore.h"
#include "support/accounts/AccountRig.h"

using LoginResult = SettingsScreenController::LoginResult;

// The settings screen's rules apart from its widgets: the form, the error card's text and kind, what
// the page shows after a login or a disconnect, and a page closed while its login runs.
class TestSettingsScreenController : public QObject
{
    Q_OBJECT

    std::unique_ptr<AccountRig> m_rig;
    // Holds raw pointers into the rig, so it must go first. Being declared after m_rig, it is also
    // destroyed first when the members are torn down.
    std::unique_ptr<SettingsScreenController> m_screen;

    // Dereferences without a check, so it can't be used once a test has reset m_screen.
    SettingsScreenController& screen() { return *m_screen; }

    void fill(const QString& code, const QString& email, const QString& password)
    {
        screen().setCompanyCode(code);
        screen().setEmail(email);
        screen().setPassword(password);
    }

    // Runs the event loop until the login finishes. With logins held in the rig this returns only
    // if the controller turns the call down by itself.
    LoginResult login() { return QCoro::waitFor(screen().login()); }

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<AccountRig>();
        m_screen = std::make_unique<SettingsScreenController>(SettingsScreenController::Deps{
            &m_rig->fx.settings, &m_rig->company, m_rig->providers->read(accountConnectionProvider)});
        // Stands for opening the page; the review login test calls it again to reopen it.
        screen().refresh();
    }

    void cleanup()
    {
        // The screen goes before the rig it points into. Resetting it twice is harmless, which
        // matters after the test that closes the page itself.
        m_screen.reset();
        m_rig.reset();
    }

    void formChecksComeBeforeTheLogin_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // With all three fields empty only the e-mail message may appear, so this row fixes the
        // e-mail check as the first. No row leaves both password and code empty with an e-mail
        // present, so the order of those two is not fixed here.
        QTest::newRow("nothing typed: the e-mail first") << ""
                                                         << ""
                                                         << ""
                                                         << "Please enter your email";
        QTest::newRow("blank e-mail") << "ACME"
                                      << "   "
                                      << "pw"
                                      << "Please enter your email";
        QTest::newRow("no password") << "ACME"
                                     << "ann@acme.test"
                                     << ""
                                     << "Please enter your password";
        QTest::newRow("blank code") << "  "
                                    << "ann@acme.test"
                                    << "pw"
                                    << "Please enter a company code";
    }

    void formChecksComeBeforeTheLogin()
    {
        QFETCH(QString, code);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        fill(code, email, password);
        QCOMPARE(login(), LoginResult::refused);
        QCOMPARE(screen().errorMessage(), message);
        // A form check has a message but no kind; only failures of the login itself carry an
        // AuthErrorType.
        QVERIFY(!screen().errorType());
        // The refusal came before the authentication service was asked.
        QVERIFY(m_rig->auth->logins.isEmpty());
        // Typing again takes the card away.
        screen().setPassword(password + "x");
        QVERIFY(!screen().errorMessage());
    }

    void theCodeIsShownAndSentInCapitals()
    {
        fill("acme ", " Ann@Acme.Test", " pw ");
        QCOMPARE(screen().companyCode(), "ACME ");
        QCOMPARE(login(), LoginResult::connected);
        QCOMPARE(m_rig->auth->logins, QStringList{"ACME ann@acme.test  pw "});
    }

    void aRefusedLoginShowsItsKindAndText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("portalText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("portal text kept")
            << int(AuthErrorType::accountPendingConfirmation) << "Account pending confirmation"
            << "Account pending confirmation";
        QTest::newRow("no text: the kind's own")
            << int(AuthErrorType::networkError) << ""
            << "Unable to connect. Please check your internet connection.";
    }

    void aRefusedLoginShowsItsKindAndText()
    {
        QFETCH(int, type);
        QFETCH(QString, portalText);
        QFETCH(QString, shown);
        m_rig->auth->answer = AuthResult::failed(AuthErrorType(type), portalText);
        fill("ACME", "ann@acme.test", "pw");
        QCOMPARE(login(), LoginResult::refused);
        QCOMPARE(screen().errorType(), AuthErrorType(type));
        QCOMPARE(screen().errorMessage(), shown);
        QVERIFY(!screen().isBusy());
        QVERIFY(!screen().isConnected());
        // A refused login keeps the password so the user can try again; a successful one empties
        // it.
        QCOMPARE(screen().password(), "pw");
    }

    void aFailureAfterThePortalSaidYesIsAConnectionFailure()
    {
        // The authentication still succeeds here; it is the device registration after it that
        // throws. The error has the network kind, but its text differs from the one a network
        // error during authentication shows.
        m_rig->devices->registerThrows = true;
        fill("ACME", "ann@acme.test", "pw");
        QCOMPARE(login(), LoginResult::refused);
        QCOMPARE(screen().errorMessage(), "Connection failed. Please check your internet connection.");
        QCOMPARE(screen().errorType(), AuthErrorType::networkError);
        QVERIFY(!screen().isBusy());
        // What was saved before the failure stays saved.
        QVERIFY(screen().isConnected());
    }

    void theAccessLevelCountsTheAllowedAudits_data()
    {
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("text");
        QTest::newRow("two") << QStringList{"p-1", "p-2"} << "2 projects accessible";
        QTest::newRow("one") << QStringList{"p-1"} << "1 project accessible";
        // No allowed rows still means limited access to nothing, not full access.
        QTest::newRow("none") << QStringList{} << "0 projects accessible";
    }

    void theAccessLevelCountsTheAllowedAudits()
    {
        QFETCH(QStringList, allowed);
        QFETCH(QString, text);
        QList<QJsonObject> rows;
        for (const QString& id : allowed)
            rows << QJsonObject{{"company_user_id", "cu-1"}, {"project_id", id}};
        m_rig->fx.cloud->tables["user_project_access"] = rows;
        fill("ACME", "ann@acme.test", "pw");
        QCOMPARE(login(), LoginResult::connected);
        QVERIFY(screen().isConnected());
        QCOMPARE(screen().settings()->accessType, AccessType::limited);
        QCOMPARE(screen().accessCountText(), text);
    }

    // Disconnect in the same visit gives a login form that can be used again.
    void loginThenDisconnectGivesAUsableForm()
    {
        m_rig->auth->stored = annSession();
        fill("ACME", "ann@acme.test", "pw");
        QCOMPARE(login(), LoginResult::connected);
        QVERIFY(screen().password().isEmpty());
        QVERIFY(screen().showsEmailRow());
        QCOMPARE(screen().companyName(), "Acme Lighting");
        QVERIFY(screen().canEditEmail());
        // Created after the login, so it counts only the signals that the disconnect sends.
        QSignalSpy shown(&screen(), &SettingsScreenController::changed);
        QCoro::waitFor(screen().disconnect());
        QVERIFY(!shown.isEmpty());
        QCOMPARE(screen().companyName(), std::nullopt);
        QVERIFY(!screen().isConnected());
        QVERIFY(!screen().isBusy());
        QVERIFY(screen().companyCode().isEmpty());
        QVERIFY(!screen().isFormComplete());
        fill("ACME", "ann@acme.test", "pw");
        QVERIFY(screen().isFormComplete());
        // Disconnecting clears the company but leaves the user's name in the settings.
        QCOMPARE(screen().settings()->userName, "Ann Example");
    }

    void aSecondLoginWhileOneRunsIsRefused()
    {
        m_rig->auth->holdLogins = true;
        fill("ACME", "ann@acme.test", "pw");
        auto first = screen().login();
        QTRY_VERIFY(screen().isBusy());
        // The first login is still held, so this returns only because the second is refused at
        // once instead of queueing behind it.
        QCOMPARE(login(), LoginResult::refused);
        m_rig->auth->release();
        QCOMPARE(QCoro::waitFor(first), LoginResult::connected);
        QCOMPARE(m_rig->auth->logins.size(), 1);
    }

    // The flow belongs to the account connection: it finishes when the page has gone.
    void aPageClosedDuringItsLoginIsLeftAlone()
    {
        m_rig->auth->holdLogins = true;
        fill("ACME", "ann@acme.test", "pw");
        auto running = screen().login();
        QTRY_VERIFY(screen().isBusy());
        m_screen.reset();
        m_rig->auth->release();
        // The caller gets refused because the page is gone, not because the login failed: the
        // settings read below say connected. The checks go through the rig, as there is no screen
        // left to ask.
        QCOMPARE(QCoro::waitFor(running), LoginResult::refused);
        QVERIFY(m_rig->fx.settings.load().isConnected);
        QVERIFY(!m_rig->connection().isBusy());
    }

    void theEmailOfASignedOutDeviceIsStoredAtOnce()
    {
        QVERIFY(screen().showsRequiredBadge());
        screen().setEmail(" Ann@Acme.Test ");
        // The badge follows the typed text, before anything is saved.
        QVERIFY(!screen().showsRequiredBadge());
        QCOMPARE(QCoro::waitFor(screen().saveEmail()), SettingsScreenController::EmailResult::saved);
        QCOMPARE(m_rig->fx.settings.load().userEmail, "ann@acme.test");
        QVERIFY(screen().showsEmailRow());

        screen().startEditEmail();
        QVERIFY(!screen().showsEmailRow());
        screen().setEmail("someone.else@acme.test");
        screen().cancelEditEmail();
        // Cancelling drops the typed address and returns to the stored one.
        QCOMPARE(screen().email(), "ann@acme.test");
        QVERIFY(screen().showsEmailRow());
    }

    void aSessionTheStoreCouldNotKeepIsSaidOnce()
    {
        // The login itself succeeds and only keeping the session fails, so the result is
        // connected, with a notice instead of an error.
        m_rig->auth->answer = AuthResult::succeededNotKept(annSession());
        fill("ACME", "ann@acme.test", "pw");
        QVERIFY(!screen().notice());
        QCOMPARE(login(), LoginResult::connected);
        QVERIFY(screen().notice());
        QVERIFY(screen().notice()->contains("log in again"));
    }

    // Work not yet in the cloud is never dropped silently: the page asks first.
    void theReviewLoginAsksBeforeClearingUnsyncedWork()
    {
        m_rig->fx.seedAudit();
        const ReviewAccount& review = reviewAccount();
        // The account is recognised although its code is typed in lower case.
        fill(review.companyCode.toLower(), review.email, review.password);
        QCOMPARE(login(), LoginResult::askToClearWork);
        QVERIFY(!screen().isBusy());
        QVERIFY(!screen().isConnected());
        QCOMPARE(m_rig->count("projects"), 1);

        // Takes no arguments: it uses the form as the first attempt left it, so asking must not
        // empty the fields.
        QCOMPARE(QCoro::waitFor(screen().loginClearingWork()), LoginResult::demo);
        QCOMPARE(m_rig->count("projects"), 5);
        QVERIFY(screen().password().isEmpty());
        // What the page shows when it is opened again.
        screen().refresh();
        QVERIFY(screen().isConnected());
        QVERIFY(screen().settings()->isCompanyAdmin);
        QCOMPARE(screen().settings()->accessType, AccessType::full);
        QCOMPARE(screen().companyName(), "Demo Company");
        // The demo company's e-mail is the review account's.
        QVERIFY(!screen().canEditEmail());
    }
};

// Needs no display, yet still provides the application object and event loop that the waits above
// depend on.
QTEST_GUILESS_MAIN(TestSettingsScreenController)
#include "tst_settingsscreencontroller.moc"
