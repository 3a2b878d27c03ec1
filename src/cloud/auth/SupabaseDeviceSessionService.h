#pragma once

#include "core/services/DeviceSessionService.h"

// The shared device_sessions table over the process-wide backend client; before the client exists every
// call does nothing (and counts no other device).
class SupabaseDeviceSessionService : public DeviceSessionService
{
public:
    QCoro::Task<void> registerDevice(QString companyUserId, QString deviceId, QString platform) override;
    QCoro::Task<int> countOtherDevices(QString companyUserId, QString deviceId) override;
    QCoro::Task<void> remove(QString companyUserId, QString deviceId) override;
};
