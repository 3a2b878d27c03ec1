#pragma once

#include <optional>

#include "model/Project.h"

// A team audit, or one of this device under a live session: others see it, so its changes are pushed
// at once instead of waiting for the next sync run.
inline bool isSharedAudit(bool isCloud, const std::optional<Project>& project)
{
    return isCloud || (project && project->isCollaborationActive);
}
