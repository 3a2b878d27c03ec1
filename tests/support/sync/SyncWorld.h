#pragma once

#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <memory>

#include "cloud/sync/CloudSyncEngine.h"
#include "core/services/ConnectivityMonitor.h"
#include "support/AuditFixture.h"
#include "support/BackendStandIn.h"

class SupabaseAuditCloudClient;
class SupabaseClient;

// Connectivity that a test switches; every switch is reported as a change.
class SwitchedConnectivity : public ConnectivityMonitor
{
public:
    QCoro::Task<QList<ConnectivityResult>> checkConnectivity() override;
    void setOnline(bool online);
    bool online = true;
};

// One device signed in to the stand-in as Dana: the audit fixture's database file and settings, our
// backend client with a short time-out, the real cloud client and the real engine.
class SyncWorld
{
public:
    SyncWorld();
    // requestTimeout: how long our client waits for an answer that does not come.
    explicit SyncWorld(CloudSyncEngine::Options options,
        std::chrono::milliseconds requestTimeout = std::chrono::milliseconds(10000));
    ~SyncWorld();

    static CloudSyncEngine::Options fastOptions();

    // One run, waited for.
    bool sync();
    // The fixture's audit plus two floods on its pole: every audit table holds something.
    void seedWholeAudit();
    struct RowDifference
    {
        QString table;
        QString id;
        QString column; // empty when the whole row is missing on one side
        QString what;
    };
    // Where the stand-in's rows and the local rows differ, one a column, a missing row or a row in the
    // cloud only. Empty when every local record is in the cloud as it is here, and nothing else is.
    QList<RowDifference> rowDifferences();
    // The same as lines of text, "table id: what".
    QStringList differences();
    // What an audit table should hold after a complete push: the local records as cloud rows (with the
    // storage paths of uploaded photos), by id.
    QHash<QString, QJsonObject> expectedRows(const QString& table);
    // What the stand-in holds, by id, with only the columns of the expected rows, without synced_at.
    QHash<QString, QJsonObject> cloudRows(const QString& table);
    // The bodies of the writes that reached a table, in order.
    QList<QJsonObject> sentRows(const QString& table) const;

    static const QStringList& auditTables();

    BackendStandIn standIn;
    AuditFixture local;
    QString companyId;
    std::shared_ptr<SupabaseClient> client;
    std::shared_ptr<SupabaseAuditCloudClient> cloud;
    std::shared_ptr<SwitchedConnectivity> network = std::make_shared<SwitchedConnectivity>();
    // How often the cloud client signed in again because it found no session.
    std::shared_ptr<int> silentLogins = std::make_shared<int>(0);
    std::unique_ptr<CloudSyncEngine> engine;
};
