#include "core/services/AuditListProviders.h"

#include <algorithm>

#include "core/records/AuditOwnership.h"
#include "core/services/ServiceProviders.h"

const NotifierProvider<SettingsNotifier> settingsProvider("settingsProvider", ProviderLifetime::AutoDispose);
const NotifierProvider<ProjectsNotifier> projectsProvider("projectsProvider", ProviderLifetime::AutoDispose);
const NotifierProvider<TeamAuditsNotifier> cloudAuditsProvider(
    "cloudAuditsProvider", ProviderLifetime::AutoDispose);

const Provider<QList<Project>> visibleProjectsProvider(
    "visibleProjectsProvider", ProviderLifetime::AutoDispose, [](Ref& ref) {
        return AuditVisibility::visibleProjects(
            ref.watch(projectsProvider).projects, ref.watch(settingsProvider));
    });

const Provider<QList<CloudAudit>> visibleCloudAuditsProvider(
    "visibleCloudAuditsProvider", ProviderLifetime::AutoDispose, [](Ref& ref) {
        return AuditVisibility::visibleCloudAudits(
            ref.watch(cloudAuditsProvider).audits, ref.watch(settingsProvider));
    });

const Provider<QList<CloudAudit>> liveAuditsProvider(
    "liveAuditsProvider", ProviderLifetime::AutoDispose, [](Ref& ref) {
        QList<CloudAudit> live;
        for (const CloudAudit& audit : ref.watch(visibleCloudAuditsProvider)) {
            if (audit.isCollaborationActive && audit.allowTeamEditing) {
                live.append(audit);
            }
        }
        return live;
    });

const Provider<QHash<QString, QList<Collaborator>>> collaboratorsByAuditProvider(
    "collaboratorsByAuditProvider", ProviderLifetime::AutoDispose,
    [](Ref& ref) { return collaboratorsByAudit(ref.watch(onlineCollaboratorsProvider)); });

const Provider<int> otherUsersOnlineProvider(
    "otherUsersOnlineProvider", ProviderLifetime::AutoDispose, [](Ref& ref) {
        const SettingsState settings = ref.watch(settingsProvider);
        const std::optional<QString> ownDevice
            = settings.settings ? std::optional(settings.settings->deviceId) : std::nullopt;
        return otherUsersOnlineCount(ref.watch(onlineCollaboratorsProvider), ownDevice);
    });

const Provider<std::optional<QString>> deviceIdProvider("deviceIdProvider", ProviderLifetime::AutoDispose,
    [](Ref& ref) { return ref.watch(settingsProvider).deviceTag(); });

const Provider<std::shared_ptr<LastOpenedAuditStore>> lastOpenedAuditStoreProvider(
    "lastOpenedAuditStoreProvider", ProviderLifetime::Kept,
    [](Ref&) { return std::make_shared<LastOpenedAuditStore>(); });

namespace AuditVisibility {

QList<Project> visibleProjects(const QList<Project>& projects, const SettingsState& settings)
{
    const bool full = settings.hasFullAccess();
    const std::optional<QString> deviceTag
        = settings.settings ? std::optional(settings.settings->deviceTag()) : std::nullopt;
    const auto isVisible = [&](const Project& project) {
        if (settings.settings
            && !AuditOwnership::isCreatedBy(project, deviceTag, settings.settings->companyUserId)) {
            return false;
        }
        return full || settings.canAccessProject(project.id);
    };
    // Usually every audit is visible: the list is then shared, not copied audit by audit.
    const auto firstHidden = std::find_if_not(projects.cbegin(), projects.cend(), isVisible);
    if (firstHidden == projects.cend()) {
        return projects;
    }
    QList<Project> visible;
    visible.reserve(projects.size() - 1);
    visible.append(projects.cbegin(), firstHidden);
    for (auto it = std::next(firstHidden); it != projects.cend(); ++it) {
        if (isVisible(*it)) {
            visible.append(*it);
        }
    }
    return visible;
}

StatusCounts visibleStatusCounts(const QList<AuditGroupCount>& counts, const SettingsState& settings)
{
    const std::optional<QString> deviceTag
        = settings.settings ? std::optional(settings.settings->deviceTag()) : std::nullopt;
    StatusCounts visible;
    for (const AuditGroupCount& group : counts) {
        if (settings.settings
            && !AuditOwnership::isCreatedBy(
                group.creatorUserId, group.deviceId, deviceTag, settings.settings->companyUserId)) {
            continue;
        }
        (group.completed ? visible.completed : visible.inProgress) += group.count;
    }
    return visible;
}

StatusCounts ownStatusCounts(
    const ProjectsState& state, const QList<Project>& visible, const SettingsState& settings)
{
    if (state.groupCounts) {
        return visibleStatusCounts(*state.groupCounts, settings);
    }
    QList<AuditGroupCount> leftOut;
    for (const LeftOutAudit& audit : state.leftOut) {
        if (settings.hasFullAccess() || settings.canAccessProject(audit.id)) {
            leftOut.append(audit.group);
        }
    }
    StatusCounts counts = visibleStatusCounts(leftOut, settings);
    for (const Project& project : visible) {
        (project.status == AuditStatus::completed ? counts.completed : counts.inProgress) += 1;
    }
    return counts;
}

QList<CloudAudit> visibleCloudAudits(const QList<CloudAudit>& audits, const SettingsState& settings)
{
    if (settings.hasFullAccess()) {
        return audits;
    }
    QList<CloudAudit> visible;
    for (const CloudAudit& audit : audits) {
        if (settings.canAccessProject(audit.id)) {
            visible.append(audit);
        }
    }
    return visible;
}

} // namespace AuditVisibility
