#pragma once

#include <QHash>
#include <QPointer>

#include <optional>
#include <vector>

#include "core/records/HomePrompts.h"
#include "core/records/LastOpenedAudit.h"
#include "model/CloudAudit.h"
#include "model/SessionEnums.h"
#include "ui/router/Screen.h"

class CompanyAccessBanner;
class HomeHeader;
class HomeScreenController;
class HomeListsView;
class PlainLabel;
class SyncIndicatorController;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class TintedBox;

// The first screen: the user's audits by status, the team's audits by creator, search, the continue
// card, New Audit, and the header with access, team-online and sync chips. Its flows and what it shows
// live in HomeScreenController: the screen renders what that publishes and answers its questions with
// its dialogs and sheets.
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<bool> confirmOverage(double auditRate) override;
    QCoro::Task<std::optional<Project>> newAuditForm(StoreAudit store) override;
    QCoro::Task<bool> confirmDelete(Project audit) override;
    QCoro::Task<bool> confirmEndSession(Project audit) override;
    QCoro::Task<> sessionStarted(Project audit) override;
    void showMessage(const QString& text) override;
    void showFailure(const QString& text) override;

    void scheduleRender();
    void render();
    void renderLists();
    void renderContinueCard();
    void makeSearchField();
    void placeNewAuditButton();
    // The page's Tab stops from the top: header, banner, search, continue card, lists, New Audit.
    QList<QWidget*> pageTabStops() const;
    void orderTabChain();
    void orderTabChainIfStale();
    void onSyncStatusChanged(SyncStatus status);
    QWidget* buildContinueCard();

    HomeScreenController* m_state;
    SyncIndicatorController* m_syncIndicator;
    bool m_firstFrameDone = false;
    bool m_renderPending = false;

    // Views.
    QVariantAnimation* m_syncSpin;
    QVBoxLayout* m_root = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_page = nullptr;
    HomeHeader* m_header = nullptr;
    CompanyAccessBanner* m_banner = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_content = nullptr;
    TintedBox* m_searchBar = nullptr;
    QLineEdit* m_search = nullptr;
    TintedBox* m_searchClear = nullptr;
    QWidget* m_continueCard = nullptr;
    PlainLabel* m_continueName = nullptr;
    std::optional<LastOpenedAudit> m_continueShown;
    QPointer<HomeListsView> m_lists;
    // Set when a part of the page was made, which puts its keys at the end of the Tab order.
    bool m_tabOrderStale = true;
    bool m_listsPainted = false;
    // The audits last given to the lists, and those given before them until the lists have painted
    // what replaced them: letting go of the last hold on thousands of audits takes as long as copying
    // them, which is no part of showing the change.
    QList<Project> m_ownShown;
    QList<Project> m_ownReplaced;
    QWidget* m_newAudit = nullptr;
};
