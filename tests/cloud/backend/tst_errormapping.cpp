#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include "cloud/analysis/ImageAnalysis.h"
#include "cloud/auth/PortalAuthService.h"
#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/StorageClient.h"
#include "cloud/backend/TableQuery.h"
#include "cloud/live/LiveCloudReads.h"
#include "cloud/lookup/UtilityLookup.h"
#include "core/controllers/AreaDetailController.h"
#include "core/controllers/ProjectDetailController.h"
#include "core/controllers/TemplateLibraryController.h"
#include "core/database/Database.h"
#include "core/database/FaultInjector.h"
#include "core/repositories/CompanyDirectory.h"
#include "core/services/SyncError.h"
#include "support/FakeAuditCloudClient.h"
#include "support/PortalStandIn.h"
#include "support/chat/ChatStandIn.h"
#include "support/services/AuditServices.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/MemorySecureStore.h"
#include "support/templates/TemplateLibraryFixture.h"

// One failure at one boundary, run to its end.
using Failing = std::function<Error()>;

// Both types are carried as columns of the data tables, and Qt Test stores a column's value by its
// meta type. The declarations stand at global scope, before the first addColumn or QFETCH that
// names the types.
Q_DECLARE_METATYPE(Error::Kind)
Q_DECLARE_METATYPE(Failing)

namespace {

// The second value becomes the table prefix: with "acme", the poles table is named acme_poles,
// which the expected messages of the live-read rows spell out. Changing it here means changing
// those rows too.
const CloudScope kScope{QStringLiteral("company-1"), QStringLiteral("acme")};

// A database refusal as the fake cloud hands it back. The braces fill code, message and detail in
// that order; kind and status are set afterwards so that the rows can check that both survive the
// layers above.
Error refusal()
{
    Error error{QStringLiteral("42501"), QStringLiteral("permission denied for table acme_poles"), {}};
    error.kind = Error::Kind::Rest;
    error.httpStatus = 403;
    return error;
}

// The audit's controller over the seeded device, as the audit screen holds it.
std::unique_ptr<ProjectDetailController> auditController(const AuditServices& services)
{
    // The controller gets the addresses of the database and settings inside services, so services
    // has to outlive it. Callers declare services first and the controller second, which destroys
    // them in the right order.
    ProjectDetailController::Dependencies deps;
    deps.database = &services.fx->database;
    deps.areas = services.fx->areas;
    deps.projects = services.fx->projects;
    deps.settings = &services.fx->settings;
    deps.liveSync = services.live;
    return std::make_unique<ProjectDetailController>(QStringLiteral("audit-1"), false, deps);
}

// The error of a result that should have failed; a success fails the row instead.
template <class T> Error failureOf(const Result<T>& result)
{
    // A QVERIFY cannot stand here, because it returns without a value on failure. Instead a
    // success yields an Error with the code "no failure" and an empty message. Every row of the
    // boundary table expects a message, so the first comparison there fails, and the warning in
    // the log says why.
    if (result)
        qWarning("The call succeeded");
    return result ? Error{QStringLiteral("no failure"), {}, {}} : result.error();
}

} // namespace

// The failure vocabulary at its edges: what each service's answer becomes as an Error, the text a person
// reads of it, and the entry the list of sync failures shows for it.
class TestErrorMapping : public QObject
{
    Q_OBJECT

    QTemporaryDir m_photos;
    // Members are destroyed in reverse order, so the network manager goes before the two servers
    // it talks to, and the photo folder goes last.
    ChatStandIn m_chat;
    PortalStandIn m_portal;
    QNetworkAccessManager m_network;

    // The label reading with one photo file of its own and the chat-completions stand-in behind it.
    std::unique_ptr<ImageAnalysis> analysis(QNetworkAccessManager* network)
    {
        // The options and the chat client both receive the network pointer, one for downloading
        // web photos and one for asking the model. A null pointer therefore fails at whichever
        // step first needs it: a web address fails with "Failed to download image: no network
        // access", while label.jpg is read from disk and fails later with plain "no network
        // access".
        ImageAnalysis::Options options;
        const QString label = m_photos.filePath(QStringLiteral("label.jpg"));
        // The path is captured by value because the closure lives on in the returned object after
        // this function has ended. Just the exact name label.jpg resolves to a file; another
        // reference gets nullopt and ends in one of the photo failures.
        options.ownedLocalPath = [label](const QString& reference) {
            return reference == QLatin1String("label.jpg") ? std::optional<QString>(label) : std::nullopt;
        };
        options.network = network;
        options.timeoutMs = 2000;
        return std::make_unique<ImageAnalysis>(
            ChatCompletionsClient(
                network, OutsideServiceEndpoint{QUrl(m_chat.baseUrl()), ChatStandIn::key, 0}),
            options);
    }

    Error labelReadingFailure(QNetworkAccessManager* network, const QString& reference)
    {
        // The temporary analysis object lives until the end of this full expression, so it is
        // still there while waitFor runs the coroutine. The Error is returned by value and
        // outlasts both.
        return failureOf(QCoro::waitFor(analysis(network)->analyzePoleImage(reference)));
    }

    static Error loginFailure(const QUrl& portal)
    {
        // Each login gets its own service and an empty in-memory store, so no row starts with a
        // session left by an earlier one. The address is a parameter so that rows can also pass a
        // dead one or none.
        PortalAuthService::Options options;
        options.portalBaseUrl = portal;
        options.loginTimeout = std::chrono::milliseconds(2000);
        PortalAuthService auth(options, std::make_shared<MemorySecureStore>());
        return failureOf(QCoro::waitFor(auth.login("ACME", "ann@acme.test", "pw")).result());
    }

    // The login through the portal stand-in, which answers it with `answer`.
    Error portalLoginFailure(const PortalStandIn::Answer& answer)
    {
        // The answer is queued before the login is sent, so the request finds it waiting.
        m_portal.answerNext(answer);
        return loginFailure(m_portal.url());
    }

    // The utilities of one postal code, from the chat-completions stand-in answering `answer`.
    Error utilityLookupFailure(const LoopbackHttpServer::Answer& answer, int timeoutMs = 2000)
    {
        m_chat.scriptAnswer(QStringLiteral("62704"), answer);
        UtilityLookup lookup(
            &m_network, OutsideServiceEndpoint{QUrl(m_chat.baseUrl()), ChatStandIn::key, timeoutMs});
        // State and city-like arguments stay unset and the postal code alone drives the request,
        // which keeps the scripted key the one thing to match.
        return failureOf(QCoro::waitFor(lookup.getUtilities(std::nullopt, std::nullopt, "62704")));
    }

private Q_SLOTS:
    // Qt Test runs this once before the other tests and skips them if a check here fails, so the
    // rows may rely on both servers listening and on the photo being present.
    void initTestCase()
    {
        QVERIFY(m_chat.start());
        QVERIFY(m_portal.start());
        // The file holds 68 bytes, four at the head and 64 of filler, enough for the reading to
        // get past the photo and reach the model. QFile closes it when this function returns, so
        // the bytes are on disk before a row reads them.
        QFile label(m_photos.filePath(QStringLiteral("label.jpg")));
        QVERIFY(label.open(QIODevice::WriteOnly));
        label.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(64, 'j'));
    }

    void answerBecomesErrorAndText_data()
    {
        // The values of a row are matched to these columns by position and type. A bare string
        // literal is streamed as a QString, which is why the bodies are wrapped in QByteArray.
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("networkText");
        QTest::addColumn<Error::Kind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("rowLevelSecurity");
        QTest::addColumn<QString>("text");

        using K = Error::Kind;
        // Status 0 stands for no HTTP answer. The kind is then Network whichever service was
        // asked, and the network's own words become both message and text.
        QTest::newRow("refused connection")
            << "rest" << 0 << QByteArray() << "Connection refused" << K::Network << ""
            << "Connection refused"
            << "" << false << "Connection refused";
        // With neither an answer nor a network text a fixed sentence fills the message, so that a
        // person never reads an empty one. The storage parser gives Network here, not Storage.
        QTest::newRow("no answer, no word") << "storage" << 0 << QByteArray("{}") << "" << K::Network << ""
                                            << "No answer from the backend"
                                            << "" << false << "No answer from the backend";
        // The text puts the code in parentheses and leaves the status out: 42501 shows, 403 does
        // not. JSON null in details becomes an empty detail.
        QTest::newRow("row-level security")
            << "rest" << 403
            << QByteArray(R"({"code":"42501","message":"new row violates row-level security policy",)"
                          R"("details":null,"hint":null})")
            << "" << K::Rest << "42501"
            << "new row violates row-level security policy"
            << "" << true << "new row violates row-level security policy (42501)";
        // Without a code the words of the message are enough to recognise row-level security, and
        // the text falls back to the status in the parentheses, "(HTTP 401)".
        QTest::newRow("refusal in words only")
            << "rest" << 401 << QByteArray(R"({"message":"violates row-level security"})") << "" << K::Rest
            << ""
            << "violates row-level security"
            << "" << true << "violates row-level security (HTTP 401)";
        // A code sent as a JSON number is turned into text, so 23505 compares equal to "23505". A
        // detail that is present follows the message and code after a colon.
        QTest::newRow("numeric code, details")
            << "rest" << 409
            << QByteArray(
                   R"({"code":23505,"message":"duplicate key","details":"Key (id)=(p1) already exists."})")
            << "" << K::Rest << "23505"
            << "duplicate key"
            << "Key (id)=(p1) already exists." << false
            << "duplicate key (23505): Key (id)=(p1) already exists.";
        // A proxy's page instead of the service's body: the status is all there is, said once.
        QTest::newRow("gateway page")
            << "rest" << 502 << QByteArray("<html><h1>502 Bad Gateway</h1></html>") << "" << K::Rest << ""
            << "HTTP 502"
            << "" << false << "HTTP 502";
        QTest::newRow("auth, error_code and msg")
            << "auth" << 400
            << QByteArray(R"({"error_code":"invalid_credentials","msg":"Invalid login credentials"})") << ""
            << K::Auth << "invalid_credentials"
            << "Invalid login credentials"
            << "" << false << "Invalid login credentials (invalid_credentials)";
        // The auth parser reads two shapes of body: error_code with msg in the row above, error
        // with error_description here. Both end in the same two fields, code and message.
        QTest::newRow("auth, OAuth words")
            << "auth" << 400
            << QByteArray(R"({"error":"invalid_grant","error_description":"Token not found"})") << ""
            << K::Auth << "invalid_grant"
            << "Token not found"
            << "" << false << "Token not found (invalid_grant)";
        // The two statuses stay apart: the 400 of the HTTP answer remains httpStatus, while the
        // 409 inside the body goes to detail and so shows up at the end of the text.
        QTest::newRow("storage, status in the body")
            << "storage" << 400
            << QByteArray(
                   R"({"statusCode":"409","error":"Duplicate","message":"The resource already exists"})")
            << "" << K::Storage << "Duplicate"
            << "The resource already exists"
            << "409" << false << "The resource already exists (Duplicate): 409";
        // Compare the storage row with status 0 further up: here an answer did arrive, so an empty
        // body still gives the Storage kind, and the message is built from the status.
        QTest::newRow("storage, empty body") << "storage" << 500 << QByteArray() << "" << K::Storage << ""
                                             << "HTTP 500"
                                             << "" << false << "HTTP 500";
    }

    void answerBecomesErrorAndText()
    {
        QFETCH(QString, service);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, networkText);
        QFETCH(Error::Kind, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QFETCH(bool, rowLevelSecurity);
        QFETCH(QString, text);

        // The service column picks the parser. "auth" and "storage" are compared by name and any
        // other word is parsed as rest.
        const Error error = service == QLatin1String("auth") ? authErrorFromAnswer(status, body, networkText)
            : service == QLatin1String("storage") ? storageErrorFromAnswer(status, body, networkText)
                                                  : restErrorFromAnswer(status, body, networkText);
        QCOMPARE(error.kind, kind);
        // The status passed in is kept unchanged, including 0 for a request that got no answer.
        QCOMPARE(error.httpStatus, status);
        QCOMPARE(error.code, code);
        QCOMPARE(error.message, message);
        QCOMPARE(error.detail, detail);
        QCOMPARE(isRowLevelSecurityError(error), rowLevelSecurity);
        QCOMPARE(error.toString(), text);

        // The list of sync failures says what failed and shows the cause's text as its detail; the cause's
        // code and kind stay with it.
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        // The time is fixed and in UTC, so the timestamp can be compared exactly and does not
        // depend on the clock or time zone of the machine.
        const SyncError listed = SyncError::of(QStringLiteral("Failed to sync upsert"), error,
            QStringLiteral("poles"), QStringLiteral("p-1"), at);
        QCOMPARE(listed.message, QStringLiteral("Failed to sync upsert"));
        // The detail is the cause's whole toString text, not its bare detail field: for the
        // duplicate key it is "duplicate key (23505): Key (id)=(p1) already exists.".
        QCOMPARE(listed.detail, text);
        QCOMPARE(listed.code, code);
        QCOMPARE(listed.kind, kind);
        QCOMPARE(listed.tableName, std::optional<QString>(QStringLiteral("poles")));
        QCOMPARE(listed.recordId, std::optional<QString>(QStringLiteral("p-1")));
        QCOMPARE(listed.timestamp, at);
    }

    // The failures of the calls beside the backend client's: the login through the portal, the live
    // handlers' reads, the company directory, the utility lookup, the label reading, and this device's
    // database and row readers under the controllers. A failure keeps the kind and code of its cause, so
    // that a refusal stays a refusal; its message is the one the log and the screens have always shown.
    void boundaryFailureBecomesError_data()
    {
        // A row stores the call, not its result. The closures below are only built while the table
        // is filled; they run one at a time in the test function, so scripts and injected faults
        // take effect for the row they belong to.
        QTest::addColumn<Failing>("failing");
        QTest::addColumn<Error::Kind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("status");

        using K = Error::Kind;
        // The fake returns the queued error for the read. LiveCloudReads then puts the table's
        // name before the message and leaves kind, code and status as they were.
        const Failing liveReadRefused = [] {
            FakeAuditCloudClient cloud;
            cloud.failures.push_back(refusal());
            return failureOf(QCoro::waitFor(LiveCloudReads::fetchPolesOfArea(cloud, kScope, "area-1")));
        };
        // Taken for a deletion, an unreadable row would remove the local copy.
        const Failing liveRowUnreadable = [] {
            FakeAuditCloudClient cloud;
            // area_id is a number where the reader wants text. The resulting Error has the code
            // "row" and names the field in its detail, so the list can say which column was wrong.
            cloud.tables[kScope.tableName(CloudTable::poles)] = {QJsonObject{{"id", "p-1"}, {"area_id", 7}}};
            return failureOf(QCoro::waitFor(LiveCloudReads::fetchPole(cloud, kScope, "p-1")));
        };
        // The same refusal as in the live read, but the directory passes the message on without a
        // table name before it, as its row expects.
        const Failing companyLookupRefused = [] {
            FakeAuditCloudClient cloud;
            cloud.failures.push_back(refusal());
            CompanyDirectory directory(&cloud);
            return failureOf(QCoro::waitFor(directory.findCompanyUser("ACME", "ann@acme.test")));
        };
        // A null client is an allowed state of the directory: the call comes back with a Usage
        // error rather than touching the pointer.
        const Failing companyLookupWithoutClient = [] {
            CompanyDirectory directory(nullptr);
            return failureOf(QCoro::waitFor(directory.fetchCompanyActive("company-1")));
        };
        const Failing labelReadingNotSetUp = [] {
            UnconfiguredImageAnalysis none;
            return failureOf(QCoro::waitFor(none.analyzePoleImage("label.jpg")));
        };
        // This and the next two closures differ just in the form of the reference: a bare file
        // name is looked for on the device, a folder path is treated as a cloud photo, and an http
        // address is downloaded. Each form has its own message and kind.
        const Failing labelPhotoMissing = [this] { return labelReadingFailure(&m_network, "other.jpg"); };
        const Failing cloudPhotoNotSigned
            = [this] { return labelReadingFailure(&m_network, "acme/a/b/pole/p/label.jpg"); };
        const Failing webPhotoNotFound
            = [this] { return labelReadingFailure(&m_network, m_chat.baseUrl() + "/files/missing.jpg"); };
        // The photo itself is found on disk without a network, so the null manager is first felt
        // at the model call.
        const Failing modelOutOfReach = [this] { return labelReadingFailure(nullptr, "label.jpg"); };
        const Failing modelNotSetUp = [this] {
            const ChatCompletionsClient client(&m_network, OutsideServiceEndpoint{});
            return failureOf(QCoro::waitFor(client.post("{}")));
        };
        const Failing modelAnswerUnreadable = [this] {
            m_chat.scriptVision({{200, "<html>gateway</html>"}});
            return labelReadingFailure(&m_network, "label.jpg");
        };
        // This device's database and the row readers below the controllers, whose failures reach the
        // screens as values.
        const Failing deviceWriteRefused = [] {
            const AuditServices services;
            const std::unique_ptr<ProjectDetailController> audit = auditController(services);
            // The load has to come before the injector is installed: it fills state().project,
            // which is dereferenced below, and it lets the fault strike the write instead of the
            // read.
            QCoro::waitFor(audit->load());
            FaultInjector faults(0);
            services.fx->database.database().setFaultInjector(&faults);
            const Result<std::monostate> written
                = audit->writeProject(audit->state().project->copyWith({.name = QStringLiteral("Plaza")}));
            // The injector is a local declared after services, so it is destroyed first. Detaching
            // it here keeps the database from holding a pointer to a dead object while services
            // are torn down.
            services.fx->database.database().setFaultInjector(nullptr);
            return failureOf(written);
        };
        const Failing deviceReadFailed = [] {
            const AuditServices services;
            const std::unique_ptr<ProjectDetailController> audit = auditController(services);
            // Here the fault is in place before the first load, so it is the read that fails; the
            // code "read" instead of "write" tells the two apart.
            FaultInjector faults(0);
            services.fx->database.database().setFaultInjector(&faults);
            const Result<std::monostate> loaded = QCoro::waitFor(audit->load());
            services.fx->database.database().setFaultInjector(nullptr);
            return failureOf(loaded);
        };
        const Failing libraryReadFailed = [] {
            TemplateLibraryFixture library;
            const std::shared_ptr<TemplateLibraryController> controller = library.makeController();
            FaultInjector faults(0);
            // The controller is made while the database still works, so the fault meets refresh()
            // and not the set-up. The injector is detached before the fixture goes, as in the two
            // closures above.
            library.database.database().setFaultInjector(&faults);
            const Result<TemplateLibraryState> read = QCoro::waitFor(controller->refresh());
            library.database.database().setFaultInjector(nullptr);
            return failureOf(read);
        };
        // The text is valid JSON but an array, so it is turned down before its fields are read,
        // with the code "template". The object in the next closure passes that check and fails on
        // its missing id, with the code "row".
        const Failing templateNotAnObject
            = [] { return failureOf(AreaDetailController::poleOfTemplate(QStringLiteral("[1,2]"))); };
        const Failing templateNotARecord = [] {
            return failureOf(AreaDetailController::fixtureOfTemplate(QStringLiteral("{\"quantity\":2}")));
        };
        const Failing backendNotMade = [] {
            // The current client is shared by the whole process, so it is cleared first to make
            // the row independent of what ran before it.
            BackendClient::resetForTests();
            return failureOf(BackendClient::current());
        };
        const Failing webPhotoWithoutNetwork
            = [this] { return labelReadingFailure(nullptr, m_chat.baseUrl() + "/files/label.jpg"); };
        const Failing utilityLookupWithoutNetwork = [this] {
            UtilityLookup lookup(
                nullptr, OutsideServiceEndpoint{QUrl(m_chat.baseUrl()), ChatStandIn::key, 0});
            return failureOf(QCoro::waitFor(lookup.getUtilities(std::nullopt, std::nullopt, "62704")));
        };
        const Failing modelRefusal = [this] {
            m_chat.scriptVision({{429, "{\"error\":\"rate limited\"}"}});
            return labelReadingFailure(&m_network, "label.jpg");
        };

        // A login's Error is coded with its AuthErrorType's name; the portal's refusals are the Auth
        // kind, whatever their type, and keep the status they came with.
        const auto portalRefusal = [this](int status, const char* words) {
            // The words are captured as a pointer and read long after this table is filled, so
            // callers must pass string literals. Wrapping the lambda in Failing gives the row the
            // exact type its column was declared with.
            return Failing([this, status, words] {
                return portalLoginFailure({status, PortalStandIn::failureBody(QString::fromUtf8(words))});
            });
        };
        // Port 1 on the loopback address is one where no server is expected, so the connection
        // attempt fails without leaving the machine.
        const Failing portalOutOfReach = [] { return loginFailure(QUrl("http://127.0.0.1:1")); };
        // The login keeps the 502 even though the body could not be read, unlike the unreadable
        // model answer, whose status is 0. The kind is Local in both.
        const Failing portalAnswerUnreadable = [this] {
            return portalLoginFailure({502, "<html>Bad gateway</html>", "text/html"});
        };
        const Failing portalNotSetUp = [] { return loginFailure(QUrl()); };
        const Failing loginNotSetUp = [] {
            UnconfiguredAuthService none;
            return failureOf(QCoro::waitFor(none.login("ACME", "ann@acme.test", "pw")).result());
        };
        const Failing utilityLookupNotSetUp = [this] {
            UtilityLookup lookup(&m_network, OutsideServiceEndpoint{});
            return failureOf(QCoro::waitFor(lookup.getUtilities(std::nullopt, std::nullopt, "62704")));
        };
        const Failing utilityLookupOutOfReach = [this] {
            // The answer is held back until the limit of 150 ms has passed. That number also
            // appears in the expected message, "timed out after 150 ms", so the two change
            // together.
            return utilityLookupFailure({200, {}, 0, true}, 150);
        };
        const Failing utilityLookupRefused = [this] {
            return utilityLookupFailure({429, "{\"error\":\"x\"}"});
        };
        const Failing utilityAnswerUnreadable = [this] {
            // The names in the brackets carry no quotes, so the answer looks like a list but does
            // not parse as JSON. The service did reply, hence Local and not Service.
            return utilityLookupFailure({200, ChatStandIn::answerBody(QStringLiteral("[Ameren, ComEd]"))});
        };

        // The portal's words choose the code, not the status: 401 leads to invalidCredentials here
        // and to passwordNotSet further down, and 403 likewise splits into pending and
        // deactivated.
        QTest::newRow("login refused, invalid credentials")
            << portalRefusal(401, "Invalid password") << K::Auth << "invalidCredentials"
            << "Invalid password"
            << "" << 401;
        QTest::newRow("login refused, pending confirmation")
            << portalRefusal(403, "Account not confirmed") << K::Auth << "accountPendingConfirmation"
            << "Account not confirmed"
            << "" << 403;
        QTest::newRow("login refused, no password")
            << portalRefusal(401, "Password not set") << K::Auth << "passwordNotSet"
            << "Password not set"
            << "" << 401;
        QTest::newRow("login refused, deactivated")
            << portalRefusal(403, "Account deactivated") << K::Auth << "accountDeactivated"
            << "Account deactivated"
            << "" << 403;
        // A failure body counts as a refusal even under status 200, and words without a type of
        // their own give "unknown" while the message still shows them.
        QTest::newRow("login refused in other words")
            << portalRefusal(200, "Login failed") << K::Auth << "unknown"
            << "Login failed"
            << "" << 200;
        // The message is a fixed sentence for people, not the socket's own text, and the code
        // networkError is what tells callers the cause.
        QTest::newRow("portal out of reach") << portalOutOfReach << K::Network << "networkError"
                                             << "Unable to connect. Please check your internet connection."
                                             << "" << 0;
        QTest::newRow("portal answer unreadable") << portalAnswerUnreadable << K::Local << "unknown"
                                                  << "An unexpected error occurred: FormatException"
                                                  << "" << 502;
        QTest::newRow("portal not set up") << portalNotSetUp << K::Usage << "unknown"
                                           << "No web portal is set up for this installation."
                                           << "" << 0;
        QTest::newRow("login not set up") << loginNotSetUp << K::Usage << "unknown"
                                          << "An unexpected error occurred. Please try again."
                                          << "" << 0;
        QTest::newRow("utility lookup not set up") << utilityLookupNotSetUp << K::Usage << ""
                                                   << "chat-completions service not configured"
                                                   << "" << 0;
        QTest::newRow("utility lookup out of reach") << utilityLookupOutOfReach << K::Network << ""
                                                     << "timed out after 150 ms"
                                                     << "" << 0;
        QTest::newRow("utility lookup without a network") << utilityLookupWithoutNetwork << K::Network << ""
                                                          << "no network access"
                                                          << "" << 0;
        QTest::newRow("utility lookup refused") << utilityLookupRefused << K::Service << ""
                                                << "API error: 429"
                                                << "" << 429;
        QTest::newRow("utility answer unreadable") << utilityAnswerUnreadable << K::Local << ""
                                                   << "bracketed text is not a JSON list"
                                                   << "" << 0;
        QTest::newRow("live read refused") << liveReadRefused << K::Rest << "42501"
                                           << "acme_poles: permission denied for table acme_poles"
                                           << "" << 403;
        QTest::newRow("live row unreadable") << liveRowUnreadable << K::Local << "row"
                                             << "unreadable row of acme_poles: area_id: not a text"
                                             << "area_id" << 0;
        QTest::newRow("company lookup refused") << companyLookupRefused << K::Rest << "42501"
                                                << "permission denied for table acme_poles"
                                                << "" << 403;
        QTest::newRow("company lookup without a client") << companyLookupWithoutClient << K::Usage << ""
                                                         << "Supabase not initialized. Call init() first."
                                                         << "" << 0;
        QTest::newRow("label reading not set up") << labelReadingNotSetUp << K::Usage << ""
                                                  << "Image analysis is not configured"
                                                  << "" << 0;
        // For photos on the device or in the cloud the detail carries the reference that was asked
        // for, so the message can stay the same for each photo.
        QTest::newRow("label photo missing") << labelPhotoMissing << K::Local << "photo_missing"
                                             << "Image file not found"
                                             << "other.jpg" << 0;
        QTest::newRow("cloud label photo not signed") << cloudPhotoNotSigned << K::Storage << ""
                                                      << "Failed to access cloud image"
                                                      << "acme/a/b/pole/p/label.jpg" << 0;
        QTest::newRow("web label photo not found") << webPhotoNotFound << K::Service << ""
                                                   << "Failed to download image: 404"
                                                   << "" << 404;
        QTest::newRow("web label photo without a network") << webPhotoWithoutNetwork << K::Network << ""
                                                           << "Failed to download image: no network access"
                                                           << "" << 0;
        QTest::newRow("model service out of reach") << modelOutOfReach << K::Network << ""
                                                    << "no network access"
                                                    << "" << 0;
        QTest::newRow("model service not set up") << modelNotSetUp << K::Usage << ""
                                                  << "chat-completions service not configured"
                                                  << "" << 0;
        QTest::newRow("model answer unreadable") << modelAnswerUnreadable << K::Local << ""
                                                 << "response body is not a JSON object"
                                                 << "" << 0;
        QTest::newRow("model service refusal") << modelRefusal << K::Service << ""
                                               << "API error: 429"
                                               << "" << 429;
        QTest::newRow("backend client not made yet") << backendNotMade << K::Usage << ""
                                                     << "Supabase not initialized. Call init() first."
                                                     << "" << 0;
        // The next three rows share the injected message, so the code is what separates a failed
        // write from a failed read.
        QTest::newRow("device write refused") << deviceWriteRefused << K::Local << "write"
                                              << "disk I/O error (injected)"
                                              << "" << 0;
        QTest::newRow("device read failed") << deviceReadFailed << K::Local << "read"
                                            << "disk I/O error (injected)"
                                            << "" << 0;
        QTest::newRow("template library read failed") << libraryReadFailed << K::Local << "read"
                                                      << "disk I/O error (injected)"
                                                      << "" << 0;
        QTest::newRow("template data not an object") << templateNotAnObject << K::Local << "template"
                                                     << "the template's data is not a JSON object"
                                                     << "" << 0;
        QTest::newRow("template data not a record") << templateNotARecord << K::Local << "row"
                                                    << "id: missing"
                                                    << "id" << 0;
    }

    void boundaryFailureBecomesError()
    {
        QFETCH(Failing, failing);
        QFETCH(Error::Kind, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QFETCH(int, status);

        // The failing call happens here, once per row. The message is compared first because a
        // mismatch ends the test at that line, and the wording says most about what went wrong
        // instead.
        const Error error = failing();
        QCOMPARE(error.message, message);
        QCOMPARE(error.kind, kind);
        QCOMPARE(error.code, code);
        QCOMPARE(error.detail, detail);
        // Zero means that the Error carries no HTTP status, which is not the same as no answer:
        // the unreadable model reply came with 200 and still gives 0.
        QCOMPARE(error.httpStatus, status);
    }

    // A failure of this device reaches the list as its own words: no code, no status, nothing added.
    void localFailureIsListedAsItsWords()
    {
        // The exception is built but not thrown, since fromException needs just the object and
        // takes its what() text as the message.
        const std::runtime_error thrown("disk I/O error");
        const Error error = Error::fromException(thrown);
        QCOMPARE(error.kind, Error::Kind::Local);
        QCOMPARE(error.toString(), QStringLiteral("disk I/O error"));
        // Table and record are left out for a failure that concerns no single row, and both must
        // then be empty optionals rather than empty strings.
        const SyncError listed = SyncError::of(QStringLiteral("Sync failed"), error);
        QCOMPARE(listed.detail, QStringLiteral("disk I/O error"));
        QVERIFY(!listed.tableName && !listed.recordId);
    }
};

// This main creates a QCoreApplication, giving waitFor and the sockets an event loop without
// needing a display. The moc include after it is required because the Q_OBJECT class is defined in
// a source file and not in a header.
QTEST_GUILESS_MAIN(TestErrorMapping)
#include "tst_errormapping.moc"
