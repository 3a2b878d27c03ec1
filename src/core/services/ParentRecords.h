#pragma once

// A record saved into an audit opened from the cloud may belong to an area (and audit) that this device
// has only seen through live sync: the foreign keys need those rows locally before the record is
// written. Writes the rows that live sync holds for exactly these ids, without sync entries (they came
// from the cloud). Call it inside the save's transaction, before the record's own row:
//   ensureParentRecords({database, projects.get(), areas.get(), live.get()}, projectId, areaId);

#include <QString>

class AreaRepository;
class DatabaseService;
class LiveSyncService;
class ProjectRepository;

struct ParentRecordWriters
{
    DatabaseService* database = nullptr;
    ProjectRepository* projects = nullptr;
    AreaRepository* areas = nullptr;
    const LiveSyncService* liveSync = nullptr; // none: nothing to copy from
};

// Does nothing when the area row exists. Throws what the writes throw.
void ensureParentRecords(const ParentRecordWriters& writers, const QString& projectId, const QString& areaId);
