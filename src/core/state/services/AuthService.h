#pragma once

// The account service as start-up and the bootstrap reach it (authServiceProvider):
//   auto auth = ref.read(authServiceProvider);
//   std::optional<UserSession> session = co_await auth->readStoredSession();
// The account subsystem provides the real one; until then UnconfiguredAuthService stands in.

#include <QCoroTask>

#include <optional>

#include "core/state/services/AuthResult.h"

class AuthService
{
public:
    virtual ~AuthService() = default;

    // The stored session, or none; an unreadable one is removed (signing out) and reads as none.
    // Never fails.
    virtual QCoro::Task<std::optional<UserSession>> readStoredSession() = 0;
    // Logs in again with the stored credentials; none without stored credentials.
    virtual QCoro::Task<std::optional<AuthResult>> silentRefresh() = 0;
};

// A device that was never signed in: nothing stored, so nothing to refresh.
class UnconfiguredAuthService : public AuthService
{
public:
    QCoro::Task<std::optional<UserSession>> readStoredSession() override;
    QCoro::Task<std::optional<AuthResult>> silentRefresh() override;
};
