#pragma once

// What turns a portal login into this device's company connection, and back (accountConnectionProvider).
// The settings screen and the demo start both go through it:
//   auto connection = ref.read(accountConnectionProvider);
//   auto login = connection->login(code, email, password);
//   const AccountConnection::LoginOutcome outcome = co_await login;
// It lives as long as the container, so a flow started from a screen finishes when the screen closes.

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/providers/Provider.h"
#include "core/services/AuthResult.h"
#include "model/AccessType.h"
#include "model/SessionEnums.h"

class ProviderContainer;

class AccountConnection : public QObject
{
    Q_OBJECT

public:
    struct LoginOutcome
    {
        // unsyncedWork: a review login that would clear work the cloud has not received; nothing was done.
        // demoWork: a real login that would remove audits the user made or changed in demo mode (they
        // must never reach a real company); nothing was done.
        enum class Kind { failed, connected, demo, unsyncedWork, demoWork };
        Kind kind = Kind::failed;
        // The login's own answer. Failed: the Error that stopped it, coded with its AuthErrorType's name,
        // its message the text the user reads. Connected: the session, notKept() when the secure store
        // could not keep it. Demo: the demo company's session. The two kinds that asked first sent
        // nothing and hold the empty answer.
        AuthResult auth;
    };

    enum class EmailCheck { saved, notAuthorized, failed };

    // Unsynced work that a review login would clear with the local audit tables.
    struct PendingWork
    {
        int syncEntries = 0;
        int photos = 0;
        bool any() const { return syncEntries > 0 || photos > 0; }
        // Audits made or changed in demo mode that the next real login would remove.
        int demoAudits = 0;
    };

    explicit AccountConnection(ProviderContainer& container);

    bool isBusy() const { return m_busy; }
    bool isReviewLogin(const QString& companyCode, const QString& email, const QString& password) const;
    PendingWork pendingWork() const;

    // The portal (or review) login, then the stored connection, presence scope, access subscription, device
    // session, company validation and a sync run. A refused login is a failed outcome; a failure after
    // the portal said yes throws, and what was saved before it stays saved. A login while one runs is
    // refused. A review login replaces the local audits with the demo ones; while the sync or photo queue
    // holds entries it does so only when the user agreed (mayClearUnsyncedWork).
    QCoro::Task<LoginOutcome> login(
        QString companyCode, QString email, QString password, bool mayClearUnsyncedWork = false);
    // Stops company validation, presence and the company's and user's channels, removes the device
    // session, signs out and keeps only the device id and user name. Leaving demo mode keeps the demo
    // audits but drops what the queues hold; the next real login removes the demo audits before the
    // device names its company, so that none of them reaches it. Never throws.
    QCoro::Task<void> disconnect();
    // A changed e-mail of a connected device: it must belong to the signed-in active user of the company.
    // notAuthorized has already disconnected; `refused` runs just before that disconnect, so that the
    // user is told why before the connection goes.
    QCoro::Task<EmailCheck> checkEmail(QString email, std::function<void()> refused = {});

private:
    QCoro::Task<LoginOutcome> connect(QString companyCode, QString email, QString password, bool mayClear);
    QStringList demoWork() const;

    ProviderContainer& m_container;
    bool m_busy = false;
};

extern const Provider<std::shared_ptr<AccountConnection>> accountConnectionProvider;
