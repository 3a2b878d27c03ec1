#pragma once

#include <QHash>
#include <QPointer>

#include <optional>
#include <vector>

#include "core/records/HomePrompts.h"
#include "core/records/LastOpenedAudit.h"
#include "core/records/ProjectsState.h"
#include "core/records/TeamAuditsState.h"
#include "core/services/CollaborationState.h"
#include "core/settings/SettingsState.h"
#include "model/SessionEnums.h"
#include "screens/home/CompanyAccessBanner.h"
#include "screens/home/HomeHeader.h"
#include "ui/router/Screen.h"

class HomeScreenController;
class HomeListsView;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class TintedBox;

// The first screen: the user's audits by status, the team's audits by creator, search, the continue
// card, New Audit, and the header with access, team-online and sync chips. Its flows live in
// HomeScreenController; the screen answers that state's questions with its dialogs and sheets.
class HomeScreen : public Screen, private HomePrompts
{
    Q_OBJECT

public:
    explicit HomeScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~HomeScreen() override;

    HomeScreenController* state() const { return m_state; }

    QCoro::Task<> openSettings();
    QCoro::Task<> goToSettings();
    QCoro::Task<> openAudit(QString id, bool isCloud, QString name);
    QCoro::Task<> openTeamAuditDetails(CloudAudit audit);
    QCoro::Task<> showTeamOnlineSheet();
    QCoro::Task<> showLimitedAccessSheet();

    bool liveStarted() const;
    bool isBlocked() const;
    QVariantAnimation* syncSpin() const { return m_syncSpin; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QCoro::Task<bool> confirmOverage(double auditRate) override;
    QCoro::Task<std::optional<Project>> newAuditForm(StoreAudit store) override;
    QCoro::Task<bool> confirmDelete(Project audit) override;
    QCoro::Task<bool> confirmEndSession(Project audit) override;
    QCoro::Task<> sessionStarted(Project audit) override;
    void showMessage(const QString& text) override;
    void showFailure(const QString& text) override;

    void scheduleRebuild();
    void rebuild();
    void rebuildLists();
    void rebuildContinueCard();
    void makeSearchField();
    void placeNewAuditButton();
    // The page's Tab stops from the top: header, banner, search, continue card, lists, New Audit.
    QList<QWidget*> pageTabStops() const;
    void orderTabChain();
    void onSyncStatusChanged(SyncStatus status);
    QWidget* buildContinueCard();
    bool isListed(const LastOpenedAudit& remembered) const;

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

    HomeScreenController* m_state;
    SyncIndicatorController* m_syncIndicator;
    bool m_firstFrameDone = false;
    bool m_rebuildPending = false;

    // Views.
    QVariantAnimation* m_syncSpin;
    QVBoxLayout* m_root = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_page = nullptr;
    QPointer<QWidget> m_header;
    HomeHeader::Input m_headerInput;
    QPointer<QWidget> m_banner;
    std::optional<LockReason> m_bannerReason;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_content = nullptr;
    TintedBox* m_searchBar = nullptr;
    QLineEdit* m_search = nullptr;
    TintedBox* m_searchClear = nullptr;
    QPointer<QWidget> m_continueCard;
    std::optional<LastOpenedAudit> m_continueShown;
    QPointer<HomeListsView> m_lists;
    // Set when a part of the page was made again, which puts its keys at the end of the Tab order.
    bool m_tabOrderStale = true;
    bool m_tabOrderQueued = false;
    QWidget* m_newAudit = nullptr;
};
