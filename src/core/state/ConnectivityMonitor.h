#pragma once

// Connectivity as the providers ask for it. The application view supplies the platform's monitor;
// tests supply fixed answers.

#include <QCoroTask>
#include <QList>

enum class ConnectivityResult {
    none,
    wifi,
    ethernet,
    mobile,
    other,
};

class ConnectivityMonitor
{
public:
    virtual ~ConnectivityMonitor() = default;
    virtual QCoro::Task<QList<ConnectivityResult>> checkConnectivity() = 0;
};

// Online unless the results say "none"; an empty list counts as online.
bool isOnline(const QList<ConnectivityResult>& results);
