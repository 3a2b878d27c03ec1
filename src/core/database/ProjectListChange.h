#pragma once

#include <QString>

#include <optional>

#include "model/Project.h"

// An audit written after the home's list was read: its row as it is now and the row's place in the
// list's order, or no row when the audit is gone.
struct ProjectListChange
{
    QString id;
    std::optional<Project> project;
    qsizetype place = -1;
};
