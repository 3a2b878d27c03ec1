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
