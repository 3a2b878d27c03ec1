#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "core/models/HomeAuditLists.h"
#include "core/providers/ProviderContainer.h"
#include "core/records/LastOpenedAudit.h"
#include "core/records/ProjectsState.h"
#include "core/records/TeamAuditsState.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CollaborationState.h"
#include "core/services/LivePause.h"
#include "core/settings/SettingsState.h"
#include "model/CloudAudit.h"
#include "model/Project.h"
#include "model/SessionEnums.h"

class CurrentCompany;
class HomePrompts;

// The flows of the home screen, apart from its widgets: the start of presence and the team feed,
// refresh, the remembered audit, New Audit, delete, and the start and end of a live session. It also
// holds what the screen shows (the audits, settings, presence and sync status as this user may see them),
// each with a signal; the screen forwards input here and renders what this publishes.
class HomeScreenController : public QObject
{
    Q_OBJECT

public:
    enum class StatusGroup { inProgress, completed };
    Q_ENUM(StatusGroup)

    HomeScreenController(ProviderContainer& providers, HomePrompts& prompts, QObject* parent = nullptr);
    ~HomeScreenController() override;

    // What the screen shows; each says its changes with the signal of its name.
    const ProjectsState& projects() const { return m_projects; }
    const SettingsState& settings() const { return m_settings; }
    const TeamAuditsState& team() const { return m_team; }
    // The local audits this user created and may see, in the order of projects().
    const QList<Project>& visibleProjects() const { return m_visibleProjects; }
    // The team audits this user may see.
    const QList<CloudAudit>& visibleTeamAudits() const { return m_visibleTeam; }
    // The visible team audits in a live session (team editing on and a session active), in order.
    const QList<CloudAudit>& liveAudits() const { return m_liveAudits; }
    // The online collaborators of presence's latest state; empty until presence publishes one.
    const QList<Collaborator>& onlineCollaborators() const { return m_online; }
    // Online collaborators on other devices than this one (compared by device id, not by tag).
    int othersOnline() const { return m_othersOnline; }
    // The latest status event, or the engine's own status while none has arrived.
    SyncStatus syncStatus() const { return m_syncStatus; }
    // The counts the status groups say where they are not the visible list's own: the stored audits'
    // while the list is not whole, or with the visible audits it left out.
    std::optional<AuditVisibility::StatusCounts> ownCounts() const;
    // Why the page is locked over the audits it lists; none while it is not blocked or lists none.
    std::optional<LockReason> lockReason() const;
    // The remembered audit is listed (or read with the newest audits, ahead of the rest).
    bool isListed(const LastOpenedAudit& remembered) const;

    bool liveStarted() const { return m_liveStarted; }
    const std::optional<LastOpenedAudit>& lastOpenedAudit() const { return m_lastOpened; }
    bool continueCardDismissed() const;
    // A company is signed in (CurrentCompany's isConfigured).
    bool signedIn() const;
    // Signed out, or signed in to a company that is gone: nothing may be made.
    bool isBlocked() const;

    // The home's lists; they follow the visible audits and the search from the first call on.
    HomeAuditLists& lists();

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& typed);
    bool isCollapsed(StatusGroup group) const;
    void toggleStatusGroup(StatusGroup group);
    // Folds or unfolds a creator's group of team audits.
    void toggleCreatorGroup(const QString& creator);

    // After the screen's first frame: start the live side when signed in, then read the remembered audit.
    void firstFrame();
    // The lists have been painted once: the rest of a long list may now be taken.
    void listsPainted();
    // The start sequence; runs once per screen, and again after a failed start when the next signed-in
    // settings arrive.
    QCoro::Task<> initLive();
    // Own and team audits reloaded together; ends when both have.
    QCoro::Task<> refresh();
    // Back from the settings screen.
    void settingsClosed(bool reloadProjects);
    void onAllowedProjectsChanged(const QSet<QString>& ids);
    void onTeamAuditsChanged(const QList<CloudAudit>& audits);

    // An audit is being opened from the home screen; auditClosed() when its screen was left.
    void auditOpening(const QString& id, bool isCloud, const QString& name);
    void auditClosed(bool isCloud);
    void dismissContinueCard();

    QCoro::Task<> createAudit();
    QCoro::Task<> confirmDeleteAudit(Project audit);
    QCoro::Task<> startCollaboration(Project audit);
    QCoro::Task<> confirmEndCollaboration(Project audit);

    // For the screen's own sheets: live sync stays paused while the returned guard lives.
    LivePause pauseLive();

Q_SIGNALS:
    void projectsChanged(const ProjectsState& state);
    void settingsChanged(const SettingsState& state);
    void teamChanged(const TeamAuditsState& state);
    void visibleProjectsChanged(const QList<Project>& visible);
    void visibleTeamAuditsChanged(const QList<CloudAudit>& visible);
    void liveAuditsChanged(const QList<CloudAudit>& live);
    void onlineCollaboratorsChanged(const QList<Collaborator>& online);
    void othersOnlineChanged(int count);
    void syncStatusChanged(SyncStatus status);
    void liveStartedChanged(bool started);
    void lastOpenedChanged();
    // The search text or a folded status group changed.
    void listStateChanged();

private:
    // The settings say the signed-in company was found gone or inactive.
    bool companyInvalid() const;
    void onSettings(const SettingsState& state);
    void takeProjects(const ProjectsState& state);
    void takeTeam(const TeamAuditsState& state);
    void takeOnline(const QList<Collaborator>& online);
    void updateVisibleProjects();
    void showVisibleProjects(QList<Project> visible);
    void updateVisibleTeam();
    void updateOthersOnline();
    QCoro::Task<bool> storeNewAudit(Project audit);
    void setLiveStarted(bool started);
    void cancelLiveSubscriptions();

    ProviderContainer& m_providers;
    HomePrompts& m_prompts;
    QPointer<CurrentCompany> m_company;
    ProviderSubscription m_settingsSubscription;
    ProviderSubscription m_projectsSubscription;
    ProviderSubscription m_teamSubscription;
    std::unique_ptr<HomeAuditLists> m_lists;
    ProjectsState m_projects;
    SettingsState m_settings;
    TeamAuditsState m_team;
    QList<Project> m_visibleProjects;
    QList<CloudAudit> m_visibleTeam;
    QList<CloudAudit> m_liveAudits;
    QList<Collaborator> m_online;
    int m_othersOnline = 0;
    SyncStatus m_syncStatus = SyncStatus::idle;
    QMetaObject::Connection m_teamAuditsSubscription;
    std::vector<QMetaObject::Connection> m_keptSubscriptions;
    std::optional<LastOpenedAudit> m_lastOpened;
    QString m_searchQuery;
    bool m_inProgressCollapsed = false;
    bool m_completedCollapsed = true;
    bool m_liveStarted = false;
    // The company and user the live side was started for, and which start is the current one: a start
    // for settings that have since gone stops at its next step.
    QString m_liveOwner;
    int m_liveGeneration = 0;
    // The company and user of the settings last seen, whose team list is the one listed.
    std::optional<QString> m_listOwner;
    bool m_firstFrameDone = false;
    // New Audit is running: a second tap during its billing read would open a second form.
    bool m_creatingAudit = false;
};
