#pragma once

#include <QString>

#include <optional>

struct Project;

// Keeps the owner of an audit stable: nothing is stored without one, and a local edit never changes it.
namespace OwnerGuard {

// Absent, empty, or only white space.
bool isBlank(const std::optional<QString>& text);

// The project itself when deviceId and creatorName are both set; throws std::logic_error
// "[OwnerGuard] Refusing owner-less project insert for <id>" otherwise.
const Project& requireOwner(const Project& project);

// The incoming project with the stored owner fields wherever the stored ones are not blank.
Project mergeOwnerFields(const Project& incoming, const std::optional<Project>& stored);

} // namespace OwnerGuard
