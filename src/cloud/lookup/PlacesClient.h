#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include "cloud/lookup/OutsideServiceSettings.h"
#include "core/lookup/PlaceLookup.h"

class QNetworkAccessManager;
class QNetworkRequest;

// The Places service's autocomplete and place-details calls. Failures are never raised: an answer
// that cannot be used comes back as none, and the form keeps what it has.
class PlacesClient : public PlaceLookup
{
    Q_OBJECT

public:
    PlacesClient(QNetworkAccessManager* network, OutsideServiceEndpoint endpoint, QObject* parent = nullptr);

    const OutsideServiceEndpoint& endpoint() const { return m_endpoint; }

    // None when the call failed; an empty list when the service had no suggestions.
    QCoro::Task<std::optional<QList<PlaceSuggestion>>> autocomplete(QString input);
    // None unless the answer is a 200 with a JSON object.
    QCoro::Task<std::optional<QJsonObject>> placeDetails(QString placeId) override;
    // Whether the service knows the place's coordinates (the completion field's second step).
    QCoro::Task<bool> placeHasLocation(QString placeId);

private:
    QNetworkRequest request(const QString& path, const QString& query = {}) const;
    QCoro::Task<std::optional<QJsonObject>> getObject(QNetworkRequest request);

    QPointer<QNetworkAccessManager> m_network;
    OutsideServiceEndpoint m_endpoint;
};
