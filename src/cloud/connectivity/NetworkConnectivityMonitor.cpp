/*
 * Translates what Qt's QNetworkInformation reports into a list of at most one ConnectivityResult,
 * on request and at each change of reachability.
 */
#include "cloud/connectivity/NetworkConnectivityMonitor.h"

#include <QNetworkInformation>

namespace {

QList<ConnectivityResult> currentResults()
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return {};
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        return {};
    case QNetworkInformation::Reachability::Disconnected:
        return {ConnectivityResult::none};
    // Reachability short of the internet, such as the local network only, also goes on to the
    // medium and counts as connected.
    default:
        break;
    }
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {ConnectivityResult::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectivityResult::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectivityResult::mobile};
    default:
        return {ConnectivityResult::other};
    }
}

} // namespace

NetworkConnectivityMonitor::NetworkConnectivityMonitor()
{
    // The instance is shared by the whole process and null until a backend is loaded.
    if (!QNetworkInformation::instance()) {
        QNetworkInformation::loadDefaultBackend();
    }
    if (const QNetworkInformation* info = QNetworkInformation::instance()) {
        // A change of medium alone, say from WiFi to Ethernet, emits nothing.
        connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this] { Q_EMIT connectivityChanged(currentResults()); });
    }
}

QCoro::Task<QList<ConnectivityResult>> NetworkConnectivityMonitor::checkConnectivity()
{
    co_return currentResults();
}
