#include "core/models/HomeAuditLists.h"

#include <QSet>

#include <algorithm>
#include <vector>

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
    m_ownRevision.reset();
    takeOwn(visible);
}

void HomeAuditLists::setOwn(const QList<Project>& visible, const ProjectsState& of)
{
    // A visible list as long as the list is all of it.
    const bool isAll = visible.size() == of.projects.size();
    const bool follows = m_ownRevision && of.revision == *m_ownRevision + 1 && m_ownIsAll && isAll;
    m_ownRevision = of.revision;
    m_ownIsAll = isAll;
    if (!follows || of.changes.isEmpty() || !takeOwnChanges(visible, of.changes)) {
        takeOwn(visible);
    }
}

bool HomeAuditLists::takeOwnChanges(const QList<Project>& visible, const QList<ProjectsChange>& changes)
{
    const QList<Project>& before = m_own;
    QSet<QString> ids;
    qsizetype lastBefore = -1;
    qsizetype lastAfter = -1;
    std::vector<qsizetype> afters;
    for (const ProjectsChange& change : changes) {
        // Out of step with the list held: it is taken whole.
        if ((change.before >= before.size()
                || (change.before >= 0 && before.at(change.before).id != change.id))
            || (change.after >= visible.size()
                || (change.after >= 0 && visible.at(change.after).id != change.id))) {
            return false;
        }
        ids.insert(change.id);
        lastBefore = std::max(lastBefore, change.before);
        lastAfter = std::max(lastAfter, change.after);
        if (change.after >= 0) {
            afters.push_back(change.after);
        }
    }
    std::sort(afters.begin(), afters.end());
    // The rows before the last changed place in either list: the same rows in both, apart from the
    // changed ones, which the rows past it are not.
    const qsizetype grown = visible.size() - before.size();
    const qsizetype heldEnd = std::max(lastBefore + 1, lastAfter + 1 - grown);
    int inProgressWithin = 0;
    int completedWithin = 0;
    for (qsizetype i = 0; i < heldEnd; ++i) {
        ++(before.at(i).status == AuditStatus::completed ? completedWithin : inProgressWithin);
    }
    QList<std::pair<int, Project>> toInProgress;
    QList<std::pair<int, Project>> toCompleted;
    int inProgressAt = 0;
    int completedAt = 0;
    auto next = afters.cbegin();
    for (qsizetype i = 0; i <= lastAfter; ++i) {
        const Project& project = visible.at(i);
        const bool completed = project.status == AuditStatus::completed;
        int& at = completed ? completedAt : inProgressAt;
        if (next != afters.cend() && *next == i) {
            (completed ? toCompleted : toInProgress).append({at, project});
            ++next;
        }
        ++at;
    }
    m_own = visible;
    m_inProgress.placeRows(inProgressWithin, ids, std::move(toInProgress));
    m_completed.placeRows(completedWithin, ids, std::move(toCompleted));
    listOwnMatches();
    return true;
}

void HomeAuditLists::takeOwn(const QList<Project>& visible)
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
