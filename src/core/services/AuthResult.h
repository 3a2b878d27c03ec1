#pragma once

#include <optional>

#include "core/services/UserSession.h"
#include "model/SessionEnums.h"

// The outcome of a login: success with the user, or failure with its kind and a message.
struct AuthResult
{
    bool success = false;
    std::optional<UserSession> user;
    std::optional<AuthErrorType> errorType;
    QString errorMessage;
    // A success whose session and credentials the secure store could not keep: the next start asks
    // for the password again.
    bool notKept = false;

    static AuthResult succeeded(UserSession session) { return {true, std::move(session), std::nullopt, {}}; }
    static AuthResult failed(AuthErrorType type, QString message)
    {
        return {false, std::nullopt, type, std::move(message)};
    }
};
