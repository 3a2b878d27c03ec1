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
    std::optional<QString> error; // the text of the last load failure

    bool operator==(const ProjectsState&) const = default;
};
