#pragma once

// What the settings screen's "SYNC STATUS" section shows, and its "Sync Now". Made by the screen that
// shows the section and dropped with it:
//   auto* state = new SyncStatusSectionController(SyncStatusSectionController::depsFrom(providers()), this);
//   connect(state, &SyncStatusSectionController::errorMessageChanged, this, &MyScreen::showErrorCard);
// It follows the engine's published status and failures by itself; reload() reads the settings and the
// queue again.

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

#include "core/services/SyncError.h"
#include "model/SessionEnums.h"

class ConnectivityMonitor;
class PhotoPass;
class ProviderContainer;
class SettingsStore;
class SyncController;
class SyncEngine;

class SyncStatusSectionController : public QObject
{
    Q_OBJECT

public:
    struct Deps
    {
        std::shared_ptr<SyncController> sync;
        std::shared_ptr<SyncEngine> engine;
        // None: counted as online, as the application does without a monitor.
        std::shared_ptr<ConnectivityMonitor> connectivity;
        SettingsStore* settings = nullptr;
        std::shared_ptr<PhotoPass> photos;
    };

    struct Options
    {
        // After the run and the photo pass, so that what they wrote is read back.
        std::chrono::milliseconds settle{500};
        std::chrono::milliseconds justSyncedFor{2000};
    };

    enum class Button { syncNow, syncing, synced };

    // The composition's sync controller, engine, connectivity, settings store and photo pass.
    static Deps depsFrom(ProviderContainer& providers);

    explicit SyncStatusSectionController(Deps deps, QObject* parent = nullptr);
    SyncStatusSectionController(Deps deps, Options options, QObject* parent = nullptr);

    // Reads the settings, the pending count, the engine's status and its failures again.
    void reload();

    const std::optional<QDateTime>& lastSyncAt() const { return m_lastSyncAt; }
    int pendingCount() const { return m_pendingCount; }
    SyncStatus status() const { return m_status; }
    bool isSyncing() const { return m_syncing; }
    bool justSynced() const { return m_justSynced; }
    Button button() const;
    const QList<SyncError>& errors() const { return m_errors; }
    bool showsErrorCard() const { return m_status == SyncStatus::error && !m_errors.isEmpty(); }
    // "No internet connection" after a Sync Now made offline; for the screen's own error card.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void clearErrorMessage();

    // Empties the engine's list; the status stays, so the card stays away until a run fails again.
    void clearErrors();
    // Does nothing while one is running, including its first connectivity check.
    QCoro::Task<void> syncNow();

    // The texts of the section.
    static QString lastSyncText(const std::optional<QDateTime>& at);
    static QString statusText(SyncStatus status);
    static QString errorTitle(int count);
    // The table, with the first 8 characters of the record id; empty without a table.
    static QString errorSource(const SyncError& error);
    // Empty unless more than three errors are listed.
    static QString moreErrorsText(int count);
    static QString detailsTime(const QDateTime& at);

Q_SIGNALS:
    void changed();
    void errorMessageChanged(const std::optional<QString>& message);

private:
    // The pending count and the time of the last sync.
    void readQueue();
    void takeStatus(SyncStatus status);
    void takeErrors();
    void setErrorMessage(std::optional<QString> message);

    Deps m_deps;
    Options m_options;
    std::optional<QDateTime> m_lastSyncAt;
    int m_pendingCount = 0;
    SyncStatus m_status = SyncStatus::idle;
    QList<SyncError> m_errors;
    std::optional<QString> m_errorMessage;
    bool m_pressed = false;
    bool m_syncing = false;
    bool m_justSynced = false;
    QTimer m_justSyncedTimer;
};
