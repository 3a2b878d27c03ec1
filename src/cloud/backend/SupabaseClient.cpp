#include "cloud/backend/SupabaseClient.h"

#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendUrl.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/StorageClient.h"

Q_LOGGING_CATEGORY(lcBackend, "vorda.backend")

namespace {

struct ReplyDeleter
{
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

BackendResult<std::shared_ptr<SupabaseClient>> SupabaseClient::create(
    const BackendConfig& config, SupabaseClientOptions options)
{
    QUrl url(config.url.trimmed(), QUrl::StrictMode);
    if (!isAllowedBackendUrl(url)
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return Error::usage(
            QString::fromUtf8("The backend address must be https (or http to this computer)"));
    if (config.anonKey.trimmed().isEmpty())
        return Error::usage(QString::fromUtf8("The backend key is empty"));
    url.setPath(url.path().endsWith(QLatin1Char('/')) ? url.path().chopped(1) : url.path());
    url.setQuery(QString());
    url.setFragment(QString());
    return std::shared_ptr<SupabaseClient>(
        new SupabaseClient(url, config.anonKey.trimmed(), std::move(options)));
}

SupabaseClient::SupabaseClient(const QUrl& baseUrl, const QString& anonKey, SupabaseClientOptions options)
    : m_baseUrl(baseUrl)
    , m_anonKey(anonKey)
    , m_options(std::move(options))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    m_auth.reset(new AuthClient(this));
    m_storage.reset(new StorageClient(this));
    m_realtime.reset(new RealtimeClient(this));
}

SupabaseClient::~SupabaseClient()
{
    // The realtime client talks to the auth client while it closes; tear down in reverse order.
    m_realtime.reset();
    m_storage.reset();
    m_auth.reset();
}

TableQuery SupabaseClient::table(const QString& name)
{
    return TableQuery(this, name);
}

QUrl SupabaseClient::serviceUrl(const QString& servicePath) const
{
    QUrl url = m_baseUrl;
    url.setPath(m_baseUrl.path() + servicePath, QUrl::StrictMode);
    return url;
}

QCoro::Task<HttpAnswer> SupabaseClient::sendAuthorized(HttpCall call)
{
    QPointer<SupabaseClient> self(this);
    QCoro::Task<> refreshing = m_auth->refreshIfExpiring();
    co_await refreshing;
    if (!self)
        co_return HttpAnswer{};
    const QString usedToken = m_auth->bearerToken();
    QCoro::Task<HttpAnswer> sending = sendRaw(call, usedToken);
    HttpAnswer answer = co_await sending;
    if (!self || answer.status != 401 || !m_auth->currentSession())
        co_return answer;
    // The server saw a token it no longer accepts (its clock may be ahead of ours): refresh once, retry once.
    QCoro::Task<bool> renewing = m_auth->refreshAfterRejection(usedToken);
    if (!co_await renewing || !self)
        co_return answer;
    const QString renewedToken = m_auth->bearerToken();
    QCoro::Task<HttpAnswer> retrying = sendRaw(call, renewedToken);
    co_return co_await retrying;
}

QCoro::Task<HttpAnswer> SupabaseClient::sendRaw(HttpCall call, const QString& bearer)
{
    QNetworkRequest request(call.url);
    request.setRawHeader("apikey", m_anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    request.setRawHeader("X-Client-Info", "vorda/1.0");
    for (const auto& header : call.headers)
        request.setRawHeader(header.first, header.second);
    request.setTransferTimeout(static_cast<int>(m_options.requestTimeout.count()));
    // The backend never redirects; a redirect comes from something in between, and following it would
    // hand the key and the user's token to that host and take its answer for the backend's.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Certificate errors are never ignored: the default handling of QNetworkAccessManager aborts on them.
    qCDebug(lcBackend) << call.verb.constData() << call.url.path();

    // The standard verbs go through their own calls: custom requests take a slower path in the manager.
    QNetworkReply* raw = nullptr;
    if (call.verb == "GET")
        raw = m_network->get(request);
    else if (call.verb == "POST")
        raw = m_network->post(request, call.body);
    else if (call.hasBody)
        raw = m_network->sendCustomRequest(request, call.verb, call.body);
    else
        raw = m_network->sendCustomRequest(request, call.verb);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(raw);
    co_await reply.get();

    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    answer.networkError = reply->error();
    // A success status whose body was cut off or stalled is no answer: what came is not the whole of it.
    if (answer.isSuccess() && answer.networkError != QNetworkReply::NoError) {
        answer.status = 0;
        answer.body.clear();
    }
    if (answer.status == 0) {
        // Nothing here aborts a request but its transfer time-out, which Qt reports as "Operation canceled".
        answer.networkErrorText = reply->error() == QNetworkReply::OperationCanceledError
            ? QString::fromUtf8("No answer within %1 s: the request timed out")
                  .arg(double(m_options.requestTimeout.count()) / 1000.0)
            : reply->errorString();
        qCInfo(lcBackend) << call.verb.constData() << call.url.path() << "failed:" << reply->error();
    }
    co_return answer;
}
