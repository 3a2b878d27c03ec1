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
    // Deletes this device's row of the user; errors are ignored.
    virtual QCoro::Task<void> remove(QString companyUserId, QString deviceId) = 0;

    // "Windows" on Windows, the operating system's own name elsewhere. It ends the user name of a user
    // signed in on several devices, which is part of the device tag, so it names the system, not its
    // release: an upgrade must not change the tag.
    static QString platformName();
};

// No backend: no rows to write, no other devices seen.
class UnconfiguredDeviceSessionService : public DeviceSessionService
{
public:
    QCoro::Task<void> registerDevice(QString companyUserId, QString deviceId, QString platform) override;
    QCoro::Task<int> countOtherDevices(QString companyUserId, QString deviceId) override;
    QCoro::Task<void> remove(QString companyUserId, QString deviceId) override;
};
