/*
 * Builds login outcomes and reads them back, with a Result holding either the session or the
 * Error. Failures go through the four-argument failed(), which writes the type's name as the error
 * code, and errorType() turns that code back into the type.
 */
#include "core/services/AuthResult.h"

AuthResult::AuthResult()
    : AuthResult(AuthResult::failed(AuthErrorType::unknown, {}, Error::Kind::Usage))
{ }

AuthResult::AuthResult(Result<UserSession> result, bool notKept)
    : m_result(std::move(result))
    , m_notKept(notKept)
{ }

AuthResult AuthResult::succeeded(UserSession session)
{
    return AuthResult(Result<UserSession>(std::move(session)));
}

AuthResult AuthResult::succeededNotKept(UserSession session)
{
    return AuthResult(Result<UserSession>(std::move(session)), true);
}

// Only networkError gets kind Network; another type, even unknown, becomes kind Auth.
AuthResult AuthResult::failed(AuthErrorType type, QString message)
{
    return failed(type, std::move(message),
        type == AuthErrorType::networkError ? Error::Kind::Network : Error::Kind::Auth);
}

AuthResult AuthResult::failed(AuthErrorType type, QString message, Error::Kind kind, int httpStatus)
{
    Error error{enumName(type), std::move(message), {}};
    error.kind = kind;
    error.httpStatus = httpStatus;
    return AuthResult(Result<UserSession>(std::move(error)));
}

std::optional<UserSession> AuthResult::user() const
{
    return m_result ? std::optional<UserSession>(*m_result) : std::nullopt;
}

// The code is compared with the name of each enum value, so renaming goes unnoticed as long as
// both directions use enumName.
std::optional<AuthErrorType> AuthResult::errorType() const
{
    if (m_result)
        return std::nullopt;
    for (const AuthErrorType type : enumValues<AuthErrorType>()) {
        if (enumName(type) == m_result.error().code)
            return type;
    }
    return AuthErrorType::unknown;
}
