/*
 * Splits the visible own audits into completed and all others, holds the team audits beside them,
 * and refills two match lists from the current query. An own list is taken whole or, when its
 * revision directly follows the held one, by its changed rows. The changes' indices are checked
 * against m_own, so m_own and the two groups have to be replaced together. The matches are listed
 * anew after each list that is taken and each new query.
 */
#include "core/models/HomeAuditLists.h"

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
    // Without a revision, the next list cannot be shown to follow this one, so it is taken whole.
    m_ownRevision.reset();
    takeOwn(visible);
}

void HomeAuditLists::setOwn(const QList<Project>& visible, const ProjectsState& of)
{
    // A visible list as long as the list is all of it.
    const bool isAll = visible.size() == of.projects.size();
    // Indices of changes count places in the full list, so both lists must be complete. With
    // revision 7 held, only 8 follows. m_ownIsAll still speaks of the previous list here, so it is
    // read before it is set below.
    const bool follows = m_ownRevision && of.revision == *m_ownRevision + 1 && m_ownIsAll && isAll;
    m_ownRevision = of.revision;
    m_ownIsAll = isAll;
    // takeOwnChanges gives up before it alters anything, so takeOwn starts from lists that are
    // still whole.
    if (!follows || of.changes.isEmpty() || !takeOwnChanges(visible, of.changes)) {
        takeOwn(visible);
    }
}

bool HomeAuditLists::takeOwnChanges(const QList<Project>& visible, const QList<ProjectsChange>& changes)
{
    // A reference, not a copy: it has to be read to the end before m_own is assigned.
    const QList<Project>& before = m_own;
    qsizetype lastBefore = -1;
    qsizetype lastAfter = -1;
    std::vector<qsizetype> afters;
    std::vector<qsizetype> befores;
    for (const ProjectsChange& change : changes) {
        // Out of step with the list held: it is taken whole.
        if ((change.before >= before.size()
                || (change.before >= 0 && before.at(change.before).id != change.id))
            || (change.after >= visible.size()
                || (change.after >= 0 && visible.at(change.after).id != change.id))) {
            return false;
        }
        // A negative index means the row is absent from that list, so additions leave lastBefore
        // alone and removals leave lastAfter alone.
        lastBefore = std::max(lastBefore, change.before);
        lastAfter = std::max(lastAfter, change.after);
        if (change.after >= 0) {
            afters.push_back(change.after);
        }
        if (change.before >= 0) {
            befores.push_back(change.before);
        }
    }
    std::sort(afters.begin(), afters.end());
    std::sort(befores.begin(), befores.end());
    // The rows before the last changed place in either list: the same rows in both, apart from the
    // changed ones, which the rows past it are not.
    const qsizetype grown = visible.size() - before.size();
    // An audit moved from 1 to 4 without growth gives max(2, 5) = 5; one inserted at 2 gives
    // max(0, 3 - 1) = 2. The result never passes the end of the old list.
    const qsizetype heldEnd = std::max(lastBefore + 1, lastAfter + 1 - grown);
    int inProgressWithin = 0;
    int completedWithin = 0;
    // Where each changed row is in its group: the rows of that group before it.
    std::vector<int> inProgressChanged;
    std::vector<int> completedChanged;
    auto nextBefore = befores.cbegin();
    for (qsizetype i = 0; i < heldEnd; ++i) {
        const bool completed = before.at(i).status == AuditStatus::completed;
        int& within = completed ? completedWithin : inProgressWithin;
        // As befores is sorted, one iterator keeps pace with i. For in progress, completed, in
        // progress with a change at 2, within is 1: the row's number in its own group.
        if (nextBefore != befores.cend() && *nextBefore == i) {
            const AuditListModel& group = completed ? m_completed : m_inProgress;
            // Out of step with the groups held: they are taken whole.
            if (within >= group.rowCount() || group.at(within).id != before.at(i).id) {
                return false;
            }
            (completed ? completedChanged : inProgressChanged).push_back(within);
            ++nextBefore;
        }
        ++within;
    }
    QList<std::pair<int, Project>> toInProgress;
    QList<std::pair<int, Project>> toCompleted;
    int inProgressAt = 0;
    int completedAt = 0;
    auto next = afters.cbegin();
    // The group is now chosen by the new status. An audit that was just completed is thus among
    // the changed rows of one group and the placed rows of the other, so it leaves the first and
    // enters the second.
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
    // All checks have passed, so the change can no longer be refused halfway. The matches come
    // last because they are read from m_own.
    m_own = visible;
    m_inProgress.placeRows(inProgressWithin, std::move(inProgressChanged), std::move(toInProgress));
    m_completed.placeRows(completedWithin, std::move(completedChanged), std::move(toCompleted));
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
    // setRows compares by key, so an audit whose status changed is removed from one group and
    // inserted in the other.
    m_inProgress.setRows(inProgress);
    m_completed.setRows(completed);
    listOwnMatches();
}

void HomeAuditLists::setTeam(const QList<CloudAudit>& visible)
{
    m_team.setRows(visible);
    // The search reads m_team's rows, so these are set first.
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
        // std::as_const keeps the loop from detaching m_own, which would copy every record while
        // the list is shared.
        for (const Project& project : std::as_const(m_own)) {
            if (matchesProject(project, q)) {
                matches.append(project);
            }
        }
    }
    // With an empty query this sets an empty list, which clears the matches of the search before.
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
