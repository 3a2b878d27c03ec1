#pragma once

// What the home screen's sync indicator says: only what the engine has seen. "Synced" needs a run that
// reached the cloud and nothing waiting since; a device that never reached a backend, is offline or
// holds waiting entries says so.
//   auto* sync = new SyncIndicatorController(SyncIndicatorController::depsFrom(providers()), this);
//   connect(sync, &SyncIndicatorController::changed, this, [this, sync] { show(sync->shown()); });
//   sync->setSettings(settingsState.settings);   // with every settings state the screen gets

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "model/SessionEnums.h"

class ConnectivityMonitor;
class ProviderContainer;
class CurrentCompany;
struct UserSettings;
class SyncEngine;
enum class ConnectivityResult;

class SyncIndicatorController : public QObject
{
    Q_OBJECT

public:
    struct Deps
    {
        // The number of sync_queue rows; throws when the queue cannot be read.
        std::function<int()> pendingCount;
        std::shared_ptr<SyncEngine> engine;
        // None: counted as online.
        std::shared_ptr<ConnectivityMonitor> connectivity;
        // Whether a company is signed in: the indicator counts nothing without one.
        const CurrentCompany* company = nullptr;
    };

    enum class Shown { synced, complete, syncing, failed, offline, waiting, neverSynced };
    Q_ENUM(Shown)

    struct Facts
    {
        SyncStatus status = SyncStatus::idle;
        int pendingCount = 0;
        bool everSynced = false;
        bool online = true;

        bool operator==(const Facts&) const = default;
    };

    // The queue is asked for only when counted, so a screen without a database still opens.
    static Deps depsFrom(ProviderContainer& providers);
    static Shown shownFor(const Facts& facts);

    explicit SyncIndicatorController(Deps deps, QObject* parent = nullptr);

    Shown shown() const { return shownFor(m_facts); }
    const Facts& facts() const { return m_facts; }
    // Counts the waiting entries again: the screen calls it when the local audits changed.
    void recount();
    // The settings as the screen has them (whether a run ever reached the cloud); the company is asked then
    // whether one is signed in.
    void setSettings(const std::optional<UserSettings>& settings);

Q_SIGNALS:
    void changed();

private:
    void update(const Facts& facts);
    void takeConnectivity(const QList<ConnectivityResult>& results);

    Deps m_deps;
    Facts m_facts;
    bool m_configured = false;
};
