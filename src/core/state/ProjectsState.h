#pragma once

#include <QList>
#include <QString>

#include <optional>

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

    bool operator==(const ProjectsState&) const = default;
};
