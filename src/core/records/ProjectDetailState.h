#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "core/records/CloudRead.h"
#include "model/Area.h"
#include "model/Project.h"

// What the audit screen shows: the audit, its areas and, per area, the total quantity of its fixtures
// and poles. Replaced whole; the copy can change the first five fields but never clear the project.
struct ProjectDetailState
{
    std::optional<Project> project;
    QList<Area> areas;
    QHash<QString, qint64> fixtureCounts;
    QHash<QString, qint64> poleCounts;
    bool isLoading = true;
    std::optional<QString> deviceTag;
    std::optional<QString> companyUserId;
    bool isCloud = false;
    // Areas of the stored audit left out because their rows cannot be read.
    int unreadableAreas = 0;
    using CloudRead = ::CloudRead;
    CloudRead cloudRead = CloudRead::answered;
    // Why the live session is still open after its end was asked for; none once it ended or is ended again.
    std::optional<QString> sessionStillOpen;

    struct Changes
    {
        std::optional<Project> project{};
        std::optional<QList<Area>> areas{};
        std::optional<QHash<QString, qint64>> fixtureCounts{};
        std::optional<QHash<QString, qint64>> poleCounts{};
        std::optional<bool> isLoading{};
    };
    ProjectDetailState copyWith(Changes changes) const;

    // The user created the audit; false without a project or without a device tag.
    bool isOwner() const;
    // True without a project; otherwise whether the user may edit the audit now.
    bool canEditProject() const;
    // Only a team audit can be read-only: not the owner's, and not editable now.
    bool isReadOnly() const;
    // Completed, and saved again after its completion.
    bool changedAfterCompletion() const;
};

// One row of the audit's area list: what its card shows.
struct AreaRow
{
    Area area;
    qint64 fixtures = 0;
    qint64 poles = 0;
    bool readOnly = false;

    bool operator==(const AreaRow&) const = default;
};

// The rows of the area list, in the state's order.
QList<AreaRow> areaRowsOf(const ProjectDetailState& state);

// Whether the holder of a device tag may edit an audit read from the cloud: the owner always (the
// company user id decides when both sides have one; an audit without a device id has no owner by
// device), anyone else only while the owner lets the team edit and a live session is active. Without a
// tag (no signed-in user): always.
bool projectCanEdit(const Project& project, const std::optional<QString>& deviceTag,
    const std::optional<QString>& companyUserId = std::nullopt);
