/*
 * Filters the home screen's audit lists and counts down to what the current settings allow, and
 * defines the providers those lists come from. Two tests are used: ownership, which applies only
 * once settings are loaded, and access by project id, which full access bypasses. Local projects
 * face both, cloud audits only the access test. The filter functions keep no state, so a changed
 * list or changed settings needs a new call.
 */
#include "core/services/AuditListProviders.h"

#include <algorithm>

#include "core/records/AuditOwnership.h"

const NotifierProvider<SettingsNotifier> settingsProvider("settingsProvider", ProviderLifetime::AutoDispose);
const NotifierProvider<ProjectsNotifier> projectsProvider("projectsProvider", ProviderLifetime::AutoDispose);
const Provider<ProjectsNotifier::Options> projectsOptionsProvider(
    "projectsOptionsProvider", ProviderLifetime::Kept, [](Ref&) { return ProjectsNotifier::Options{}; });
const NotifierProvider<TeamAuditsNotifier> cloudAuditsProvider(
    "cloudAuditsProvider", ProviderLifetime::AutoDispose);

const Provider<std::shared_ptr<LastOpenedAuditStore>> lastOpenedAuditStoreProvider(
    "lastOpenedAuditStoreProvider", ProviderLifetime::Kept,
    [](Ref&) { return std::make_shared<LastOpenedAuditStore>(); });

namespace AuditVisibility {

// Ownership is tested before access, so full access does not reveal a local project that fails the
// ownership test. While settings.settings is empty there is no identity to compare with, and only
// the access test decides.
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
    // At least one project is hidden here, so size minus one is the most that can remain. With
    // five projects and the third hidden, the first two are copied untested and testing resumes at
    // the fourth.
    visible.reserve(projects.size() - 1);
    visible.append(projects.cbegin(), firstHidden);
    for (auto it = std::next(firstHidden); it != projects.cend(); ++it) {
        if (isVisible(*it)) {
            visible.append(*it);
        }
    }
    return visible;
}

// Only ownership can be tested here, since a group is judged by its creator and device and not by
// a project id. Groups of 3 in progress and 2 completed that pass, beside 4 that fail, give 3 and
// 2.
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
    // These counts replace the list's rather than add to them; using both would count the listed
    // audits twice.
    if (state.groupCounts) {
        return visibleStatusCounts(*state.groupCounts, settings);
    }
    // Access must be tested while the audit's id is still at hand; only its group goes on to the
    // ownership test.
    QList<AuditGroupCount> leftOut;
    for (const LeftOutAudit& audit : state.leftOut) {
        if (settings.hasFullAccess() || settings.canAccessProject(audit.id)) {
            leftOut.append(audit.group);
        }
    }
    StatusCounts counts = visibleStatusCounts(leftOut, settings);
    // These projects are already filtered. Three in progress and one completed, with one left-out
    // audit in progress that passes, give 4 and 1.
    for (const Project& project : visible) {
        (project.status == AuditStatus::completed ? counts.completed : counts.inProgress) += 1;
    }
    return counts;
}

// There is no ownership test, so audits created by others stay in the list. The order is kept.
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
