/*
 * Runs the whole start-up sequence against fakes and checks which steps ran, in which order, and
 * what answer and state came out. The fakes write to one shared journal, so the order between
 * different services can be compared as a single list. init() makes new fakes and a valid
 * configuration file before each test or data row; the test then sets flags on the fakes, and
 * runBootstrap() builds a container around them. Settings, fakes and file locations therefore have
 * to be in place before runBootstrap() is called.
 */
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "app/AppBootstrap.h"
#include "app/StartUp.h"
#include "core/services/AuthService.h"
#include "core/services/CompanyValidationController.h"
#include "core/services/CoreProviders.h"
#include "core/services/DeviceSessionService.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncEngine.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "support/services/AuditServices.h"
#include "support/services/FakePresenceService.h"
#include "support/services/FakeSyncEngine.h"

namespace {

using Journal = std::shared_ptr<QStringList>;

// Backend client whose session and refusal the test chooses. currentSession() leaves no journal
// line; its effect shows in whether silentRefresh follows.
class FakeGateway : public BackendGateway
{
public:
    explicit FakeGateway(Journal j)
        : journal(std::move(j))
    { }
    QCoro::Task<void> initOnce(AppConfig config) override
    {
        *journal << QStringLiteral("init ") + config.supabaseUrl;
        // The line above is already in the journal, so a refused start still shows its attempt.
        // Thrown inside a coroutine, the exception reaches the caller where it awaits the task.
        if (failInit) {
            throw std::runtime_error("refused address");
        }
        co_return;
    }
    std::optional<BackendSessionInfo> currentSession() const override { return session; }
    QCoro::Task<void> signOutLocally() override
    {
        *journal << QStringLiteral("signOutLocal");
        co_return;
    }
    Journal journal;
    bool failInit = false;
    std::optional<BackendSessionInfo> session;
};

// Answers the two calls the sequence tests look at from the fields below. The remaining overrides
// return at once without a journal line, so a call to them would not show up in a comparison.
class FakeAuth : public AuthService
{
public:
    explicit FakeAuth(Journal j)
        : journal(std::move(j))
    { }
    QCoro::Task<std::optional<UserSession>> readStoredSession() override
    {
        *journal << QStringLiteral("readStoredSession");
        co_return stored;
    }
    QCoro::Task<std::optional<AuthResult>> silentRefresh() override
    {
        *journal << QStringLiteral("silentRefresh");
        // A refresh that breaks off with an error, as opposed to one that answers with a refusal.
        if (throwOnRefresh) {
            throw std::runtime_error("network down");
        }
        co_return refresh;
    }
    QCoro::Task<AuthResult> login(QString, QString, QString) override { co_return AuthResult{}; }
    QCoro::Task<void> signOut() override { co_return; }
    QCoro::Task<void> rememberEmail(QString) override { co_return; }
    bool isBusy() const override { return false; }
    Journal journal;
    std::optional<UserSession> stored;
    // Empty means there were no credentials to log in with; a failed result means the login was
    // refused. The tests expect a local sign-out after both, but not after a thrown error.
    std::optional<AuthResult> refresh;
    bool throwOnRefresh = false;
};

// Device table with three behaviours for registration: it answers, throws or hangs. The journal
// line comes before all three, so the attempt can be seen in each case.
class FakeDevices : public DeviceSessionService
{
public:
    explicit FakeDevices(Journal j)
        : journal(std::move(j))
    { }
    QCoro::Task<void> registerDevice(QString user, QString device, QString platform) override
    {
        *journal << QStringLiteral("register %1 %2 %3").arg(user, device, platform);
        if (fail) {
            throw std::runtime_error("device table unreachable");
        }
        // Thirty seconds is far beyond the 2 s that runBootstrap() waits, so the registration is
        // still pending when a test makes its checks.
        if (hang) {
            // A backend that takes the request and never answers; the client's own time-out is later.
            QCoro::Task<> waiting = QCoro::sleepFor(std::chrono::seconds(30));
            co_await waiting;
        }
        co_return;
    }
    QCoro::Task<int> countOtherDevices(QString, QString) override
    {
        *journal << QStringLiteral("countOtherDevices");
        co_return others;
    }
    QCoro::Task<void> remove(QString, QString) override { co_return; }
    Journal journal;
    // The count that decides whether the platform name is added to the user's name.
    int others = 0;
    bool fail = false;
    bool hang = false;
};

// start() is a plain function, not a coroutine, so its exception leaves the call directly instead
// of through an awaited task.
class FakeValidation : public CompanyValidationController
{
public:
    explicit FakeValidation(Journal j)
        : journal(std::move(j))
    { }
    void start() override
    {
        *journal << QStringLiteral("validation");
        if (fail) {
            throw std::runtime_error("validation channel refused");
        }
    }
    void stop() override { }
    Journal journal;
    bool fail = false;
};

// The controller gets this as its clock, and session expiries are set relative to it, so "expiring
// in 20 s" holds however slowly the test runs.
const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(3, 0), Qt::UTC);

} // namespace

// Members used here without a declaration, such as m_fx, m_presence and m_engine, come from
// AuditServiceMembers; init() calls pointAt() before it uses them.
class TestAppBootstrap : public QObject, AuditServiceMembers
{
    Q_OBJECT

    std::unique_ptr<AuditServices> m_services;
    // One list for all fakes of a test. The fakes and hooks hold their own shared pointer to it,
    // so it stays valid for as long as one of them can still write.
    Journal m_journal;
    std::shared_ptr<FakeGateway> m_gateway;
    std::shared_ptr<FakeAuth> m_auth;
    std::shared_ptr<FakeDevices> m_devices;
    std::shared_ptr<FakeValidation> m_validation;
    // Candidate configuration files in order of preference; container() reads the list when it is
    // called.
    QStringList m_configLocations;

    void writeConfig(const QByteArray& text)
    {
        // WriteOnly truncates, so a second call replaces the configuration init() wrote. The file
        // is closed when it goes out of scope, which puts the text on disk before the start-up
        // reads it.
        QFile file(m_fx->dir.filePath(QStringLiteral("app_config.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    std::unique_ptr<ProviderContainer> container()
    {
        std::vector<ProviderOverride> overrides = m_services->providerOverrides();
        // The fakes of this test join the overrides of the audit services; the controller itself
        // is the real one, with only its clock replaced.
        overrides.insert(overrides.end(),
            {
                appConfigLocationsProvider.overrideWithValue(m_configLocations),
                backendGatewayProvider.overrideWithValue(m_gateway),
                authServiceProvider.overrideWithValue(m_auth),
                deviceSessionServiceProvider.overrideWithValue(m_devices),
                companyValidationControllerProvider.overrideWithValue(m_validation),
                appBootstrapControllerProvider.overrideWith([](Ref& ref) {
                    return std::make_shared<AppBootstrapController>(ref.container(), [] { return kNow; });
                }),
            });
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Runs the whole sequence as the root view does; the readiness value and the final state.
    std::pair<std::optional<bool>, AppBootstrapState> runBootstrap()
    {
        auto c = container();
        // The handle stays in scope until the final state is read at the end of the function.
        auto state = c->hold(appBootstrapStateProvider, nullptr);
        const std::shared_ptr<AppReadiness> readiness = c->read(appReadyProvider);
        readiness->start();
        // Runs the event loop while it waits, which the coroutines need to go on. On a time-out
        // the answer is empty, equal to neither true nor false, so a test that compares it fails.
        if (!QTest::qWaitFor([&] { return readiness->state() == AppReadiness::State::ready; }, 2000)) {
            return {std::nullopt, AppBootstrapState::initializing};
        }
        // The readiness state "ready" says only that an answer was computed. The answer itself can
        // be false, as it is when the configuration is unusable.
        return {readiness->result()->value(), c->read(appBootstrapStateProvider)};
    }

    // Signed in as Dana (company-1, cu-1) on this device.
    void connectCompany() { m_fx->signIn(); }

private Q_SLOTS:
    void init()
    {
        // Starts signed out; tests that need a company call connectCompany() themselves.
        m_services = std::make_unique<AuditServices>(AuditServices::Start::signedOut);
        pointAt(*m_services);
        m_journal = std::make_shared<QStringList>();
        m_gateway = std::make_shared<FakeGateway>(m_journal);
        m_auth = std::make_shared<FakeAuth>(m_journal);
        m_devices = std::make_shared<FakeDevices>(m_journal);
        // Presence and the sync engine are shared fakes without a journal of their own, so their
        // start hooks write into this one.
        m_presence->onStart = [journal = m_journal] { *journal << QStringLiteral("presence"); };
        m_validation = std::make_shared<FakeValidation>(m_journal);
        m_engine->onStart = [journal = m_journal] { *journal << QStringLiteral("syncStart"); };
        m_configLocations = {m_fx->dir.filePath(QStringLiteral("app_config.json"))};
        writeConfig("{\"supabaseUrl\":\"http://127.0.0.1:1\",\"supabaseAnonKey\":\"anon\"}");
        // The prefix is set through a free function and outlives the test's objects, so cleanup()
        // clears it after each test, a failed one included.
        setDemoCompanyPrefix(QStringLiteral("demo-"));
    }
    void cleanup() { setDemoCompanyPrefix(std::nullopt); }

    void withoutACompanyOnlyTheClientAndTheSyncEngineStart()
    {
        const auto [ready, state] = runBootstrap();
        QCOMPARE(ready, std::optional<bool>(true));
        QCOMPARE(state, AppBootstrapState::ready);
        // Comparing the whole journal also catches a company step that ran when it should not
        // have.
        QCOMPARE(*m_journal, QStringList({"init http://127.0.0.1:1", "syncStart"}));
        QCOMPARE(m_fx->company.schema(), std::nullopt);
    }

    void theDemoCompanyIsTreatedAsNoCompany()
    {
        // Signs in fully first and then changes only the company id, so the prefix "demo-" in
        // "demo-42" is the one reason for the company steps to be skipped.
        connectCompany();
        AppSettings demo = m_fx->settings.load();
        demo.companyId = QStringLiteral("demo-42");
        m_fx->settings.save(demo);
        const auto [ready, state] = runBootstrap();
        QCOMPARE(ready, std::optional<bool>(true));
        QCOMPARE(*m_journal, QStringList({"init http://127.0.0.1:1", "syncStart"}));
    }

    void aSignedInCompanyRunsEveryStepInOrder()
    {
        connectCompany();
        // Forty seconds is enough for the session to count as valid, so no silentRefresh appears
        // in the list below.
        m_gateway->session = BackendSessionInfo{kNow.addSecs(40)};
        const auto [ready, state] = runBootstrap();
        QCOMPARE(ready, std::optional<bool>(true));
        const QString device = m_fx->settings.deviceId();
        QCOMPARE(*m_journal,
            QStringList({"init http://127.0.0.1:1",
                "register cu-1 " + device + " " + DeviceSessionService::platformName(), "countOtherDevices",
                "readStoredSession", "presence", "validation", "syncStart"}));
        QCOMPARE(m_fx->company.schema(), std::optional<QString>(QStringLiteral("acme")));
        QCOMPARE(m_fx->company.companyId(), std::optional<QString>(QStringLiteral("company-1")));
    }

    // The rows at 40 s and 20 s place the limit for a refresh between the two. A missing or
    // refused login ends in a local sign-out, while a refresh that throws leaves the session
    // alone.
    void backendSession_data()
    {
        QTest::addColumn<int>("expiresInSeconds"); // -1: no session, 0: no expiry
        QTest::addColumn<bool>("hasCredentials");
        QTest::addColumn<bool>("refreshSucceeds");
        QTest::addColumn<bool>("refreshThrows");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("valid for 40 s") << 40 << true << true << false << QStringList();
        QTest::newRow("without expiry") << 0 << true << true << false << QStringList();
        QTest::newRow("expiring in 20 s") << 20 << true << true << false << QStringList({"silentRefresh"});
        QTest::newRow("no session") << -1 << true << true << false << QStringList({"silentRefresh"});
        QTest::newRow("no stored credentials")
            << -1 << false << false << false << QStringList({"silentRefresh", "signOutLocal"});
        QTest::newRow("refused login")
            << 20 << true << false << false << QStringList({"silentRefresh", "signOutLocal"});
        QTest::newRow("refresh error") << 20 << true << false << true << QStringList({"silentRefresh"});
    }
    void backendSession()
    {
        QFETCH(int, expiresInSeconds);
        QFETCH(bool, hasCredentials);
        QFETCH(bool, refreshSucceeds);
        QFETCH(bool, refreshThrows);
        QFETCH(QStringList, expected);
        connectCompany();
        // With -1 the gateway keeps no session at all; with 0 it has a session whose expiry is
        // empty. These are different cases: the first needs a refresh, the second does not.
        if (expiresInSeconds >= 0) {
            m_gateway->session = BackendSessionInfo{
                expiresInSeconds ? std::optional<QDateTime>(kNow.addSecs(expiresInSeconds)) : std::nullopt};
        }
        // Without credentials the refresh result stays empty, which is different from a failed
        // result.
        if (hasCredentials) {
            m_auth->refresh = refreshSucceeds
                ? AuthResult::succeeded(UserSession{})
                : AuthResult::failed(AuthErrorType::invalidCredentials, "refused");
        }
        m_auth->throwOnRefresh = refreshThrows;
        const auto [ready, state] = runBootstrap();
        // The session check never fails the sequence.
        QCOMPARE(ready, std::optional<bool>(true));
        // Keeps just the two steps the rows are about, so a row does not depend on the device,
        // presence or validation lines around them.
        QStringList sessionSteps;
        for (const QString& step : *m_journal) {
            if (step == QLatin1String("silentRefresh") || step == QLatin1String("signOutLocal")) {
                sessionSteps << step;
            }
        }
        QCOMPARE(sessionSteps, expected);
        // The position must be above 0: -1 would mean the engine never started, and 0 that it
        // started before the client's init line.
        QVERIFY(m_journal->indexOf(QStringLiteral("syncStart")) > 0);
    }

    // The platform is added to the name when the count of other devices is above zero: 1 gives
    // "Dana Smith - " and the platform, 0 the bare name. With an empty full name the stored "Dana"
    // stays, even with 2 other devices.
    void deviceSessionNamesTheUser_data()
    {
        QTest::addColumn<int>("otherDevices");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("userName");
        QTest::newRow("another device") << 1 << "Dana Smith"
                                        << "Dana Smith - " + DeviceSessionService::platformName();
        QTest::newRow("only this device") << 0 << "Dana Smith"
                                          << "Dana Smith";
        QTest::newRow("session without a full name") << 2 << ""
                                                     << "Dana";
    }
    void deviceSessionNamesTheUser()
    {
        QFETCH(int, otherDevices);
        QFETCH(QString, fullName);
        QFETCH(QString, userName);
        connectCompany();
        m_devices->others = otherDevices;
        UserSession session;
        session.fullName = fullName;
        m_auth->stored = session;
        // The answer is not looked at here; the result of interest is the name written to the
        // settings.
        runBootstrap();
        QCOMPARE(m_fx->settings.load().userName, std::optional<QString>(userName));
    }

    // The last column says whether the final state is error. The sequence's answer is true in
    // every row.
    void aFailedCompanyStepStillStartsTheSyncEngine_data()
    {
        QTest::addColumn<bool>("devicesFail");
        QTest::addColumn<bool>("presenceFails");
        QTest::addColumn<bool>("validationFails");
        QTest::addColumn<bool>("failed");
        QTest::newRow("presence join") << false << true << false << true;
        QTest::newRow("company validation") << false << false << true << true;
        QTest::newRow("presence and validation") << false << true << true << true;
        // The device check reports its own failures and never fails the sequence.
        QTest::newRow("device registration") << true << false << false << false;
    }
    void aFailedCompanyStepStillStartsTheSyncEngine()
    {
        QFETCH(bool, devicesFail);
        QFETCH(bool, presenceFails);
        QFETCH(bool, validationFails);
        QFETCH(bool, failed);
        connectCompany();
        m_devices->fail = devicesFail;
        m_presence->failStarts = presenceFails ? 1 : 0;
        m_validation->fail = validationFails;
        const auto [answer, state] = runBootstrap();
        // The first screen shows either way; the failure marks the state.
        QCOMPARE(answer, std::optional<bool>(true));
        QCOMPARE(state, failed ? AppBootstrapState::error : AppBootstrapState::ready);
        // Every step after the failing one still ran.
        QVERIFY(m_journal->contains(QStringLiteral("presence")));
        // The fake writes its line before it throws, so this holds for the rows in which
        // validation itself fails.
        QVERIFY(m_journal->contains(QStringLiteral("validation")));
        QVERIFY(m_journal->contains(QStringLiteral("syncStart")));
    }

    // A backend that takes the device registration and never answers holds nothing back: the start is
    // ready and the sync engine runs while the company steps still wait.
    void aHungBackendDoesNotHoldTheStart()
    {
        connectCompany();
        // Registration is the first company step, so hanging it keeps the later ones, such as
        // presence, from running.
        m_devices->hang = true;
        QElapsedTimer clock;
        clock.start();
        const auto [ready, state] = runBootstrap();
        QCOMPARE(ready, std::optional<bool>(true));
        // Tighter than the 2 s limit in runBootstrap(), so a start that is merely slow fails here
        // with its time in the message.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(m_journal->contains(QStringLiteral("syncStart")));
        // Shows that the company steps were really still waiting, and that the start did not just
        // get past them.
        QVERIFY(!m_journal->contains(QStringLiteral("presence")));
        // The schema is the device's own setting: set before any answer.
        QCOMPARE(m_fx->company.schema(), std::optional<QString>(QStringLiteral("acme")));
    }

    // Covers a file that is absent, text that is not JSON, JSON that is not an object, and a key
    // that is missing or not a string. In the last row the file is well formed and the client
    // refuses it instead.
    void withoutConfigurationOrClientNothingStarts_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("clientFails");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("not json") << QByteArray("supabaseUrl=x") << false;
        QTest::newRow("an array") << QByteArray("[\"http://127.0.0.1:1\"]") << false;
        QTest::newRow("key missing") << QByteArray("{\"supabaseUrl\":\"http://127.0.0.1:1\"}") << false;
        QTest::newRow("key not text")
            << QByteArray("{\"supabaseUrl\":\"http://127.0.0.1:1\",\"supabaseAnonKey\":7}") << false;
        QTest::newRow("client refuses")
            << QByteArray("{\"supabaseUrl\":\"x\",\"supabaseAnonKey\":\"k\"}") << true;
    }
    void withoutConfigurationOrClientNothingStarts()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, clientFails);
        // Signed in, so that the missing presence line below comes from the failed start and not
        // from having no company.
        connectCompany();
        // An empty value stands for no file. init() has already written a valid one, so it has to
        // be removed.
        if (config.isEmpty()) {
            QFile::remove(m_configLocations.first());
        } else {
            writeConfig(config);
        }
        m_gateway->failInit = clientFails;
        const auto [ready, state] = runBootstrap();
        QCOMPARE(ready, std::optional<bool>(false));
        QCOMPARE(state, AppBootstrapState::error);
        QVERIFY(!m_journal->contains(QStringLiteral("syncStart")));
        QVERIFY(!m_journal->contains(QStringLiteral("presence")));
    }

    void configurationIsTakenFromTheFirstFileFound()
    {
        QTemporaryDir other;
        QFile near(other.filePath(QStringLiteral("app_config.json")));
        QVERIFY(near.open(QIODevice::WriteOnly));
        // Port 2 tells this file apart from the one of init(), which has port 1; the journal shows
        // which was taken.
        near.write("{\"supabaseUrl\":\"http://127.0.0.1:2\",\"supabaseAnonKey\":\"near\"}");
        // Closed now because the object lives to the end of the test: text still in its buffer
        // would not be seen by the reader.
        near.close();
        // A missing file first and a second valid one last: the search must pass over the former
        // and stop before the latter.
        m_configLocations
            = {other.filePath(QStringLiteral("missing.json")), near.fileName(), m_configLocations.first()};
        runBootstrap();
        QCOMPARE(m_journal->first(), QStringLiteral("init http://127.0.0.1:2"));
    }

    void theCompiledInConfigurationPointsAtTheLocalStandIn()
    {
        const AppConfig config = [] {
            std::optional<AppConfig> loaded;
            // The result is read right after this call with no event loop in between, so the load
            // has to finish without suspending. Otherwise the default configuration is returned
            // and the checks below fail.
            QCoro::connect(AppConfig::load({QStringLiteral(":/assets/config/app_config.json")}), qApp,
                [&loaded](AppConfig c) { loaded = c; });
            return loaded.value_or(AppConfig{});
        }();
        // Any port will do, but the host must be the local machine.
        QVERIFY(config.supabaseUrl.startsWith(QStringLiteral("http://127.0.0.1:")));
        QVERIFY(!config.supabaseAnonKey.isEmpty());
    }
};

// No widgets are needed, but the core application's event loop is: timers and coroutines run on
// it.
QTEST_GUILESS_MAIN(TestAppBootstrap)
#include "tst_appbootstrap.moc"
