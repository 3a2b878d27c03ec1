#pragma once

#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

#include "core/services/AuthService.h"
#include "core/settings/AccountDeployment.h"

class QNetworkAccessManager;
class QNetworkReply;
class SecureStore;

// The account service over the maker's web portal: the portal checks company code, e-mail and password
// and hands back the user, the company and optionally a backend session, which goes to the process-wide
// backend client. The session and the credentials of the silent re-login are kept only in the secure
// store; when it cannot keep them, nothing is kept and the result says so.
class PortalAuthService : public QObject, public AuthService
{
    Q_OBJECT

public:
    struct Options
    {
        QUrl portalBaseUrl;
        QUrl echoUrl;
        std::optional<ReviewAccount> reviewAccount;
        std::chrono::milliseconds echoTimeout{5000};
        std::chrono::milliseconds probeTimeout{10000};
        std::chrono::milliseconds loginTimeout{30000};
    };

    PortalAuthService(Options options, std::shared_ptr<SecureStore> store);
    ~PortalAuthService() override;

    QCoro::Task<AuthResult> login(QString companyCode, QString email, QString password) override;
    QCoro::Task<std::optional<UserSession>> readStoredSession() override;
    QCoro::Task<std::optional<AuthResult>> silentRefresh() override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> rememberEmail(QString email) override;
    bool isBusy() const override { return m_busy; }

    QUrl loginUrl() const;

    struct Credentials
    {
        QString email;
        QString password;
        QString companyCode;
    };
    QCoro::Task<std::optional<Credentials>> readCredentials();

private:
    QCoro::Task<AuthResult> portalLogin(QString companyCode, QString email, QString password);
    // Whether both entries were kept; when one of them was not, neither is left behind.
    QCoro::Task<bool> keep(UserSession session, Credentials credentials);
    static AuthResult signedOutMeanwhile();
    void probe(const QUrl& url, std::chrono::milliseconds limit, const char* failedText, const char* doneText,
        bool withBody);

    Options m_options;
    std::shared_ptr<SecureStore> m_store;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_busy = false;
    // Counts sign-outs, so that a login that was running across one can tell.
    quint64 m_signOuts = 0;
};

// The session as stored under auth_session: all eight keys, fullName null when empty.
QByteArray userSessionJson(const UserSession& session);
// None when a required key is missing or not text.
std::optional<UserSession> userSessionFromJson(const QByteArray& text);
