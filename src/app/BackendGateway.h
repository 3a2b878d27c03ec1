#pragma once

// What the bootstrap needs of the backend client: make it once from the configuration, look at its
// current session and sign this device out locally. The application's gateway stands over the real
// client; tests give their own.

#include <QDateTime>

#include <optional>

#include "app/AppConfig.h"

struct BackendSessionInfo
{
    std::optional<QDateTime> expiresAt; // none: the session does not expire
};

class BackendGateway
{
public:
    virtual ~BackendGateway() = default;

    // Makes the client when there is none yet; later calls change nothing. Throws when it fails.
    virtual QCoro::Task<void> initOnce(AppConfig config) = 0;
    virtual std::optional<BackendSessionInfo> currentSession() const = 0;
    // Ends the backend session of this device only; stored credentials stay.
    virtual QCoro::Task<void> signOutLocally() = 0;
};
