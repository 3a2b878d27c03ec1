#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "core/providers/ProviderContainer.h"

class BackendStandIn;
class DatabaseService;
class LiveSyncService;
class SettingsStore;
class SupabaseClient;
struct Area;
struct Fixture;
struct Pole;
struct PoleFlood;
struct Project;

// One signed-in device of a company on the backend stand-in, composed as the application composes
// itself but with its own folder, database, preferences and backend client, so that two of them in one
// test are two installations.
class LiveDevice
{
public:
    struct Account
    {
        QString email;
        QString userName;
        QString companyId;
        QString companyUserId;
    };

    // `via`: the address the device reaches the stand-in at, when not its own (a relay between them).
    LiveDevice(const BackendStandIn& standIn, const Account& account, const QUrl& via = {});
    ~LiveDevice();

    ProviderContainer& providers() { return *m_providers; }
    std::shared_ptr<LiveSyncService> live();
    DatabaseService& database();
    SettingsStore& settings() { return *m_settings; }
    SupabaseClient& client() { return *m_client; }
    QString deviceTag();

    // Local saves as the editors make them, each with its sync entry.
    void saveProject(const Project& project);
    void saveArea(const Area& area);
    void savePole(const Pole& pole);
    void saveFixture(const Fixture& fixture);
    void deletePole(const QString& poleId);
    void saveFlood(const PoleFlood& flood);
    void deleteFlood(const QString& floodId);
    // What the sync engine does with the queue: the current local row of every entry to its cloud table,
    // then the entries go. Returns whether every write succeeded.
    bool push();

private:
    QTemporaryDir m_dir;
    std::shared_ptr<SettingsStore> m_settings;
    std::shared_ptr<DatabaseService> m_database;
    std::shared_ptr<SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_providers;
};
