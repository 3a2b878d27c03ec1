/*
 * Calls the Places web service over HTTP and reduces its JSON answers to suggestions, a details
 * object or a yes/no. request() builds every address and attaches the key; autocomplete() posts
 * its own body, while placeDetails() and placeHasLocation() share the GET in getObject(). Both
 * kinds of call wait through replyWithin(), which bounds time and size, and then need a clean
 * finish, status 200 and a JSON object before anything is read. The calls share only the network
 * pointer and the endpoint, so several may be in flight at once.
 */
#include "cloud/lookup/PlacesClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <memory>

#include "cloud/lookup/ReplyDeadline.h"
#include "core/lookup/ServiceText.h"

Q_LOGGING_CATEGORY(lcPlaces, "vorda.places")

namespace {

struct ReplyDeleter
{
    // deleteLater() rather than delete: the awaiting coroutine can resume from inside the reply's
    // own finished signal, where destroying the sender at once would break the emission still
    // running.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

int statusOf(QNetworkReply* reply)
{
    // Gives 0 when no HTTP response arrived, for instance after an abort before the headers, so a
    // comparison with 200 covers that case too.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

PlacesClient::PlacesClient(QNetworkAccessManager* network, OutsideServiceEndpoint endpoint, QObject* parent)
    : PlaceLookup(parent)
    , m_network(network)
    , m_endpoint(std::move(endpoint))
{ }

QNetworkRequest PlacesClient::request(const QString& path, const QString& query) const
{
    QUrl url = m_endpoint.baseUrl;
    QString basePath = url.path(QUrl::FullyEncoded);
    // The paths passed in start with "/", so trailing slashes of the base are dropped: "/proxy/"
    // plus "/v1/places/abc" becomes "/proxy/v1/places/abc", without a double slash.
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // The path is given encoded so that an encoded "/" inside a place id stays part of its segment.
    url.setPath(basePath + path, QUrl::StrictMode);
    // A null string removes the query altogether, including one the base address carried; an empty
    // but non-null string would leave a bare "?" behind.
    url.setQuery(query.isEmpty() ? QString() : query);
    QNetworkRequest req(url);
    // The key travels in a header only, so it never shows up in logged or cached addresses.
    req.setRawHeader("X-Goog-Api-Key", m_endpoint.apiKey.toUtf8());
    // A followed redirect would carry the key's header to whatever host it names.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return req;
}

QCoro::Task<std::optional<QList<PlaceSuggestion>>> PlacesClient::autocomplete(QString input)
{
    // The manager is held by a QPointer, which turns null once the manager is destroyed, so this
    // is checked on each call and not just at construction.
    if (!m_network || !m_endpoint.isUsable())
        co_return std::nullopt;
    QNetworkRequest req = request(QStringLiteral("/v1/places:autocomplete"));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setRawHeader("X-Goog-FieldMask", "*");
    const QByteArray body
        = QJsonDocument(QJsonObject{{QStringLiteral("input"), input}}).toJson(QJsonDocument::Compact);
    ReplyPtr reply(m_network->post(req, body));
    auto waiting = replyWithin(reply.get(), m_endpoint.timeoutMs, kMaxServiceAnswerBytes);
    const ReplyEnd end = co_await waiting;
    // All three checks are needed: Finished only says that the wait did not abort the reply, and
    // an unfollowed redirect ends without a network error but with a 3xx status.
    if (end != ReplyEnd::Finished || reply->error() != QNetworkReply::NoError
        || statusOf(reply.get()) != 200) {
        qCDebug(lcPlaces) << "[Places] Autocomplete failed, status" << statusOf(reply.get());
        co_return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    if (!doc.isObject())
        co_return std::nullopt;
    QList<PlaceSuggestion> suggestions;
    // A missing or mistyped "suggestions" reads as an empty array, so the caller gets an empty
    // list, which means no matches and not a failure.
    for (const QJsonValue& item : doc.object().value(QLatin1String("suggestions")).toArray()) {
        const QJsonObject prediction = item.toObject().value(QLatin1String("placePrediction")).toObject();
        if (prediction.isEmpty())
            continue;
        PlaceSuggestion suggestion;
        suggestion.description = oneLineServiceText(
            prediction.value(QLatin1String("text")).toObject().value(QLatin1String("text")).toString());
        // An entry without a usable id stays in the list with its description; its placeId simply
        // keeps the default value.
        const QJsonValue id = prediction.value(QLatin1String("placeId"));
        if (id.isString() && !id.toString().isEmpty())
            suggestion.placeId = id.toString();
        suggestions.append(suggestion);
    }
    co_return suggestions;
}

QCoro::Task<std::optional<QJsonObject>> PlacesClient::getObject(QNetworkRequest req)
{
    if (!m_network || !m_endpoint.isUsable())
        co_return std::nullopt;
    ReplyPtr reply(m_network->get(req));
    auto waiting = replyWithin(reply.get(), m_endpoint.timeoutMs, kMaxServiceAnswerBytes);
    const ReplyEnd end = co_await waiting;
    if (end != ReplyEnd::Finished || reply->error() != QNetworkReply::NoError
        || statusOf(reply.get()) != 200) {
        qCDebug(lcPlaces) << "[Places] Place request failed, status" << statusOf(reply.get());
        co_return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    if (!doc.isObject())
        co_return std::nullopt;
    co_return doc.object();
}

QCoro::Task<std::optional<QJsonObject>> PlacesClient::placeDetails(QString placeId)
{
    // Encoding turns an id "a/b" into "a%2Fb", one path segment, which request() keeps as it is.
    // The encoded bytes are plain ASCII, so the Latin-1 conversion loses nothing.
    const QString path
        = QStringLiteral("/v1/places/") + QString::fromLatin1(QUrl::toPercentEncoding(placeId));
    QNetworkRequest req = request(path);
    req.setRawHeader("X-Goog-FieldMask", "addressComponents,formattedAddress");
    QCoro::Task<std::optional<QJsonObject>> fetching = getObject(req);
    co_return co_await fetching;
}

QCoro::Task<bool> PlacesClient::placeHasLocation(QString placeId)
{
    const QString path
        = QStringLiteral("/v1/places/") + QString::fromLatin1(QUrl::toPercentEncoding(placeId));
    QCoro::Task<std::optional<QJsonObject>> fetching = getObject(request(path, QStringLiteral("fields=*")));
    const std::optional<QJsonObject> answer = co_await fetching;
    // False has two meanings here: the request failed, or the answer has no "location" object.
    // Callers cannot tell them apart.
    co_return answer && answer->value(QLatin1String("location")).isObject();
}
