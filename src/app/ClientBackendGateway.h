#pragma once

#include "app/BackendGateway.h"

// The bootstrap's view of the process-wide backend client.
class ClientBackendGateway : public BackendGateway
{
public:
    QCoro::Task<void> initOnce(AppConfig config) override;
    std::optional<BackendSessionInfo> currentSession() const override;
    QCoro::Task<void> signOutLocally() override;
};
