/*
 * Drives PortalAuthService through logins, silent re-logins and sign-outs, and checks three places
 * afterwards: the returned AuthResult, the entries of a MemorySecureStore and the session of the
 * shared BackendClient. A PortalStandIn answers over HTTP, either from a reply queued with
 * answerNext or, when none is queued, from the users of the BackendStandIn behind it. init builds
 * backend, portal, store and service in that order, as each needs the one before or its address.
 * The backend client is set up only by the tests that look at its session.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "cloud/auth/PortalAuthService.h"
#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "support/BackendStandIn.h"
#include "support/PortalStandIn.h"
#include "support/services/MemorySecureStore.h"

// Lets QTest::addColumn and QFETCH carry the enum in a QVariant.
Q_DECLARE_METATYPE(AuthErrorType)

namespace {

// Builds the user part of a portal answer. QJsonValue::Undefined leaves a field out altogether,
// while QJsonValue::Null sends it as null, so a test can choose between a missing and an empty
// value.
QJsonObject user(const QJsonValue& fullName = QStringLiteral("Ann Example"), const QJsonValue& admin = true)
{
    QJsonObject u{{"id", "cu-1"}, {"email", "ann@acme.test"}};
    if (!fullName.isUndefined())
        u.insert("fullName", fullName);
    if (!admin.isUndefined())
        u.insert("isCompanyAdmin", admin);
    return u;
}

// The matching company part, with every field a usable answer needs; tests remove one to spoil it.
QJsonObject company()
{
    return {{"id", "c-1"}, {"name", "Acme Lighting"}, {"accessCode", "ACME"}, {"databaseSchema", "acme"}};
}

// The account that login accepts without asking the portal. Its password has a blank inside and
// mixed case, which makes any trimming or case folding visible in the tests.
ReviewAccount reviewAccount()
{
    return ReviewAccount{QStringLiteral("review@vorda.test"), QStringLiteral("Rev1ew pass"),
        QStringLiteral("REVIEW"), QStringLiteral("reviewer-1"), QStringLiteral("Riley Reviewer"),
        QStringLiteral("demo-company-1")};
}

} // namespace

// The login through the portal stand-in, what is kept in the secure store, and how every failure reads.
class TestPortalAuthService : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackendStandIn> m_backend;
    std::unique_ptr<PortalStandIn> m_portal;
    std::shared_ptr<MemorySecureStore> m_store;
    // Some tests replace this with a service that has other options but the same store, so what is
    // kept can still be checked through m_store.
    std::unique_ptr<PortalAuthService> m_auth;

    // The short timeout keeps the test of a silent portal quick. Answers delayed on purpose in the
    // other tests, by 300 and 400 ms, stay well below it.
    PortalAuthService::Options options() const
    {
        PortalAuthService::Options o;
        o.portalBaseUrl = m_portal->url();
        o.echoUrl = m_portal->echoUrl();
        o.reviewAccount = reviewAccount();
        o.loginTimeout = std::chrono::milliseconds(3000);
        return o;
    }

    AuthResult login(const QString& code, const QString& email, const QString& password)
    {
        return QCoro::waitFor(m_auth->login(code, email, password));
    }

    // A missing entry or one that isn't a JSON object comes back as an empty object, so a
    // comparison fails cleanly.
    QJsonObject stored(const QString& key) const
    {
        return QJsonDocument::fromJson(m_store->entries.value(key).toUtf8()).object();
    }

private Q_SLOTS:
    // Sends QStandardPaths to test locations, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_backend = std::make_unique<BackendStandIn>();
        QVERIFY(m_backend->start());
        m_portal = std::make_unique<PortalStandIn>(m_backend.get());
        QVERIFY(m_portal->start());
        m_store = std::make_shared<MemorySecureStore>();
        m_auth = std::make_unique<PortalAuthService>(options(), m_store);
    }

    void cleanup()
    {
        // Taken down in reverse: the service before the portal it calls, and the portal before the
        // backend it holds a pointer to.
        m_auth.reset();
        m_portal.reset();
        m_backend.reset();
        BackendClient::resetForTests();
    }

    // The portal's refusals are free text, so the type is found by matching words, and the order
    // of the matches decides when several fit.
    void classifiesRefusals_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<AuthErrorType>("type");
        QTest::newRow("pending") << "Account pending confirmation"
                                 << AuthErrorType::accountPendingConfirmation;
        // Both "invalid" and "not confirmed" occur in this text. Testing for "invalid" first would
        // tell a user with a good password that it is wrong.
        QTest::newRow("not confirmed and invalid, first wins")
            << "Invalid: e-mail not confirmed" << AuthErrorType::accountPendingConfirmation;
        QTest::newRow("no password beats invalid")
            << "Invalid login: no password" << AuthErrorType::passwordNotSet;
        QTest::newRow("password not set") << "Password not set" << AuthErrorType::passwordNotSet;
        QTest::newRow("disabled") << "User disabled" << AuthErrorType::accountDeactivated;
        QTest::newRow("deactivated") << "Account deactivated" << AuthErrorType::accountDeactivated;
        QTest::newRow("capitals") << "USER NOT FOUND" << AuthErrorType::invalidCredentials;
        QTest::newRow("incorrect") << "Incorrect password" << AuthErrorType::invalidCredentials;
        // Text without a known word stays unknown instead of being guessed to be bad credentials.
        QTest::newRow("anything else") << "Login failed" << AuthErrorType::unknown;
    }

    void classifiesRefusals()
    {
        QFETCH(QString, message);
        QFETCH(AuthErrorType, type);
        QCOMPARE(classifyLoginError(message), type);
    }

    // Every answer that is not a usable success: the message the user sees, and nothing kept.
    void failedAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<AuthErrorType>("type");
        QTest::addColumn<QString>("message");
        // Wraps a user and a company as a success answer, so that a row using it differs from a
        // good login only in the status or the one field it spoils.
        const auto shaped = [](QJsonObject u, QJsonObject c) { return PortalStandIn::successBody(u, c); };
        QTest::newRow("refused with invalid") << 200 << PortalStandIn::failureBody("Invalid password")
                                              << AuthErrorType::invalidCredentials << "Invalid password";
        // With no error text in the body the message falls back to "Login failed", and the type
        // follows from that text: a 401 alone does not mean invalid credentials.
        QTest::newRow("401 without error")
            << 401 << QByteArray("{}") << AuthErrorType::unknown << "Login failed";
        QTest::newRow("pending") << 403 << PortalStandIn::failureBody("Account not confirmed")
                                 << AuthErrorType::accountPendingConfirmation << "Account not confirmed";
        // The flag has to be the JSON value true; the text "true" is not converted.
        QTest::newRow("success as text is no success")
            << 200 << QByteArray(R"({"success":"true"})") << AuthErrorType::unknown << "Login failed";
        // The body is complete and valid here, so status 201 alone turns it into a failure: only
        // 200 counts.
        QTest::newRow("success with another status")
            << 201 << shaped(user(), company()) << AuthErrorType::unknown << "Login failed";
        // The portal did answer, so this is no network error even though the body can't be parsed.
        QTest::newRow("html page") << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                                   << AuthErrorType::unknown
                                   << "An unexpected error occurred: FormatException";
        QTest::newRow("truncated json")
            << 200 << QByteArray(R"({"success":true,"user":{"id":)") << AuthErrorType::unknown
            << "An unexpected error occurred: FormatException";
        // Valid JSON, but not an object at the top; it reads the same as JSON that can't be
        // parsed.
        QTest::newRow("json list") << 200 << QByteArray("[]") << AuthErrorType::unknown
                                   << "An unexpected error occurred: FormatException";
        // A field of the wrong type, or a required one that is missing, gives TypeError in place
        // of FormatException. The number 7 is not turned into the text "7".
        QJsonObject numericId = user();
        numericId.insert("id", 7);
        QTest::newRow("user id a number") << 200 << shaped(numericId, company()) << AuthErrorType::unknown
                                          << "An unexpected error occurred: TypeError";
        QJsonObject noSchema = company();
        noSchema.remove("databaseSchema");
        QTest::newRow("company without schema") << 200 << shaped(user(), noSchema) << AuthErrorType::unknown
                                                << "An unexpected error occurred: TypeError";
        // The flag may be left out or null, which reads as false, but a value that is present must
        // be a boolean.
        QTest::newRow("admin flag as text")
            << 200 << shaped(user("Ann", "yes"), company()) << AuthErrorType::unknown
            << "An unexpected error occurred: TypeError";
    }

    void failedAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(AuthErrorType, type);
        QFETCH(QString, message);
        // The one HTML row, status 502, is also sent with its matching content type; the others go
        // out as JSON.
        m_portal->answerNext({status, body, status == 502 ? "text/html" : "application/json"});
        const AuthResult result = login("acme", "ann@acme.test", "pw");
        QVERIFY(!result.success());
        QCOMPARE(result.errorType(), type);
        QCOMPARE(result.message(), message);
        QVERIFY(!result.user());
        QVERIFY(m_store->entries.isEmpty());
        // Checked on every failing path, because a busy flag left set would refuse the next login.
        QVERIFY(!m_auth->isBusy());
    }

    // Traces one login from typed input to request, result and store, with blanks and capitals in
    // all the places where they should be dropped or kept.
    void successKeepsSessionAndNormalisedCredentials()
    {
        // The full name is left out and the admin flag is null. Both are allowed and end up as an
        // empty name and false.
        m_portal->answerNext(
            {200, PortalStandIn::successBody(user(QJsonValue::Undefined, QJsonValue::Null), company())});
        const AuthResult result = login("  acme ", "  Ann@ACME.test ", "  pass word ");
        QVERIFY(result.success());
        QVERIFY(!result.notKept());
        QCOMPARE(result.user()->userId, "cu-1");
        QCOMPARE(result.user()->fullName, QString());
        QVERIFY(!result.user()->isCompanyAdmin);
        QCOMPARE(result.user()->databaseSchema, "acme");

        const QJsonObject sent = m_portal->received().last().body;
        QCOMPARE(sent.value("email").toString(), "ann@acme.test");
        QCOMPARE(sent.value("companyCode").toString(), "ACME");
        QCOMPARE(sent.value("password").toString(), "  pass word ");

        // Compared byte for byte, so the key order and the null for an empty name are fixed too. A
        // change here alters the form in which sessions are stored.
        QCOMPARE(m_store->entries.value("auth_session").toUtf8(),
            QByteArray(
                R"({"userId":"cu-1","email":"ann@acme.test","fullName":null,"isCompanyAdmin":false,)"
                R"("companyId":"c-1","companyName":"Acme Lighting","companyCode":"ACME","databaseSchema":"acme"})"));
        // The stored credentials are the normalised ones that were sent, so a silent re-login
        // repeats the same request.
        QCOMPARE(stored("auth_credentials"),
            (QJsonObject{{"email", "ann@acme.test"}, {"password", "  pass word "}, {"companyCode", "ACME"}}));
        // Reading back closes the circle: the stored null becomes an empty name again and equals
        // the session that login returned.
        QCOMPARE(QCoro::waitFor(m_auth->readStoredSession()), result.user());
    }

    // Values with blanks, quotes, commas, parentheses, other scripts or great length reach the portal
    // whole, inside the JSON body, and a refusal says what the portal said.
    void awkwardInputTravelsWhole_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("email");
        QTest::newRow("blanks inside") << "AC ME"
                                       << "ann smith@acme.test";
        QTest::newRow("quotes") << "AC\"ME'"
                                << "a\"n'n@acme.test";
        QTest::newRow("commas and parentheses") << "A,C(M)E"
                                                << "ann,(x)@acme.test";
        QTest::newRow("unicode") << QStringLiteral("ÄÇMÉ") << QStringLiteral("zoë@ácme.test");
        // The e-mail is 490 letters plus the 10 characters of "@acme.test", so both values are
        // exactly 500 long.
        QTest::newRow("500 characters") << QString(500, u'A') << QString(490, u'a') + "@acme.test";
    }

    // No answer is queued and the backend has no users, so the portal refuses by itself. What
    // matters is the body it received: nothing cut, split or escaped, only the case changed.
    void awkwardInputTravelsWhole()
    {
        QFETCH(QString, code);
        QFETCH(QString, email);
        const AuthResult result = login(code, email, "pw");
        QVERIFY(!result.success());
        QCOMPARE(result.errorType(), AuthErrorType::invalidCredentials);
        const QJsonObject sent = m_portal->received().last().body;
        QCOMPARE(sent.value("companyCode").toString(), code.toUpper());
        QCOMPARE(sent.value("email").toString(), email.toLower());
        QVERIFY(m_store->entries.isEmpty());
    }

    // The portal checks the login against the backend's user and passes on tokens that the backend
    // accepts, which lets the service hand a working session to the shared client.
    void portalSessionReachesTheBackendClient()
    {
        const QString companyId = m_backend->addCompany("acme", "ACME", "Acme Lighting");
        m_backend->addUser("ann@acme.test", "pw", companyId, true);
        m_portal->setFullName("ann@acme.test", "Ann Example");
        // Has to come before the login, as the service needs an existing client to give the
        // session to.
        QVERIFY(initBackendOnce(BackendConfig{m_backend->url().toString(), m_backend->anonKey()}).ok());

        const AuthResult result = login("acme", "ann@acme.test", "pw");
        QVERIFY(result.success());
        QCOMPARE(result.user()->fullName, "Ann Example");
        QVERIFY(result.user()->isCompanyAdmin);
        const auto session = BackendClient::sharedClient()->auth().currentSession();
        QVERIFY(session);
        QCOMPARE(session->email, "ann@acme.test");

        // Sign-out ends the backend session and leaves nothing in the store.
        QCoro::waitFor(m_auth->signOut());
        QVERIFY(!BackendClient::sharedClient()->auth().currentSession());
        QVERIFY(m_store->entries.isEmpty());
    }

    // The portal's login counts by itself: tokens that are incomplete or refused leave the backend
    // client without a session, but login still succeeds.
    void successWithoutUsableSessionSetsNone()
    {
        QVERIFY(initBackendOnce(BackendConfig{m_backend->url().toString(), m_backend->anonKey()}).ok());
        // An access token without a refresh token is not used, not even for a session that would
        // last until it expires.
        m_portal->answerNext({200,
            PortalStandIn::successBody(
                user(), company(), {{"access_token", "a"}, {"refresh_token", QJsonValue::Null}})});
        const AuthResult result = login("ACME", "ann@acme.test", "pw");
        QVERIFY(result.success());
        QVERIFY(!BackendClient::sharedClient()->auth().currentSession());
        // The session and the credentials are both kept although no backend session came about.
        QCOMPARE(m_store->entries.size(), 2);

        // A refresh token the backend refuses changes nothing for the login either.
        m_portal->answerNext({200,
            PortalStandIn::successBody(
                user(), company(), {{"access_token", "a"}, {"refresh_token", "stale"}})});
        QVERIFY(login("ACME", "ann@acme.test", "pw").success());
        QVERIFY(!BackendClient::sharedClient()->auth().currentSession());
    }

    // Covers two ways of not getting through, a portal that accepts the request but stays silent
    // and a port that refuses the connection. Both must give the same error type.
    void unreachablePortalIsANetworkError()
    {
        m_portal->answerNext({200, "{}", "application/json", 60000});
        QElapsedTimer clock;
        clock.start();
        AuthResult result = login("ACME", "ann@acme.test", "pw");
        // The answer is held back for 60 s and the timeout is 3 s. The limit of 10 s proves that
        // the timeout ended the wait while leaving room for a slow machine.
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(result.errorType(), AuthErrorType::networkError);
        QCOMPARE(result.message(), "Unable to connect. Please check your internet connection.");

        PortalAuthService::Options closed = options();
        // Plain http is accepted for this loopback address; otherwise the result would be the
        // https message and not a network error.
        closed.portalBaseUrl = QUrl("http://127.0.0.1:1");
        m_auth = std::make_unique<PortalAuthService>(closed, m_store);
        result = login("ACME", "ann@acme.test", "pw");
        QCOMPARE(result.errorType(), AuthErrorType::networkError);
        QVERIFY(m_store->entries.isEmpty());
    }

    void portalAddressMustBeSecure_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain http") << QUrl("http://portal.example.com")
                                    << "The web portal must be reached over https.";
        QTest::newRow("none") << QUrl() << "No web portal is set up for this installation.";
    }

    // The address is checked before anything is sent, so the password does not leave the device.
    // These errors are of type unknown, since trying again or typing other credentials would not
    // help.
    void portalAddressMustBeSecure()
    {
        QFETCH(QUrl, address);
        QFETCH(QString, message);
        PortalAuthService::Options o = options();
        o.portalBaseUrl = address;
        m_auth = std::make_unique<PortalAuthService>(o, m_store);
        const AuthResult result = login("ACME", "ann@acme.test", "pw");
        QCOMPARE(result.errorType(), AuthErrorType::unknown);
        QCOMPARE(result.message(), message);
        // The running portal saw nothing, neither a login nor a request to the echo address that
        // is still set in the options.
        QCOMPARE(m_portal->received().size(), 0);
    }

    void secondLoginWhileOneRunsIsRefused()
    {
        // The 300 ms delay keeps the first login open long enough for the second to meet it.
        m_portal->answerNext({200, PortalStandIn::successBody(user(), company()), "application/json", 300});
        // The task starts running at the call and is only waited for later, so the service is busy
        // from this line on.
        auto first = m_auth->login("ACME", "ann@acme.test", "pw");
        QVERIFY(m_auth->isBusy());
        const AuthResult second = login("ACME", "ann@acme.test", "pw");
        QVERIFY(!second.success());
        QCOMPARE(second.message(), "A login is already running.");
        // The refused login must not disturb the running one: the first still succeeds, and the
        // portal counts one login rather than two.
        QVERIFY(QCoro::waitFor(std::move(first)).success());
        QCOMPARE(m_portal->loginCount(), 1);
        QVERIFY(!m_auth->isBusy());
    }

    // Without a vault nothing is kept, and a vault that fails halfway leaves nothing either.
    void secureStoreThatCannotKeep_data()
    {
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<int>("failWrite");
        QTest::newRow("no vault") << true << 0;
        // The session is written first and the credentials second, so failing write 2 leaves a
        // half-kept login that the service has to undo by removing the session again.
        QTest::newRow("credentials refused") << false << 2;
    }

    void secureStoreThatCannotKeep()
    {
        QFETCH(bool, unavailable);
        QFETCH(int, failWrite);
        m_store->unavailable = unavailable;
        m_store->failWrite = failWrite;
        m_portal->answerNext({200, PortalStandIn::successBody(user(), company())});
        const AuthResult result = login("ACME", "ann@acme.test", "pw");
        QVERIFY(result.success());
        // The login itself succeeds; notKept tells the caller that it won't survive a restart.
        QVERIFY(result.notKept());
        QVERIFY(m_store->entries.isEmpty());
        // Makes the vault readable again, so the missing result below comes from there being no
        // credentials and not from a read that failed.
        m_store->unavailable = false;
        QVERIFY(!QCoro::waitFor(m_auth->silentRefresh()));
    }

    // An empty optional means that no login was tried; a result, good or bad, means that the
    // portal was asked.
    void silentRefreshUsesStoredCredentials()
    {
        QVERIFY(!QCoro::waitFor(m_auth->silentRefresh()));
        QCOMPARE(m_portal->received().size(), 0);

        // Put into the store directly, with a leading blank in the password, to show that the
        // stored text is sent as it stands.
        m_store->entries.insert(
            "auth_credentials", R"({"email":"ann@acme.test","password":" pw","companyCode":"ACME"})");
        m_portal->answerNext({200, PortalStandIn::successBody(user(), company())});
        const auto result = QCoro::waitFor(m_auth->silentRefresh());
        QVERIFY(result && result->success());
        QCOMPARE(m_portal->received().last().body.value("password").toString(), " pw");

        // Credentials without a password are treated like none at all.
        m_store->entries.insert("auth_credentials", R"({"email":"ann@acme.test","companyCode":"ACME"})");
        QVERIFY(!QCoro::waitFor(m_auth->silentRefresh()));
    }

    // A silent re-login still waiting for the portal when the user signs out must not sign the device
    // back in: neither the backend session nor the secure store may come back.
    void signOutDuringSilentRefreshWins()
    {
        const QString companyId = m_backend->addCompany("acme", "ACME", "Acme Lighting");
        m_backend->addUser("ann@acme.test", "pw", companyId, true);
        QVERIFY(initBackendOnce(BackendConfig{m_backend->url().toString(), m_backend->anonKey()}).ok());
        // Real tokens from the backend. With made-up ones the backend would refuse the session
        // anyway, and the check for no current session would pass without proving anything.
        const QJsonObject issued = m_backend->issueSession("ann@acme.test");
        m_store->entries.insert(
            "auth_credentials", R"({"email":"ann@acme.test","password":"pw","companyCode":"ACME"})");
        m_portal->answerNext({200,
            PortalStandIn::successBody(user(), company(),
                {{"access_token", issued.value("access_token")},
                    {"refresh_token", issued.value("refresh_token")}}),
            "application/json", 400});

        auto refreshing = m_auth->silentRefresh();
        // Waits until the login has reached the portal. Signing out earlier could end the refresh
        // before it asked, which is not the case meant here; the answer is held for 400 ms, so the
        // sign-out falls in between.
        QTRY_VERIFY(m_portal->loginCount() == 1);
        QCoro::waitFor(m_auth->signOut());
        // The late answer is a valid success, yet it has to be discarded: the refresh reports a
        // failed login and must neither write to the store nor set a session after the sign-out
        // cleared them.
        const std::optional<AuthResult> result = QCoro::waitFor(std::move(refreshing));

        QVERIFY(result && !result->success());
        QVERIFY(m_store->entries.isEmpty());
        QVERIFY(!BackendClient::sharedClient()->auth().currentSession());
        QVERIFY(!QCoro::waitFor(m_auth->readStoredSession()));
        QVERIFY(!m_auth->isBusy());
    }

    void unreadableStoredSessionSignsOut()
    {
        // Starts from the service's own JSON and takes out one required field, so the entry still
        // parses and fails only because companyId is missing.
        QJsonObject session
            = QJsonDocument::fromJson(userSessionJson(UserSession{"u", "e", {}, false, "c", "n", "K", "s"}))
                  .object();
        session.remove("companyId");
        m_store->entries.insert("auth_session", QString::fromUtf8(QJsonDocument(session).toJson()));
        m_store->entries.insert("auth_credentials", "{}");
        QVERIFY(!QCoro::waitFor(m_auth->readStoredSession()));
        // The credentials go along with the broken session; otherwise a silent re-login could
        // still use them after the user appears signed out.
        QVERIFY(m_store->entries.isEmpty());

        // A vault that cannot be read is not an unreadable session: nothing is removed.
        m_store->entries.insert("auth_session", "{}");
        // The entry is just as unusable as before, but the vault's failure comes first. Deleting
        // on a passing failure would sign the user out for good.
        m_store->unavailable = true;
        QVERIFY(!QCoro::waitFor(m_auth->readStoredSession()));
        QCOMPARE(m_store->entries.size(), 1);
    }

    void reviewAccountSkipsThePortal_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("review");
        // Code and e-mail are normalised as for any login before they are compared.
        QTest::newRow("typed loosely") << " review "
                                       << "  Review@VORDA.test "
                                       << "Rev1ew pass" << true;
        // Only the case of the last letter differs, so the password comparison has to be exact.
        QTest::newRow("one character changed") << "REVIEW"
                                               << "review@vorda.test"
                                               << "Rev1ew pasS" << false;
        // The typed password ends in a blank. It must not match, since passwords aren't trimmed
        // anywhere.
        QTest::newRow("password trimmed") << "REVIEW"
                                          << "review@vorda.test"
                                          << "Rev1ew pass " << false;
        QTest::newRow("other code") << "REVIEWS"
                                    << "review@vorda.test"
                                    << "Rev1ew pass" << false;
    }

    void reviewAccountSkipsThePortal()
    {
        QFETCH(QString, code);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, review);
        const AuthResult result = login(code, email, password);
        QCOMPARE(result.success(), review);
        // A full match makes no portal login. Any mismatch goes to the portal like an ordinary
        // login and is refused there, so a near miss gets no special answer.
        QCOMPARE(m_portal->loginCount(), review ? 0 : 1);
        // Empty in both cases: a successful review login is not stored either, unlike a normal
        // one.
        QVERIFY(m_store->entries.isEmpty());
        if (review) {
            QCOMPARE(*result.user(), reviewAccount().session());
            // The company name and schema aren't among the values given to the account; session()
            // supplies them.
            QCOMPARE(result.user()->companyName, "Demo Company");
            QCOMPARE(result.user()->databaseSchema, "demo");
        }
    }

    // A refused login leads to three requests in all: the login itself, a GET to the same address
    // and a GET to the echo address.
    void probesAskEchoAndLoginAddress()
    {
        QSignalSpy seen(m_portal.get(), &PortalStandIn::requestReceived);
        login("ACME", "nobody@acme.test", "pw");
        // login can return before the two probes have arrived, so the test keeps the event loop
        // turning until the count reaches 3.
        QTRY_COMPARE(m_portal->received().size(), 3);
        QStringList paths;
        for (const auto& r : m_portal->received())
            paths << QString::fromLatin1(r.method) + ' ' + r.path;
        // Sorted because the order in which the requests arrive is not what is tested.
        paths.sort();
        QCOMPARE(paths, (QStringList{"GET /api/verify-login", "GET /echo", "POST /api/verify-login"}));
    }
};

QTEST_GUILESS_MAIN(TestPortalAuthService)
#include "tst_portalauthservice.moc"
