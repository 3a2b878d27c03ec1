/*
 * Shows one audit and carries out what the auditor does with it. The load coroutine obtains the
 * controller and connects its changes; render draws from the controller's state, building the page
 * when it is needed and updating its widgets in place after that. The actions are coroutines
 * launched through start: several ask in a dialog or sheet, with live updates paused, before they
 * hand the work to the controller. The screen can close during a wait, so those that touch it
 * afterwards hold a QPointer and test it. The controller is disposed once, on leaving or in the
 * destructor.
 */
#include "screens/project/ProjectScreen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cloud/lookup/LookupProviders.h"
#include "core/controllers/ProjectDetailController.h"
#include "core/services/CoreProviders.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"
#include "model/EnumTable.h"
#include "model/Labels.h"
#include "screens/project/AreaCard.h"
#include "screens/project/ProjectCard.h"
#include "screens/project/ProjectTexts.h"
#include "ui/areaform/AreaFormSheet.h"
#include "ui/collaboration/CollaborationBanner.h"
#include "ui/collaboration/CollaborationPrompts.h"
#include "ui/collaboration/LiveBadge.h"
#include "ui/collaboration/LiveSessionSheet.h"
#include "ui/overlays/Overlays.h"
#include "ui/projectform/ProjectFormSheet.h"
#include "ui/router/AppRoutes.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/BarButtons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/CloudNotice.h"
#include "ui/widgets/DeleteConfirmationDialog.h"
#include "ui/widgets/DetailPage.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/KeyedList.h"
#include "ui/widgets/NoticeSlot.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

Q_LOGGING_CATEGORY(lcProjectScreen, "vorda.projectscreen")

namespace {

// Lets state() return a reference before there is a controller: the object is static, so the
// reference stays valid.
const ProjectDetailState& emptyState()
{
    static const ProjectDetailState state;
    return state;
}

} // namespace

ProjectScreen::ProjectScreen(const ScreenContext& context, QString projectId, bool isCloud, QWidget* parent)
    : ProjectScreen(context, std::move(projectId), isCloud, Options{}, parent)
{ }

ProjectScreen::ProjectScreen(
    const ScreenContext& context, QString projectId, bool isCloud, Options options, QWidget* parent)
    : DetailScreen(context,
        {.prefix = QStringLiteral("project"),
            .category = lcProjectScreen,
            .loadFailed = "[ProjectScreen] Loading the audit failed:",
            .refreshFailed = "[ProjectScreen] Refresh failed:",
            .retryFailed = "[ProjectScreen] Retry failed:",
            .couldNotLoad = QStringLiteral("This audit could not be loaded."),
            .notFound = QStringLiteral("Project not found"),
            .focusBack = false},
        isCloud, parent)
    , m_projectId(std::move(projectId))
    , m_options(std::move(options))
{
    // Drawn from the empty state first, since loading may have to wait and m_controller is not set
    // yet.
    render();
    start(load(), "[ProjectScreen] Loading the audit failed:");
}

// The subscription goes first, while the members its handler uses still exist. The controller is
// then disposed, unless onBack has already done so.
ProjectScreen::~ProjectScreen()
{
    disconnect(m_collaborationSubscription);
    disposeControllerOnce();
}

QWidget* ProjectScreen::build(const ScreenContext& context)
{
    const AppRoutes::ProjectArgs args = AppRoutes::projectArgs(context.route);
    return new ProjectScreen(context, args.projectId, args.isCloud);
}

// The empty state stands in until load has set m_controller, so callers need no test for the
// controller, but they do have to test `project` before they read it.
const ProjectDetailState& ProjectScreen::state() const
{
    return m_controller ? m_controller->state() : emptyState();
}

// The order matters. The watch has to hand over the controller before m_controller is copied,
// because connect uses the copy without a null test; and changed is connected before the first
// load, so that what the load reports reaches the screen.
QCoro::Task<> ProjectScreen::load()
{
    m_collaborationSubscription
        = connect(providers().read(presenceServiceProvider).get(), &PresenceService::collaborationStream,
            this, [this](const CollaborationState& state) { onCollaborationState(state); });
    // Listened to, not only read, so that the controller lives while this screen does.
    watch(projectDetailControllerProvider({isCloud(), m_projectId}),
        [this](const std::shared_ptr<ProjectDetailController>& controller) {
            // The first controller is kept and a later one from the provider is ignored: the
            // changed connection below and the model of the area list belong to the first.
            if (!m_controller)
                m_controller = controller;
        });
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    connect(controller.get(), &ProjectDetailController::changed, this, &ProjectScreen::onControllerChanged);
    auto loading = firstLoad(controller->load());
    co_await loading;
}

// Picks the online users who are viewing this audit and redraws only if that list differs from the
// last one. Users without a project id are left out.
void ProjectScreen::onCollaborationState(const CollaborationState& state)
{
    QList<Collaborator> viewers;
    for (const Collaborator& collaborator : state.onlineUsers) {
        if (collaborator.projectId && *collaborator.projectId == m_projectId)
            viewers.append(collaborator);
    }
    // Compared by who is viewing, not only how many, so a swap of viewers shows.
    const auto same = [](const QList<Collaborator>& a, const QList<Collaborator>& b) {
        // Order counts too: the same two viewers in swapped places are taken as a change and cause
        // one more render.
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a.at(i).userName != b.at(i).userName || a.at(i).deviceId != b.at(i).deviceId)
                return false;
        }
        return true;
    };
    if (same(viewers, m_collaborators))
        return;
    m_collaborators = viewers;
    render();
}

// Does nothing before the controller exists or after it is disposed. The local shared pointer
// keeps the controller alive for the length of the wait, even if the screen goes.
QCoro::Task<> ProjectScreen::refresh()
{
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller || m_controllerDisposed)
        co_return;
    // A failed refresh leaves the previous state on screen.
    QCoro::Task<> refreshing = controller->refresh();
    co_await refreshing;
}

// An audit that is not shared is not read again on resuming.
void ProjectScreen::onLifecycleResumed()
{
    if (m_controller && m_controller->isShared())
        start(refresh(), "[ProjectScreen] Refresh failed:");
}

// Clears the marker only if it still names this audit, so one that another page has set since is
// left alone. An empty currentProjectId also compares unequal and gives false. The result tells
// onBack whether there is something to put back.
QCoro::Task<bool> ProjectScreen::clearPresenceMarker()
{
    const std::shared_ptr<PresenceService> presence = providers().read(presenceServiceProvider);
    if (!presence || presence->collaborationState().currentProjectId != m_projectId)
        co_return false;
    auto clearing = presence->setCurrentProject(std::nullopt);
    co_await clearing;
    co_return true;
}

// Reached from both onBack and the destructor. The flag is set before dispose runs, so a nested
// call returns at once, and refresh reads the same flag to leave a disposed controller alone.
void ProjectScreen::disposeControllerOnce()
{
    if (m_controllerDisposed)
        return;
    m_controllerDisposed = true;
    if (m_controller)
        m_controller->dispose();
}

// Gives up the presence marker, then the controller, then the page. Clearing the marker can be
// undone if another page has come on top during the wait; disposing the controller cannot, so it
// comes after that check.
QCoro::Task<> ProjectScreen::onBack()
{
    QPointer<ProjectScreen> self(this);
    auto clearing = clearPresenceMarker();
    const bool cleared = co_await clearing;
    if (!self)
        co_return;
    // A page opened while presence let go overtakes the back: the audit stays, live and viewed, beneath it.
    if (navigator().currentPage() != navigator().pageOf(this)) {
        const std::shared_ptr<PresenceService> presence = providers().read(presenceServiceProvider);
        // Put back only if this call removed it: when clearPresenceMarker returned false, the
        // marker did not name this audit and must not start to.
        if (cleared && presence)
            start(presence->setCurrentProject(m_projectId), "[ProjectScreen] Presence update failed:");
        co_return;
    }
    disposeControllerOnce();
    // Tested once more, in case disposing has led to the screen being closed.
    if (!self)
        co_return;
    goBack();
}

// The area comes by value, so the coroutine does not depend on the card that was pressed. What the
// area page returns is not used; the audit is read again after it closes, so that changes made
// there show here.
QCoro::Task<> ProjectScreen::openArea(Area area)
{
    QPointer<ProjectScreen> self(this);
    QCoro::Task<QVariant> opened = push(AppRoutes::areaLocation(m_projectId, area.id, isCloud()));
    co_await opened;
    if (!self)
        co_return;
    auto refreshing = refresh();
    co_await refreshing;
}

QCoro::Task<> ProjectScreen::openTemplates()
{
    auto pushing = push(AppRoutes::templatesLocation(m_projectId));
    co_await pushing;
}

void ProjectScreen::resizeEvent(QResizeEvent* event)
{
    DetailScreen::resizeEvent(event);
    // The bar is looked up by its object name, so before a page with a bar exists the loop has
    // nothing to do.
    for (QWidget* bar : findChildren<QWidget*>(QStringLiteral("project_app_bar")))
        fitAppBarActions(bar);
    placeFloatingActions();
}

bool ProjectScreen::eventFilter(QObject* watched, QEvent* event)
{
    return DetailScreen::eventFilter(watched, event);
}

// Decides which buttons there are: none without a project, while loading or when read-only.
// Completing needs at least one area, so an audit in progress with no areas gets just "Add Area",
// and with three it gets "Complete" and "Add Area". One changed after completion gets "Complete
// Changes" in place of "Complete". floatingActions recognises the adding button by this text, so a
// new wording has to change in both methods.
QStringList ProjectScreen::floatingActionLabels() const
{
    if (!state().project || state().isLoading || isReadOnly())
        return {};
    const bool changed = state().changedAfterCompletion();
    if ((state().project->status == AuditStatus::inProgress || changed) && !state().areas.isEmpty())
        return {changed ? QStringLiteral("Complete Changes") : QStringLiteral("Complete"),
            QStringLiteral("Add Area")};
    return {QStringLiteral("Add Area")};
}

// ----- rendering -----

void ProjectScreen::render()
{
    const ProjectDetailState& shown = state();
    showPage(standIn(shown.isLoading, shown.project.has_value(),
                 shown.cloudRead == ProjectDetailState::CloudRead::answered),
        0, [this] { return buildAuditPage(); });
    // updateAuditPage reads the project and the page's widgets without a test, so it must not run
    // while something else stands in for the audit page.
    if (ownPage())
        updateAuditPage();

    // The buttons are made after the page and placed after that: placeFloatingActions turns the
    // room they take into the bottom margin of the page's list.
    DetailPage::setFloatingActions(
        this, m_floating, QStringLiteral("project_floating_actions"), floatingActions());
    placeFloatingActions();
}

// The frame of the audit page; its parts are filled in by updateAuditPage.
QWidget* ProjectScreen::buildAuditPage()
{
    // A project has to be loaded before the page is built: buildAppBar reads it through cloudColor
    // for a cloud audit, and buildCollaborationBanner reads it through bannerInput.
    auto* page = new QWidget(this);
    m_pageColumn = new QVBoxLayout(page);
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);
    m_pageColumn->addWidget(buildAppBar());
    // Under the app bar.
    m_notice = new NoticeSlot(QStringLiteral("project"), 0, page);
    m_pageColumn->addWidget(m_notice);
    auto* body = new QWidget(page);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(16, 8, 16, 0);
    m_body->setSpacing(12);
    m_banner = buildCollaborationBanner();
    m_body->addWidget(m_banner);
    // Parented to the screen only at first; adding it to the layout makes the body its parent, so
    // it goes when the page goes.
    m_card = new ProjectCard(this);
    m_body->addWidget(m_card);
    auto* header = new QHBoxLayout;
    header->addWidget(new PlainLabel(QStringLiteral("Areas"), AppTextStyles::sectionTitle(), body));
    header->addStretch(1);
    m_areaCount = new PlainLabel(QString(), AppTextStyles::caption(), body);
    m_areaCount->setObjectName(QStringLiteral("project_area_count"));
    header->addWidget(m_areaCount);
    m_body->addLayout(header);
    m_unreadableAreas = makePlainLabel(QString(), AppFonts::sansFont(13), AppColors::warning, body);
    m_unreadableAreas->setObjectName(QStringLiteral("project_unreadable_areas"));
    m_unreadableAreas->setWordWrap(true);
    m_unreadableAreas->hide();
    m_body->addWidget(m_unreadableAreas);
    m_areaStack = new QStackedWidget(body);
    // The order fixes the indexes that updateAreaList uses: 0 for the empty hint, 1 for the list.
    m_areaStack->addWidget(buildEmptyAreas());
    m_areaStack->addWidget(buildAreaList());
    m_body->addWidget(m_areaStack, 1);
    m_pageColumn->addWidget(body, 1);
    return page;
}

void ProjectScreen::updateAuditPage()
{
    const ProjectDetailState& shown = state();
    const Project& project = *shown.project;

    updateAppBar();

    // A session that stays open is ended again from the banner; a cloud read is tried again here.
    std::function<void()> retry;
    if (!shown.sessionStillOpen)
        retry = [this] { start(refresh(), "[ProjectScreen] Retry failed:"); };
    m_notice->setNotice(noticeText(), retry);

    // The input is renewed only when the banner is about to show; a hidden banner keeps its old
    // values until then.
    if (showCollaborationBanner())
        m_banner->setInput(bannerInput());
    m_banner->setVisible(showCollaborationBanner());
    m_card->setProject(project, m_options.clock());

    m_areaCount->setText(ProjectTexts::countOf(shown.areas.size(), QStringLiteral("area")));
    m_unreadableAreas->setText(ProjectTexts::unreadableAreas(shown.unreadableAreas));
    m_unreadableAreas->setVisible(shown.unreadableAreas > 0);
    updateAreaList();
}

void ProjectScreen::updateAreaList()
{
    // The rows follow the controller's model; coming into view, the list makes the rows in view at once.
    m_areaStack->setCurrentIndex(state().areas.isEmpty() ? 0 : 1);
}

// Handed to the app bar as a function to call. Going through onBack matters: a plain goBack would
// leave the presence marker on this audit.
std::function<void()> ProjectScreen::leave()
{
    return [this] { start(onBack(), "[ProjectScreen] Leaving the audit failed:"); };
}

// A session that is still open comes first, so its text shows even when the cloud read was
// answered. Without one, an answered read gives an empty text and any other outcome gives the
// cloud notice.
QString ProjectScreen::noticeText() const
{
    const ProjectDetailState& shown = state();
    if (shown.sessionStillOpen)
        return *shown.sessionStillOpen;
    if (shown.cloudRead == ProjectDetailState::CloudRead::answered)
        return {};
    return cloudNoticeText(isCloud());
}

QWidget* ProjectScreen::buildAppBar()
{
    auto* bar = new QWidget(this);
    QHBoxLayout* row = DetailPage::appBar(bar, QStringLiteral("project"), leave());
    if (isCloud()) {
        // In its colour from the start: a colour set later is lost when the page is first put in place.
        m_cloudIcon = new PhosphorIcon(AppIcons::cloud, 18, cloudColor(), bar);
        m_cloudIcon->setObjectName(QStringLiteral("project_cloud_icon"));
        row->addWidget(m_cloudIcon);
        row->addSpacing(8);
    }
    // Left empty here; updateAppBar writes the name once the page is built and again on later
    // renders, so a renamed audit shows its new title.
    m_title = DetailPage::appBarTitle(QStringLiteral("project"), QString(), bar);
    row->addWidget(m_title, 1);
    m_liveBadge = buildLiveBadge();
    row->addWidget(m_liveBadge);
    auto* edit = barTextButton(AppIcons::edit, QStringLiteral("Edit Audit"), bar);
    edit->setObjectName(QStringLiteral("project_edit"));
    connect(edit, &QToolButton::clicked, this,
        [this] { start(editProject(), "[ProjectScreen] Editing the audit failed:"); });
    row->addWidget(edit);
    auto* templates = barTextButton(AppIcons::templates, QStringLiteral("Templates"), bar);
    templates->setObjectName(QStringLiteral("project_templates"));
    connect(templates, &QToolButton::clicked, this,
        [this] { start(openTemplates(), "[ProjectScreen] Opening the templates failed:"); });
    row->addWidget(templates);
    // Fitted once here as well, since a bar built on a screen that already has its size may see no
    // resize.
    fitAppBarActions(bar);
    return bar;
}

void ProjectScreen::updateAppBar()
{
    const Project& project = *state().project;
    // Null for an audit that is not in the cloud, whose bar has no such icon.
    if (m_cloudIcon)
        m_cloudIcon->setColor(cloudColor());
    m_title->setText(project.name);
    if (showLiveBadge())
        m_liveBadge->setViewerNames(viewerNames());
    m_liveBadge->setVisible(showLiveBadge());
}

// Reads the project without a test, so it may be called only once one is loaded.
QRgb ProjectScreen::cloudColor() const
{
    return state().project->isCollaborationActive ? AppColors::live : AppColors::teamBlue;
}

QStringList ProjectScreen::viewerNames() const
{
    QStringList names;
    for (const Collaborator& viewer : m_collaborators)
        names << viewer.userName;
    return names;
}

// A width of 0 counts as wide. From 1 to 499 the actions show their icons alone, and from 500 on
// their texts come back.
void ProjectScreen::fitAppBarActions(QWidget* bar) const
{
    // On a phone-wide window the title keeps its room: the actions shrink to their icons, their texts
    // as tool tips, instead of both being cut.
    const bool narrow = width() > 0 && width() < 500;
    for (const char* name : {"project_edit", "project_templates"}) {
        auto* action = bar->findChild<QToolButton*>(QString::fromLatin1(name));
        if (!action)
            continue;
        // The button keeps its text in both styles, so the tool tip and the accessible name can be
        // taken from it even while only the icon shows.
        action->setToolTip(action->text());
        action->setAccessibleName(action->text());
        action->setToolButtonStyle(narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
}

// Reads the project without a test: call it only when one is loaded.
CollaborationBanner::Input ProjectScreen::bannerInput() const
{
    const Project& project = *state().project;
    return {.isTeamAudit = isCloud(),
        .hasProject = true,
        .sessionActive = project.isCollaborationActive,
        .allowTeamEditing = project.allowTeamEditing,
        .isOwner = state().isOwner(),
        .creatorName = project.creatorName};
}

CollaborationBanner* ProjectScreen::buildCollaborationBanner()
{
    auto* banner = new CollaborationBanner(bannerInput(), this);
    // Both requests only start a coroutine; the banner itself changes later, when a render hands
    // it the new session state.
    connect(banner, &CollaborationBanner::startRequested, this,
        [this] { start(startLiveSession(), "[ProjectScreen] Starting the live session failed:"); });
    connect(banner, &CollaborationBanner::endRequested, this,
        [this] { start(endCollaboration(), "[ProjectScreen] Ending the live session failed:"); });
    return banner;
}

LiveBadge* ProjectScreen::buildLiveBadge()
{
    auto* badge = new LiveBadge(viewerNames(), this);
    badge->setCursor(Qt::PointingHandCursor);
    connect(badge, &LiveBadge::tapped, this,
        [this] { start(showLiveSessionSheet(), "[ProjectScreen] Live session sheet failed:"); });
    return badge;
}

QWidget* ProjectScreen::buildAreaList()
{
    QScrollArea* scroll = DetailPage::listScroll(QStringLiteral("project_area_list"), m_floating, this);
    auto* list = new KeyedList(
        {.make = [this](const QString& id, QWidget* parent) { return makeAreaCard(id, parent); },
            .update =
                [this](QWidget* row, const QString& id) {
                    // An id the controller no longer has gives null, and the card then keeps its
                    // last values. The cast holds because `make` returns an AreaCard for each row.
                    if (const AreaRow* shown = m_controller->areaRow(id))
                        static_cast<AreaCard*>(row)->setValues(
                            shown->area, shown->fixtures, shown->poles, shown->readOnly);
                },
            .spacing = 8,
            .bottomMargin = DetailPage::listBottomMargin},
        scroll);
    list->setObjectName(QStringLiteral("project_area_rows"));
    DetailPage::setList(scroll, list);
    m_areaScroll = scroll;
    m_areaList = list;
    // From here on the list takes its rows from the controller's model. That is why render passes
    // no areas to it, and updateAreaList only picks which side of the stack shows.
    if (m_controller)
        list->setModel(m_controller->areaRows());
    return scroll;
}

QWidget* ProjectScreen::makeAreaCard(const QString& areaId, QWidget* parent)
{
    const AreaRow* shown = m_controller->areaRow(areaId);
    // If the controller no longer has the id, the card is made from default values instead of
    // reading through a null pointer.
    const AreaRow row = shown ? *shown : AreaRow{};
    auto* card = new AreaCard(row.area, row.fixtures, row.poles, row.readOnly, parent);
    // The card's current area at the time of the click: a live change may have renamed it since.
    connect(card, &AreaCard::openRequested, this,
        [this, card] { start(openArea(card->area()), "[ProjectScreen] Opening the area failed:"); });
    connect(card, &AreaCard::deleteRequested, this,
        [this, card] { start(deleteArea(card->area()), "[ProjectScreen] Deleting the area failed:"); });
    return card;
}

QWidget* ProjectScreen::buildEmptyAreas()
{
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("project_empty_areas"));
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    auto* tile = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 16, empty);
    tile->setFixedSize(64, 64);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->addWidget(new PhosphorIcon(AppIcons::squares, 28, AppColors::gold, tile));
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* title = new PlainLabel(QStringLiteral("No Areas Yet"), AppTextStyles::sectionTitle(), empty);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* hint = new PlainLabel(
        QStringLiteral("Add rooms, floors, or zones to audit"), AppTextStyles::optionLabel(), empty);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    // One share of the spare height goes above and two below, which puts the hint higher than the
    // middle: of 300 spare pixels, 100 lie above it and 200 below.
    column->addStretch(2);
    return empty;
}

QList<DetailPage::FloatingAction> ProjectScreen::floatingActions()
{
    QList<DetailPage::FloatingAction> actions;
    for (const QString& label : floatingActionLabels()) {
        // The label decides the rest: name, icon, fill and what a press does. A text other than
        // "Add Area" becomes the completing button, so both of its wordings share one name and one
        // action.
        const bool add = label == QStringLiteral("Add Area");
        actions.append({.name = add ? QStringLiteral("project_add_area") : QStringLiteral("project_complete"),
            .label = label,
            .icon = add ? AppIcons::plus : AppIcons::check,
            .style = {.fill = add ? AppColors::gold : AppColors::statusCompleted,
                .text = AppColors::background,
                .border = std::nullopt,
                .minimumHeight = 52,
                .hoverPercent = 110,
                .themeFab = true},
            .pressed = add
                ? std::function<void()>(
                    [this] { start(addArea(), "[ProjectScreen] Adding the area failed:"); })
                : [this] { start(confirmComplete(), "[ProjectScreen] Completing the audit failed:"); }});
    }
    return actions;
}

void ProjectScreen::placeFloatingActions()
{
    // The last card scrolls clear of the buttons, two of them stacked too.
    const int clearance = DetailPage::placeFloating(m_floating, DetailPage::listBottomMargin);
    // Null until the audit page has been built; render and resizeEvent call this before that too.
    if (m_areaList)
        m_areaList->setBottomMargin(clearance);
}

// ----- actions -----

QString ProjectScreen::ownerName() const
{
    // A missing project and a missing creator name both arrive as an empty string, so the wording
    // for an unknown owner is left to ProjectTexts.
    return ProjectTexts::ownerName(
        state().project ? state().project->creatorName.value_or(QString()) : QString());
}

void ProjectScreen::refuse(const QString& text)
{
    SnackBarOptions options;
    options.durationMs = 4000;
    showSnackBar(this, text, options);
}

QCoro::Task<> ProjectScreen::addArea()
{
    QPointer<ProjectScreen> self(this);
    // The button is left out for a read-only audit, but the right to edit can change between the
    // last render and the press, so it is tested again here.
    if (isReadOnly()) {
        refuse(ProjectTexts::addAreaRefusal(ownerName()));
        co_return;
    }
    // An own copy, because the pause ends and the push starts after a wait, and both need the
    // controller to be alive.
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        co_return;
    std::optional<Area> area;
    {
        // Live updates rest while the sheet is open. The block ends the pause before the push and
        // refresh, unlike in editProject, which holds it to the end.
        const LivePause pause = controller->pauseLive();
        const std::optional<QString> projectName
            = state().project ? std::optional<QString>(state().project->name) : std::nullopt;
        // The sheet closes only once the area is written, so a refused write loses nothing entered.
        auto store = [self](Area added) -> QCoro::Task<bool> {
            // If the screen is gone the answer is false and nothing is written. writeOrSay runs
            // the write before it returns, so capturing the parameter by reference is enough.
            return answered(self
                && self->writeOrSay([&added](ProjectDetailController& c) { return c.writeNewArea(added); },
                    QStringLiteral("The area could not be saved. Please try again.")));
        };
        QCoro::Task<std::optional<Area>> form = showAreaFormSheet(
            this, areaFormServices(providers()), m_projectId, projectName, std::nullopt, store);
        area = co_await form;
    }
    if (!self || !area)
        co_return;
    QCoro::Task<> pushing = controller->pushAndRefresh();
    co_await pushing;
}

// Runs the write at once and returns whether it was accepted. A refusal puts the error's own
// message in the log and shows the auditor the given text instead. Without a controller it returns
// false and shows nothing.
bool ProjectScreen::writeOrSay(
    const std::function<Result<std::monostate>(ProjectDetailController&)>& write, const QString& failure)
{
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        return false;
    const Result<std::monostate> written = write(*controller);
    if (written)
        return true;
    qCWarning(lcProjectScreen) << "[ProjectScreen] A write was refused:"
                               << qUtf8Printable(written.error().message);
    SnackBarOptions options;
    options.textColor = QColor(AppColors::error);
    showSnackBar(this, failure, options);
    return false;
}

// Made without a parent, to be handed to showDialog. Its buttons dismiss it with false or true,
// and confirmComplete acts on that answer. The flag changes the title and the message only; what a
// press does is the same either way.
QWidget* ProjectScreen::buildCompleteDialog(bool changes)
{
    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("project_complete_dialog"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    auto* title
        = new PlainLabel(changes ? QStringLiteral("Complete Changes?") : QStringLiteral("Complete Audit?"),
            AppTextStyles::title().withSize(19), dialog);
    title->setObjectName(QStringLiteral("project_complete_title"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(6);
    auto* message = new PlainLabel(changes ? QStringLiteral("This will mark all recent changes as complete")
                                           : QStringLiteral("You can still make changes after completing"),
        AppTextStyles::bodySecondary(), dialog);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    column->addSpacing(18);
    // Without a project the summary box is left out and the question stands alone. Name and count
    // are read once, as the dialog is made, and do not follow later changes.
    if (state().project) {
        auto* box = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 12, dialog);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto* tile
            = new TintedBox(AppColors::withAlpha(AppColors::statusCompleted, 0.15), Qt::transparent, 10, box);
        tile->setFixedSize(40, 40);
        auto* tileLayout = new QHBoxLayout(tile);
        tileLayout->addWidget(new PhosphorIcon(AppIcons::check, 20, AppColors::statusCompleted, tile));
        row->addWidget(tile);
        auto* texts = new QVBoxLayout;
        auto* name = new PlainLabel(state().project->name, AppTextStyles::sectionTitle(), box);
        name->setWordWrap(true);
        name->setMaxLines(2);
        texts->addWidget(name);
        texts->addWidget(new PlainLabel(ProjectTexts::countOf(state().areas.size(), QStringLiteral("area")),
            AppTextStyles::optionLabel(), box));
        row->addLayout(texts, 1);
        column->addWidget(box);
        column->addSpacing(20);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("project_complete_cancel"));
    cancel->setProperty("variant", "outlined");
    cancel->setCursor(Qt::PointingHandCursor);
    // The dialog is the context object, so the connection ends with it and the captured pointer is
    // not used after that.
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dismissWithFalse(dialog); });
    auto* complete = new QPushButton(QStringLiteral("Complete"), dialog);
    complete->setObjectName(QStringLiteral("project_complete_confirm"));
    complete->setCursor(Qt::PointingHandCursor);
    complete->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 12px; padding: 14px; font-weight: 600; }")
            .arg(AppColors::withAlpha(AppColors::statusCompleted, 0.15).name(QColor::HexArgb),
                QColor(AppColors::statusCompleted).name(),
                AppColors::withAlpha(AppColors::statusCompleted, 0.30).name(QColor::HexArgb)));
    connect(complete, &QPushButton::clicked, dialog, [dialog] { dismissWithTrue(dialog); });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(complete, 1);
    column->addLayout(buttons);
    return dialog;
}

QCoro::Task<> ProjectScreen::confirmComplete()
{
    QPointer<ProjectScreen> self(this);
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        co_return;
    bool confirmed = false;
    {
        const LivePause pause = controller->pauseLive();
        DialogOptions options = panelDialogOptions();
        options.drawSurface = true;
        QCoro::Task<QVariant> shown
            = showDialog(this, buildCompleteDialog(state().changedAfterCompletion()), options);
        // co_await binds tighter than the comparison, so it is the dialog's result that is
        // compared. Any result other than true, an empty one included, counts as a no.
        confirmed = co_await shown == QVariant(true);
    }
    if (!self || !confirmed)
        co_return;
    auto completing = completeAudit();
    co_await completing;
}

// Uses nothing of the screen after the wait, so it needs no QPointer; the local shared pointer
// keeps the controller until the work is done.
QCoro::Task<> ProjectScreen::completeAudit()
{
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        co_return;
    QCoro::Task<> completing = controller->complete();
    co_await completing;
}

// The area comes by value because its id is needed after the question, and a live change may have
// removed the card or the row by then.
QCoro::Task<> ProjectScreen::deleteArea(Area area)
{
    QPointer<ProjectScreen> self(this);
    if (isReadOnly()) {
        refuse(ProjectTexts::deleteAreaRefusal(ownerName()));
        co_return;
    }
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        co_return;
    qint64 count = 0;
    QString kind;
    // Picks the number for the note in the question: an exterior area with 3 poles gives 3 and
    // "pole", an interior one with 12 fixtures gives 12 and "fixture". An area missing from the
    // map counts as 0, and any other type keeps 0 and an empty kind.
    if (area.areaType == AreaType::exterior) {
        count = state().poleCounts.value(area.id, 0);
        kind = QStringLiteral("pole");
    } else if (area.areaType == AreaType::interior) {
        count = state().fixtureCounts.value(area.id, 0);
        kind = QStringLiteral("fixture");
    }
    const QString note = ProjectTexts::deleteNote(count, kind);
    bool confirmed = false;
    {
        const LivePause pause = controller->pauseLive();
        // An empty note is passed as no subtitle rather than as a blank one.
        const std::optional<QString> subtitle = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
        QCoro::Task<bool> asking = showDeleteConfirmation(this, area.name, QStringLiteral("area"), subtitle);
        confirmed = co_await asking;
    }
    if (!self || !confirmed)
        co_return;
    QCoro::Task<> deleting = controller->deleteArea(area.id);
    co_await deleting;
}

QCoro::Task<> ProjectScreen::editProject()
{
    QPointer<ProjectScreen> self(this);
    if (!state().project)
        co_return;
    // Only a cloud audit can be refused here. When team editing is allowed the refusal is worded
    // with the owner's name; otherwise it is the text for audits that the owner alone may edit.
    if (isCloud() && !canEditProject()) {
        refuse(state().project->allowTeamEditing ? ProjectTexts::editRefusal(ownerName())
                                                 : ProjectTexts::ownerOnlyEditRefusal());
        co_return;
    }
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        co_return;
    // Held over the save, the push and the reload too, also when one of them fails.
    const LivePause pause = controller->pauseLive();
    // The sheet closes only once the edit is written, so a refused write loses nothing typed.
    auto store = [self](Project edited) -> QCoro::Task<bool> {
        return answered(self
            && self->writeOrSay([&edited](ProjectDetailController& c) { return c.writeProject(edited); },
                QStringLiteral("The changes could not be saved. Please try again.")));
    };
    QCoro::Task<std::optional<Project>> form
        = showProjectFormSheet(this, projectFormServices(providers()), state().project, store);
    const std::optional<Project> edited = co_await form;
    if (!self || !edited)
        co_return;
    QCoro::Task<> pushing = controller->pushAndRefresh();
    co_await pushing;
}

// ----- live sessions -----

bool ProjectScreen::showCollaborationBanner() const
{
    // Tested first because the page may be asked about with no project loaded, when bannerInput
    // could not be used. The input fields not set here keep their defaults.
    if (!state().project)
        return false;
    CollaborationBanner::Input input;
    input.isTeamAudit = isCloud();
    input.hasProject = true;
    input.sessionActive = state().project->isCollaborationActive;
    return CollaborationBanner::isShown(input);
}

// Needs a shared audit and at least one viewer, so the badge goes at the render after the last one
// has left.
bool ProjectScreen::showLiveBadge() const
{
    return m_controller && m_controller->isShared() && !m_collaborators.isEmpty();
}

QCoro::Task<> ProjectScreen::startLiveSession()
{
    QPointer<ProjectScreen> self(this);
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    // A session change waits for the cloud: a second press meanwhile would ask it twice.
    if (!controller || !state().project || m_sessionChanging)
        co_return;
    m_sessionChanging = true;
    // Runs on each way out, also when the controller throws, so a failed start does not block
    // later ones. The QPointer covers a screen that closed during the wait.
    const auto changed = qScopeGuard([self] {
        if (self)
            self->m_sessionChanging = false;
    });
    QCoro::Task<bool> starting = controller->startLiveSession();
    const bool started = co_await starting;
    // The project is tested again because the state may have been replaced during the wait, and
    // the name below is read from it.
    if (!self || !started || !state().project)
        co_return;
    const QString name = state().project->name;
    QCoro::Task<> told = showCollaborationStartedDialog(this, name);
    co_await told;
}

QCoro::Task<> ProjectScreen::endCollaboration()
{
    QPointer<ProjectScreen> self(this);
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        co_return;
    // Copied before the question opens, and empty when no project is loaded.
    const QString name = state().project ? state().project->name : QString();
    QCoro::Task<bool> asking = askEndCollaboration(this, name);
    const bool confirmed = co_await asking;
    // The flag is tested after the question, since another change may have begun while it was
    // open. startLiveSession uses the same flag, so a start and an end do not run side by side.
    if (!self || !confirmed || m_sessionChanging)
        co_return;
    m_sessionChanging = true;
    const auto changed = qScopeGuard([self] {
        if (self)
            self->m_sessionChanging = false;
    });
    // The user asked for the end: it goes on if the screen closes meanwhile.
    QCoro::Task<std::optional<QString>> ending = controller->endLiveSession();
    const std::optional<QString> failure = co_await ending;
    // A returned text is the message to show; no text means there is nothing to report. If the
    // screen has closed, the message is dropped.
    if (self && failure) {
        SnackBarOptions options;
        options.textColor = QColor(AppColors::error);
        showSnackBar(this, *failure, options);
    }
}

QCoro::Task<> ProjectScreen::showLiveSessionSheet()
{
    QPointer<ProjectScreen> self(this);
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        co_return;
    LiveSessionSheet::Input input;
    input.sessionActive = state().project && state().project->isCollaborationActive;
    input.isOwner = state().isOwner();
    // From the store: the settings provider may not have finished its own first read yet.
    input.thisDeviceId = providers().read(settingsStoreProvider)->load().deviceId;
    // The viewers are copied as they are now; this method does not add to the sheet while it is
    // open.
    for (const Collaborator& viewer : m_collaborators)
        input.viewers.append({viewer.userName, viewer.deviceId});

    auto* sheet = new LiveSessionSheet(input, nullptr);
    // Shared between this coroutine and the signal handler, so the choice can still be read once
    // the sheet is gone.
    auto endChosen = std::make_shared<bool>(false);
    connect(sheet, &LiveSessionSheet::dismissRequested, sheet, [sheet] { dismissRoute(sheet); });
    connect(sheet, &LiveSessionSheet::endSessionRequested, sheet, [endChosen] { *endChosen = true; });
    {
        const LivePause pause = controller->pauseLive();
        DialogOptions options = panelDialogOptions();
        // A stray tap outside must not drop it, but Escape leaves it as it leaves every other dialog.
        options.barrierDismissible = false;
        options.escapeDismissible = true;
        QCoro::Task<QVariant> shown = showDialog(this, sheet, options);
        co_await shown;
    }
    // Asking to end the session is only noted while the sheet is open. endCollaboration puts its
    // own question after the sheet has closed and the pause is over, so the two do not lie on top
    // of each other.
    if (self && *endChosen) {
        auto ending = endCollaboration();
        co_await ending;
    }
}
