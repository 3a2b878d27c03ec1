/*
 * Runs the application's services as one signed-in device of a test company, with settings and
 * database of its own under one directory. The constructor signs in, stores the company settings
 * and then builds the provider container from the real composition. Saves and deletes go through
 * the repositories, as the application's do, and push() sends what waits in the sync queue to the
 * backend and clears what was accepted.
 */
#include "support/LiveDevice.h"

#include <QCoroTask>

#include "app/AppComposition.h"
#include "cloud/backend/AuthClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/database/DatabaseService.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/repositories/PoleRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/SyncQueue.h"
#include "core/services/CoreProviders.h"
#include "core/services/LiveSyncService.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/SettingsStore.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"
#include "support/BackendStandIn.h"
#include "support/BackendTestClient.h"

namespace {

std::shared_ptr<SupabaseClient> clientFor(const BackendStandIn& standIn, const QUrl& via)
{
    if (via.isEmpty())
        return makeStandInClient(standIn);
    auto created
        = SupabaseClient::create(BackendConfig{via.toString(), standIn.anonKey()}, fastBackendOptions());
    return created ? std::move(created).value() : nullptr;
}

} // namespace

// The settings and database paths come from m_dir, so it has to be declared ahead of both members.
LiveDevice::LiveDevice(const BackendStandIn& standIn, const Account& account, const QUrl& via)
    : m_settings(std::make_shared<SettingsStore>(
        std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat)))
    , m_database(std::make_shared<DatabaseService>(DatabaseService::Options{
          m_dir.filePath(QStringLiteral("databases")), m_dir.filePath(QStringLiteral("legacy"))}))
    , m_client(clientFor(standIn, via))
{
    // Waits in a nested event loop until the sign-in has answered, so the container is built after
    // it.
    QCoro::waitFor(m_client->auth().signInWithPassword(account.email, QStringLiteral("pw")));
    // Changes the loaded settings instead of starting from blank ones, so fields not named here
    // keep their values. Saved before the container exists, so its services find the company
    // already connected.
    AppSettings s = m_settings->load();
    s.companyCode = QStringLiteral("ACME");
    s.companyId = account.companyId;
    s.companySchema = QStringLiteral("acme");
    s.companyName = QStringLiteral("Acme Lighting");
    s.userName = account.userName;
    s.userEmail = account.email;
    s.companyUserId = account.companyUserId;
    s.isConnected = true;
    m_settings->save(s);
    // The lambda holds its own shared pointer instead of `this`, so the client lives as long as
    // the composition can ask for it.
    std::shared_ptr<SupabaseClient> client = m_client;
    m_providers = std::make_unique<ProviderContainer>(
        applicationOverrides(CompositionParts{m_settings, m_database, [client] { return client; }}));
}

LiveDevice::~LiveDevice()
{
    // The container's services hold the client's channels: they go first.
    m_providers.reset();
}

std::shared_ptr<LiveSyncService> LiveDevice::live()
{
    return m_providers->read(liveSyncProvider);
}

DatabaseService& LiveDevice::database()
{
    return *m_database;
}

QString LiveDevice::deviceTag()
{
    return m_settings->load().deviceTag();
}

void LiveDevice::saveProject(const Project& project)
{
    auto projects = m_providers->read(projectRepositoryProvider);
    // The local database decides between create and update, so a test uses one call for both: the
    // first save of an id creates the project, a second one updates it.
    if (m_database->projectById(project.id))
        projects->updateProject(project);
    else
        projects->createProject(project);
}

void LiveDevice::saveArea(const Area& area)
{
    m_providers->read(areaRepositoryProvider)->saveArea(area);
}

void LiveDevice::savePole(const Pole& pole)
{
    auto poles = m_providers->read(poleRepositoryProvider);
    // Chosen by the stored id, as for projects; fixtures and floods below do the same.
    if (m_database->poleById(pole.id))
        poles->updatePole(pole);
    else
        poles->insertPole(pole);
}

void LiveDevice::saveFixture(const Fixture& fixture)
{
    auto fixtures = m_providers->read(fixtureRepositoryProvider);
    if (m_database->fixtureById(fixture.id))
        fixtures->updateFixture(fixture);
    else
        fixtures->insertFixture(fixture);
}

void LiveDevice::deletePole(const QString& poleId)
{
    m_providers->read(poleRepositoryProvider)->deletePole(poleId);
}

void LiveDevice::saveFlood(const PoleFlood& flood)
{
    auto floods = m_providers->read(poleFloodRepositoryProvider);
    if (m_database->poleFloodById(flood.id))
        floods->updateFlood(flood);
    else
        floods->insertFlood(flood);
}

void LiveDevice::deleteFlood(const QString& floodId)
{
    m_providers->read(poleFloodRepositoryProvider)->deleteFlood(floodId);
}

// Sends each pending entry in turn, blocking until it is answered. An entry only names a record,
// and the row is read from the database now, so two queued updates of one pole both send its
// latest state. True means no request failed, which includes an empty queue.
bool LiveDevice::push()
{
    auto queue = m_providers->read(syncQueueProvider);
    const QString tag = deviceTag();
    const AppSettings settings = m_settings->load();
    bool allPushed = true;
    for (const SyncQueueEntry& entry : queue->pending()) {
        // Stays empty when the record is no longer found locally or its table has no branch below.
        // Unless the entry is a delete, nothing is then sent, the status remains a success and the
        // entry leaves the queue.
        QJsonObject row;
        if (entry.tableName == QLatin1String("projects")) {
            // Projects also carry the user's name and company user id; the other tables need only
            // the device tag.
            if (auto project = m_database->projectById(entry.recordId))
                row = project->toCloudRow(tag, settings.userName.value_or(QString()), settings.companyUserId);
        } else if (entry.tableName == QLatin1String("areas")) {
            if (auto area = m_database->areaById(entry.recordId))
                row = area->toCloudRow(tag);
        } else if (entry.tableName == QLatin1String("poles")) {
            if (auto pole = m_database->poleById(entry.recordId))
                row = pole->toCloudRow(tag);
        } else if (entry.tableName == QLatin1String("pole_floods")) {
            if (auto flood = m_database->poleFloodById(entry.recordId))
                row = flood->toCloudRow(tag);
        } else if (entry.tableName == QLatin1String("fixtures")) {
            if (auto fixture = m_database->fixtureById(entry.recordId))
                row = fixture->toCloudRow(tag);
        }
        // The prefix repeats the company schema set in the constructor: an entry for "poles" goes
        // to "acme_poles".
        const QString table = QStringLiteral("acme_") + entry.tableName;
        BackendStatus status = BackendStatus::success();
        // A delete needs only the record's id, so it works after the local row is gone.
        if (entry.operation == QLatin1String("delete"))
            status = QCoro::waitFor(m_client->table(table).eq(QStringLiteral("id"), entry.recordId).remove());
        else if (!row.isEmpty())
            status = QCoro::waitFor(m_client->table(table).upsert(row));
        // A failed entry stays queued for the next push, and the loop still tries those after it.
        // Removal goes by the entry's id, not the record's, so other entries for the same record
        // are left to their own turn.
        if (status.ok())
            queue->remove(entry.id);
        else
            allPushed = false;
    }
    return allPushed;
}
