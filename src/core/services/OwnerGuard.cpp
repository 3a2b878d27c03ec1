/*
 * Decides whose name an audit carries when it is stored or pushed. For a push, the cloud row is
 * read first, the owner is chosen from it and the local project, and the upsert comes last; a
 * failed read or a missing owner ends the push before anything is written. For local writes, the
 * stored owner wins over an incoming copy, and a project without device id or creator name is
 * refused by an exception.
 */
#include "core/services/OwnerGuard.h"

#include <QJsonValue>
#include <QLoggingCategory>

#include <stdexcept>

#include "core/services/AuditCloudClient.h"
#include "core/settings/CloudScope.h"
#include "model/Project.h"

Q_LOGGING_CATEGORY(lcOwnerGuard, "vorda.ownerguard")

namespace OwnerGuard {

namespace {

const QString kDeviceId = QStringLiteral("device_id");
const QString kCreatorName = QStringLiteral("creator_name");
const QString kCreatorUserId = QStringLiteral("creator_user_id");
const QString kAllowTeamEditing = QStringLiteral("allow_team_editing");
const QString kCollaborationActive = QStringLiteral("is_collaboration_active");
const QString kCollaborationId = QStringLiteral("active_collaboration_id");

// Only the owner opens and ends sessions and lets the team edit: a team member's push, made from a copy
// that may be older than the owner's last change, sends the session the cloud row has.
void keepCloudSession(const QJsonObject& row, Project& project)
{
    // A missing key or a value that is not a bool leaves the project's own flag as it is; the same
    // holds for the next flag.
    if (const QJsonValue allowed = row.value(kAllowTeamEditing); allowed.isBool())
        project.allowTeamEditing = allowed.toBool();
    if (const QJsonValue active = row.value(kCollaborationActive); active.isBool())
        project.isCollaborationActive = active.toBool();
    // A text replaces the id and a JSON null clears it. A missing key reads as undefined, which is
    // not null, so the project's own id then stays.
    if (const QJsonValue id = row.value(kCollaborationId); id.isString())
        project.activeCollaborationId = id.toString();
    else if (id.isNull())
        project.activeCollaborationId.reset();
}

// A text owner column: its text, none for null or a missing key; false for any other kind of value.
bool ownerValue(const QJsonObject& row, const QString& key, std::optional<QString>& value)
{
    const QJsonValue v = row.value(key);
    if (v.isNull() || v.isUndefined())
        value.reset();
    else if (v.isString())
        value = v.toString();
    else
        return false;
    return true;
}

} // namespace

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

// Returns its argument by reference, so the check can wrap a project inside another call; the
// result lives only as long as that argument. A blank creatorUserId is accepted.
const Project& requireOwner(const Project& project)
{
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
    // Each field is decided on its own: with a stored device id "A" and a blank stored name, an
    // incoming "B" and "N" become "A" and "N".
    const auto keep = [](std::optional<QString>& field, const std::optional<QString>& storedValue) {
        if (!isBlank(storedValue))
            field = storedValue;
    };
    keep(merged.deviceId, stored->deviceId);
    keep(merged.creatorName, stored->creatorName);
    keep(merged.creatorUserId, stored->creatorUserId);
    return merged;
}

Result<PushOwner> ownerForPush(const Project& local, const std::optional<QJsonObject>& cloudRow)
{
    const Error blocked{QStringLiteral("owner"),
        QStringLiteral("[OwnerGuard] Missing owner metadata for project %1. Upsert blocked.").arg(local.id),
        {}};
    std::optional<QString> deviceId = local.deviceId;
    std::optional<QString> creatorName = local.creatorName;
    std::optional<QString> creatorUserId = local.creatorUserId;
    if (cloudRow) {
        std::optional<QString> cloudDevice, cloudName, cloudUser;
        if (!ownerValue(*cloudRow, kDeviceId, cloudDevice) || !ownerValue(*cloudRow, kCreatorName, cloudName)
            || !ownerValue(*cloudRow, kCreatorUserId, cloudUser))
            return blocked;
        // Any text in the cloud row wins, even a blank one: a cloud name "" over a local "N" does
        // not fall back to "N" but blocks the push at the check below.
        if (cloudDevice)
            deviceId = cloudDevice;
        if (cloudName)
            creatorName = cloudName;
        // Unlike the two above, this is assigned without a condition: once a cloud row exists, a
        // local user id is never sent in place of an absent cloud one.
        creatorUserId = cloudUser;
        if (deviceId != local.deviceId || creatorName != local.creatorName
            || creatorUserId != local.creatorUserId)
            qCInfo(lcOwnerGuard).noquote()
                << "[OwnerGuard] Preserving cloud owner for" << local.id << "(local owner differs)";
    }
    if (isBlank(deviceId) || isBlank(creatorName))
        return blocked;
    return PushOwner{*deviceId, *creatorName, creatorUserId};
}

// Scope and project are taken by value because the coroutine suspends while the cloud answers; the
// client is a reference and must outlive the push.
QCoro::Task<CloudReply> pushProject(AuditCloudClient& cloud, CloudScope scope, Project project, bool byOwner)
{
    CloudQuery query;
    query.table = scope.tableName(CloudTable::projects);
    query.columns = kDeviceId + u',' + kCreatorName + u',' + kCreatorUserId;
    // These columns are read just for keepCloudSession, which runs only for a push by someone
    // other than the owner.
    if (!byOwner)
        query.columns += u',' + kAllowTeamEditing + u',' + kCollaborationActive + u',' + kCollaborationId;
    query.filters = {CloudFilter{QStringLiteral("id"), project.id}};
    query.limit = 1;
    // The first call of an audit's push: a refusal for a lost session must lead to the re-login here too.
    QCoro::Task<CloudReply> readTask = cloud.runWithRlsRetry([&cloud, query] { return cloud.select(query); });
    const CloudReply read = co_await readTask;
    if (!read.ok())
        co_return read;
    // A successful read without rows means the cloud does not have the audit yet, so the local
    // owner is used.
    const std::optional<QJsonObject> cloudRow
        = read->isEmpty() ? std::nullopt : std::optional<QJsonObject>(read->first());
    const Result<PushOwner> owner = ownerForPush(project, cloudRow);
    if (!owner.ok())
        co_return owner.error();
    // Changes this coroutine's own copy, so the caller's project keeps its flags.
    if (cloudRow && !byOwner)
        keepCloudSession(*cloudRow, project);
    QCoro::Task<CloudReply> upsertTask
        = cloud.upsertProject(scope, project, owner->deviceId, owner->creatorName, owner->creatorUserId);
    co_return co_await upsertTask;
}

} // namespace OwnerGuard
