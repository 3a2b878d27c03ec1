/*
 * Answers who may change an audit and builds the rows of its area list. The state's own checks
 * rest on projectCanEdit and the ownership rules, and areaRowsOf puts their result on each row.
 */
#include "core/records/ProjectDetailState.h"

#include "core/records/AuditOwnership.h"

ProjectDetailState ProjectDetailState::copyWith(Changes changes) const
{
    ProjectDetailState next = *this;
    if (changes.project)
        next.project = std::move(changes.project);
    if (changes.areas)
        next.areas = std::move(*changes.areas);
    if (changes.fixtureCounts)
        next.fixtureCounts = std::move(*changes.fixtureCounts);
    if (changes.poleCounts)
        next.poleCounts = std::move(*changes.poleCounts);
    if (changes.isLoading)
        next.isLoading = *changes.isLoading;
    return next;
}

bool ProjectDetailState::isOwner() const
{
    if (!project || !deviceTag)
        return false;
    return AuditOwnership::isCreatedBy(*project, deviceTag, companyUserId);
}

// Without a project there is nothing to refuse, so a team audit not yet loaded is not read-only by
// this state.
bool ProjectDetailState::canEditProject() const
{
    return !project || projectCanEdit(*project, deviceTag, companyUserId);
}

bool ProjectDetailState::isReadOnly() const
{
    return isCloud && !isOwner() && !canEditProject();
}

bool ProjectDetailState::changedAfterCompletion() const
{
    // Strictly later: an update stamped at the very moment of completion does not count as a
    // change.
    return project && project->status == AuditStatus::completed && project->completedAt
        && project->updatedAt > *project->completedAt;
}

bool projectCanEdit(const Project& project, const std::optional<QString>& deviceTag,
    const std::optional<QString>& companyUserId)
{
    if (!deviceTag || AuditOwnership::isOwnerOfCloudAudit(project, *deviceTag, companyUserId))
        return true;
    // Anyone but the owner needs both flags: a live session alone does not open the audit, nor
    // does team editing without one.
    if (!project.allowTeamEditing)
        return false;
    return project.isCollaborationActive;
}

QList<AreaRow> areaRowsOf(const ProjectDetailState& state)
{
    QList<AreaRow> rows;
    rows.reserve(state.areas.size());
    // Worked out once, since the answer depends on the audit and not on the area. An area without
    // an entry in a count map shows 0.
    const bool readOnly = state.isReadOnly();
    for (const Area& area : state.areas)
        rows.append(AreaRow{
            area, state.fixtureCounts.value(area.id, 0), state.poleCounts.value(area.id, 0), readOnly});
    return rows;
}
