#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include "support/places/LoopbackHttpServer.h"

// A strict stand-in of the Places service: autocomplete, place details and the coordinates request.
// Every request is checked for its method, path, headers and body; a request that breaks a rule is
// answered 400 and listed in violations(), which a test expects to stay empty.
class PlacesStandIn : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* key = "places-test-key";

    explicit PlacesStandIn(QObject* parent = nullptr);

    bool start() { return m_server.start(); }
    QString baseUrl() const { return m_server.baseUrl(); }

    // Autocomplete answers: every input gets these (description, place id) pairs.
    void setSuggestions(const QList<QPair<QString, QString>>& suggestions);
    // The place-details answer of a place id (the object is sent as the body with status 200).
    void setPlace(const QString& placeId, const QJsonObject& details);
    // A scripted answer that replaces the normal one for the details requests of this place id.
    void scriptDetails(const QString& placeId, LoopbackHttpServer::Answer answer);
    // Whether the coordinates request finds a location (default true).
    void setHasLocation(bool hasLocation) { m_hasLocation = hasLocation; }

    const QList<LoopbackHttpServer::Request>& requests() const { return m_server.requests(); }
    QList<LoopbackHttpServer::Request> detailsRequests() const;
    QList<LoopbackHttpServer::Request> autocompleteRequests() const;
    const QStringList& violations() const { return m_violations; }
    LoopbackHttpServer& server() { return m_server; }

private:
    LoopbackHttpServer::Answer handle(const LoopbackHttpServer::Request& request);
    LoopbackHttpServer::Answer refuse(const QString& why);

    LoopbackHttpServer m_server;
    QList<QPair<QString, QString>> m_suggestions;
    QHash<QString, QJsonObject> m_places;
    QHash<QString, LoopbackHttpServer::Answer> m_scripted;
    bool m_hasLocation = true;
    QStringList m_violations;
};
