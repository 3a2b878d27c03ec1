#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "core/settings/UserSettings.h"
#include "model/SessionEnums.h"

class AccountConnection;
class CurrentCompany;
class SettingsStore;

// The settings screen's state and rules apart from its widgets: the e-mail, the login form and its
// error, the connection, and the flows behind Login, the e-mail check and Disconnect. The flows
// themselves run in the AccountConnection, which outlives the screen; this controller only takes
// their results while it exists. changed() asks the screen to show the state again. The queue count and
// the sync status of the page are the sync status section's own state, not kept here.
class SettingsScreenController : public QObject
{
    Q_OBJECT

public:
    struct Deps
    {
        SettingsStore* store = nullptr;
        const CurrentCompany* company = nullptr;
        std::shared_ptr<AccountConnection> connection;
    };

    enum class LoginResult {
        refused, // a form check or the portal said no: the error card says why
        connected, // the company card now shows the connection
        demo, // the review login: the screen says so and closes
        askToClearWork, // a review login would clear unsynced work: ask, then loginClearingWork()
        // a real login would remove audits made or changed in demo mode: ask, then loginClearingWork()
        askToRemoveDemoWork,
    };

    enum class EmailResult { nothing, saved, notAuthorized, failed };

    explicit SettingsScreenController(Deps deps, QObject* parent = nullptr);

    // Takes over the stored settings.
    void refresh();

    const std::optional<UserSettings>& settings() const { return m_settings; }
    bool isConnected() const { return m_settings && m_settings->isConnected; }
    // The signed-in company's name; none signed out.
    std::optional<QString> companyName() const;
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<AuthErrorType>& errorType() const { return m_errorType; }
    const QString& userNameText() const { return m_userName; }
    const QString& companyCode() const { return m_companyCode; }
    const QString& email() const { return m_email; }
    const QString& password() const { return m_password; }
    bool obscurePassword() const { return m_obscurePassword; }
    bool hasSavedEmail() const { return m_hasSavedEmail; }
    bool isEditingEmail() const { return m_editingEmail; }
    const std::optional<QString>& savedEmail() const { return m_savedEmail; }
    // Said once after a login whose session the secure store could not keep.
    const std::optional<QString>& notice() const { return m_notice; }

    bool isFormComplete() const;
    // The read-only e-mail row instead of the field.
    bool showsEmailRow() const;
    // The demo company's e-mail is the review account's, and checking another would ask the cloud.
    bool canEditEmail() const;
    bool showsRequiredBadge() const;
    // "2 projects accessible", "1 project accessible".
    QString accessCountText() const;

    void setCompanyCode(const QString& text);
    void setEmail(const QString& text);
    void setPassword(const QString& text);
    void toggleObscurePassword();
    void startEditEmail();
    void cancelEditEmail();

    QCoro::Task<LoginResult> login();
    // The review login after the user agreed to clear the unsynced work.
    QCoro::Task<LoginResult> loginClearingWork();
    QCoro::Task<EmailResult> saveEmail();
    QCoro::Task<void> disconnect();

Q_SIGNALS:
    void changed();
    // The changed e-mail is not the signed-in company user's: the device disconnects next.
    void emailRefused();

private:
    QCoro::Task<LoginResult> runLogin(bool mayClearWork);
    void setError(std::optional<QString> message, std::optional<AuthErrorType> type);

    Deps m_deps;
    std::optional<UserSettings> m_settings;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_errorMessage;
    std::optional<AuthErrorType> m_errorType;
    QString m_userName;
    QString m_companyCode;
    QString m_email;
    QString m_password;
    bool m_obscurePassword = true;
    bool m_hasSavedEmail = false;
    bool m_editingEmail = false;
    std::optional<QString> m_savedEmail;
    std::optional<QString> m_notice;
};
