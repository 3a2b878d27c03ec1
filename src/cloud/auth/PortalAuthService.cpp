/*
 * Signs a user in by posting company code, e-mail and password to the portal, then hands the
 * returned tokens to the shared backend client and writes the session and credentials to the
 * secure store. On a later start readStoredSession() restores the session without a request, while
 * silentRefresh() sends the stored credentials through login() again. Logins and sign-outs can
 * overlap at every co_await; m_busy keeps portal logins from running side by side, and the
 * m_signOuts counter lets a login notice a sign-out that came in between.
 */
#include "cloud/auth/PortalAuthService.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/BackendUrl.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/services/SecureStore.h"
#include "model/OrderedJson.h"

Q_LOGGING_CATEGORY(lcAuth, "vorda.auth")

namespace {

// Two separate entries: the session holds no password and is what readStoredSession() reads, while
// the credentials hold the password and serve silentRefresh().
const QString kSessionKey = QStringLiteral("auth_session");
const QString kCredentialsKey = QStringLiteral("auth_credentials");

// A login that went wrong before a usable answer: its kind names it in the log and the message.
struct LoginFault
{
    QString kind;
    QString detail;
    // True only when no usable HTTP answer arrived. It selects the networkError result; other
    // faults end as unknown and carry the HTTP status.
    bool network = false;
};

// What the request yielded. With no HTTP status or after a timeout, status stays 0 and fault is
// set; an answer that arrived but cannot be read keeps its status and gets a fault later.
struct PortalAnswer
{
    int status = 0;
    QByteArray body;
    std::optional<LoginFault> fault;
};

// Maps a transport error to the kind shown in the log. The timeout flag is tested first because
// the deadline ends the request with abort(), which Qt reports as a cancelled operation and which
// would otherwise come out as ClientException.
QString kindOf(QNetworkReply::NetworkError error, bool timedOut)
{
    if (timedOut) {
        return QStringLiteral("TimeoutException");
    }
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("HandshakeException");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("SocketException");
    default:
        return QStringLiteral("ClientException");
    }
}

// Appends a path that starts with a slash, first dropping trailing slashes of the base so that
// none is doubled: base path "/portal/" and "/api/verify-login" give "/portal/api/verify-login".
QUrl joined(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString basePath = url.path();
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    url.setPath(basePath + path);
    return url;
}

// None for a missing key, null or any other type, so a number is never turned into text. An empty
// string counts as present.
std::optional<QString> textOf(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Reads the user and company of a successful answer; none when a field is missing or of another type.
std::optional<UserSession> sessionFromAnswer(const QJsonObject& answer)
{
    const QJsonValue userValue = answer.value(QLatin1String("user"));
    const QJsonValue companyValue = answer.value(QLatin1String("company"));
    if (!userValue.isObject() || !companyValue.isObject()) {
        return std::nullopt;
    }
    const QJsonObject user = userValue.toObject();
    const QJsonObject company = companyValue.toObject();
    const auto userId = textOf(user, "id");
    const auto email = textOf(user, "email");
    const auto companyId = textOf(company, "id");
    const auto companyName = textOf(company, "name");
    const auto accessCode = textOf(company, "accessCode");
    const auto schema = textOf(company, "databaseSchema");
    const QJsonValue fullName = user.value(QLatin1String("fullName"));
    const QJsonValue admin = user.value(QLatin1String("isCompanyAdmin"));
    // The name and the admin flag may be missing or null and then become an empty name and no
    // admin rights. A wrong type rejects the whole answer: isCompanyAdmin sent as the text "true"
    // yields no session rather than a guess.
    const bool nameOk = fullName.isString() || fullName.isNull() || fullName.isUndefined();
    const bool adminOk = admin.isBool() || admin.isNull() || admin.isUndefined();
    if (!userId || !email || !companyId || !companyName || !accessCode || !schema || !nameOk || !adminOk) {
        return std::nullopt;
    }
    // Filled by position, so the values must follow the member order of UserSession. The portal's
    // accessCode lands where userSessionJson() writes companyCode.
    return UserSession{*userId, *email, fullName.toString(), admin.toBool(false), *companyId, *companyName,
        *accessCode, *schema};
}

} // namespace

QByteArray userSessionJson(const UserSession& session)
{
    return orderedJsonObject({
        {"userId", session.userId},
        {"email", session.email},
        {"fullName",
            session.fullName.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(session.fullName)},
        {"isCompanyAdmin", session.isCompanyAdmin},
        {"companyId", session.companyId},
        {"companyName", session.companyName},
        {"companyCode", session.companyCode},
        {"databaseSchema", session.databaseSchema},
    });
}

// Reads back what userSessionJson() wrote. It is more lenient than sessionFromAnswer(): a fullName
// or isCompanyAdmin of another type becomes empty or false instead of failing the session. Broken
// JSON gives a null document, which is not an object and so yields none.
std::optional<UserSession> userSessionFromJson(const QByteArray& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject()) {
        return std::nullopt;
    }
    const QJsonObject json = doc.object();
    const auto userId = textOf(json, "userId");
    const auto email = textOf(json, "email");
    const auto companyId = textOf(json, "companyId");
    const auto companyName = textOf(json, "companyName");
    const auto companyCode = textOf(json, "companyCode");
    const auto schema = textOf(json, "databaseSchema");
    if (!userId || !email || !companyId || !companyName || !companyCode || !schema) {
        return std::nullopt;
    }
    return UserSession{*userId, *email, json.value(QLatin1String("fullName")).toString(),
        json.value(QLatin1String("isCompanyAdmin")).toBool(false), *companyId, *companyName, *companyCode,
        *schema};
}

PortalAuthService::PortalAuthService(Options options, std::shared_ptr<SecureStore> store)
    : m_options(std::move(options))
    , m_store(std::move(store))
    , m_network(std::make_unique<QNetworkAccessManager>())
{ }

PortalAuthService::~PortalAuthService() = default;

// Empty when no portal address is configured; portalLogin() relies on that to stop before it sends
// anything.
QUrl PortalAuthService::loginUrl() const
{
    if (m_options.portalBaseUrl.isEmpty()) {
        return {};
    }
    return joined(m_options.portalBaseUrl, QStringLiteral("/api/verify-login"));
}

// The review account is compared first, with the input exactly as given. A match answers at once,
// even while another login runs, and neither contacts the portal nor writes to the store.
// Everything else passes the busy check, so at most one portal login is under way; a second one is
// refused, not queued.
QCoro::Task<AuthResult> PortalAuthService::login(QString companyCode, QString email, QString password)
{
    if (m_options.reviewAccount && m_options.reviewAccount->matches(companyCode, email, password)) {
        co_return AuthResult::succeeded(m_options.reviewAccount->session());
    }
    if (m_busy) {
        qCInfo(lcAuth).noquote() << "[Auth] A login is already running; this one is refused";
        co_return AuthResult::failed(
            AuthErrorType::unknown, QStringLiteral("A login is already running."), Error::Kind::Usage);
    }
    // Set before the first suspension, so a call arriving from the event loop while this one waits
    // already sees it.
    m_busy = true;
    // The service may be destroyed while the login is suspended; the flag is reset only if the
    // object still exists.
    const QPointer<PortalAuthService> self(this);
    auto task = portalLogin(std::move(companyCode), std::move(email), std::move(password));
    AuthResult result = co_await task;
    if (self) {
        m_busy = false;
    }
    co_return result;
}

// Checks the address, posts the login, sorts the outcome into fault, refusal or session, then
// hands over the tokens and keeps the session. The order matters: nothing is stored or passed to
// the backend client before the answer is accepted and the sign-out counter compared.
QCoro::Task<AuthResult> PortalAuthService::portalLogin(QString companyCode, QString email, QString password)
{
    // Code and e-mail are normalised, so " ab12 " is sent and stored as "AB12". The password is
    // left untouched, since spaces and case may belong to it.
    const QString code = companyCode.trimmed().toUpper();
    const QString mail = email.trimmed().toLower();
    // Taken before the first co_await; a different count later means signOut() ran in the
    // meantime.
    const quint64 signOutsAtStart = m_signOuts;
    const QUrl url = loginUrl();
    if (!url.isValid() || url.isEmpty()) {
        qCWarning(lcAuth).noquote() << "[Auth] No web portal address is set for this installation";
        co_return AuthResult::failed(AuthErrorType::unknown,
            QStringLiteral("No web portal is set up for this installation."), Error::Kind::Usage);
    }
    // The password travels in this request: never over plain http outside the loopback tests.
    if (!isAllowedBackendUrl(url)) {
        qCWarning(lcAuth).noquote() << "[Auth] The web portal address is not https; no request made";
        co_return AuthResult::failed(AuthErrorType::unknown,
            QStringLiteral("The web portal must be reached over https."), Error::Kind::Usage);
    }
    qCInfo(lcAuth).noquote() << "[Auth] Attempting login to " + url.toString();
    qCInfo(lcAuth).noquote() << "[Auth] Email: " + mail + ", Company: " + code;

    // The probes only say in the log what could be reached; the login does not wait for them.
    if (m_options.echoUrl.isValid() && !m_options.echoUrl.isEmpty()) {
        qCInfo(lcAuth).noquote() << "[Auth] Testing general internet connectivity...";
        probe(m_options.echoUrl, m_options.echoTimeout,
            "[Auth] Internet test failed: ", "[Auth] Internet test: ", false);
    }
    qCInfo(lcAuth).noquote() << "[Auth] Testing endpoint connectivity...";
    // A GET to the address the login posts to. Whatever HTTP status comes back, even a refusal of
    // the method, shows in the log that the endpoint was reached.
    probe(
        url, m_options.probeTimeout, "[Auth] Connectivity test failed: ", "[Auth] Connectivity test: ", true);

    qCInfo(lcAuth).noquote() << "[Auth] Sending POST request...";
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body = QJsonDocument(
        QJsonObject{{QStringLiteral("email"), mail}, {QStringLiteral("password"), password},
            {QStringLiteral("companyCode"),
                code}}).toJson(QJsonDocument::Compact);
    QPointer<QNetworkReply> reply = m_network->post(request, body);
    bool timedOut = false;
    // Limits the whole exchange. A transfer timeout, as used in probe(), only limits the time
    // without progress, so a slowly trickling answer could outlast it.
    QTimer deadline;
    deadline.setSingleShot(true);
    // abort() makes the reply emit finished, which resumes the co_await below; the flag then tells
    // this end apart from other failures. The reply is the context object, so the connection goes
    // when the reply does.
    connect(&deadline, &QTimer::timeout, reply.data(), [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(m_options.loginTimeout);
    co_await reply.data();
    deadline.stop();

    PortalAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tests the status rather than the reply's error, because Qt also reports answers such as 401
    // as errors, and their body holds the portal's message. After a timeout the status is ignored
    // even if headers had arrived, as the body may be incomplete.
    if (status.isValid() && !timedOut) {
        answer.status = status.toInt();
        answer.body = reply->readAll();
    } else {
        answer.fault = LoginFault{kindOf(reply->error(), timedOut),
            timedOut ? QStringLiteral("no answer in time") : reply->errorString(), true};
    }
    // Status, body and error text have been copied by now; the reply is not used below this point.
    reply->deleteLater();

    // The body is parsed whatever the status, since refusals carry JSON too. An HTML error page
    // sent with 502 fails here as FormatException and keeps 502 in the result.
    std::optional<QJsonObject> object;
    if (!answer.fault) {
        qCInfo(lcAuth).noquote() << "[Auth] Response status: " + QString::number(answer.status);
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &parseError);
        if (doc.isObject()) {
            object = doc.object();
        } else {
            answer.fault = LoginFault{QStringLiteral("FormatException"),
                parseError.error == QJsonParseError::NoError
                    ? QStringLiteral("the answer is not a JSON object")
                    : parseError.errorString()};
        }
    }

    std::optional<UserSession> session;
    // All three conditions are needed: a JSON object, status exactly 200, and success being the
    // boolean true. The text "true" or status 201 leads to the refusal branch below instead.
    if (object && answer.status == 200 && object->value(QLatin1String("success")) == QJsonValue(true)) {
        session = sessionFromAnswer(*object);
        if (!session) {
            answer.fault
                = LoginFault{QStringLiteral("TypeError"), QStringLiteral("the answer lacks a user field")};
        }
    }

    if (answer.fault) {
        qCWarning(lcAuth).noquote() << "[Auth] Login error: " + answer.fault->detail;
        qCWarning(lcAuth).noquote() << "[Auth] Error type: " + answer.fault->kind;
        // Without an HTTP answer the user gets the general network text; the detail goes only to
        // the log.
        if (answer.fault->network) {
            co_return AuthResult::failed(
                AuthErrorType::networkError, loginFailureText(AuthErrorType::networkError));
        }
        // An answer this version cannot read fails as this device's, with the status it came with.
        co_return AuthResult::failed(AuthErrorType::unknown,
            QStringLiteral("An unexpected error occurred: ") + answer.fault->kind, Error::Kind::Local,
            answer.status);
    }

    // No fault and no session means the portal refused. The object is present here, because a body
    // that is not an object has already become a fault. A missing, empty or non-text error falls
    // back to "Login failed", and the type of the failure is derived from the message text.
    if (!session) {
        const QJsonValue error = object->value(QLatin1String("error"));
        const QString message = error.isString() && !error.toString().isEmpty()
            ? error.toString()
            : QStringLiteral("Login failed");
        co_return AuthResult::failed(classifyLoginError(message), message, Error::Kind::Auth, answer.status);
    }

    // A sign-out while the portal was asked (a silent re-login meeting a disconnect) is the user's last
    // word: this answer must not sign the device back in.
    if (m_signOuts != signOutsAtStart) {
        qCInfo(lcAuth).noquote() << "[Auth] Signed out while the login ran; its answer is dropped";
        co_return signedOutMeanwhile();
    }

    // The backend session is optional: a missing one becomes an empty object, the tokens are then
    // not strings, and the handover is skipped. A failed handover is only logged and does not fail
    // the login, because the portal has already accepted the user.
    const QJsonObject backendSession = object->value(QLatin1String("session")).toObject();
    const QJsonValue access = backendSession.value(QLatin1String("access_token"));
    const QJsonValue refresh = backendSession.value(QLatin1String("refresh_token"));
    if (access.isString() && refresh.isString()) {
        if (const std::shared_ptr<SupabaseClient> client = BackendClient::sharedClient()) {
            auto set = client->auth().setSession(access.toString(), refresh.toString());
            const auto handedOver = co_await set;
            if (!handedOver.ok()) {
                qCWarning(lcAuth).noquote()
                    << "[Auth] Backend session not taken over; later calls sign in again";
            }
        } else {
            qCWarning(lcAuth).noquote() << "[Auth] Backend client not initialised; no backend session set";
        }
    }

    auto keeping = keep(*session, Credentials{mail, password, code});
    const bool kept = co_await keeping;
    // Compared a second time because the handover and the store writes suspend as well. If
    // signOut() ran during them, its removals may have come before these writes, so a count of 2
    // at the start and 3 now triggers another sign-out that clears the store entries and the
    // backend session.
    if (m_signOuts != signOutsAtStart) {
        qCInfo(lcAuth).noquote() << "[Auth] Signed out while the session was kept; it is removed again";
        auto out = signOut();
        co_await out;
        co_return signedOutMeanwhile();
    }
    // A store that keeps nothing does not undo the login: the user is signed in for this run, and
    // the result tells the caller that the next start will find no session.
    co_return kept ? AuthResult::succeeded(*session) : AuthResult::succeededNotKept(*session);
}

AuthResult PortalAuthService::signedOutMeanwhile()
{
    return AuthResult::failed(
        AuthErrorType::unknown, QStringLiteral("Signed out while the login ran."), Error::Kind::Local);
}

// Writes the session first and the credentials only if that worked. After either failure both keys
// are removed, which also clears entries left by an earlier login, so the two never stay behind as
// a mismatched pair. The results of these removals are ignored; the write error has been logged
// and false is returned.
QCoro::Task<bool> PortalAuthService::keep(UserSession session, Credentials credentials)
{
    const QByteArray credentialsText = orderedJsonObject({
        {"email", credentials.email},
        {"password", credentials.password},
        {"companyCode", credentials.companyCode},
    });
    auto writeSession = m_store->write(kSessionKey, QString::fromUtf8(userSessionJson(session)));
    SecureStoreStatus written = co_await writeSession;
    if (written) {
        auto writeCredentials = m_store->write(kCredentialsKey, QString::fromUtf8(credentialsText));
        written = co_await writeCredentials;
    }
    if (written) {
        co_return true;
    }
    qCWarning(lcAuth).noquote() << "[Auth] Secure store unavailable, nothing kept for the next start: "
            + written.error().message;
    auto removeSession = m_store->remove(kSessionKey);
    co_await removeSession;
    auto removeCredentials = m_store->remove(kCredentialsKey);
    co_await removeCredentials;
    co_return false;
}

// Sends a GET and returns at once; the outcome reaches nothing but the log. The two texts are
// captured as bare pointers and read when the reply finishes, so callers must pass strings that
// live that long, such as literals.
void PortalAuthService::probe(const QUrl& url, std::chrono::milliseconds limit, const char* failedText,
    const char* doneText, bool withBody)
{
    // Checked here as well because portalLogin() checks only the login address, not the echo
    // address.
    if (!isAllowedBackendUrl(url)) {
        qCInfo(lcAuth).noquote() << QString::fromLatin1(failedText) + QStringLiteral("address is not https");
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(limit.count()));
    QNetworkReply* reply = m_network->get(request);
    // With this as the context object, the callback no longer runs once the service is destroyed.
    connect(reply, &QNetworkReply::finished, this, [reply, failedText, doneText, withBody] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means that no HTTP answer came at all; 404 or 500 still counts as reached and
        // is logged as a result.
        if (!status.isValid()) {
            qCInfo(lcAuth).noquote() << QString::fromLatin1(failedText) + reply->errorString();
            return;
        }
        QString line = QString::fromLatin1(doneText) + QString::number(status.toInt());
        if (withBody) {
            line += QStringLiteral(" - ") + QString::fromUtf8(reply->readAll());
        }
        qCInfo(lcAuth).noquote() << line;
    });
}

// A store error, a missing entry, broken JSON and a missing field all come back as none, so the
// caller cannot tell them apart and simply has nothing to log in with.
QCoro::Task<std::optional<PortalAuthService::Credentials>> PortalAuthService::readCredentials()
{
    auto read = m_store->read(kCredentialsKey);
    const SecureStoreRead stored = co_await read;
    // Two levels: the outer test is a failed read, the inner one a successful read that found no
    // entry.
    if (!stored || !*stored) {
        co_return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson((*stored)->toUtf8());
    if (!doc.isObject()) {
        co_return std::nullopt;
    }
    const QJsonObject json = doc.object();
    const auto mail = textOf(json, "email");
    const auto password = textOf(json, "password");
    const auto code = textOf(json, "companyCode");
    if (!mail || !password || !code) {
        co_return std::nullopt;
    }
    co_return Credentials{*mail, *password, *code};
}

// None means that no login was tried for lack of credentials; otherwise the result is that of
// login(), failures included. Going through login() applies the busy check and the sign-out
// comparison here too, and a success rewrites both entries.
QCoro::Task<std::optional<AuthResult>> PortalAuthService::silentRefresh()
{
    qCInfo(lcAuth).noquote() << "[Auth] Attempting silent refresh...";
    auto read = readCredentials();
    const std::optional<Credentials> credentials = co_await read;
    if (!credentials) {
        qCInfo(lcAuth).noquote() << "[Auth] No stored credentials for silent refresh";
        co_return std::nullopt;
    }
    qCInfo(lcAuth).noquote() << "[Auth] Found stored credentials, attempting login";
    auto again = login(credentials->companyCode, credentials->email, credentials->password);
    const AuthResult result = co_await again;
    qCInfo(lcAuth).noquote() << "[Auth] Silent refresh result: success="
            + QString(result.success() ? "true" : "false")
            + ", error=" + (result.errorType() ? enumText(*result.errorType()) : QStringLiteral("null"));
    co_return result;
}

// Restores the session without asking the portal. None covers three cases that are treated
// differently: a failed read leaves the store alone, a missing entry needs no action, and an
// unreadable entry triggers a full sign-out.
QCoro::Task<std::optional<UserSession>> PortalAuthService::readStoredSession()
{
    auto read = m_store->read(kSessionKey);
    const SecureStoreRead stored = co_await read;
    if (!stored) {
        // A locked or missing vault is not a broken session: leave what may be stored alone.
        qCWarning(lcAuth).noquote() << "[Auth] Stored session could not be read: " + stored.error().message;
        co_return std::nullopt;
    }
    if (!*stored) {
        co_return std::nullopt;
    }
    std::optional<UserSession> session = userSessionFromJson((*stored)->toUtf8());
    if (!session) {
        qCWarning(lcAuth).noquote() << "[Auth] Stored session unreadable; signing out";
        // Removes the credentials and the backend session along with the broken entry, so the next
        // start does not meet it again. It also raises the counter, which makes a login running at
        // that moment drop its answer.
        auto out = signOut();
        co_await out;
    }
    co_return session;
}

// Changes the e-mail inside the session entry alone, normalised as in portalLogin(). Without a
// readable session nothing is written, and an unchanged address costs no write. A failed write is
// only logged and the old entry stays in use.
QCoro::Task<void> PortalAuthService::rememberEmail(QString email)
{
    const QString mail = email.trimmed().toLower();
    auto readSession = m_store->read(kSessionKey);
    const SecureStoreRead storedSession = co_await readSession;
    std::optional<UserSession> session
        = storedSession && *storedSession ? userSessionFromJson((*storedSession)->toUtf8()) : std::nullopt;
    if (session && session->email != mail) {
        session->email = mail;
        auto write = m_store->write(kSessionKey, QString::fromUtf8(userSessionJson(*session)));
        if (const SecureStoreStatus written = co_await write; !written) {
            qCWarning(lcAuth).noquote()
                << "[Auth] Stored session keeps the old e-mail: " + written.error().message;
        }
    }
}

// Removes both entries and then ends the backend session. A failed removal is logged and does not
// stop the later steps, so a locked vault cannot prevent the backend sign-out.
QCoro::Task<void> PortalAuthService::signOut()
{
    // Raised before the first co_await, so a login suspended elsewhere sees the change as soon as
    // it resumes, even if the removals below are still running.
    ++m_signOuts;
    auto removeSession = m_store->remove(kSessionKey);
    if (const SecureStoreStatus removed = co_await removeSession; !removed) {
        qCWarning(lcAuth).noquote() << "[Auth] Stored session not removed: " + removed.error().message;
    }
    auto removeCredentials = m_store->remove(kCredentialsKey);
    if (const SecureStoreStatus removed = co_await removeCredentials; !removed) {
        qCWarning(lcAuth).noquote() << "[Auth] Stored credentials not removed: " + removed.error().message;
    }
    if (const std::shared_ptr<SupabaseClient> client = BackendClient::sharedClient()) {
        auto out = client->auth().signOut();
        co_await out;
    }
}
