#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/services/ConnectivityMonitor.h"
#include "core/services/SyncEngine.h"

class AuditCloudClient;
struct AppSettings;
class CurrentCompany;
class SettingsStore;
class SyncQueue;
struct CloudScope;
struct SyncQueueEntry;

// Pushes the sync queue to the company's cloud tables, then runs the photo pass. Runs come from the
// periodic timer while online, the return of the network, and requests; one runs at a time, and a request
// made during a run is kept and answered by one more run right after it (a tick of the timer is not). An
// entry leaves the queue only when its change reached the cloud, its record is gone locally, or it lies
// outside a limited user's audits. An entry of another owner's audit goes only while the cloud row holds a
// session open to the team; outside one it stays queued, with its refusal among the errors, until the owner
// opens the next session.
class CloudSyncEngine : public SyncEngine
{
    Q_OBJECT

public:
    struct Options
    {
        std::chrono::milliseconds periodicInterval{30000};
        // Offline reports this soon after start are ignored: the platform's first answers are unreliable.
        std::chrono::milliseconds startupGrace{2000};
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        // The photo pass; throws on a failure of the pass as a whole. None: no photos to sync.
        std::function<QCoro::Task<int>()> photoPass;
    };

    // The company pushed to is the one the holder names when a run begins; the settings give the rest.
    CloudSyncEngine(std::shared_ptr<SyncQueue> queue, SettingsStore* settings, CurrentCompany* company,
        std::shared_ptr<AuditCloudClient> cloud, std::shared_ptr<ConnectivityMonitor> connectivity);
    CloudSyncEngine(std::shared_ptr<SyncQueue> queue, SettingsStore* settings, CurrentCompany* company,
        std::shared_ptr<AuditCloudClient> cloud, std::shared_ptr<ConnectivityMonitor> connectivity,
        Options options);
    ~CloudSyncEngine() override;

    void start() override;
    QCoro::Task<bool> syncNow() override;
    SyncStatus status() const override { return m_status; }
    QList<SyncError> errors() const override { return m_errors; }
    void clearErrors() override;

    // Ends the engine for good: no timers, no runs, no status changes.
    void dispose();
    bool isTimerRunning() const { return m_periodic.isActive(); }

    static constexpr int kBatchSize = 50;
    static constexpr int kMaxErrors = 10;
    // How long entries that reached the cloud may wait for the commit that takes them out of the queue.
    static constexpr qint64 kRemovalIntervalMs = 500;

Q_SIGNALS:
    void runFinished(bool complete);

private:
    void onConnectivityChanged(const QList<ConnectivityResult>& results);
    QCoro::Task<> onTimerTick();
    QCoro::Task<> runAfterReconnect();
    QCoro::Task<bool> isOnline();
    QCoro::Task<bool> runOnce();
    QCoro::Task<std::optional<Error>> pushEntry(SyncQueueEntry entry, CloudScope scope, AppSettings settings);
    // Sends the columns of the record's cloud row that changed here since its sync base, leaving the
    // ones another device changed meanwhile; the whole row without a base or a cloud row. Another
    // device's columns then come into the local record, and a column both changed keeps the cloud's
    // value with a notice.
    QCoro::Task<std::optional<Error>> pushChanges(SyncQueueEntry entry, CloudScope scope, QJsonObject row);
    std::optional<QString> resolveProjectId(const SyncQueueEntry& entry);
    // The refusal for an entry of another owner's audit while the cloud row has no open session
    // that lets the team edit; none for the entries to push. Remembered per audit for the run; throws
    // when the cloud row cannot be read.
    QCoro::Task<std::optional<Error>> sessionRefusal(SyncQueueEntry entry, CloudScope scope,
        AppSettings settings, QHash<QString, std::optional<Error>>& sessions);
    // A limited user's entry whose audit is known and is neither allowed nor the user's own.
    bool isOutsideAllowed(
        const SyncQueueEntry& entry, const QSet<QString>& allowed, const AppSettings& settings);
    // A limited user's allowed audits do not yet name the audits the user has just made here.
    bool isOwnAudit(const QString& projectId, const AppSettings& settings);
    QCoro::Task<> syncPhotos();
    void startPeriodicTimer();
    void setStatus(SyncStatus status);
    void addError(const QString& message, const Error& cause, const std::optional<QString>& tableName = {},
        const std::optional<QString>& recordId = {});
    // Saves lastSyncAt on the settings as they are now: a login or a validation may have saved since the
    // run began.
    void saveLastSyncAt();

    std::shared_ptr<SyncQueue> m_queue;
    QPointer<SettingsStore> m_settings;
    QPointer<CurrentCompany> m_company;
    std::shared_ptr<AuditCloudClient> m_cloud;
    std::shared_ptr<ConnectivityMonitor> m_connectivity;
    Options m_options;

    SyncStatus m_status = SyncStatus::idle;
    QList<SyncError> m_errors;
    bool m_running = false;
    bool m_rerunRequested = false;
    int m_runsStarted = 0;
    int m_runsFinished = 0;
    bool m_lastRunComplete = false;
    bool m_disposed = false;
    bool m_startupGrace = true;
    bool m_started = false;
    // Rows of the run that reached the cloud and wait for the commit that makes them their records' bases.
    struct ReachedRow
    {
        QString table;
        QString recordId;
        QJsonObject row;
    };
    QList<ReachedRow> m_reachedCloud;
    QTimer m_periodic;
    QTimer m_grace;
};
