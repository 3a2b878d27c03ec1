#include "cloud/connectivity/NetworkConnectivityMonitor.h"

#include <QNetworkInformation>

NetworkConnectivityMonitor::NetworkConnectivityMonitor()
{
    if (!QNetworkInformation::instance()) {
        QNetworkInformation::loadDefaultBackend();
    }
}

QCoro::Task<QList<ConnectivityResult>> NetworkConnectivityMonitor::checkConnectivity()
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) {
        co_return {};
    }
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        co_return {};
    case QNetworkInformation::Reachability::Disconnected:
        co_return {ConnectivityResult::none};
    default:
        break;
    }
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        co_return {ConnectivityResult::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
        co_return {ConnectivityResult::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        co_return {ConnectivityResult::mobile};
    default:
        co_return {ConnectivityResult::other};
    }
}
