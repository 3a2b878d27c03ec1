#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/models/KeyedListModel.h"
#include "core/records/ProjectsState.h"
#include "model/CloudAudit.h"
#include "model/Project.h"

using AuditListModel = KeyedListModel<Project>;
using TeamAuditListModel = KeyedListModel<CloudAudit>;

// The home's lists, each in the order it shows: the visible own audits by status, the visible team
// audits, and what of them matches the search.
class HomeAuditLists
{
public:
    // Own audits that match a lower-cased query: name, client, address or city.
    static bool matchesProject(const Project& project, const QString& loweredQuery);
    // Team audits: name, creator, client or location.
    static bool matchesTeamAudit(const CloudAudit& audit, const QString& loweredQuery);

    // The visible own audits, most recently updated first.
    void setOwn(const QList<Project>& visible);
    // The visible audits of `of`. When `of` is the list after the one these lists were given, every audit
    // of both is visible and the list came by a few changes, only the changed rows are taken.
    void setOwn(const QList<Project>& visible, const ProjectsState& of);
    void setTeam(const QList<CloudAudit>& visible);
    // Trimmed; empty: no search, and no matches.
    void setQuery(const QString& query);

    AuditListModel& inProgress() { return m_inProgress; }
    AuditListModel& completed() { return m_completed; }
    TeamAuditListModel& team() { return m_team; }
    AuditListModel& ownMatches() { return m_ownMatches; }
    TeamAuditListModel& teamMatches() { return m_teamMatches; }
    const AuditListModel& inProgress() const { return m_inProgress; }
    const AuditListModel& completed() const { return m_completed; }
    const TeamAuditListModel& team() const { return m_team; }
    const AuditListModel& ownMatches() const { return m_ownMatches; }
    const TeamAuditListModel& teamMatches() const { return m_teamMatches; }

private:
    void takeOwn(const QList<Project>& visible);
    bool takeOwnChanges(const QList<Project>& visible, const QList<ProjectsChange>& changes);
    void listOwnMatches();
    void listTeamMatches();

    QList<Project> m_own;
    // The revision of the list m_own was given with, and whether all of that list was visible.
    std::optional<quint64> m_ownRevision;
    bool m_ownIsAll = false;
    QString m_query;
    AuditListModel m_inProgress;
    AuditListModel m_completed;
    TeamAuditListModel m_team;
    AuditListModel m_ownMatches;
    TeamAuditListModel m_teamMatches;
};
