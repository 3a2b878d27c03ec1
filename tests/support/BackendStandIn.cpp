/*
 * Plays the backend inside the test process, on a loopback port: REST tables, sign-in, photo
 * storage and the realtime socket. A request is recorded first, then may be paused or hit by a
 * scheduled fault, and otherwise goes through the routing step, which applies forced failures,
 * checks the API key and picks the REST, auth or storage handler. Those handlers share one signing
 * secret, so a token from sign-in is accepted by the others, and table changes made over REST are
 * passed on to realtime. With a data file, users, refresh tokens and objects are reloaded at
 * construction; start() has to be called before there is a port or an address.
 */
#include "support/BackendStandIn.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include "support/BackendStandInRealtime.h"

using standin::Caller;

namespace {

// The form tokens use: the URL alphabet and no padding. The bytes FB FF become "-_8" where plain
// Base64 gives "+/8=".
QByteArray base64Url(const QByteArray& data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString randomToken(int length)
{
    // Holds 26 letters and 10 digits, which is the 36 below. The upper bound is exclusive, so the
    // terminating zero is never picked.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    for (int i = 0; i < length; ++i)
        token.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(36)]));
    return token;
}

// Turns the enum into the text the handlers compare with. A method not listed becomes "OTHER",
// which none of the comparisons here match.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    default:
        break;
    }
    return "OTHER";
}

// The storage service sends every error but a crash as 400, with the real status as text.
QByteArray storageError(
    const QString& statusCode, const QString& code, const QString& error, const QString& message)
{
    return json(QJsonObject{{QStringLiteral("statusCode"), statusCode}, {QStringLiteral("code"), code},
        {QStringLiteral("error"), error}, {QStringLiteral("message"), message}});
}

// Header names and this value are compared without regard to case, since clients spell them
// differently.
bool isWebSocketUpgrade(const QHttpServerRequest& request)
{
    for (const auto& [name, value] : request.headers())
        if (name.compare("upgrade", Qt::CaseInsensitive) == 0
            && value.compare("websocket", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

class BackendStandInServer : public QAbstractHttpServer
{
public:
    explicit BackendStandInServer(BackendStandIn* owner)
        : m_owner(owner)
    { }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        // Taken without an answer: the server hands the connection to the realtime side.
        if (isWebSocketUpgrade(request))
            return true;
        // A full copy, because a held request is carried out after this call has returned and the
        // reference to the original is no longer valid. Path and query stay percent-encoded, and
        // the path prefixes given for faults are compared with that form.
        BackendStandIn::RecordedRequest recorded;
        recorded.method = methodName(request.method());
        recorded.path = request.url().path(QUrl::FullyEncoded);
        recorded.query = request.url().query(QUrl::FullyEncoded);
        // Lower-cased here, so the handlers can look up "apikey" or "authorization" directly.
        for (const auto& [name, value] : request.headers())
            recorded.headers.insert(name.toLower(), value);
        recorded.body = request.body();
        // Recorded before anything can go wrong with it, so requests that hang, are dropped or are
        // refused count as well.
        m_owner->m_requests.append(recorded);
        Q_EMIT m_owner->requestReceived(recorded.path);

        // A paused request is not routed until resume(), so its write has not happened yet while
        // the client waits. It also returns before the scheduled faults are looked at and uses
        // none of them up. The responder is made now, while request and socket are at hand, and is
        // shared because the stored function must be copyable and a responder is not.
        if (m_owner->m_paused) {
            auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
            // Turns null if the client goes away while waiting. The request is then still carried
            // out, as a server would do, but nothing is sent.
            QPointer<QTcpSocket> guard(socket);
            m_owner->m_pausedRequests.append([owner = m_owner, recorded, responder, guard] {
                const BackendStandIn::Reply reply = owner->route(recorded);
                if (guard)
                    send(reply, *responder);
                Q_EMIT owner->requestHandled(recorded.path);
            });
            return true;
        }
        using Fault = BackendStandIn::Fault;
        const auto fault = m_owner->takeScheduledFault(recorded.path);
        if (fault && fault->fault == Fault::hang)
            return true; // never answered: the caller's time-out ends it
        // The work is done and the connection cut, so the client sees a network error for a write
        // that took effect. As with a hang, requestHandled() is not emitted.
        if (fault && fault->fault == Fault::dropAfterWrite) {
            m_owner->route(recorded);
            socket->abort();
            return true;
        }
        // A refusal is answered without routing, so nothing is stored and no forced failure is
        // used up. The other cases, including a request without a fault, run the real handler. An
        // empty fault body is replaced by a general REST error.
        auto reply = std::make_shared<BackendStandIn::Reply>(fault && fault->fault == Fault::refuse
                ? BackendStandIn::Reply{fault->status,
                    fault->body.isEmpty()
                        ? standin::restErrorBody(QStringLiteral("PGRST000"), QStringLiteral("Forced failure"))
                        : fault->body,
                    {}}
                : m_owner->route(recorded));
        // Cuts the body to half, rounding down: 101 bytes become 50. The length header is worked
        // out later from the shortened body, so the client receives a complete answer whose
        // content breaks off.
        if (fault && fault->fault == Fault::truncateAfterWrite)
            reply->body.truncate(reply->body.size() / 2);
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        const QString path = recorded.path;
        // Unlike a paused request, this one has already been routed: its changes are stored and
        // published, and just the answer is kept back until resume().
        if (m_owner->m_holdWhen && m_owner->m_holdWhen(recorded)) {
            QPointer<QTcpSocket> guard(socket);
            m_owner->m_pausedRequests.append([guard, reply, responder, owner = m_owner, path] {
                if (guard)
                    send(*reply, *responder);
                Q_EMIT owner->requestHandled(path);
            });
        } else if (m_owner->m_delayMs > 0) {
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(m_owner->m_delayMs, m_owner, [guard, reply, responder, owner = m_owner, path] {
                if (guard)
                    send(*reply, *responder);
                Q_EMIT owner->requestHandled(path);
            });
        } else {
            send(*reply, *responder);
            Q_EMIT m_owner->requestHandled(path);
        }
        return true;
    }

    // Writes status, headers and body in the order the responder needs. A reply that names its own
    // content type keeps it; otherwise a body is labelled as JSON, and an empty one gets no type.
    static void send(const BackendStandIn::Reply& reply, QHttpServerResponder& responder)
    {
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
        bool hasType = false;
        for (const auto& [name, value] : reply.headers) {
            hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
            responder.writeHeader(name, value);
        }
        if (!hasType && !reply.body.isEmpty())
            responder.writeHeader("Content-Type", "application/json; charset=utf-8");
        // Taken from the body as it is being sent, so it also fits one that was cut short.
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        responder.writeBody(reply.body);
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        if (isWebSocketUpgrade(request))
            return; // the WebSocket side answers it
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    BackendStandIn* m_owner;
};

BackendStandIn::BackendStandIn(QObject* parent)
    : BackendStandIn(Options{}, parent)
{ }

BackendStandIn::BackendStandIn(const Options& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_server(std::make_unique<BackendStandInServer>(this))
    , m_realtime(std::make_unique<BackendStandInRealtime>(this))
    , m_tables(options.dataFile)
    , m_secret(randomToken(32).toLatin1())
{
    // The shared tables have to be known before loadState(), which reads the rows of "companies"
    // to find the tables of each company.
    for (const auto& def : standin::sharedTables())
        m_tables.addTable(def);
    loadState();
    // One signal may stand for several waiting connections, so the queue is emptied in a loop.
    // release() gives up the server's ownership and passes the socket to the realtime side.
    connect(m_server.get(), &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (m_server->hasPendingWebSocketConnections())
            m_realtime->accept(m_server->nextPendingWebSocketConnection().release());
    });
}

// Both helpers hold a pointer to this object and go while its members still exist. Realtime goes
// first, because its sockets came from the server.
BackendStandIn::~BackendStandIn()
{
    m_realtime.reset();
    m_server.reset();
}

// listen() gives the port number, or 0 when it fails. With 0 in the options the system picks a
// free port, which port() then reports.
bool BackendStandIn::start()
{
    return m_server->listen(QHostAddress::LocalHost, m_options.port) != 0;
}

quint16 BackendStandIn::port() const
{
    const auto ports = m_server->serverPorts();
    return ports.isEmpty() ? 0 : ports.first();
}

QUrl BackendStandIn::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

// The clock for issuing and checking tokens. Moving the offset lets a test age them without
// waiting: with a lifetime of 3600 seconds, an offset raised by 3600 expires a token issued just
// before. The created_at columns written here use the real time.
qint64 BackendStandIn::now() const
{
    return QDateTime::currentSecsSinceEpoch() + m_clockOffsetSeconds;
}

namespace {

// Keys of the values kept beside the tables in the data file. Objects are stored one by one under
// the prefix followed by their storage key.
const QString kSecretKey = QStringLiteral("auth/secret");
const QString kUsersKey = QStringLiteral("auth/users");
const QString kRefreshTokensKey = QStringLiteral("auth/refresh-tokens");
const QString kObjectPrefix = QStringLiteral("object/");

} // namespace

// Takes up the state of an earlier run from the data file. A missing value parses to an empty
// array or object, so a new file starts without users and tokens.
void BackendStandIn::loadState()
{
    // The stored secret wins over the one made at construction, as tokens issued before a restart
    // would fail their signature check otherwise. On the first run the new secret is stored for
    // the next.
    const QByteArray secret = m_tables.storedValue(kSecretKey);
    if (secret.isEmpty())
        m_tables.storeValue(kSecretKey, m_secret);
    else
        m_secret = secret;
    for (const QJsonValue& value : QJsonDocument::fromJson(m_tables.storedValue(kUsersKey)).array()) {
        const QJsonObject user = value.toObject();
        const QString id = user.value(QLatin1String("id")).toString();
        m_usersById.insert(id,
            AuthUser{id, user.value(QLatin1String("email")).toString(),
                user.value(QLatin1String("password")).toString()});
    }
    const QJsonObject tokens = QJsonDocument::fromJson(m_tables.storedValue(kRefreshTokensKey)).object();
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        const QJsonObject t = it.value().toObject();
        // The used mark, its time and the successor are restored as well, so the rule on reusing a
        // spent token goes on across a restart.
        m_refreshTokens.insert(it.key(),
            RefreshToken{t.value(QLatin1String("user")).toString(),
                t.value(QLatin1String("session")).toString(), t.value(QLatin1String("used")).toBool(),
                t.value(QLatin1String("usedAt")).toInteger(), t.value(QLatin1String("child")).toString()});
    }
    // The prefix is removed again, because objects are looked up in memory by their bare storage
    // key.
    for (const QString& key : m_tables.storedKeys(kObjectPrefix))
        m_objects.insert(key.mid(kObjectPrefix.size()), m_tables.storedValue(key));
    // The companies' tables are in the file already; the stand-in only needs to know them again.
    for (const QJsonValue& company : m_tables.rows(QStringLiteral("companies")))
        for (const auto& def :
            standin::companyTables(company.toObject().value(QLatin1String("database_schema")).toString()))
            m_tables.addTable(def);
}

// Writes both maps in full each time and does nothing without a data file. Code that changes users
// or refresh tokens has to call it afterwards, or a restart brings back the old state.
void BackendStandIn::saveAuthState()
{
    if (m_options.dataFile.isEmpty())
        return;
    QJsonArray users;
    for (const AuthUser& user : std::as_const(m_usersById))
        users.append(QJsonObject{{QStringLiteral("id"), user.id}, {QStringLiteral("email"), user.email},
            {QStringLiteral("password"), user.password}});
    QJsonObject tokens;
    for (auto it = m_refreshTokens.cbegin(); it != m_refreshTokens.cend(); ++it)
        tokens.insert(it.key(),
            QJsonObject{{QStringLiteral("user"), it->userId}, {QStringLiteral("session"), it->sessionId},
                {QStringLiteral("used"), it->used}, {QStringLiteral("usedAt"), it->usedAt},
                {QStringLiteral("child"), it->child}});
    m_tables.storeValue(kUsersKey, QJsonDocument(users).toJson(QJsonDocument::Compact));
    m_tables.storeValue(kRefreshTokensKey, QJsonDocument(tokens).toJson(QJsonDocument::Compact));
}

// Objects are served from memory; the copy in the file is there for the next start.
void BackendStandIn::storeObject(const QString& key, const QByteArray& body)
{
    m_objects.insert(key, body);
    if (!m_options.dataFile.isEmpty())
        m_tables.storeValue(kObjectPrefix + key, body);
}

// The schema identifies a company. If it is already there, as after a restart on the same file,
// its id is returned and the access code and name passed in are ignored.
QString BackendStandIn::addCompany(const QString& schema, const QString& accessCode, const QString& name)
{
    if (const auto existing
        = m_tables.row(QStringLiteral("companies"), QStringLiteral("database_schema"), schema))
        return existing->value(QLatin1String("id")).toString();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_tables.insertRow(QStringLiteral("companies"),
        QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
            {QStringLiteral("access_code"), accessCode}, {QStringLiteral("database_schema"), schema},
            {QStringLiteral("is_active"), true},
            {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    // loadState() finds these tables again through the company's row, so the row and the tables
    // belong together.
    for (const auto& def : standin::companyTables(schema))
        m_tables.addTable(def);
    return id;
}

// Adding a known e-mail address returns the existing user and leaves password, company and admin
// flag unchanged. Addresses are stored and compared in lower case, while the returned User keeps
// the spelling it was given.
BackendStandIn::User BackendStandIn::addUser(
    const QString& email, const QString& password, const QString& companyId, bool companyAdmin)
{
    for (const AuthUser& known : std::as_const(m_usersById)) {
        if (known.email != email.toLower())
            continue;
        // A user without a company has no row here, and the company user id is then empty.
        const auto row = m_tables.row(QStringLiteral("company_users"), QStringLiteral("email"), known.email);
        return User{known.id, row ? row->value(QLatin1String("id")).toString() : QString(), email};
    }
    User user{QUuid::createUuid().toString(QUuid::WithoutBraces), {}, email};
    m_usersById.insert(user.authUserId, AuthUser{user.authUserId, email.toLower(), password});
    saveAuthState();
    // Without a company the user can sign in, but callerForToken() finds no schema for them, so
    // storage refuses their uploads and signing requests.
    if (!companyId.isEmpty()) {
        user.companyUserId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_tables.insertRow(QStringLiteral("company_users"),
            QJsonObject{{QStringLiteral("id"), user.companyUserId},
                {QStringLiteral("email"), email.toLower()}, {QStringLiteral("company_id"), companyId},
                {QStringLiteral("is_active"), true}, {QStringLiteral("is_company_admin"), companyAdmin},
                {QStringLiteral("access_type"), QStringLiteral("full")},
                {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    }
    return user;
}

// Signs a user in without a password and without a request, so nothing is recorded. Each call
// starts a new session with its own refresh token; an unknown address gives an empty object.
QJsonObject BackendStandIn::issueSession(const QString& email)
{
    for (const AuthUser& user : std::as_const(m_usersById))
        if (user.email == email.toLower())
            return makeSession(user.id);
    return {};
}

bool BackendStandIn::passwordMatches(const QString& email, const QString& password) const
{
    for (const AuthUser& user : m_usersById)
        if (user.email == email.toLower())
            return user.password == password;
    return false;
}

std::optional<QJsonObject> BackendStandIn::row(const QString& table, const QString& id) const
{
    return m_tables.row(table, QStringLiteral("id"), id);
}

// These failures are applied in route(), so a paused request meets them when it is released, not
// when it arrives. Entries are tried in the order they were added, and one with a count of zero or
// less never applies.
void BackendStandIn::failNextRequests(
    int count, int status, const QByteArray& body, const QString& pathPrefix)
{
    m_failures.append(ForcedFailure{count, status, body, pathPrefix});
}

void BackendStandIn::clearFaults()
{
    m_failures.clear();
    m_scheduledFaults.clear();
}

// The skip value is the number of matching requests to let through first, so 0 hits the next one.
void BackendStandIn::faultRequestAt(
    int skip, Fault fault, const QString& pathPrefix, int status, const QByteArray& body)
{
    m_scheduledFaults.append(ScheduledFault{skip, fault, pathPrefix, status, body});
}

// Goes through the faults in the order they were added and fires the first matching one whose skip
// is used up. With a skip of 2, two requests lower it to 1 and 0 and the third is hit. Faults
// behind the one that fires are not counted down by that request: with skips of 0 and 1 on the
// same prefix, the first and third requests are hit and the second passes.
std::optional<BackendStandIn::ScheduledFault> BackendStandIn::takeScheduledFault(const QString& path)
{
    for (auto it = m_scheduledFaults.begin(); it != m_scheduledFaults.end(); ++it) {
        if (!path.startsWith(it->pathPrefix))
            continue;
        if (it->skip-- > 0)
            continue;
        // Copied before the entry is erased, since erasing invalidates the iterator.
        const ScheduledFault fault = *it;
        m_scheduledFaults.erase(it);
        return fault;
    }
    return std::nullopt;
}

// Adds to what is still outstanding for the table, so two calls with 1 refuse two writes.
void BackendStandIn::refuseNextWritesWithRowLevelSecurity(const QString& table, int count)
{
    m_rlsRefusals[table] += count;
}

void BackendStandIn::pause()
{
    m_paused = true;
}

// The predicate is asked after a request has been routed, so it chooses which answers wait while
// their effects are already in place. For requests that should not have taken effect yet, use
// pause().
void BackendStandIn::holdRequestsWhen(std::function<bool(const RecordedRequest&)> predicate)
{
    m_holdWhen = std::move(predicate);
}

// Releases both kinds of held requests in the order they were put aside. The flags are cleared and
// the list is moved out first, because carrying out a request emits a signal, and a slot that
// pauses again may add to the list while this loop runs.
void BackendStandIn::resume()
{
    m_paused = false;
    m_holdWhen = nullptr;
    const QList<std::function<void()>> held = std::exchange(m_pausedRequests, {});
    for (const auto& carryOut : held)
        carryOut();
}

void BackendStandIn::refuseNextJoins(int count)
{
    m_realtime->refuseNextJoins(count);
}

void BackendStandIn::holdJoins()
{
    m_realtime->holdJoins();
}

void BackendStandIn::releaseJoins()
{
    m_realtime->releaseJoins();
}

// Sends a change straight to realtime without writing to a table here, so a test can announce one
// that no request made.
void BackendStandIn::publishChange(const standin::RowChange& change)
{
    m_realtime->publish(change);
}

void BackendStandIn::dropWebSockets()
{
    m_realtime->dropAll();
}

// Counts requests as they arrived, answered or not. The prefix is compared with the encoded path,
// which does not include the query.
int BackendStandIn::requestCount(const QString& pathPrefix) const
{
    int count = 0;
    for (const RecordedRequest& request : m_requests)
        count += request.path.startsWith(pathPrefix) ? 1 : 0;
    return count;
}

int BackendStandIn::webSocketConnectionCount() const
{
    return m_realtime->connectionCount();
}

QJsonObject BackendStandIn::presenceOf(const QString& topic) const
{
    return m_realtime->presenceOf(topic);
}

// Builds a token of three parts joined by dots: header, claims and an HMAC-SHA256 over the first
// two in their encoded form. Session tokens and signed object addresses both come from here and
// differ just in their claims.
QString BackendStandIn::signToken(const QJsonObject& claims) const
{
    const QByteArray header = base64Url(json(QJsonObject{
        {QStringLiteral("alg"), QStringLiteral("HS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}}));
    const QByteArray body = header + '.' + base64Url(json(claims));
    const QByteArray signature = QMessageAuthenticationCode::hash(body, m_secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(body + '.' + base64Url(signature));
}

// Checks the number of parts, then the signature, then the expiry, and gives the claims if all
// three hold. The problem pointer must not be null; it is written on failure and left alone on
// success.
std::optional<QJsonObject> BackendStandIn::verifyToken(const QString& token, QString* problem) const
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3) {
        *problem = QStringLiteral("invalid JWT: token contains an invalid number of segments");
        return std::nullopt;
    }
    // Recomputed over the encoded text as received, so the claims need not be parsed before the
    // signature has matched.
    const QByteArray expected = base64Url(
        QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_secret, QCryptographicHash::Sha256));
    if (expected != parts[2]) {
        *problem = QStringLiteral("invalid JWT: signature is invalid");
        return std::nullopt;
    }
    const QJsonObject claims
        = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
    // The expiry second itself is already too late: a token with exp 1000 is refused when now() is
    // 1000. A token without exp reads as 0 and counts as expired.
    if (claims.value(QLatin1String("exp")).toInteger() <= now()) {
        *problem = QStringLiteral("JWT expired");
        return std::nullopt;
    }
    return claims;
}

// Tells three outcomes apart: no value for a bad token, a caller who is not signed in for an empty
// token or the anonymous key, and a signed-in caller otherwise. The handlers decide for themselves
// what an anonymous caller may do.
std::optional<Caller> BackendStandIn::callerForToken(const QString& token, QString* problem) const
{
    if (token.isEmpty() || token == m_options.anonKey)
        return Caller{};
    const auto claims = verifyToken(token, problem);
    if (!claims) {
        // The new wording still has to contain "expired", because the REST and storage handlers
        // look for that word to choose their error.
        if (problem->contains(QLatin1String("expired")))
            *problem = QStringLiteral("InvalidJWTToken: Token has expired");
        return std::nullopt;
    }
    Caller caller;
    caller.signedIn = true;
    caller.userId = claims->value(QLatin1String("sub")).toString();
    caller.expiresAt = claims->value(QLatin1String("exp")).toInteger();
    if (!m_usersById.contains(caller.userId)) {
        *problem = QStringLiteral("invalid JWT: unknown user");
        return std::nullopt;
    }
    // The company is the one whose active user row carries this e-mail address.
    const QString email = claims->value(QLatin1String("email")).toString();
    // Takes the first active row for the address whose company is active too; a missing is_active
    // counts as active. If none fits, the caller stays signed in with an empty schema and no
    // company user id.
    for (const QJsonValue& value : m_tables.rows(QStringLiteral("company_users"))) {
        const QJsonObject user = value.toObject();
        if (user.value(QLatin1String("email")).toString() != email
            || !user.value(QLatin1String("is_active")).toBool(true))
            continue;
        const auto company = m_tables.row(QStringLiteral("companies"), QStringLiteral("id"),
            user.value(QLatin1String("company_id")).toString());
        if (!company || !company->value(QLatin1String("is_active")).toBool(true))
            continue;
        caller.companyUserId = user.value(QLatin1String("id")).toString();
        caller.isAdmin = user.value(QLatin1String("is_company_admin")).toBool();
        caller.schema = company->value(QLatin1String("database_schema")).toString();
        break;
    }
    return caller;
}

// Builds the answer to a sign-in or a refresh. An empty session id starts a new session, and a
// given one continues it. Without a reused refresh token a new one is made, stored and saved; with
// one, the stored tokens are left untouched. The user id is expected to exist, which the callers
// check first.
QJsonObject BackendStandIn::makeSession(
    const QString& authUserId, const QString& sessionId, const QString& reused)
{
    const AuthUser user = m_usersById.value(authUserId);
    const qint64 issued = now();
    const qint64 expires = issued + m_options.accessTokenLifetimeSeconds;
    const QString session = sessionId.isEmpty() ? randomToken(12) : sessionId;
    const QString access = signToken(QJsonObject{{QStringLiteral("sub"), user.id},
        {QStringLiteral("email"), user.email}, {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aud"), QStringLiteral("authenticated")}, {QStringLiteral("iat"), issued},
        {QStringLiteral("exp"), expires}, {QStringLiteral("session_id"), session}});
    const QString refresh = reused.isEmpty() ? randomToken(12) : reused;
    // Inserting can move the entries of the map, so a caller holding an iterator into the refresh
    // tokens has to look it up again after this.
    if (reused.isEmpty()) {
        m_refreshTokens.insert(refresh, RefreshToken{user.id, session, false, 0, {}});
        saveAuthState();
    }
    return QJsonObject{{QStringLiteral("access_token"), access},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), m_options.accessTokenLifetimeSeconds},
        {QStringLiteral("expires_at"), expires}, {QStringLiteral("refresh_token"), refresh},
        {QStringLiteral("user"),
            QJsonObject{{QStringLiteral("id"), user.id},
                {QStringLiteral("aud"), QStringLiteral("authenticated")},
                {QStringLiteral("role"), QStringLiteral("authenticated")},
                {QStringLiteral("email"), user.email},
                {QStringLiteral("app_metadata"),
                    QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")}}},
                {QStringLiteral("user_metadata"), QJsonObject{}},
                {QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00Z")}}}};
}

// Handles a request whose turn has come, whether at once or on resume(). Forced failures come
// before the key check, so they also hit requests that carry no key.
BackendStandIn::Reply BackendStandIn::route(const RecordedRequest& request)
{
    const QString path = request.path;
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it->count > 0 && path.startsWith(it->pathPrefix)) {
            // Built before the count goes down, because the entry is erased when it reaches 0 and
            // its status and body are gone with it.
            const Reply forced{it->status,
                it->body.isEmpty()
                    ? standin::restErrorBody(QStringLiteral("PGRST000"), QStringLiteral("Forced failure"))
                    : it->body,
                {}};
            if (--it->count == 0)
                m_failures.erase(it);
            return forced;
        }
    }
    // Object addresses handed out by the storage service are fetched without the key, like by a browser.
    const bool keyless = request.method == "GET"
        && (path.startsWith(QLatin1String("/storage/v1/object/sign/"))
            || path.startsWith(QLatin1String("/storage/v1/object/public/")));
    if (!keyless) {
        // The header is preferred, and the query parameter of the same name is the fallback.
        QByteArray key = request.headers.value("apikey");
        if (key.isEmpty())
            key = QUrlQuery(request.query).queryItemValue(QStringLiteral("apikey")).toUtf8();
        if (key.isEmpty())
            return Reply{401,
                json(QJsonObject{{QStringLiteral("message"), QStringLiteral("No API key found in request")},
                    {QStringLiteral("hint"),
                        QStringLiteral("No `apikey` request header or url param was found.")}}),
                {}};
        if (QString::fromUtf8(key) != m_options.anonKey)
            return Reply{
                401, json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")}}), {}};
    }
    // Cuts off all 9 characters of the prefix and decodes the rest, which leaves the bare table
    // name.
    if (path.startsWith(QLatin1String("/rest/v1/")))
        return handleRest(request, QUrl::fromPercentEncoding(path.mid(9).toLatin1()));
    // Cuts one character less than the prefix has, so the slash stays: "/auth/v1/token" becomes
    // "/token". Storage paths keep theirs in the same way, and both handlers compare with a
    // leading slash.
    if (path.startsWith(QLatin1String("/auth/v1/")))
        return handleAuth(request, path.mid(8));
    if (path.startsWith(QLatin1String("/storage/v1/")))
        return handleStorage(request, path.mid(11));
    return Reply{404,
        json(QJsonObject{{QStringLiteral("message"), QStringLiteral("no Route matched with those values")}}),
        {}};
}

BackendStandIn::Reply BackendStandIn::handleRest(const RecordedRequest& request, const QString& table)
{
    QString problem;
    // Drops the 7 characters of "Bearer ". A missing header leaves an empty token, which means an
    // anonymous caller and not an error.
    const QString bearer = QString::fromUtf8(request.headers.value("authorization")).mid(7);
    const auto caller = callerForToken(bearer, &problem);
    if (!caller) {
        const bool expired = problem.contains(QLatin1String("expired"));
        return Reply{401,
            standin::restErrorBody(expired ? QStringLiteral("PGRST303") : QStringLiteral("PGRST301"),
                expired ? QStringLiteral("JWT expired") : problem),
            {{"WWW-Authenticate", "Bearer"}}};
    }
    // Reads don't use up a refusal. The write is turned away before the tables see it, so nothing
    // is stored or published; the status is 403 for a signed-in caller and 401 for an anonymous
    // one.
    if (request.method != "GET" && request.method != "HEAD" && m_rlsRefusals.value(table) > 0) {
        --m_rlsRefusals[table];
        return Reply{caller->signedIn ? 403 : 401,
            standin::restErrorBody(QStringLiteral("42501"),
                QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table)),
            {}};
    }
    // The tables gather their changes here, and they are published after the whole request has
    // been handled and before its answer is returned.
    QList<standin::RowChange> changes;
    const standin::RestAnswer answer = m_tables.handle(
        request.method, table, request.query, request.body, request.headers, *caller, &changes);
    for (const auto& change : changes)
        m_realtime->publish(change);
    return Reply{answer.status, answer.body, answer.headers};
}

// Serves sign-in, refresh, the current user and sign-out. Errors come in two shapes: a client that
// sends the version header gets the text code under "code", and one that doesn't gets the HTTP
// status there and the text under "error_code". The x-sb-error-code header carries the text in
// both.
BackendStandIn::Reply BackendStandIn::handleAuth(const RecordedRequest& request, const QString& path)
{
    const bool versioned = !request.headers.value("x-supabase-api-version").isEmpty();
    auto error = [versioned](int status, const QString& code, const QString& message) {
        Reply reply;
        reply.status = status;
        if (versioned) {
            reply.body
                = json(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
            reply.headers.append(qMakePair(QByteArray("X-Supabase-Api-Version"), QByteArray("2024-01-01")));
        } else {
            reply.body = json(QJsonObject{{QStringLiteral("code"), status},
                {QStringLiteral("error_code"), code}, {QStringLiteral("msg"), message}});
        }
        reply.headers.append(qMakePair(QByteArray("x-sb-error-code"), code.toUtf8()));
        return reply;
    };
    const QUrlQuery query(request.query);
    const QString bearer = QString::fromUtf8(request.headers.value("authorization")).mid(7);

    if (path == QLatin1String("/token") && request.method == "POST") {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString grant = query.queryItemValue(QStringLiteral("grant_type"));
        if (grant == QLatin1String("password")) {
            // Lower-cased like the stored addresses. An unknown address and a wrong password get
            // the same answer.
            const QString email = body.value(QLatin1String("email")).toString().toLower();
            for (const AuthUser& user : std::as_const(m_usersById))
                if (user.email == email && user.password == body.value(QLatin1String("password")).toString())
                    return Reply{200, json(makeSession(user.id)), {}};
            return error(
                400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
        }
        // A refresh token is meant to be used once: it is exchanged for a successor and remembered
        // as spent. Remembering it lets a client whose answer was lost repeat the exchange for a
        // short while.
        if (grant == QLatin1String("refresh_token")) {
            const QString token = body.value(QLatin1String("refresh_token")).toString();
            auto found = m_refreshTokens.find(token);
            if (found == m_refreshTokens.end() || !m_usersById.contains(found->userId))
                return error(400, QStringLiteral("refresh_token_not_found"),
                    QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
            if (found->used) {
                // Measured from the first use, with the end excluded. With an interval of 10 and a
                // first use at 1000, a repeat at 1009 is accepted and one at 1010 is refused.
                if (now() - found->usedAt >= m_options.refreshTokenReuseIntervalSeconds)
                    return error(400, QStringLiteral("refresh_token_already_used"),
                        QStringLiteral("Invalid Refresh Token: Already Used"));
                // Within the interval the service answers with the session's current token, where this
                // one's refresh led; a token further back gets a new one.
                const auto child = m_refreshTokens.constFind(found->child);
                // Passing the child as the reused token keeps makeSession() from inserting, so the
                // iterators stay valid. Say A led to B and B to C: a repeat of A finds B spent and
                // falls through to a new token D, which becomes A's child; the next repeat of A
                // gets D again.
                if (child != m_refreshTokens.constEnd() && !child->used)
                    return Reply{200, json(makeSession(found->userId, found->sessionId, found->child)), {}};
            }
            // A copy, because makeSession() inserts the successor and may invalidate the iterator.
            // For the same reason the old token is looked up anew before it is marked.
            const RefreshToken spent = *found;
            const QJsonObject session = makeSession(spent.userId, spent.sessionId);
            auto again = m_refreshTokens.find(token);
            again->used = true;
            // The first use keeps its time, so repeating the exchange doesn't lengthen the
            // interval.
            if (!spent.used)
                again->usedAt = now();
            again->child = session.value(QLatin1String("refresh_token")).toString();
            // makeSession() saved before the old token was marked, so the mark and the child need
            // a save of their own.
            saveAuthState();
            return Reply{200, json(session), {}};
        }
        return error(400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
    }
    if (path == QLatin1String("/user") && request.method == "GET") {
        // A missing token and a bad one are told apart: 401 here, 403 below.
        if (bearer.isEmpty() || bearer == m_options.anonKey)
            return error(401, QStringLiteral("no_authorization"),
                QStringLiteral("This endpoint requires a valid Bearer token"));
        QString problem;
        const auto claims = verifyToken(bearer, &problem);
        if (!claims || !m_usersById.contains(claims->value(QLatin1String("sub")).toString()))
            return error(403, QStringLiteral("bad_jwt"),
                QStringLiteral("invalid JWT: unable to parse or verify signature, ") + problem);
        return Reply{200,
            json(makeSession(claims->value(QLatin1String("sub")).toString())
                     .value(QLatin1String("user"))
                     .toObject()),
            {}};
    }
    if (path == QLatin1String("/logout") && request.method == "POST") {
        QString problem;
        const auto claims = verifyToken(bearer, &problem);
        if (!claims)
            return error(403, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT: ") + problem);
        // Signing out ends sessions: their refresh tokens are gone, not spent.
        const QString scope = query.queryItemValue(QStringLiteral("scope"));
        const QString userId = claims->value(QLatin1String("sub")).toString();
        const QString sessionId = claims->value(QLatin1String("session_id")).toString();
        // Touches just this user's tokens. "local" ends the session of the access token, "others"
        // ends the rest and keeps that one, and another or missing scope ends them all.
        m_refreshTokens.removeIf([&](const auto& entry) {
            const RefreshToken& t = entry.value();
            if (t.userId != userId)
                return false;
            if (scope == QLatin1String("local"))
                return t.sessionId == sessionId;
            if (scope == QLatin1String("others"))
                return t.sessionId != sessionId;
            return true;
        });
        saveAuthState();
        return Reply{204, {}, {}};
    }
    return error(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

BackendStandIn::Reply BackendStandIn::handleStorage(const RecordedRequest& request, const QString& path)
{
    // The real status travels as text in the body: a missing object is sent as HTTP 400 with "404"
    // in statusCode.
    auto failure
        = [](const QString& statusCode, const QString& code, const QString& error, const QString& message) {
              return Reply{statusCode == QLatin1String("500") ? 500 : 400,
                  storageError(statusCode, code, error, message), {}};
          };
    QString rest = path;
    enum class Kind { Upload, Sign, Signed, Public } kind;
    // The longer prefixes are tested before plain "/object/", which they also start with; the
    // other way round a POST to sign an object would be taken for an upload. The cut lengths 13,
    // 15 and 8 are those of the prefixes, so the rest begins with the bucket name.
    if (rest.startsWith(QLatin1String("/object/sign/"))) {
        kind = request.method == "POST" ? Kind::Sign : Kind::Signed;
        rest = rest.mid(13);
    } else if (rest.startsWith(QLatin1String("/object/public/")) && request.method == "GET") {
        kind = Kind::Public;
        rest = rest.mid(15);
    } else if (rest.startsWith(QLatin1String("/object/")) && request.method == "POST") {
        kind = Kind::Upload;
        rest = rest.mid(8);
    } else {
        return failure(QStringLiteral("404"), QStringLiteral("not_found"), QStringLiteral("Not Found"),
            QStringLiteral("Route not found"));
    }
    QStringList segments;
    // Split before decoding, so an encoded slash inside a name does not produce another segment.
    for (const QString& segment : rest.split(QLatin1Char('/')))
        segments.append(QUrl::fromPercentEncoding(segment.toLatin1()));
    // At least a bucket and a name are needed. An empty segment, as from a double or trailing
    // slash, is refused along with other buckets, all with the same answer.
    if (segments.size() < 2 || segments.contains(QString()) || segments.contains(QStringLiteral(".."))
        || segments.first() != QLatin1String("audit-photos"))
        return failure(QStringLiteral("404"), QStringLiteral("NoSuchBucket"),
            QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
    // The key includes the bucket, for example audit-photos/acme/p1.jpg, and is used unchanged for
    // storing, signing and fetching.
    const QString key = segments.join(QLatin1Char('/'));

    // Fetching is finished in this branch and never looks at the authorization header: a signed
    // address brings its token in the query, and a public one needs none.
    if (kind == Kind::Public || kind == Kind::Signed) {
        if (kind == Kind::Signed) {
            QString problem;
            const auto claims
                = verifyToken(QUrlQuery(request.query).queryItemValue(QStringLiteral("token")), &problem);
            if (!claims)
                return problem.contains(QLatin1String("expired"))
                    ? failure(QStringLiteral("400"), QStringLiteral("InvalidJWT"),
                        QStringLiteral("ExpiredToken"), QStringLiteral("The provided token has expired."))
                    : failure(QStringLiteral("400"), QStringLiteral("InvalidJWT"),
                        QStringLiteral("InvalidSignature"), QStringLiteral("The signature is invalid"));
            // The token names the object it was made for, so it does not open another one. An
            // access token fails here as well, since it has no "url" claim.
            if (claims->value(QLatin1String("url")).toString() != key)
                return failure(QStringLiteral("400"), QStringLiteral("InvalidSignature"),
                    QStringLiteral("InvalidSignature"), QStringLiteral("The url do not match the signature"));
        }
        if (!m_objects.contains(key))
            return failure(QStringLiteral("404"), QStringLiteral("NoSuchKey"), QStringLiteral("not_found"),
                QStringLiteral("Object not found"));
        return Reply{200, m_objects.value(key), {{"Content-Type", "application/octet-stream"}}};
    }

    QString problem;
    const QString bearer = QString::fromUtf8(request.headers.value("authorization")).mid(7);
    const auto caller = callerForToken(bearer, &problem);
    if (!caller)
        return failure(QStringLiteral("403"), QStringLiteral("InvalidJWT"), QStringLiteral("Unauthorized"),
            problem.contains(QLatin1String("expired")) ? QStringLiteral("jwt expired") : problem);
    // A company's photos live under its schema; nobody else may write or sign there.
    if (!caller->signedIn || caller->schema.isEmpty() || segments.value(1) != caller->schema)
        return failure(QStringLiteral("403"), QStringLiteral("Unauthorized"), QStringLiteral("Unauthorized"),
            QStringLiteral("new row violates row-level security policy"));
    // An existing object is replaced when the client sends x-upsert with exactly "true"; otherwise
    // it stays as it is. The uploaded content type isn't kept, and fetching labels the bytes as a
    // plain octet stream.
    if (kind == Kind::Upload) {
        if (m_objects.contains(key) && request.headers.value("x-upsert") != "true")
            return failure(QStringLiteral("409"), QStringLiteral("KeyAlreadyExists"),
                QStringLiteral("Duplicate"), QStringLiteral("The resource already exists"));
        storeObject(key, request.body);
        return Reply{200,
            json(QJsonObject{{QStringLiteral("Id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                {QStringLiteral("Key"), key}}),
            {}};
    }
    // An address is signed just for an object that is already stored, so signing before the upload
    // fails.
    if (!m_objects.contains(key))
        return failure(QStringLiteral("404"), QStringLiteral("NoSuchKey"), QStringLiteral("not_found"),
            QStringLiteral("Object not found"));
    // A missing value, or one that is not a number, reads as 0 and is refused by the check below.
    const int expiresIn
        = QJsonDocument::fromJson(request.body).object().value(QLatin1String("expiresIn")).toInt();
    if (expiresIn <= 0)
        return failure(QStringLiteral("400"), QStringLiteral("InvalidRequest"), QStringLiteral("Bad Request"),
            QStringLiteral("body/expiresIn must be >= 1"));
    const QString token = signToken(QJsonObject{{QStringLiteral("url"), key}, {QStringLiteral("iat"), now()},
        {QStringLiteral("exp"), now() + expiresIn}});
    // The service answers with the path as stored, not encoded; clients encode it themselves.
    return Reply{200,
        json(QJsonObject{{QStringLiteral("signedURL"),
            QStringLiteral("/object/sign/") + key + QStringLiteral("?token=") + token}}),
        {}};
}
