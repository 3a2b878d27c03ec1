#pragma once

#include <QList>

#include <chrono>

#include "core/services/ConnectivityMonitor.h"

// Connectivity with a chosen answer; counts how often it was asked, and can take a while to answer as the
// platform does.
class FakeConnectivityMonitor : public ConnectivityMonitor
{
public:
    QCoro::Task<QList<ConnectivityResult>> checkConnectivity() override;
    void setOnline(bool online) { answer = {online ? ConnectivityResult::wifi : ConnectivityResult::none}; }

    QList<ConnectivityResult> answer{ConnectivityResult::wifi};
    std::chrono::milliseconds delay{0};
    int checks = 0;
};
