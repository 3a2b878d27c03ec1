#pragma once

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "core/repositories/LiveSyncLocalWriter.h"
#include "core/settings/CloudScope.h"

class AuditCloudClient;
class DatabaseService;

// What the live-sync coordinator and its handlers share: who is signed in, which audit and area are
// open, whether the screens are paused, and the local writer. Only the coordinator and the areas
// handler write it.
struct LiveSyncContext
{
    using DatabaseSource = LiveSyncLocalWriter::DatabaseSource;

    LiveSyncContext(std::shared_ptr<AuditCloudClient> cloudClient, DatabaseSource databaseSource)
        : cloud(std::move(cloudClient))
        , database(databaseSource)
        , writer(std::move(databaseSource))
    {
        writer.setOwner([this] { return LiveSyncLocalWriter::Owner{deviceTag, companyUserId}; });
    }
    // The writer asks this context who is signed in.
    LiveSyncContext(const LiveSyncContext&) = delete;
    LiveSyncContext& operator=(const LiveSyncContext&) = delete;

    std::shared_ptr<AuditCloudClient> cloud;
    DatabaseSource database;
    LiveSyncLocalWriter writer;
    std::optional<CloudScope> scope;
    std::optional<QString> deviceTag;
    std::optional<QString> companyUserId;
    std::optional<QString> projectId;
    std::optional<QString> areaId;
    bool paused = false;
    // A handler kept a change from the screens while paused: resuming publishes what the handlers hold.
    bool heldWhilePaused = false;
    // Whether a change may reach the screens now; noted for the resume when it may not.
    bool mayPublish()
    {
        heldWhilePaused = heldWhilePaused || paused;
        return !paused;
    }
    // The open audit's areas whose row messages are routed: the areas handler's last read of the cloud's
    // list, and the areas this device keeps that the list lacks.
    QSet<QString> areaIds;

    bool containsArea(const std::optional<QString>& id) const { return id && areaIds.contains(*id); }
    // Whether what was fetched for this audit and area may still be applied.
    bool stillOpen(const std::optional<QString>& forProject, const std::optional<QString>& forArea) const
    {
        return projectId == forProject && areaId == forArea;
    }
    void reset()
    {
        projectId.reset();
        areaId.reset();
        areaIds.clear();
    }
    void clearArea() { areaId.reset(); }
};
