#pragma once

// This device's row among the company user's device sessions (deviceSessionServiceProvider).

#include <QCoroTask>
#include <QString>

class DeviceSessionService
{
public:
    virtual ~DeviceSessionService() = default;

    // Upserts the session row of this device; errors are ignored.
    virtual QCoro::Task<void> registerDevice(QString companyUserId, QString deviceId, QString platform) = 0;
    // The user's sessions on other devices; 0 on any error.
    virtual QCoro::Task<int> countOtherDevices(QString companyUserId, QString deviceId) = 0;

    static QString platformName() { return QStringLiteral("Windows"); }
};

// No backend: no rows to write, no other devices seen.
class UnconfiguredDeviceSessionService : public DeviceSessionService
{
public:
    QCoro::Task<void> registerDevice(QString companyUserId, QString deviceId, QString platform) override;
    QCoro::Task<int> countOtherDevices(QString companyUserId, QString deviceId) override;
};
