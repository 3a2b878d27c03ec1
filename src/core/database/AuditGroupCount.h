#pragma once

#include <QString>

#include <optional>

// How many stored audits share a status group and a creator: the home's group counts while it holds
// only the newest audits. The creator is what the visibility rules look at (user id and device tag).
struct AuditGroupCount
{
    bool completed = false;
    std::optional<QString> creatorUserId;
    std::optional<QString> deviceId;
    int count = 0;

    bool operator==(const AuditGroupCount&) const = default;
};

// A stored audit left out of a list read because its row cannot be read: still counted in its group,
// as the counts taken from the index alone count it, so that the groups say the same before and after
// the whole list is read. Unknown statuses are no group at all, there as here.
struct LeftOutAudit
{
    QString id;
    AuditGroupCount group;

    bool operator==(const LeftOutAudit&) const = default;
};
