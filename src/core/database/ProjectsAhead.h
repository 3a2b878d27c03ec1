#pragma once

#include <QList>

#include <future>
#include <optional>
#include <vector>

#include "core/database/AuditGroupCount.h"
#include "core/database/DatabaseService.h"
#include "model/Project.h"

// The audit list that DatabaseService::readProjectsAhead reads on threads of their own.
struct DatabaseService::ProjectsAhead
{
    struct Read
    {
        QList<Project> projects;
        int unreadable = 0;
        QList<LeftOutAudit> leftOut;
    };
    // The main connection's changed rows when the read began: any change after it makes the read stale.
    qint64 changesBefore = 0;
    // The audits' change number when the read began: the list holds every write up to it.
    qint64 changeNumber = 0;
    // The list's runs in order, each read by a thread of its own. A run is empty when its read failed,
    // or found a file of another version than this program's.
    std::vector<std::future<std::optional<Read>>> parts;
};

// The audits counted by status group and creator (DatabaseService::countProjectGroupsAhead) on a thread
// and connection of their own.
struct DatabaseService::GroupCountsAhead
{
    // As ProjectsAhead's: a change after it makes the counts stale.
    qint64 changesBefore = 0;
    // None when the count failed, or found a file of another version than this program's.
    std::future<std::optional<QList<AuditGroupCount>>> counts;
};
