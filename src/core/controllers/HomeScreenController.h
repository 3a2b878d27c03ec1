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
#include "core/services/LivePause.h"
#include "model/CloudAudit.h"
#include "model/Project.h"

class CurrentCompany;
class HomePrompts;
struct SettingsState;

// The flows of the home screen, apart from its widgets: the start of presence and the team feed,
// refresh, the remembered audit, New Audit, delete, and the start and end of a live session. The
// screen forwards input here and renders the providers and what this publishes.
class HomeScreenController : public QObject
{
    Q_OBJECT

public:
    enum class StatusGroup { inProgress, completed };
    Q_ENUM(StatusGroup)

    HomeScreenController(ProviderContainer& providers, HomePrompts& prompts, QObject* parent = nullptr);
    ~HomeScreenController() override;

    bool liveStarted() const { return m_liveStarted; }
    const std::optional<LastOpenedAudit>& lastOpenedAudit() const { return m_lastOpened; }
    bool continueCardDismissed() const;
    // A company is signed in (CurrentCompany's isConfigured).
    bool signedIn() const;
    // Signed out, or signed in to a company that is gone: nothing may be made.
    bool isBlocked(const SettingsState& settings) const;

    // The home's lists; they follow the visible audits and the search from the first call on.
    HomeAuditLists& lists();

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& typed);
    bool isCollapsed(StatusGroup group) const;
    void toggleStatusGroup(StatusGroup group);

    // After the screen's first frame: start the live side when signed in, then read the remembered audit.
    void firstFrame();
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
    void liveStartedChanged(bool started);
    void lastOpenedChanged();
    // The search text or a folded status group changed.
    void listStateChanged();

private:
    void onSettings(const SettingsState& state);
    QCoro::Task<bool> storeNewAudit(Project audit);
    void setLiveStarted(bool started);
    void cancelLiveSubscriptions();

    ProviderContainer& m_providers;
    HomePrompts& m_prompts;
    QPointer<CurrentCompany> m_company;
    ProviderSubscription m_settingsSubscription;
    std::unique_ptr<HomeAuditLists> m_lists;
    ProviderSubscription m_visibleOwnSubscription;
    ProviderSubscription m_visibleTeamSubscription;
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
