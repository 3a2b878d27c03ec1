/*
 * Checks that a project has an owner and merges stored owner fields over incoming ones, working on
 * the passed values alone.
 */
#include "core/repositories/OwnerGuard.h"

#include <stdexcept>

#include "model/Project.h"

namespace OwnerGuard {

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

const Project& requireOwner(const Project& project)
{
    // creatorUserId may be missing; it is not part of this test.
    if (isBlank(project.deviceId) || isBlank(project.creatorName))
        throw std::logic_error(
            "[OwnerGuard] Refusing owner-less project insert for " + project.id.toStdString());
    return project;
}

Project mergeOwnerFields(const Project& incoming, const std::optional<Project>& stored)
{
    Project merged = incoming;
    if (!stored)
        return merged;
    // Decided field by field: a blank stored value leaves the incoming one, so a missing owner
    // field can still be filled.
    const auto keep = [](std::optional<QString>& field, const std::optional<QString>& storedValue) {
        if (!isBlank(storedValue))
            field = storedValue;
    };
    keep(merged.deviceId, stored->deviceId);
    keep(merged.creatorName, stored->creatorName);
    keep(merged.creatorUserId, stored->creatorUserId);
    return merged;
}

} // namespace OwnerGuard
