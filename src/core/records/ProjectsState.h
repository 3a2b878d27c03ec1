#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/database/AuditGroupCount.h"
#include "model/Project.h"

// The local audits of the home screen, most recently updated first.
struct ProjectsState
{
    QList<Project> projects;
    bool isLoading = true;
    // When the audits could not be read at all: what happened, that the file was kept, and where, in
    // words for the person using the device. The list is empty then, but the device is not.
    std::optional<QString> error;
    // Audits left out of the list because their stored rows cannot be read.
    int unreadableCount = 0;
    // Those of them whose group is known, once the list is whole: they stay in their group's count.
    QList<LeftOutAudit> leftOut;
    // While the list is not yet whole (the newest audits read first, before the ones held before, and
    // the rest on its way): every stored audit counted by status group and creator, so that the groups
    // say their whole counts meanwhile. None once the list is whole.
    std::optional<QList<AuditGroupCount>> groupCounts;
    // Read with the newest though not among them (the remembered audit), so that nothing that depends
    // on them waits for the rest.
    QList<Project> alsoRead;

    bool isWhole() const { return !groupCounts; }

    // The audits last: a list of thousands is compared audit by audit only when all else is equal.
    bool operator==(const ProjectsState& other) const
    {
        return isLoading == other.isLoading && error == other.error
            && unreadableCount == other.unreadableCount && groupCounts == other.groupCounts
            && leftOut == other.leftOut && alsoRead == other.alsoRead && projects == other.projects;
    }
};
