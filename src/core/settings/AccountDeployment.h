#pragma once

// What a deployment decides about accounts: where the web portal is, the address the login's first
// reachability probe asks, the start of every demo company's id, and the one review account. None of
// these has a value in the program; they come from "accounts.json" in the user's configuration folder,
// and the two addresses also from the environment (VORDA_PORTAL_BASE_URL, VORDA_ECHO_URL).

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

struct UserSession;

// The account that signs a device in to the local demo company without asking the portal.
struct ReviewAccount
{
    QString email; // kept trimmed and in small letters
    QString password; // exactly as it must be typed
    QString companyCode; // kept trimmed and in capitals
    QString userId;
    QString displayName;
    QString companyId; // begins with the deployment's demo company prefix

    // True only when all three typed values match; the password is compared in constant time.
    bool matches(const QString& companyCode, const QString& email, const QString& password) const;
    UserSession session() const;
};

struct AccountDeployment
{
    QUrl portalBaseUrl;
    QUrl echoUrl;
    std::optional<QString> demoCompanyPrefix;
    std::optional<ReviewAccount> reviewAccount;

    // "portalBaseUrl", "echoUrl", "demoCompanyPrefix" and "reviewAccount" (an object with "email",
    // "password", "companyCode", "userId", "displayName", "companyId"). A review account that lacks a
    // value, or whose company id does not begin with the demo prefix, is left out.
    static AccountDeployment fromJson(const QJsonObject& object);
    static AccountDeployment fromEnvironment(AccountDeployment base);
    static AccountDeployment load();
    static QString defaultPath();

    bool isReviewLogin(const QString& companyCode, const QString& email, const QString& password) const;
};
