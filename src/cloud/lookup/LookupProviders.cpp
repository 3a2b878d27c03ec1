#include "cloud/lookup/LookupProviders.h"

#include <QNetworkAccessManager>

OutsideServices::OutsideServices(const OutsideServiceSettings& settings)
    : network(std::make_unique<QNetworkAccessManager>())
    , places(std::make_unique<PlacesClient>(network.get(), settings.places))
    , utilities(std::make_unique<UtilityLookup>(network.get(), settings.chatCompletions))
{ }

OutsideServices::~OutsideServices() = default;

const Provider<std::shared_ptr<OutsideServices>> outsideServicesProvider(
    QStringLiteral("outsideServicesProvider"), ProviderLifetime::Kept,
    [](Ref&) { return std::make_shared<OutsideServices>(OutsideServiceSettings::load()); });
