#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/services/AuditCloudClient.h"
#include "model/Result.h"

struct CloudScope;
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

// The owner a push sends. A null creatorUserId leaves the column out, so the cloud keeps its value.
struct PushOwner
{
    QString deviceId;
    QString creatorName;
    std::optional<QString> creatorUserId;
};

// The cloud row's owner where it has one (for creatorUserId even a null one), the local owner otherwise.
// An Error "[OwnerGuard] Missing owner metadata for project <id>. Upsert blocked." when the chosen
// device id or creator name is blank, and for an owner value of the wrong type.
Result<PushOwner> ownerForPush(const Project& local, const std::optional<QJsonObject>& cloudRow);

// Reads the cloud row's owner and upserts the project with the chosen one. A failed read fails the push
// rather than counting as no row: the upsert would then overwrite the owner the cloud already has.
// Pushed by another than the owner, the project keeps the cloud row's session and team-editing flag.
QCoro::Task<CloudReply> pushProject(
    AuditCloudClient& cloud, CloudScope scope, Project project, bool byOwner = true);

} // namespace OwnerGuard
