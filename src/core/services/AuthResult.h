#pragma once

#include <optional>

#include "core/services/UserSession.h"
#include "model/Result.h"
#include "model/SessionEnums.h"

// The outcome of a login: the signed-in user, or the Error that prevented it. The Error's code is the
// AuthErrorType's name, so the kind of failure travels with the Error wherever it is handed on.
class AuthResult
{
public:
    // Failed with no message of its own: the caller shows its own text for an unknown failure.
    AuthResult();

    static AuthResult succeeded(UserSession session);
    // Signed in, but the secure store could not keep the session and credentials: the next start asks
    // for the password again.
    static AuthResult succeededNotKept(UserSession session);
    // The portal's refusal (kind Auth) or no answer from it (networkError, kind Network).
    static AuthResult failed(AuthErrorType type, QString message);
    // A failure that arose on this side: refused before sending (Usage), an unreadable answer (Local).
    static AuthResult failed(AuthErrorType type, QString message, Error::Kind kind, int httpStatus = 0);

    bool success() const { return m_result.ok(); }
    std::optional<UserSession> user() const;
    // None on success; a failure whose code names no type reads as unknown.
    std::optional<AuthErrorType> errorType() const;
    // Empty on success.
    const QString& message() const { return m_result.error().message; }
    bool notKept() const { return m_notKept; }
    const Result<UserSession>& result() const { return m_result; }

private:
    explicit AuthResult(Result<UserSession> result, bool notKept = false);

    Result<UserSession> m_result;
    bool m_notKept = false;
};
