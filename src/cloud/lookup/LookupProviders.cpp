/*
 * Builds the outside services from the loaded settings and offers them through one kept provider,
 * so its users share a network manager.
 */
#include "cloud/lookup/LookupProviders.h"

#include <QNetworkAccessManager>

// Members are built in declaration order: network must stay declared before the two clients that
// take its pointer, and so also outlives them.
OutsideServices::OutsideServices(const OutsideServiceSettings& deployment)
    : settings(deployment)
    , network(std::make_unique<QNetworkAccessManager>())
    , places(std::make_unique<PlacesClient>(network.get(), deployment.places))
    , utilities(std::make_unique<UtilityLookup>(network.get(), deployment.chatCompletions))
{ }

OutsideServices::~OutsideServices() = default;

const Provider<std::shared_ptr<OutsideServices>> outsideServicesProvider(
    QStringLiteral("outsideServicesProvider"), ProviderLifetime::Kept,
    [](Ref&) { return std::make_shared<OutsideServices>(OutsideServiceSettings::load()); });
