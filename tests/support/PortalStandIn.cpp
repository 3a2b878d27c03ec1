/*
 * Answers the login portal's HTTP requests on the local machine and keeps a record of them. The
 * server object turns a request into a Received, appends it to the owner's list, and asks route()
 * for an Answer. route() settles probes and unknown paths itself, then takes a scripted answer if
 * one is queued, else lets verify() check the login against the backend. The answer goes out from
 * a timer, followed by requestReceived().
 */
#include "support/PortalStandIn.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

#include "support/BackendStandIn.h"

namespace {

const QString kLoginPath = QStringLiteral("/api/verify-login");

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class PortalStandInServer : public QAbstractHttpServer
{
public:
    explicit PortalStandInServer(PortalStandIn* owner)
        : m_owner(owner)
    { }

protected:
    // Any method but POST is recorded as GET, and a body that is not a JSON object is recorded as
    // an empty object. Returning true tells the base class that the request is dealt with, though
    // its answer is still to come.
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        PortalStandIn::Received received;
        received.method = request.method() == QHttpServerRequest::Method::Post ? "POST" : "GET";
        received.path = request.url().path();
        received.body = QJsonDocument::fromJson(request.body()).object();
        // Recording and routing happen on arrival, so a delayed request is already in received(),
        // and scripted answers are handed out in order of arrival, whatever their delays.
        m_owner->m_received.append(received);
        const PortalStandIn::Answer answer = m_owner->route(received);
        // A responder can be moved but not copied, while the lambdas that hold it are copied into
        // the timer, so it is shared between the copies.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        auto send = [responder, answer] {
            responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
            responder->writeHeader("Content-Type", answer.contentType);
            // The length lets the client see where the body ends; size() counts bytes, not
            // characters.
            responder->writeHeader("Content-Length", QByteArray::number(answer.body.size()));
            responder->writeBody(answer.body);
        };
        const QString path = received.path;
        // The client may hang up during the delay, which deletes the socket; nothing is written
        // then, but the signal is still emitted. With the owner as the timer's context, a pending
        // answer is dropped when the owner is destroyed.
        QPointer<QTcpSocket> guard(socket);
        QPointer<PortalStandIn> owner(m_owner);
        QTimer::singleShot(answer.delayMs, m_owner, [guard, owner, send, path] {
            if (guard)
                send();
            if (owner)
                Q_EMIT owner->requestReceived(path);
        });
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    PortalStandIn* m_owner;
};

PortalStandIn::PortalStandIn(BackendStandIn* backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_server(std::make_unique<PortalStandInServer>(this))
{ }

// Defined here because the header only declares the server class, and unique_ptr needs the
// complete type to delete it.
PortalStandIn::~PortalStandIn() = default;

// Port 0 lets the system pick a free port, which url() then reports; listen() gives 0 on failure.
// Before a successful start, url() carries port 0.
bool PortalStandIn::start(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port) != 0;
}

QUrl PortalStandIn::url() const
{
    const auto ports = m_server->serverPorts();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(ports.isEmpty() ? 0 : ports.first()));
}

QUrl PortalStandIn::echoUrl() const
{
    QUrl echo = url();
    echo.setPath(QStringLiteral("/echo"));
    return echo;
}

// Counts from the record, so a POST that got a scripted answer or is still waiting out its delay
// counts too, while the GET probe does not.
int PortalStandIn::loginCount() const
{
    int count = 0;
    for (const Received& request : m_received)
        count += request.method == "POST" && request.path == kLoginPath ? 1 : 0;
    return count;
}

QByteArray PortalStandIn::successBody(
    const QJsonObject& user, const QJsonObject& company, const QJsonObject& session)
{
    QJsonObject body{{QStringLiteral("success"), true}, {QStringLiteral("user"), user},
        {QStringLiteral("company"), company}};
    if (!session.isEmpty())
        body.insert(QStringLiteral("session"), session);
    return compact(body);
}

QByteArray PortalStandIn::failureBody(const QString& error)
{
    return compact(QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), error}});
}

// Probes are settled before the script is looked at, so they never use up a scripted answer. With
// one answer queued, a GET of the login path gives 405 and leaves it there; the next POST takes
// it, and the POST after that reaches verify().
PortalStandIn::Answer PortalStandIn::route(const Received& request)
{
    if (request.method == "GET" && request.path == QLatin1String("/echo"))
        return Answer{200, "{}"};
    if (request.path != kLoginPath)
        return Answer{404, "Not Found", "text/plain"};
    if (request.method == "GET")
        return Answer{
            405, compact(QJsonObject{{QStringLiteral("error"), QStringLiteral("Method not allowed")}})};
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    return verify(request.body);
}

// An unknown company code, an unknown user and a wrong password all get the same 401, as does any
// login without a backend. A deactivated company is reported before the user is looked up, a
// deactivated user only once the password has matched.
PortalStandIn::Answer PortalStandIn::verify(const QJsonObject& body)
{
    const QString email = body.value(QLatin1String("email")).toString();
    const QString password = body.value(QLatin1String("password")).toString();
    const QString code = body.value(QLatin1String("companyCode")).toString();
    const Answer refused{401, failureBody(QStringLiteral("Invalid email, password, or company code"))};
    if (!m_backend)
        return refused;
    std::optional<QJsonObject> company;
    for (const QJsonValue& row : m_backend->rows(QStringLiteral("companies")))
        if (row.toObject().value(QLatin1String("access_code")).toString() == code)
            company = row.toObject();
    if (!company)
        return refused;
    // A missing is_active reads as false, so rows need it set to true for a login to succeed; the
    // same holds for the user below.
    if (!company->value(QLatin1String("is_active")).toBool())
        return Answer{403, failureBody(QStringLiteral("This company has been deactivated"))};
    std::optional<QJsonObject> user;
    // The user must belong to the company found by the code: an email that exists only in another
    // company is refused.
    for (const QJsonValue& row : m_backend->rows(QStringLiteral("company_users"))) {
        const QJsonObject candidate = row.toObject();
        if (candidate.value(QLatin1String("email")).toString() == email
            && candidate.value(QLatin1String("company_id")) == company->value(QLatin1String("id")))
            user = candidate;
    }
    if (!user || !m_backend->passwordMatches(email, password))
        return refused;
    if (!user->value(QLatin1String("is_active")).toBool())
        return Answer{403, failureBody(QStringLiteral("Your account has been deactivated"))};
    const QJsonObject session = m_backend->issueSession(email);
    // A user without a name set gets fullName as an explicit JSON null, not a missing key.
    const QJsonValue fullName
        = m_fullNames.contains(email) ? QJsonValue(m_fullNames.value(email)) : QJsonValue(QJsonValue::Null);
    return Answer{200,
        successBody(QJsonObject{{QStringLiteral("id"), user->value(QLatin1String("id"))},
                        {QStringLiteral("email"), email}, {QStringLiteral("fullName"), fullName},
                        {QStringLiteral("isCompanyAdmin"), user->value(QLatin1String("is_company_admin"))}},
            QJsonObject{{QStringLiteral("id"), company->value(QLatin1String("id"))},
                {QStringLiteral("name"), company->value(QLatin1String("name"))},
                {QStringLiteral("accessCode"), code},
                {QStringLiteral("databaseSchema"), company->value(QLatin1String("database_schema"))}},
            QJsonObject{{QStringLiteral("access_token"), session.value(QLatin1String("access_token"))},
                {QStringLiteral("refresh_token"), session.value(QLatin1String("refresh_token"))}})};
}
