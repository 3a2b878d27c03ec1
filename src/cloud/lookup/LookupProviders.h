#pragma once

#include <memory>

#include "cloud/lookup/PlacesClient.h"
#include "cloud/lookup/UtilityLookup.h"
#include "core/providers/Provider.h"

class QNetworkAccessManager;

// The address and utility services of the audit form, made once per run from the deployment's
// settings, so that the utility answers stay cached for the whole run.
struct OutsideServices
{
    OutsideServices(const OutsideServiceSettings& deployment);
    ~OutsideServices();

    OutsideServiceSettings settings;
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<PlacesClient> places;
    std::unique_ptr<UtilityLookup> utilities;
};

extern const Provider<std::shared_ptr<OutsideServices>> outsideServicesProvider;
