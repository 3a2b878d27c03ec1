/*
 * Builds the home page once and keeps it in step with a HomeScreenController, which holds the
 * state and is handed this screen. Changes of the audits, team, settings or sync status go through
 * scheduleRender(), which folds a burst of them into one render(); a change of the list state or
 * of the last opened audit updates just its own parts at once. Parts made late are kept and then
 * only given new values, and each marks the tab order stale so that it is put right. Actions run
 * as detached coroutines, and those that touch the screen after waiting for a route or sheet first
 * check that it still exists.
 */
#include "screens/home/HomeScreen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

#include "core/controllers/HomeScreenController.h"
#include "core/repositories/ProjectRepository.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/services/LastOpenedAuditStore.h"
#include "core/services/LivePause.h"
#include "core/services/LiveSyncService.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncController.h"
#include "core/tasks/Detached.h"
#include "model/CompanyBillingInfo.h"
#include "screens/home/CompanyAccessBanner.h"
#include "screens/home/HomeHeader.h"
#include "screens/home/HomeListsView.h"
#include "screens/home/LimitedAccessSheet.h"
#include "screens/home/PrepaidCreditsNoticeDialog.h"
#include "screens/home/TeamAuditDetailsSheet.h"
#include "screens/home/TeamOnlineDialog.h"
#include "ui/collaboration/CollaborationPrompts.h"
#include "ui/overlays/Overlays.h"
#include "ui/projectform/ProjectFormSheet.h"
#include "ui/router/AppRoutes.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DeleteConfirmationDialog.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/FadeInOnMount.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PulsingLogo.h"
#include "ui/widgets/TintedBox.h"

Q_LOGGING_CATEGORY(lcHome, "vorda.home")

HomeScreen::HomeScreen(const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_state(new HomeScreenController(providers(), *this, this))
    , m_syncSpin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("home_screen"));
    // The palette's Window colour is painted only while auto fill is on, so this flag and the
    // palette set below belong together.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, AppColors::background);
    setPalette(background);

    // One turn goes from 0 to 1 in 800 ms. The header is handed this same animation in render(),
    // while onSyncStatusChanged() alone starts and stops it.
    m_syncSpin->setStartValue(0.0);
    m_syncSpin->setEndValue(1.0);
    m_syncSpin->setDuration(800);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    // The loading view and m_page share the root layout, and render() shows exactly one of the
    // two.
    m_loading = loadingLogoView(this);
    m_root->addWidget(m_loading);

    m_page = new QWidget(this);
    auto* pageColumn = new QVBoxLayout(m_page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    m_root->addWidget(m_page);

    m_scroll = new QScrollArea(m_page);
    m_scroll->setObjectName(QStringLiteral("home_scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No stop of its own, where a focus would show nowhere: Tab goes through the cards, which it
    // scrolls into view, and the keys a card leaves (Page Down) still reach the scroll area.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("home_content"));
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(20, 8, 20, 0);
    m_content->setSpacing(14);
    m_scroll->setWidget(content);
    // QScrollArea::setWidget() switches the content's background fill on, so it is switched off
    // after that call. With the viewport unfilled as well, the screen's own colour shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    pageColumn->addWidget(m_scroll, 1);

    // The search field stays while the lists below it change, so typing is never interrupted. Its box
    // holds its place from the start; the field is made the first time it is shown (see makeSearchField).
    m_searchBar = new TintedBox(AppColors::surface, AppColors::border, 8, content);
    m_searchBar->setBorderWidth(1);
    m_searchBar->setMaximumWidth(900);
    // Stays hidden until render() finds the user signed in.
    m_searchBar->hide();
    m_content->addWidget(m_searchBar);
    connect(m_state, &HomeScreenController::listStateChanged, this, [this] {
        if (m_searchClear) {
            m_searchClear->setVisible(!m_state->searchQuery().isEmpty());
        }
        renderContinueCard();
        renderLists();
        orderTabChainIfStale();
    });
    connect(m_state, &HomeScreenController::lastOpenedChanged, this, [this] {
        renderContinueCard();
        orderTabChainIfStale();
    });

    // Takes the spare height while the lists have stretch factor 0, which keeps a short page at
    // the top. Its own factor is 0 too, so when the lists get factor 1 they take that height
    // instead.
    m_content->addStretch();
    m_content->addSpacing(100); // the last card scrolls clear of the New Audit button

    auto* newAuditButton = makeBoxButton(QStringLiteral("New Audit"), AppIcons::plus,
        {AppColors::gold, AppColors::gold, AppColors::background, 16, 15, 600, 20, 14}, nullptr);
    newAuditButton->setObjectName(QStringLiteral("home_new_audit"));
    keepClearOfSnackBars(newAuditButton);
    connect(newAuditButton, &TintedBox::tapped, this,
        [this] { runDetached(m_state->createAudit(), lcHome, "[Home] New audit failed:"); });
    // A child of the screen and not of the scrolled content, so it floats over the cards while
    // they scroll. No layout holds it: placeNewAuditButton() sets its geometry by hand.
    m_newAudit = new FadeInOnMount(newAuditButton, this);
    m_newAudit->hide();

    auto* find = new QShortcut(QKeySequence::Find, this);
    // Limits the shortcut to the time the focus is on this screen or inside it, so it does not
    // fire while another window has the keys. F5 below has the same limit.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        // Scrolled down a long list, the field would take the keys out of sight.
        if (!m_search) {
            // The field does not exist before the first render with the user signed in.
            return;
        }
        m_scroll->ensureWidgetVisible(m_searchBar, 0, 0);
        m_search->setFocus();
        m_search->selectAll();
    });
    auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this,
        [this] { runDetached(m_state->refresh(), lcHome, "[Home] Refresh failed:"); });

    // Must exist before the first render(), which passes its facts to the header.
    m_syncIndicator = new SyncIndicatorController(SyncIndicatorController::depsFrom(providers()), this);
    // The audits' writes are what fill the sync queue.
    m_syncIndicator->recount();
    // The signals connected below report only later changes, so the settings and the sync status
    // of this moment are handed over once by hand.
    m_syncIndicator->setSettings(m_state->settings().settings);
    onSyncStatusChanged(m_state->syncStatus());
    connect(m_syncIndicator, &SyncIndicatorController::changed, this, &HomeScreen::scheduleRender);
    connect(m_state, &HomeScreenController::projectsChanged, this, [this] {
        m_syncIndicator->recount();
        scheduleRender();
    });
    connect(m_state, &HomeScreenController::settingsChanged, this, [this](const SettingsState& state) {
        m_syncIndicator->setSettings(state.settings);
        scheduleRender();
    });
    connect(m_state, &HomeScreenController::syncStatusChanged, this, [this](SyncStatus status) {
        onSyncStatusChanged(status);
        scheduleRender();
    });
    connect(m_state, &HomeScreenController::teamChanged, this, &HomeScreen::scheduleRender);
    connect(m_state, &HomeScreenController::visibleProjectsChanged, this, &HomeScreen::scheduleRender);
    connect(m_state, &HomeScreenController::visibleTeamAuditsChanged, this, &HomeScreen::scheduleRender);
    connect(m_state, &HomeScreenController::liveAuditsChanged, this, &HomeScreen::scheduleRender);
    connect(m_state, &HomeScreenController::onlineCollaboratorsChanged, this, &HomeScreen::scheduleRender);
    connect(m_state, &HomeScreenController::othersOnlineChanged, this, &HomeScreen::scheduleRender);
    // Called directly and not through scheduleRender(), so the first frame already has its
    // content. It comes last because it uses the loading view, page, search box, button and sync
    // indicator made above.
    render();
}

HomeScreen::~HomeScreen() = default;

bool HomeScreen::liveStarted() const
{
    return m_state->liveStarted();
}

bool HomeScreen::isBlocked() const
{
    return m_state->isBlocked();
}

void HomeScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // A widget can be shown many times, and again before the timer below has fired. The flag is
    // therefore tested here and once more in the timer, so firstFrame() runs at most once in the
    // life of the screen.
    if (m_firstFrameDone) {
        return;
    }
    // After the first frame: start the live side, then read the remembered audit.
    QTimer::singleShot(0, this, [this] {
        if (m_firstFrameDone) {
            return;
        }
        m_firstFrameDone = true;
        m_state->firstFrame();
    });
}

// Installed on the lists by renderLists() to learn when they paint. It only watches: each event
// still goes on to the base class, so none is swallowed.
bool HomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    // m_ownReplaced is the list of own audits that was on show before the present one. Letting go
    // of it waits for the next turn of the event loop, so the audits it may be the last to hold
    // are not destroyed in the middle of a paint.
    if (watched == m_lists && event->type() == QEvent::Paint && !m_ownReplaced.isEmpty()) {
        QTimer::singleShot(0, this, [this] { m_ownReplaced = {}; });
    }
    if (watched == m_lists && event->type() == QEvent::Paint && !m_listsPainted) {
        // Set before the timer is started, so a second paint in the same turn cannot report the
        // first frame twice.
        m_listsPainted = true;
        // The cards are painted after their lists, in the same frame.
        QTimer::singleShot(0, m_state, &HomeScreenController::listsPainted);
    }
    return Screen::eventFilter(watched, event);
}

void HomeScreen::onSyncStatusChanged(SyncStatus status)
{
    if (status == SyncStatus::syncing) {
        // A loop count of -1 repeats until stop(). If the animation already runs it is left alone,
        // since a second start would throw the turn back to its beginning.
        m_syncSpin->setLoopCount(-1);
        if (m_syncSpin->state() != QAbstractAnimation::Running) {
            m_syncSpin->start();
        }
    } else {
        m_syncSpin->stop();
        // stop() leaves the animation at the angle it had reached. Going back to time 0 returns
        // its value to 0.0, so the next sync starts from rest.
        m_syncSpin->setCurrentTime(0);
    }
}

// Waits until the settings page is closed again. The screen may be destroyed in that time and
// m_state with it, as its child, so the guard is taken before the push and tested before m_state
// is used.
QCoro::Task<> HomeScreen::openSettings()
{
    QPointer<HomeScreen> self(this);
    auto pushing = push(AppRoutes::settings);
    co_await pushing;
    if (self) {
        m_state->settingsClosed(true);
    }
}

// The way to the settings from the lists, where openSettings() is the way from the header. The two
// differ only in the flag that settingsClosed() gets.
QCoro::Task<> HomeScreen::goToSettings()
{
    QPointer<HomeScreen> self(this);
    auto pushing = push(AppRoutes::settings);
    co_await pushing;
    if (self) {
        m_state->settingsClosed(false);
    }
}

// The strings are taken by value because the coroutine goes on after its caller has returned, when
// references to a signal's arguments or to a card's data could be dangling. The controller hears
// of the audit before the push and again after the page has closed, the second time only if the
// screen is still there.
QCoro::Task<> HomeScreen::openAudit(QString id, bool isCloud, QString name)
{
    QPointer<HomeScreen> self(this);
    m_state->auditOpening(id, isCloud, name);
    auto pushing = push(AppRoutes::projectLocation(id, isCloud));
    co_await pushing;
    if (self) {
        m_state->auditClosed(isCloud);
    }
}

QCoro::Task<bool> HomeScreen::confirmOverage(double auditRate)
{
    auto* notice = new PrepaidCreditsNoticeDialog(auditRate, nullptr);
    // The button's answer travels as the result of the route and comes back from the co_await
    // below as a QVariant. The dialog is the context of its own connection, so the lambda cannot
    // run once it is deleted.
    connect(notice, &PrepaidCreditsNoticeDialog::finished, notice,
        [notice](bool proceed) { dismissRoute(notice, proceed); });
    auto showing = showDialog(this, notice, panelDialogOptions());
    const QVariant answer = co_await showing;
    // An invalid QVariant converts to false, so a route that closes without any answer counts as a
    // refusal.
    co_return answer.toBool();
}

QCoro::Task<std::optional<Project>> HomeScreen::newAuditForm(StoreAudit store)
{
    return showProjectFormSheet(this, projectFormServices(providers()), std::nullopt, std::move(store));
}

QCoro::Task<bool> HomeScreen::confirmDelete(Project audit)
{
    return showDeleteConfirmation(this, audit.name, QStringLiteral("audit"),
        QStringLiteral("All areas and fixtures will also be deleted"));
}

QCoro::Task<bool> HomeScreen::confirmEndSession(Project audit)
{
    return askEndCollaboration(this, audit.name);
}

QCoro::Task<> HomeScreen::sessionStarted(Project audit)
{
    return showCollaborationStartedDialog(this, audit.name);
}

void HomeScreen::showMessage(const QString& text)
{
    showSnackBar(this, text);
}

void HomeScreen::showFailure(const QString& text)
{
    SnackBarOptions options;
    options.textColor = QColor(AppColors::error);
    showSnackBar(this, text, options);
}

QCoro::Task<> HomeScreen::openTeamAuditDetails(CloudAudit audit)
{
    QPointer<HomeScreen> self(this);
    // Shared between this coroutine and the sheet's connection. The coroutine reads it after the
    // sheet has closed, and either side can be the last to hold it.
    auto open = std::make_shared<bool>(false);
    {
        // Paused for the sheet alone: the audit opened from it must get every live change.
        const LivePause pause = m_state->pauseLive();
        // For an audit that nobody is viewing, value() gives an empty list and the sheet gets no
        // names.
        const auto viewers = collaboratorsByAudit(m_state->onlineCollaborators()).value(audit.id);
        QStringList names;
        for (const Collaborator& viewer : viewers) {
            names << viewer.userName;
        }
        auto* details = new TeamAuditDetailsSheet(audit, names, audit.allowTeamEditing, nullptr);
        QWidget* panel = makeSheetPanel(details, window()->size());
        connect(details, &TeamAuditDetailsSheet::closeRequested, panel, [panel] { dismissRoute(panel); });
        // The request is only noted here. Opening the audit at this point would happen under the
        // pause, which must have ended by then.
        connect(details, &TeamAuditDetailsSheet::openRequested, panel, [open] { *open = true; });
        BottomSheetOptions options;
        options.isScrollControlled = true;
        options.backgroundColor = Qt::transparent;
        auto showing = showBottomSheet(this, panel, options);
        co_await showing;
    }
    // The flag is still false when the sheet was merely closed. By now the block above has ended,
    // and the pause with it.
    if (self && *open) {
        auto opening = openAudit(audit.id, true, audit.name);
        co_await opening;
    }
}

QCoro::Task<> HomeScreen::showTeamOnlineSheet()
{
    const SettingsState& settings = m_state->settings();
    const QString ownDevice = settings.settings ? settings.settings->deviceId : QString();
    QList<TeamOnlineDialog::Member> members;
    for (const Collaborator& collaborator : m_state->onlineCollaborators()) {
        // Leaves out this device and not this user: with one person online on this device and on a
        // second one, plus a colleague, the dialog lists two members. The second value of a member
        // tells whether that collaborator is in an audit at the moment.
        if (collaborator.deviceId != ownDevice) {
            members.append({collaborator.userName, collaborator.projectId.has_value()});
        }
    }
    // Kept in the coroutine's frame, so the pause lasts until the dialog has closed and the
    // function ends. A temporary that is not stored would end it at once.
    const LivePause pause = m_state->pauseLive();
    auto* dialog = new TeamOnlineDialog(members, nullptr);
    connect(dialog, &TeamOnlineDialog::finished, dialog, [dialog] { dismissRoute(dialog); });
    DialogOptions options = panelDialogOptions();
    options.transitionMs = 250;
    options.maxWidth = 400;
    options.barrierDismissible = false;
    // The first value follows the eased progress from 0 to 1 while the second goes from 0.92 to 1.
    // At an eased progress of 0.5 the second is 0.92 + 0.04 = 0.96.
    options.transition = [](qreal value) {
        const qreal eased = TransitionCurves::easeOutCubic().valueForProgress(value);
        return TransitionFrame{eased, 0.92 + 0.08 * eased, 0.0};
    };
    auto showing = showDialog(this, dialog, options);
    co_await showing;
}

QCoro::Task<> HomeScreen::showLimitedAccessSheet()
{
    // Held until the sheet has closed, as in showTeamOnlineSheet().
    const LivePause pause = m_state->pauseLive();
    const SettingsState settings = m_state->settings();
    auto* sheet = new LimitedAccessSheet(static_cast<int>(settings.allowedProjectIds().size()), nullptr);
    BottomSheetOptions options;
    options.isScrollControlled = true;
    options.backgroundColor = Qt::transparent;
    auto showing = showBottomSheet(this, makeSheetPanel(sheet, window()->size()), options);
    co_await showing;
}

void HomeScreen::scheduleRender()
{
    // Calls made before the timer fires share one render: if the projects, the team and the live
    // audits all change in one turn, the page is rendered once.
    if (m_renderPending) {
        return;
    }
    m_renderPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before render() and not after it, so that a change which arrives while rendering
        // books another pass and is not lost.
        m_renderPending = false;
        render();
    });
}

void HomeScreen::render()
{
    const ProjectsState& projects = m_state->projects();
    // The loading view is for a load with nothing to show yet. A reload with three audits known
    // keeps the page and its scroll position; with none known the logo takes the page's place
    // until the load is over.
    const bool loadingOnly = projects.isLoading && projects.projects.isEmpty();
    m_loading->setVisible(loadingOnly);
    m_page->setVisible(!loadingOnly);
    m_newAudit->setVisible(!loadingOnly && !isBlocked());
    // Nothing below runs until the page is shown, so the header, the banner, the search field and
    // the lists are first made when the first load is over or has brought audits.
    if (loadingOnly) {
        return;
    }

    // Header, banner and continue card are made once and then set to what they show, so a change never
    // takes the keys from them nor lets the page scroll to another place.
    const SettingsState& settings = m_state->settings();
    const HomeHeader::Input headerInput{static_cast<int>(settings.allowedProjectIds().size()),
        settings.hasFullAccess(), m_state->signedIn(), m_state->othersOnline(), m_syncIndicator->facts()};
    if (m_header) {
        m_header->setInput(headerInput);
    } else {
        m_header = new HomeHeader(headerInput, m_syncSpin, m_page);
        connect(m_header, &HomeHeader::settingsRequested, this,
            [this] { runDetached(openSettings(), lcHome, "[Home] Settings failed:"); });
        connect(m_header, &HomeHeader::refreshRequested, this,
            [this] { runDetached(m_state->refresh(), lcHome, "[Home] Refresh failed:"); });
        connect(m_header, &HomeHeader::onlineChipTapped, this,
            [this] { runDetached(showTeamOnlineSheet(), lcHome, "[Home] Team online failed:"); });
        connect(m_header, &HomeHeader::limitedAccessChipTapped, this,
            [this] { runDetached(showLimitedAccessSheet(), lcHome, "[Home] Limited access failed:"); });
        connect(m_header, &HomeHeader::syncRetryRequested, this, [this] {
            runDetached(providers().read(syncControllerProvider)->syncNow(), lcHome, "[Home] Sync failed:");
        });
        // The page's column holds the scroll area from the constructor on; index 0 puts the header
        // above it.
        static_cast<QVBoxLayout*>(m_page->layout())->insertWidget(0, m_header);
        m_header->show();
        m_tabOrderStale = true;
    }

    const std::optional<LockReason> lock = m_state->lockReason();
    if (lock && !m_banner) {
        m_banner = new CompanyAccessBanner(*lock, m_page);
        connect(m_banner, &CompanyAccessBanner::actionRequested, this,
            [this] { runDetached(push(AppRoutes::settings), lcHome, "[Home] Settings failed:"); });
        // Index 1 is right below the header, which always exists by now because the block above
        // has made it.
        static_cast<QVBoxLayout*>(m_page->layout())->insertWidget(1, m_banner);
        m_tabOrderStale = true;
    }
    // Once made, the banner is kept. When the lock goes it is only hidden, and the next lock sets
    // its reason before it is shown again.
    if (m_banner) {
        if (lock) {
            m_banner->setReason(*lock);
        }
        m_banner->setVisible(lock.has_value());
    }

    if (m_state->signedIn()) {
        makeSearchField();
    }
    m_searchBar->setVisible(m_state->signedIn());
    // The order matters on the first pass: renderLists() places a new view below the continue card
    // if there is one, and the tab order can only be put right when the parts made in this pass
    // exist.
    renderContinueCard();
    renderLists();
    placeNewAuditButton();
    orderTabChainIfStale();
}

// Sorts the window's Tab stops by the page part that holds them and joins the parts from top to
// bottom, keeping the chain's order inside each. A chain of card 1, card 2, search field, header
// button comes out as header button, search field, card 1, card 2.
QList<QWidget*> HomeScreen::pageTabStops() const
{
    // This order is the Tab order of the page. A part that has not been made yet is null and is
    // passed over below.
    const QList<QWidget*> parts = {m_header, m_banner, m_searchBar, m_continueCard, m_lists, m_newAudit};
    QList<QList<QWidget*>> stops(parts.size());
    QWidget* start = window();
    // The focus chain is a ring through the whole window, so the walk ends when it is back at its
    // start. It also meets widgets outside this page, which match no part and are dropped.
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        // StrongFocus and WheelFocus contain the TabFocus bit and pass this test; ClickFocus and
        // NoFocus do not.
        if (!(w->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // A part can be a stop itself, and isAncestorOf() is false for the widget itself, so
            // both are tested.
            if (parts[i] && (parts[i] == w || parts[i]->isAncestorOf(w))) {
                stops[i] << w;
                break;
            }
        }
    }
    QList<QWidget*> ordered;
    for (const QList<QWidget*>& part : stops) {
        ordered << part;
    }
    return ordered;
}

void HomeScreen::orderTabChainIfStale()
{
    // Cheap enough to call after every update: the walk through the chain is made only if a part
    // has been added since the last one.
    if (m_tabOrderStale) {
        orderTabChain();
    }
}

void HomeScreen::orderTabChain()
{
    // Qt orders Tab by when widgets were made, so a part made after the lists (the header once the audits
    // are read, the search field at sign-in, a banner, the continue card) came after the last card. Tab
    // follows the page's parts from the top instead; inside each part the order stays as it was, and the
    // list keeps its cards in its own order, those it makes later too.
    m_tabOrderStale = false;
    QWidget* previous = nullptr;
    // The stops are all collected before the first link is changed, so the walk never runs on a
    // chain in motion. Stops a, b and c are linked as a to b, then b to c; a single stop changes
    // nothing.
    for (QWidget* w : pageTabStops()) {
        if (previous) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    }
}

bool HomeScreen::focusNextPrevChild(bool next)
{
    // The page itself holds the focus when it opens or is come back to: Tab starts at its top (the
    // chain would start wherever the page's stops were moved to), Shift+Tab at its bottom.
    if (QApplication::focusWidget() == this) {
        QList<QWidget*> stops = pageTabStops();
        if (!next) {
            std::reverse(stops.begin(), stops.end());
        }
        for (QWidget* stop : stops) {
            // isVisible() is also false for a stop inside a hidden part, such as the dismissed
            // continue card. If no stop can take the focus, the base class decides.
            if (stop->isVisible() && stop->isEnabled()) {
                stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return Screen::focusNextPrevChild(next);
}

void HomeScreen::renderContinueCard()
{
    std::optional<LastOpenedAudit> shown;
    // The test for a remembered audit has to come before isListed(), which dereferences it. An
    // audit that is no longer listed gets no card, and a search hides the card while it lasts.
    if (m_state->signedIn() && m_state->lastOpenedAudit() && m_state->searchQuery().isEmpty()
        && !m_state->continueCardDismissed() && m_state->isListed(*m_state->lastOpenedAudit())) {
        shown = m_state->lastOpenedAudit();
    }
    // This runs on every render and every change of the list state, and mostly nothing has changed
    // for the card. Comparing with what it shows now spares the widgets.
    if (shown == m_continueShown) {
        return;
    }
    // More than a cache: a tap on the card opens the audit kept here, so it must always be the one
    // whose name is on show.
    m_continueShown = shown;
    if (shown && !m_continueCard) {
        m_continueCard = buildContinueCard();
        // Index 1 is right below the search box. Lists that are already in the layout move down by
        // one.
        m_content->insertWidget(1, m_continueCard);
        m_tabOrderStale = true;
    }
    if (m_continueCard) {
        if (shown) {
            m_continueName->setText(shown->name);
        }
        m_continueCard->setVisible(shown.has_value());
    }
}

QWidget* HomeScreen::buildContinueCard()
{
    auto* card = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.08),
        AppColors::withAlpha(AppColors::gold, 0.3), 12, m_scroll->widget());
    card->setObjectName(QStringLiteral("continue_card"));
    card->setBorderWidth(1);
    card->setMaximumWidth(600);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 6, 0);
    row->setSpacing(4);
    // The tap target is this inner box and not the whole card, so a press on the close button
    // beside it does not open the audit.
    auto* open = new TintedBox(Qt::transparent, Qt::transparent, 12, card);
    open->setObjectName(QStringLiteral("continue_open"));
    open->setTappable(true);
    auto* openRow = new QHBoxLayout(open);
    openRow->setContentsMargins(16, 12, 8, 12);
    openRow->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makePlainLabel(QStringLiteral("Continue where you left off"), AppFonts::sansFont(12),
        AppColors::textSecondary, open));
    // Starts empty, since the card is built once for whichever audit comes; renderContinueCard()
    // fills in the name each time it changes.
    m_continueName = makePlainLabel(QString(), AppFonts::sansFont(16, 600), AppColors::gold, open, 2);
    m_continueName->setObjectName(QStringLiteral("continue_name"));
    texts->addWidget(m_continueName);
    openRow->addLayout(texts, 1);
    openRow->addWidget(makeGlyphLabel(AppIcons::arrowRight, 18, AppColors::gold, open));
    row->addWidget(open, 1);
    auto* close = makeBoxButton(QString(), AppIcons::close,
        {Qt::transparent, Qt::transparent, AppColors::textSecondary, 14, 14, 400, 8, 8}, card);
    close->setObjectName(QStringLiteral("continue_close"));
    close->setToolTip(QStringLiteral("Dismiss"));
    row->addWidget(close);
    connect(open, &TintedBox::tapped, this, [this] {
        // Copied: opening it changes what the card shows.
        if (const std::optional<LastOpenedAudit> remembered = m_continueShown) {
            runDetached(openAudit(remembered->id, remembered->isCloud, remembered->name), lcHome,
                "[Home] Opening the audit failed:");
        }
    });
    connect(close, &TintedBox::tapped, m_state, &HomeScreenController::dismissContinueCard);
    return card;
}

// Collects one complete Input from the controller on each call, then either hands it to the view
// or, the first time, makes the view with it and connects its signals.
void HomeScreen::renderLists()
{
    const ProjectsState& projects = m_state->projects();
    HomeListsView::Input input;
    input.ownAudits = m_state->visibleProjects();
    input.teamAudits = m_state->visibleTeamAudits();
    input.liveAuditCount = static_cast<int>(m_state->liveAudits().size());
    const QList<Collaborator>& online = m_state->onlineCollaborators();
    for (auto it = online.cbegin(); it != online.cend(); ++it) {
        // A collaborator who is online but in no audit is left out. Two people in one audit and
        // one in another give the first audit two names and the second one.
        if (it->projectId) {
            input.viewersByAudit[*it->projectId].append(it->userName);
        }
    }
    input.collapsedCreators = m_state->team().collapsedCreators;
    input.teamLoading = m_state->team().isLoading;
    input.isConfigured = m_state->signedIn();
    input.isBlocked = isBlocked();
    // Signed out the field is hidden, and what it still holds could neither be seen nor cleared.
    input.searchQuery = m_state->signedIn() ? m_state->searchQuery() : QString();
    input.inProgressCollapsed = m_state->isCollapsed(HomeScreenController::StatusGroup::inProgress);
    input.completedCollapsed = m_state->isCollapsed(HomeScreenController::StatusGroup::completed);
    input.loadError = projects.error;
    input.unreadableCount = projects.unreadableCount;
    input.ownCounts = m_state->ownCounts();
    input.lists = &m_state->lists();
    // Sharing means that both lists use the same data, so nothing has been replaced. Otherwise the
    // list shown until now is parked instead of destroyed in the middle of the update: with A on
    // show and B coming in, m_ownShown becomes B and m_ownReplaced becomes A, which eventFilter()
    // lets go after the next paint.
    if (!input.ownAudits.isSharedWith(m_ownShown)) {
        if (!m_ownReplaced.isEmpty()) {
            // Nothing painted since (the change was in a folded group): it goes at the next turn.
            QTimer::singleShot(0, this, [held = std::move(m_ownReplaced)] {});
        }
        m_ownReplaced = std::exchange(m_ownShown, input.ownAudits);
    }

    if (m_lists) {
        m_lists->setInput(std::move(input));
        // Not signed in, the login panel fills what is left of the height.
        m_content->setStretchFactor(m_lists, m_state->signedIn() ? 0 : 1);
        return;
    }
    auto* lists = new HomeListsView(std::move(input), m_scroll->widget());
    connect(lists, &HomeListsView::openAuditRequested, this,
        [this](const QString& id, bool isCloud, const QString& name) {
            runDetached(openAudit(id, isCloud, name), lcHome, "[Home] Opening the audit failed:");
        });
    connect(lists, &HomeListsView::deleteAuditRequested, this, [this](const Project& audit) {
        runDetached(m_state->confirmDeleteAudit(audit), lcHome, "[Home] Delete failed:");
    });
    connect(lists, &HomeListsView::startCollaborationRequested, this, [this](const Project& audit) {
        runDetached(m_state->startCollaboration(audit), lcHome, "[Home] Starting the session failed:");
    });
    connect(lists, &HomeListsView::endCollaborationRequested, this, [this](const Project& audit) {
        runDetached(m_state->confirmEndCollaboration(audit), lcHome, "[Home] Ending the session failed:");
    });
    connect(lists, &HomeListsView::teamAuditDetailsRequested, this, [this](const CloudAudit& audit) {
        runDetached(openTeamAuditDetails(audit), lcHome, "[Home] Team audit details failed:");
    });
    // Folding is the controller's state: the view only reports the tap and learns the result from
    // the next Input.
    connect(lists, &HomeListsView::statusGroupToggled, m_state, &HomeScreenController::toggleStatusGroup);
    connect(lists, &HomeListsView::creatorGroupToggled, m_state, &HomeScreenController::toggleCreatorGroup);
    connect(lists, &HomeListsView::goToSettingsRequested, this,
        [this] { runDetached(goToSettings(), lcHome, "[Home] Settings failed:"); });
    connect(lists, &HomeListsView::retryLoadRequested, this,
        [this] { runDetached(m_state->refresh(), lcHome, "[Home] Refresh failed:"); });
    // Its first frame tells the controller, which lets the rest of a long list follow it.
    lists->installEventFilter(this);
    // The card counts once it has been made, even while hidden. With the search box at 0 and the
    // card at 1 the lists go to 2; without a card they go to 1, and a card made later pushes them
    // down.
    const int index = m_content->indexOf(m_continueCard ? m_continueCard : m_searchBar) + 1;
    // Not signed in, the login panel fills what is left of the height.
    m_content->insertWidget(index, lists, m_state->signedIn() ? 0 : 1);
    m_lists = lists;
}

// Made while its box is hidden, so that the box's show shows it at once. Not signed in, the box stays
// hidden, and the field's fonts would otherwise be set up for a start that does not draw them.
void HomeScreen::makeSearchField()
{
    // render() calls this on each pass with the user signed in, but the field is made once and is
    // kept through a sign-out.
    if (m_search) {
        return;
    }
    auto* searchRow = new QHBoxLayout(m_searchBar);
    searchRow->setContentsMargins(14, 4, 6, 4);
    searchRow->setSpacing(8);
    searchRow->addWidget(makeGlyphLabel(AppIcons::search, 16, AppColors::textHint, m_searchBar));
    m_search = new QLineEdit(m_searchBar);
    m_search->setObjectName(QStringLiteral("home_search"));
    m_search->setPlaceholderText(QStringLiteral("Search audits..."));
    m_search->setFrame(false);
    // The box around it is the field's frame; the theme's own frame would draw a second one inside.
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; font-size: 15px; }"));
    m_search->setFont(AppFonts::sansFont(15));
    m_search->setMinimumHeight(38);
    QPalette searchPalette = m_search->palette();
    searchPalette.setColor(QPalette::Base, Qt::transparent);
    searchPalette.setColor(QPalette::Text, AppColors::textPrimary);
    searchPalette.setColor(QPalette::PlaceholderText, AppColors::textHint);
    m_search->setPalette(searchPalette);
    searchRow->addWidget(m_search, 1);
    m_searchClear = makeBoxButton(QString(), AppIcons::close,
        {Qt::transparent, Qt::transparent, AppColors::textSecondary, 14, 14, 400, 8, 6}, m_searchBar);
    m_searchClear->setObjectName(QStringLiteral("home_search_clear"));
    m_searchClear->setToolTip(QStringLiteral("Clear search"));
    m_searchClear->hide();
    searchRow->addWidget(m_searchClear);
    // The field has no frame of its own: its box takes the focused border of every text field.
    connect(qApp, &QApplication::focusChanged, m_searchBar, [this](QWidget* before, QWidget* now) {
        // The signal reports focus changes of the whole application, so all but those into or out
        // of the field are ignored. A move from the field to another widget restores the plain
        // border.
        if (before == m_search || now == m_search) {
            const bool focused = now == m_search;
            m_searchBar->setColors(AppColors::surface, focused ? AppColors::gold : AppColors::border);
            m_searchBar->setBorderWidth(focused ? 1.5 : 1);
        }
    });
    // The controller keeps the query, and the clear button and the lists read it back from there,
    // so typing and clearing take the same path.
    connect(m_search, &QLineEdit::textChanged, m_state, &HomeScreenController::setSearchQuery);
    connect(m_searchClear, &TintedBox::tapped, this, [this] {
        // clear() emits textChanged, which empties the query in the controller as well. The focus
        // goes back to the field because the button just pressed is hidden while there is no
        // query.
        m_search->clear();
        m_search->setFocus();
    });
    m_searchClear->setVisible(!m_state->searchQuery().isEmpty());
    m_tabOrderStale = true;
}

void HomeScreen::placeNewAuditButton()
{
    // A hidden button is placed when it is shown: its size hint would set up the fonts of its text.
    if (m_newAudit->isHidden()) {
        return;
    }
    // Keeps the button at its natural size, 24 pixels from the right and bottom edges: in a screen
    // 1000 wide, a button 140 wide gets x = 1000 - 140 - 24 = 836.
    const QSize hint = m_newAudit->sizeHint();
    m_newAudit->setGeometry(
        width() - hint.width() - 24, height() - hint.height() - 24, hint.width(), hint.height());
    // Keeps it above its sibling m_page, which covers the same area.
    m_newAudit->raise();
}

void HomeScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // With no layout to move it, the button would stay at its old place after a resize.
    placeNewAuditButton();
}
