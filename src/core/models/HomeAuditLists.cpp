#include "core/models/HomeAuditLists.h"

#include "core/records/SearchMatch.h"

bool HomeAuditLists::matchesProject(const Project& project, const QString& q)
{
    return SearchMatch::projectMatches(project, q);
}

bool HomeAuditLists::matchesTeamAudit(const CloudAudit& audit, const QString& q)
{
    return SearchMatch::anyFieldContains(
        q, {audit.name, audit.creatorName, audit.clientName, audit.locationText()});
}

void HomeAuditLists::setOwn(const QList<Project>& visible)
{
    m_own = visible;
    QList<Project> inProgress;
    QList<Project> completed;
    inProgress.reserve(visible.size());
    for (const Project& project : visible) {
        (project.status == AuditStatus::completed ? completed : inProgress).append(project);
    }
    m_inProgress.setRows(inProgress);
    m_completed.setRows(completed);
    listOwnMatches();
}

void HomeAuditLists::setTeam(const QList<CloudAudit>& visible)
{
    m_team.setRows(visible);
    listTeamMatches();
}

void HomeAuditLists::setQuery(const QString& query)
{
    if (query == m_query) {
        return;
    }
    m_query = query;
    listOwnMatches();
    listTeamMatches();
}

void HomeAuditLists::listOwnMatches()
{
    QList<Project> matches;
    if (!m_query.isEmpty()) {
        const QString q = m_query.toLower();
        for (const Project& project : std::as_const(m_own)) {
            if (matchesProject(project, q)) {
                matches.append(project);
            }
        }
    }
    m_ownMatches.setRows(matches);
}

void HomeAuditLists::listTeamMatches()
{
    QList<CloudAudit> matches;
    if (!m_query.isEmpty()) {
        const QString q = m_query.toLower();
        for (const CloudAudit& audit : m_team.rows()) {
            if (matchesTeamAudit(audit, q)) {
                matches.append(audit);
            }
        }
    }
    m_teamMatches.setRows(matches);
}
