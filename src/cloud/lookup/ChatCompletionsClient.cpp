#include "cloud/lookup/ChatCompletionsClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <stdexcept>

#include "cloud/lookup/ReplyDeadline.h"

namespace {

struct ReplyDeleter
{
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

ChatCompletionsClient::ChatCompletionsClient(QNetworkAccessManager* network, OutsideServiceEndpoint endpoint)
    : m_network(network)
    , m_endpoint(std::move(endpoint))
{ }

QCoro::Task<ChatCompletionsReply> ChatCompletionsClient::post(QByteArray body, int timeoutMs) const
{
    if (!m_network)
        co_return ChatCompletionsReply{0, {}, QStringLiteral("no network access")};
    if (!m_endpoint.isUsable())
        co_return ChatCompletionsReply{0, {}, QStringLiteral("chat-completions service not configured")};
    QUrl url = m_endpoint.baseUrl;
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + QStringLiteral("/v1/chat/completions"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + m_endpoint.apiKey.toUtf8());
    // A followed redirect would carry the bearer key to whatever host it names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network->post(request, body));
    const int deadline = timeoutMs > 0 ? timeoutMs : m_endpoint.timeoutMs;
    auto waiting = replyWithin(reply.get(), deadline, kMaxServiceAnswerBytes);
    const ReplyEnd end = co_await waiting;
    if (end == ReplyEnd::TimedOut)
        co_return ChatCompletionsReply{0, {}, QStringLiteral("timed out after %1 ms").arg(deadline)};
    if (end == ReplyEnd::TooLarge)
        co_return ChatCompletionsReply{
            0, {}, QStringLiteral("answer larger than %1 bytes").arg(kMaxServiceAnswerBytes)};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        co_return ChatCompletionsReply{0, {}, reply->errorString()};
    co_return ChatCompletionsReply{status, reply->readAll(), {}};
}

QString ChatCompletionsClient::firstChoiceContent(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error("response body is not a JSON object");
    const QJsonValue choices = doc.object().value(QLatin1String("choices"));
    if (choices.isNull() || choices.isUndefined())
        return {};
    if (!choices.isArray())
        throw std::runtime_error("choices is not a list");
    const QJsonArray list = choices.toArray();
    if (list.isEmpty())
        throw std::runtime_error("no first choice");
    const QJsonValue message = list.first().toObject().value(QLatin1String("message"));
    const QJsonValue text = message.toObject().value(QLatin1String("content"));
    if (!text.isNull() && !text.isUndefined() && !text.isString())
        throw std::runtime_error("content is not a text");
    return text.toString();
}
