#pragma once

#include <QList>

#include <memory>

#include "core/controllers/ProjectsNotifier.h"
#include "core/controllers/SettingsNotifier.h"
#include "core/controllers/TeamAuditsNotifier.h"
#include "core/providers/Provider.h"
#include "core/services/LastOpenedAuditStore.h"

// The lists of the home screen and the settings they are filtered by; what this user may see of them
// is filtered by the AuditVisibility functions (HomeScreenController holds the result).
extern const NotifierProvider<SettingsNotifier> settingsProvider;
extern const NotifierProvider<ProjectsNotifier> projectsProvider;
extern const Provider<ProjectsNotifier::Options> projectsOptionsProvider;
extern const NotifierProvider<TeamAuditsNotifier> cloudAuditsProvider;
// The continue card's remembered audit; kept for the run, which is also how long its dismissal lasts.
extern const Provider<std::shared_ptr<LastOpenedAuditStore>> lastOpenedAuditStoreProvider;

namespace AuditVisibility {
QList<Project> visibleProjects(const QList<Project>& projects, const SettingsState& settings);
// The visible audits by status group, from counts by creator (counted among the allowed ones already
// where access is limited, as the projects notifier reads them).
struct StatusCounts
{
    int inProgress = 0;
    int completed = 0;

    bool operator==(const StatusCounts&) const = default;
};
StatusCounts visibleStatusCounts(const QList<AuditGroupCount>& counts, const SettingsState& settings);
// The counts the home's groups say: the stored audits' while the list is not whole; once it is, the
// visible list's (`visible`, of `state`'s audits) with the visible audits it left out, so that a row
// that cannot be read counts alike in both.
StatusCounts ownStatusCounts(
    const ProjectsState& state, const QList<Project>& visible, const SettingsState& settings);
QList<CloudAudit> visibleCloudAudits(const QList<CloudAudit>& audits, const SettingsState& settings);
} // namespace AuditVisibility
