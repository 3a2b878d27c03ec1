#pragma once

// Connectivity as the providers ask for it. The application view supplies the platform's monitor;
// tests supply fixed answers.

#include <QCoroTask>
#include <QList>
#include <QObject>

enum class ConnectivityResult {
    none,
    wifi,
    ethernet,
    mobile,
    other,
};

class ConnectivityMonitor : public QObject
{
    Q_OBJECT

public:
    virtual QCoro::Task<QList<ConnectivityResult>> checkConnectivity() = 0;

Q_SIGNALS:
    // The results after a change, as checkConnectivity would answer them.
    void connectivityChanged(const QList<ConnectivityResult>& results);
};

// Online unless the results say "none"; an empty list counts as online.
bool isOnline(const QList<ConnectivityResult>& results);
