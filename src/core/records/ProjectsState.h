#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/database/AuditGroupCount.h"
#include "model/Project.h"

// An audit of a list that came from the list before it by a few audits: where it was in that list and
// where it is in this one (-1: not there).
struct ProjectsChange
{
    QString id;
    qsizetype before = -1;
    qsizetype after = -1;

    bool operator==(const ProjectsChange&) const = default;
};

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
    // Each list published counts one more than the one before it. When it came from that one by the
    // audits in `changes` alone (every other audit the same, in the same order), a listener that holds
    // that one takes those rows instead of comparing the lists; empty: compare whole.
    quint64 revision = 0;
    QList<ProjectsChange> changes;

    bool isWhole() const { return !groupCounts; }

    // The audits last: a list of thousands is compared audit by audit only when all else is equal. A list
    // published as a change of the other one differs from it (a change is only published when it does).
    bool operator==(const ProjectsState& other) const
    {
        if ((!changes.isEmpty() && revision == other.revision + 1)
            || (!other.changes.isEmpty() && other.revision == revision + 1)) {
            return false;
        }
        return isLoading == other.isLoading && error == other.error
            && unreadableCount == other.unreadableCount && groupCounts == other.groupCounts
            && leftOut == other.leftOut && alsoRead == other.alsoRead && projects == other.projects;
    }
};
