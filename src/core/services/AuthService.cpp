/*
 * Translates between login failures and text in both directions: classifyLoginError() derives a
 * type from a refusal's wording, and loginFailureText() gives the sentence to show for a type.
 */
#include "core/services/AuthService.h"

QString loginFailureText(AuthErrorType type)
{
    switch (type) {
    case AuthErrorType::invalidCredentials:
        return QStringLiteral("Invalid email, password, or company code.");
    case AuthErrorType::accountPendingConfirmation:
        return QStringLiteral("Your account is pending confirmation. Please check your email.");
    case AuthErrorType::passwordNotSet:
        return QStringLiteral("Password not set. Please use the web portal to set your password.");
    case AuthErrorType::accountDeactivated:
        return QStringLiteral("Your account has been deactivated. Please contact your administrator.");
    case AuthErrorType::networkError:
        return QStringLiteral("Unable to connect. Please check your internet connection.");
    // Leaves the switch for the general text below, which also serves a value outside the enum.
    case AuthErrorType::unknown:
        break;
    }
    return QStringLiteral("An unexpected error occurred. Please try again.");
}

// The phrases must be lower case, because they are searched for in the lowered message. Text that
// matches none, including an empty message, gives unknown; networkError is never returned.
AuthErrorType classifyLoginError(const QString& message)
{
    const QString text = message.toLower();
    auto has = [&text](std::initializer_list<const char*> phrases) {
        for (const char* phrase : phrases) {
            if (text.contains(QLatin1String(phrase))) {
                return true;
            }
        }
        return false;
    };
    // The specific phrases come before the broad ones: "Invalid login: email not confirmed" also
    // contains "invalid", yet is classed as accountPendingConfirmation.
    if (has({"pending confirmation", "not confirmed"})) {
        return AuthErrorType::accountPendingConfirmation;
    }
    if (has({"password not set", "no password"})) {
        return AuthErrorType::passwordNotSet;
    }
    if (has({"deactivated", "disabled"})) {
        return AuthErrorType::accountDeactivated;
    }
    if (has({"invalid", "incorrect", "not found"})) {
        return AuthErrorType::invalidCredentials;
    }
    return AuthErrorType::unknown;
}
