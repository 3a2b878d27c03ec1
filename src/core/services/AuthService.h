#pragma once

// The account service (authServiceProvider): the company login through the web portal, the stored
// session and credentials, the silent re-login and sign-out.
//   auto auth = ref.read(authServiceProvider);
//   auto login = auth->login(code, email, password);
//   const AuthResult result = co_await login;
// Until the composition supplies the real one, UnconfiguredAuthService stands in.

#include <QCoroTask>

#include <optional>

#include "core/services/AuthResult.h"

class AuthService
{
public:
    virtual ~AuthService() = default;

    // Never throws: every failure is a failed result. A login while another runs is refused.
    virtual QCoro::Task<AuthResult> login(QString companyCode, QString email, QString password) = 0;
    // The stored session, or none; an unreadable one is removed (signing out) and reads as none.
    // Never fails.
    virtual QCoro::Task<std::optional<UserSession>> readStoredSession() = 0;
    // Logs in again with the stored credentials; none without stored credentials.
    virtual QCoro::Task<std::optional<AuthResult>> silentRefresh() = 0;
    // Removes the stored session and credentials and ends the backend session. Never fails.
    virtual QCoro::Task<void> signOut() = 0;
    // A changed e-mail the company has confirmed for the signed-in user: the stored session takes it,
    // so that the next start still finds the settings to be this session's. The credentials of the
    // silent re-login stay as the portal last took them. Never fails.
    virtual QCoro::Task<void> rememberEmail(QString email) = 0;
    virtual bool isBusy() const = 0;
};

// The user's text for a failed login that carries no message of its own.
QString loginFailureText(AuthErrorType type);
// The kind of a portal refusal, from its text; first match wins, case ignored.
AuthErrorType classifyLoginError(const QString& message);

// A device that was never signed in: nothing stored, so nothing to refresh, and no portal to ask.
class UnconfiguredAuthService : public AuthService
{
public:
    QCoro::Task<AuthResult> login(QString companyCode, QString email, QString password) override;
    QCoro::Task<std::optional<UserSession>> readStoredSession() override;
    QCoro::Task<std::optional<AuthResult>> silentRefresh() override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> rememberEmail(QString email) override;
    bool isBusy() const override { return false; }
};
