#include "support/chat/ChatStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString promptStart = QStringLiteral("Electric utilities for ");
const QString promptEnd
    = QStringLiteral("? JSON array only: [\"Name1\",\"Name2\", \"Name3\", \"Name4\", \"Name5\"]");

} // namespace

ChatStandIn::ChatStandIn(QObject* parent)
    : QObject(parent)
{
    m_server.setHandler([this](const LoopbackHttpServer::Request& request) { return handle(request); });
}

void ChatStandIn::setContent(const QString& location, const QString& content)
{
    m_contents.insert(location, content);
}

void ChatStandIn::scriptAnswer(const QString& location, LoopbackHttpServer::Answer answer)
{
    m_scripted.insert(location, answer);
}

QByteArray ChatStandIn::answerBody(const QString& content)
{
    const QJsonObject message{
        {QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("message"), message}};
    return QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("chatcmpl-standin")},
                             {QStringLiteral("choices"), QJsonArray{choice}}})
        .toJson(QJsonDocument::Compact);
}

LoopbackHttpServer::Answer ChatStandIn::refuse(const QString& why)
{
    m_violations.append(why);
    return {400, QJsonDocument(QJsonObject{{QStringLiteral("error"), why}}).toJson(QJsonDocument::Compact)};
}

LoopbackHttpServer::Answer ChatStandIn::handle(const LoopbackHttpServer::Request& request)
{
    if (request.method != "POST" || request.rawPath != "/v1/chat/completions" || !request.rawQuery.isEmpty())
        return refuse(QStringLiteral("expected POST /v1/chat/completions"));
    if (request.header("content-type") != "application/json")
        return refuse(QStringLiteral("Content-Type must be application/json"));
    if (request.header("authorization") != QByteArray("Bearer ") + key)
        return refuse(QStringLiteral("Authorization must be the bearer key"));
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    const QJsonObject body = doc.object();
    QStringList keys = body.keys();
    keys.sort();
    if (!doc.isObject()
        || keys
            != QStringList{QStringLiteral("max_tokens"), QStringLiteral("messages"), QStringLiteral("model")})
        return refuse(QStringLiteral("body must hold exactly model, messages and max_tokens"));
    if (body.value(QLatin1String("model")) != QJsonValue(QStringLiteral("gpt-4o-mini"))
        || body.value(QLatin1String("max_tokens")) != QJsonValue(200))
        return refuse(QStringLiteral("model must be gpt-4o-mini and max_tokens 200"));
    const QJsonArray messages = body.value(QLatin1String("messages")).toArray();
    const QJsonObject message = messages.first().toObject();
    QStringList messageKeys = message.keys();
    messageKeys.sort();
    if (messages.size() != 1 || messageKeys != QStringList{QStringLiteral("content"), QStringLiteral("role")}
        || message.value(QLatin1String("role")) != QJsonValue(QStringLiteral("user")))
        return refuse(QStringLiteral("messages must be one user message"));
    const QString content = message.value(QLatin1String("content")).toString();
    if (!content.startsWith(promptStart) || !content.endsWith(promptEnd))
        return refuse(QStringLiteral("unexpected prompt: ") + content);
    const QString location
        = content.mid(promptStart.size(), content.size() - promptStart.size() - promptEnd.size());
    m_locations.append(location);
    if (m_scripted.contains(location))
        return m_scripted.value(location);
    return {200, answerBody(m_contents.value(location, QStringLiteral("[]")))};
}
