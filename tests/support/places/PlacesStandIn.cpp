/*
 * Answers the HTTP requests that reach a loopback server and turns away those that break a rule.
 * The constructor installs handle() as the server's handler; it checks the key first, then
 * branches on the raw path, and each failed check ends in refuse(), which records the reason and
 * gives a 400. Suggestions, places and scripted answers are looked up when a request arrives, so a
 * setter called between two requests changes the second answer.
 */
#include "support/places/PlacesStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

const QByteArray detailsPrefix = "/v1/places/";

// The coordinates request uses the same path prefix but carries no field mask, so the mask header
// tells the two apart. A request with a wrong mask still counts here, although handle() refuses
// it.
bool isDetailsRequest(const LoopbackHttpServer::Request& request)
{
    return request.rawPath.startsWith(detailsPrefix) && !request.header("x-goog-fieldmask").isEmpty();
}

} // namespace

PlacesStandIn::PlacesStandIn(QObject* parent)
    : QObject(parent)
{
    m_server.setHandler([this](const LoopbackHttpServer::Request& request) { return handle(request); });
}

void PlacesStandIn::setSuggestions(const QList<QPair<QString, QString>>& suggestions)
{
    m_suggestions = suggestions;
}

void PlacesStandIn::setPlace(const QString& placeId, const QJsonObject& details)
{
    m_places.insert(placeId, details);
}

void PlacesStandIn::scriptDetails(const QString& placeId, LoopbackHttpServer::Answer answer)
{
    // The entry is not used up by a request: it answers until another one replaces it for the same
    // id.
    m_scripted.insert(placeId, answer);
}

QList<LoopbackHttpServer::Request> PlacesStandIn::detailsRequests() const
{
    QList<LoopbackHttpServer::Request> list;
    for (const auto& request : requests()) {
        if (isDetailsRequest(request))
            list.append(request);
    }
    return list;
}

QList<LoopbackHttpServer::Request> PlacesStandIn::autocompleteRequests() const
{
    QList<LoopbackHttpServer::Request> list;
    for (const auto& request : requests()) {
        if (request.rawPath == "/v1/places:autocomplete")
            list.append(request);
    }
    return list;
}

LoopbackHttpServer::Answer PlacesStandIn::refuse(const QString& why)
{
    m_violations.append(why);
    return {400, QJsonDocument(QJsonObject{{QStringLiteral("error"), why}}).toJson(QJsonDocument::Compact)};
}

LoopbackHttpServer::Answer PlacesStandIn::handle(const LoopbackHttpServer::Request& request)
{
    if (request.header("x-goog-api-key") != key)
        return refuse(QStringLiteral("missing or wrong X-Goog-Api-Key"));
    // A substring match, so a parameter whose name merely ends in "key" is refused too.
    if (request.rawQuery.contains("key="))
        return refuse(QStringLiteral("key sent in the address"));

    if (request.rawPath == "/v1/places:autocomplete") {
        if (request.method != "POST")
            return refuse(QStringLiteral("autocomplete must be POST"));
        if (request.header("x-goog-fieldmask") != "*")
            return refuse(QStringLiteral("autocomplete field mask must be *"));
        // Only the start is compared, which lets "application/json; charset=utf-8" pass.
        if (!request.header("content-type").startsWith("application/json"))
            return refuse(QStringLiteral("autocomplete body must be JSON"));
        const QJsonDocument body = QJsonDocument::fromJson(request.body);
        // Exactly one key is accepted: {"input":"a","x":1} yields two keys and is refused. Text
        // that does not parse gives a document that is no object, and an empty input string
        // passes.
        if (!body.isObject() || body.object().keys() != QStringList{QStringLiteral("input")}
            || !body.object().value(QLatin1String("input")).isString())
            return refuse(QStringLiteral("autocomplete body must be {\"input\": text}"));
        QJsonArray suggestions;
        for (const auto& [text, id] : m_suggestions) {
            suggestions.append(QJsonObject{{QStringLiteral("placePrediction"),
                QJsonObject{{QStringLiteral("placeId"), id},
                    {QStringLiteral("text"), QJsonObject{{QStringLiteral("text"), text}}}}}});
        }
        return {200, QJsonDocument(QJsonObject{{QStringLiteral("suggestions"), suggestions}}).toJson()};
    }

    if (request.rawPath.startsWith(detailsPrefix)) {
        if (request.method != "GET")
            return refuse(QStringLiteral("place request must be GET"));
        if (!request.body.isEmpty())
            return refuse(QStringLiteral("place request must have no body"));
        // The path is still percent-encoded here, so the slash check must come before decoding:
        // "a%2Fb" is one segment and becomes the id "a/b".
        const QByteArray segment = request.rawPath.mid(detailsPrefix.size());
        if (segment.isEmpty() || segment.contains('/'))
            return refuse(QStringLiteral("place id must be one path segment"));
        const QString placeId = QUrl::fromPercentEncoding(segment);
        const QByteArray mask = request.header("x-goog-fieldmask");
        if (mask.isEmpty()) {
            // The completion field's coordinates request.
            if (request.rawQuery != "fields=*")
                return refuse(QStringLiteral("coordinates request must ask fields=*"));
            // The place is not looked up in m_places: whatever the id, the answer is the same
            // point, or the id alone with status 200 when there is no location.
            QJsonObject place{{QStringLiteral("id"), placeId}};
            if (m_hasLocation)
                place.insert(QStringLiteral("location"),
                    QJsonObject{{QStringLiteral("latitude"), 39.78}, {QStringLiteral("longitude"), -89.65}});
            return {200, QJsonDocument(place).toJson()};
        }
        if (mask != "addressComponents,formattedAddress")
            return refuse(QStringLiteral("details field mask must be addressComponents,formattedAddress"));
        if (!request.rawQuery.isEmpty())
            return refuse(QStringLiteral("details request must have no query"));
        // Checked before m_places, so a scripted id needs no setPlace(), but after the request
        // checks, so a malformed request is still refused.
        if (m_scripted.contains(placeId))
            return m_scripted.value(placeId);
        // An unknown id is a valid request, so it gets a 404 without an entry in the violations.
        if (!m_places.contains(placeId))
            return {404, R"({"error":{"code":404,"status":"NOT_FOUND"}})"};
        return {200, QJsonDocument(m_places.value(placeId)).toJson()};
    }
    return refuse(QStringLiteral("unknown path ") + QString::fromUtf8(request.rawPath));
}
