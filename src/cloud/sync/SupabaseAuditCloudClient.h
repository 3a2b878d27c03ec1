#pragma once

#include <functional>
#include <memory>

#include "core/services/AuditCloudClient.h"

class SupabaseClient;

// The repositories' cloud tables over our backend client. The client is looked up at every call, so a
// call made before the backend client exists fails with the not-initialised error instead of crashing.
class SupabaseAuditCloudClient : public AuditCloudClient
{
public:
    // The backend client, or null when it has not been made yet.
    using ClientSource = std::function<std::shared_ptr<SupabaseClient>()>;
    // The silent re-login of the auth service; whatever it does, its outcome is read from the session.
    using SilentRefresh = std::function<QCoro::Task<>()>;

    explicit SupabaseAuditCloudClient(
        SilentRefresh silentRefresh = {}, ClientSource client = processClient());

    // The process-wide client of BackendClient.
    static ClientSource processClient();

    QCoro::Task<CloudReply> select(CloudQuery query) override;
    QCoro::Task<CloudReply> upsert(QString table, QJsonObject row, QString onConflict) override;
    QCoro::Task<CloudReply> update(QString table, QList<CloudFilter> filters, QJsonObject values) override;
    QCoro::Task<CloudReply> remove(QString table, QList<CloudFilter> filters) override;
    QCoro::Task<bool> ensureSession() override;
    bool hasSession() const override;
    QMetaObject::Connection whenSessionStarts(QObject* context, std::function<void()> then) override;

private:
    SilentRefresh m_silentRefresh;
    ClientSource m_client;
};
