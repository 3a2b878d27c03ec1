#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <memory>

#include "cloud/backend/BackendConfig.h"
#include "cloud/backend/BackendResult.h"
#include "cloud/backend/HttpAnswer.h"
#include "cloud/backend/SupabaseClientOptions.h"
#include "cloud/backend/TableQuery.h"

class AuthClient;
class QNetworkAccessManager;
class RealtimeClient;
class StorageClient;

// Our client of the backend: table reads and writes, auth sessions, storage and realtime channels.
// Every call carries the public key and the signed-in user's token (the public key when signed out).
class SupabaseClient : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct HttpCall
    {
        QByteArray verb;
        QUrl url;
        QByteArray body;
        Headers headers;
        bool hasBody = false;
    };

    // Fails when the address is not one that may be used (see isAllowedBackendUrl) or the key is empty.
    static BackendResult<std::shared_ptr<SupabaseClient>> create(
        const BackendConfig& config, SupabaseClientOptions options = {});
    ~SupabaseClient() override;

    QUrl baseUrl() const { return m_baseUrl; }
    const QString& anonKey() const { return m_anonKey; }
    const SupabaseClientOptions& options() const { return m_options; }
    QNetworkAccessManager* network() const { return m_network.get(); }

    // A query on one table; an invalid name gives a query whose every call fails without a request.
    TableQuery table(const QString& name);
    AuthClient& auth() const { return *m_auth; }
    StorageClient& storage() const { return *m_storage; }
    RealtimeClient& realtime() const { return *m_realtime; }

    QUrl serviceUrl(const QString& servicePath) const;

    // Sends with the key headers and the current bearer; a session close to expiry is refreshed first,
    // and a call refused for an expired token is refreshed and sent once more.
    QCoro::Task<HttpAnswer> sendAuthorized(HttpCall call);
    // Sends exactly as given plus the key header and `bearer`.
    QCoro::Task<HttpAnswer> sendRaw(HttpCall call, const QString& bearer);

private:
    SupabaseClient(const QUrl& baseUrl, const QString& anonKey, SupabaseClientOptions options);

    QUrl m_baseUrl;
    QString m_anonKey;
    SupabaseClientOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<StorageClient> m_storage;
    std::unique_ptr<RealtimeClient> m_realtime;
};
