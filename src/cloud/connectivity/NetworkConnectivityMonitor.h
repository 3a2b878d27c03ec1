#pragma once

#include "core/services/ConnectivityMonitor.h"

// Connectivity as the operating system reports it, with a change signal for each change of reachability.
// Without a backend for it the answer is an empty list, which counts as online.
class NetworkConnectivityMonitor : public ConnectivityMonitor
{
    Q_OBJECT

public:
    NetworkConnectivityMonitor();
    QCoro::Task<QList<ConnectivityResult>> checkConnectivity() override;
};
