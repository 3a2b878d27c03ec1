#pragma once

#include <QHash>
#include <QPointer>

#include <optional>
#include <vector>

#include "core/settings/SettingsState.h"
#include "core/state/LastOpenedAudit.h"
#include "core/state/ProjectsState.h"
#include "core/state/TeamAuditsState.h"
#include "core/state/services/CollaborationState.h"
#include "model/SessionEnums.h"
#include "ui/router/Screen.h"

class CardCache;
class HomeListsView;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class TintedBox;

// The first screen: the user's audits by status, the team's audits by creator, search, the continue
// card, New Audit, and the header with access, team-online and sync chips. It also starts presence
// and the team-audit feed once the device is signed in.
class HomeScreen : public Screen
{
    Q_OBJECT

public:
    explicit HomeScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~HomeScreen() override;

    // The start sequence; runs once per screen, and again after a failed or skipped start when the
    // next signed-in settings arrive.
    QCoro::Task<> initLive();
    // Reloads own and team audits together (F5, the refresh button).
    QCoro::Task<> refresh();
    QCoro::Task<> openSettings();
    QCoro::Task<> goToSettings();
    QCoro::Task<> openAudit(QString id, bool isCloud, QString name);
    QCoro::Task<> confirmDeleteAudit(Project audit);
    QCoro::Task<> createAudit();
    QCoro::Task<> startCollaboration(Project audit);
    QCoro::Task<> confirmEndCollaboration(Project audit);
    QCoro::Task<> openTeamAuditDetails(CloudAudit audit);
    QCoro::Task<> showTeamOnlineSheet();
    QCoro::Task<> showLimitedAccessSheet();
    void dismissContinueCard();
    void onAllowedProjectsChanged(const QSet<QString>& ids);
    void onTeamAuditsChanged(const QList<CloudAudit>& audits);

    bool liveStarted() const { return m_liveStarted; }
    bool isBlocked() const;
    QString searchQuery() const { return m_searchQuery; }
    const std::optional<LastOpenedAudit>& lastOpenedAudit() const { return m_lastOpened; }
    QVariantAnimation* syncSpin() const { return m_syncSpin; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startWhenConfigured();
    void loadLastOpenedAudit();
    void scheduleRebuild();
    void rebuild();
    void rebuildLists();
    void rebuildContinueCard();
    void fillVisibleCards();
    void placeNewAuditButton();
    void onSyncStatusChanged(SyncStatus status);
    void keepSubscription(QMetaObject::Connection connection);
    void cancelLiveSubscriptions();
    QWidget* buildContinueCard();

    // Watched values.
    ProjectsState m_projects;
    SettingsState m_settings;
    TeamAuditsState m_team;
    QList<Project> m_visibleProjects;
    QList<CloudAudit> m_visibleTeam;
    QList<CloudAudit> m_liveAudits;
    QList<Collaborator> m_online;
    int m_othersOnline = 0;
    SyncStatus m_syncStatus = SyncStatus::idle;

    // Screen state.
    QString m_searchQuery;
    bool m_inProgressCollapsed = false;
    bool m_completedCollapsed = true;
    std::optional<LastOpenedAudit> m_lastOpened;
    bool m_liveStarted = false;
    bool m_firstFrameDone = false;
    bool m_rebuildPending = false;
    QMetaObject::Connection m_teamAuditsSubscription;
    std::vector<QMetaObject::Connection> m_keptSubscriptions;

    // Views.
    QVariantAnimation* m_syncSpin;
    QVBoxLayout* m_root = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_page = nullptr;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_banner;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_content = nullptr;
    TintedBox* m_searchBar = nullptr;
    QLineEdit* m_search = nullptr;
    TintedBox* m_searchClear = nullptr;
    QPointer<QWidget> m_continueCard;
    QPointer<HomeListsView> m_lists;
    CardCache* m_cards;
    QWidget* m_newAudit = nullptr;
};
