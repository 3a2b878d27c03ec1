#pragma once

#include "core/state/ConnectivityMonitor.h"

// Connectivity as the operating system reports it. Without a backend for it the answer is an empty
// list, which counts as online.
class NetworkConnectivityMonitor : public ConnectivityMonitor
{
public:
    NetworkConnectivityMonitor();
    QCoro::Task<QList<ConnectivityResult>> checkConnectivity() override;
};
