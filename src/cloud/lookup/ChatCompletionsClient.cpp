/*
 * Sends one request to a chat-completions service and extracts the text from its answer. post()
 * checks that it can send, builds the address and headers, then awaits the reply under a deadline
 * and a size limit. Whatever HTTP status arrives is handed back with its body, so judging a 404 or
 * 500 is left to the caller. firstChoiceContent() is a separate step that needs no client, only
 * the body.
 */
#include "cloud/lookup/ChatCompletionsClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

#include "cloud/lookup/ReplyDeadline.h"

namespace {

// Qt asks for deleteLater() here: the coroutine may resume from within one of the reply's own
// signals, where a direct delete would destroy the sender while it is still emitting.
struct ReplyDeleter
{
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Gives the failure the Network kind, by which callers can tell it from a service that is not
// configured.
Error unanswered(const QString& why)
{
    Error error{{}, why, {}};
    error.kind = Error::Kind::Network;
    return error;
}

} // namespace

ChatCompletionsClient::ChatCompletionsClient(QNetworkAccessManager* network, OutsideServiceEndpoint endpoint)
    : m_network(network)
    , m_endpoint(std::move(endpoint))
{ }

QCoro::Task<ChatCompletionsReply> ChatCompletionsClient::post(QByteArray body, int timeoutMs) const
{
    if (!m_network)
        co_return unanswered(QStringLiteral("no network access"));
    // Refused before sending, as the utility lookup's own check refuses it.
    if (!m_endpoint.isUsable())
        co_return Error::usage(QStringLiteral("chat-completions service not configured"));
    QUrl url = m_endpoint.baseUrl;
    QString basePath = url.path();
    // Trailing slashes go so that the joined path has none doubled: "/api/" becomes
    // "/api/v1/chat/completions", and "/" becomes "/v1/chat/completions".
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + QStringLiteral("/v1/chat/completions"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + m_endpoint.apiKey.toUtf8());
    // A followed redirect would carry the bearer key to whatever host it names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network->post(request, body));
    // A positive argument wins over the endpoint's own time-out; zero or a negative one falls back
    // to it.
    const int deadline = timeoutMs > 0 ? timeoutMs : m_endpoint.timeoutMs;
    auto waiting = replyWithin(reply.get(), deadline, kMaxServiceAnswerBytes);
    const ReplyEnd end = co_await waiting;
    // Both cut-off ends are handled before the status is read: a reply stopped halfway may already
    // carry a 200, yet its body is incomplete.
    if (end == ReplyEnd::TimedOut)
        co_return unanswered(QStringLiteral("timed out after %1 ms").arg(deadline));
    if (end == ReplyEnd::TooLarge)
        co_return unanswered(QStringLiteral("answer larger than %1 bytes").arg(kMaxServiceAnswerBytes));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The attribute is unset when no HTTP answer came, for example on a refused connection, and
    // toInt() turns that into 0.
    if (status == 0)
        co_return unanswered(reply->errorString());
    co_return ChatCompletionsAnswer{status, reply->readAll()};
}

Result<QString> ChatCompletionsClient::firstChoiceContent(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return Error{{}, QStringLiteral("response body is not a JSON object"), {}};
    const QJsonValue choices = doc.object().value(QLatin1String("choices"));
    // Absent or null choices give an empty text, whereas an empty list further down is an error.
    if (choices.isNull() || choices.isUndefined())
        return QString();
    if (!choices.isArray())
        return Error{{}, QStringLiteral("choices is not a list"), {}};
    const QJsonArray list = choices.toArray();
    if (list.isEmpty())
        return Error{{}, QStringLiteral("no first choice"), {}};
    // toObject() on anything but an object gives an empty one, so a first element such as 5 passes
    // through as undefined values and ends as an empty text.
    const QJsonValue message = list.first().toObject().value(QLatin1String("message"));
    const QJsonValue text = message.toObject().value(QLatin1String("content"));
    if (!text.isNull() && !text.isUndefined() && !text.isString())
        return Error{{}, QStringLiteral("content is not a text"), {}};
    return text.toString();
}
