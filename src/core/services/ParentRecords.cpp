#include "core/services/ParentRecords.h"

#include "core/database/DatabaseService.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/services/LiveSyncService.h"
#include "model/Area.h"
#include "model/Project.h"

void ensureParentRecords(const ParentRecordWriters& writers, const QString& projectId, const QString& areaId)
{
    if (writers.database->areaById(areaId) || !writers.liveSync) {
        return;
    }
    // Live sync may still hold the audit or area the user came from: only rows of these ids are copied,
    // or the record would hang under someone else's area.
    const std::optional<Project> project = writers.liveSync->projectSync().project();
    if (project && project->id == projectId && !writers.database->projectById(projectId)) {
        writers.projects->insertOrReplaceProjectRow(*project);
    }
    const std::optional<Area> area = writers.liveSync->areaDetailSync().area();
    if (area && area->id == areaId && area->projectId == projectId) {
        writers.areas->writeAreaRow(*area);
    }
}
