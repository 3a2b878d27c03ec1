#include "cloud/lookup/UtilityLookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoroNetworkReply>

#include <memory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcUtility, "vorda.utility")

namespace {

struct ReplyDeleter
{
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QString orEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

QString joined(const QStringList& list)
{
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QStringList readUtilities(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error("response body is not a JSON object");
    QString content;
    const QJsonValue choices = doc.object().value(QLatin1String("choices"));
    if (choices.isArray()) {
        const QJsonArray list = choices.toArray();
        if (list.isEmpty())
            throw std::runtime_error("no first choice");
        const QJsonValue message = list.first().toObject().value(QLatin1String("message"));
        const QJsonValue text = message.toObject().value(QLatin1String("content"));
        if (!text.isNull() && !text.isUndefined() && !text.isString())
            throw std::runtime_error("content is not a text");
        content = text.toString();
    } else if (!choices.isNull() && !choices.isUndefined()) {
        throw std::runtime_error("choices is not a list");
    }
    qCInfo(lcUtility).noquote() << "[Utility] Content from GPT: \"" + content + QLatin1Char('"');

    const qsizetype start = content.indexOf(QLatin1Char('['));
    const qsizetype end = content.lastIndexOf(QLatin1Char(']'));
    qCInfo(lcUtility).noquote()
        << QStringLiteral("[Utility] Array indices: start=%1, end=%2").arg(start).arg(end);
    if (start < 0 || start >= end) {
        qCInfo(lcUtility) << "[Utility] No valid JSON array found";
        return {};
    }
    const QString json = content.mid(start, end - start + 1);
    qCInfo(lcUtility).noquote() << "[Utility] JSON string: " + json;
    const QJsonDocument listDoc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !listDoc.isArray())
        throw std::runtime_error("bracketed text is not a JSON list");
    qCInfo(lcUtility).noquote() << "[Utility] Parsed list: "
            + QString::fromUtf8(listDoc.toJson(QJsonDocument::Compact));
    QStringList utilities;
    for (const QJsonValue& item : listDoc.array()) {
        if (!item.isString())
            throw std::runtime_error("list element is not a text");
        if (!item.toString().isEmpty())
            utilities.append(item.toString());
    }
    return utilities;
}

} // namespace

QString utilityLocationText(
    const QString& zip5, const std::optional<QString>& city, const std::optional<QString>& state)
{
    QStringList parts;
    for (const QString& part : {zip5, orEmpty(city), orEmpty(state)}) {
        if (!part.trimmed().isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

QString utilityPrompt(const QString& locationText)
{
    return QStringLiteral("Electric utilities for ") + locationText
        + QStringLiteral("? JSON array only: [\"Name1\",\"Name2\", \"Name3\", \"Name4\", \"Name5\"]");
}

UtilityLookup::UtilityLookup(QNetworkAccessManager* network, OutsideServiceEndpoint endpoint, QObject* parent)
    : UtilityCompanyLookup(parent)
    , m_network(network)
    , m_endpoint(std::move(endpoint))
{ }

std::optional<UtilityLookupResult> UtilityLookup::cached(const QString& key) const
{
    const auto it = m_cache.constFind(key);
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

QCoro::Task<UtilityLookupResult> UtilityLookup::getUtilities(
    std::optional<QString> city, std::optional<QString> state, QString postalCode)
{
    qCInfo(lcUtility).noquote() << QStringLiteral("[Utility] getUtilities called: zip=%1, city=%2, state=%3")
                                       .arg(postalCode, orEmpty(city), orEmpty(state));
    const QString zip = postalCode.trimmed();
    if (zip.size() < 5) {
        qCInfo(lcUtility).noquote() << QStringLiteral("[Utility] Invalid zip length: %1").arg(zip.size());
        co_return UtilityLookupResult{};
    }
    const QString zip5 = zip.left(5);
    const QString key = utilityLocationKey(zip5, city, state);
    if (const auto hit = cached(key)) {
        qCInfo(lcUtility).noquote() << "[Utility] Cache hit for " + key + ": " + joined(hit->utilities);
        co_return *hit;
    }
    const QString location = utilityLocationText(zip5, city, state);
    qCInfo(lcUtility).noquote() << "[Utility] Fetching for location: " + location;

    try {
        if (!m_network)
            throw std::runtime_error("no network access");
        if (!m_endpoint.isUsable())
            throw std::runtime_error("chat-completions service not configured");
        QUrl url = m_endpoint.baseUrl;
        QString basePath = url.path();
        while (basePath.endsWith(QLatin1Char('/')))
            basePath.chop(1);
        url.setPath(basePath + QStringLiteral("/v1/chat/completions"));
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + m_endpoint.apiKey.toUtf8());
        if (m_endpoint.timeoutMs > 0)
            request.setTransferTimeout(m_endpoint.timeoutMs);
        const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")},
            {QStringLiteral("content"), utilityPrompt(location)}};
        const QJsonObject body{{QStringLiteral("model"), QStringLiteral("gpt-4o-mini")},
            {QStringLiteral("messages"), QJsonArray{message}}, {QStringLiteral("max_tokens"), 200}};
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
            m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        co_await reply.get();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        if (reply->error() != QNetworkReply::NoError && status == 0)
            throw std::runtime_error(reply->errorString().toStdString());
        qCInfo(lcUtility).noquote() << QStringLiteral("[Utility] Response status: %1").arg(status);
        qCInfo(lcUtility).noquote() << "[Utility] Response body: " + QString::fromUtf8(answer);
        if (status != 200) {
            qCInfo(lcUtility) << "[Utility] Non-200 status, returning error";
            co_return UtilityLookupResult{{}, true};
        }
        UtilityLookupResult result{readUtilities(answer), false};
        qCInfo(lcUtility).noquote() << "[Utility] Final utilities: " + joined(result.utilities);
        if (!result.utilities.isEmpty())
            m_cache.insert(key, result);
        qCInfo(lcUtility).noquote()
            << QStringLiteral("[Utility] Returning %1 utilities").arg(result.utilities.size());
        co_return result;
    } catch (const std::exception& error) {
        qCWarning(lcUtility).noquote() << "[Utility] Exception: " + QString::fromUtf8(error.what());
        // C++ exceptions carry no stack trace; the line is kept so the log reads the same.
        qCWarning(lcUtility) << "[Utility] Stack: (unavailable)";
        co_return UtilityLookupResult{{}, true};
    }
}
