#include "screens/project/ProjectScreen.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPropertyAnimation>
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
#include "screens/project/ProjectNotesView.h"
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
#include "ui/widgets/FadeInOnMount.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/FocusInView.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/KeyedList.h"
#include "ui/widgets/NoticeSlot.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PulsingLogo.h"
#include "ui/widgets/TintedBox.h"

Q_LOGGING_CATEGORY(lcProjectScreen, "vorda.projectscreen")

namespace {

// Below the last card, at least: room for the floating buttons.
constexpr int kListBottomMargin = 100;
// The notes show this many lines and scroll beyond, so the area list keeps the page.
constexpr int kNoteLines = 6;

// A form's store answers through a task; the write itself is done by then.
QCoro::Task<bool> answered(bool stored)
{
    co_return stored;
}

QWidget* iconText(char32_t icon, const QString& text, const TextStyle& style, QRgb iconColor, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new PhosphorIcon(icon, 14, iconColor, item));
    row->addWidget(new PlainLabel(text, style, item));
    // The text follows the icon; the room left over stays at the end of the line.
    row->addStretch(1);
    return item;
}

// Puts `fresh` where `old` was in `layout` (or at `index` when there was none) and gives the focus
// back to the widget of the same name when it was inside `old`, so a redrawn part keeps the keyboard.
QWidget* replaceKeepingFocus(QBoxLayout* layout, int index, QWidget* old, QWidget* fresh)
{
    QString focusName;
    if (QWidget* focused = QApplication::focusWidget();
        old && focused && (old == focused || old->isAncestorOf(focused)))
        focusName = focused->objectName();
    if (old) {
        if (fresh)
            layout->replaceWidget(old, fresh);
        else
            layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    } else if (fresh) {
        layout->insertWidget(index, fresh);
    }
    if (fresh)
        fresh->show();
    if (fresh && !focusName.isEmpty()) {
        QWidget* target = fresh->objectName() == focusName ? fresh : fresh->findChild<QWidget*>(focusName);
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    }
    return fresh;
}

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
    : Screen(context, parent)
    , m_projectId(std::move(projectId))
    , m_isCloud(isCloud)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("project_screen"));
    // Focus for its keys (F5) when shown or clicked, but no Tab stop: nothing of it would show the focus.
    setFocusPolicy(Qt::ClickFocus);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    render();
    start(load(), "[ProjectScreen] Loading the audit failed:");
}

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

const ProjectDetailState& ProjectScreen::state() const
{
    return m_controller ? m_controller->state() : emptyState();
}

void ProjectScreen::start(QCoro::Task<> task, const char* what)
{
    runDetached(std::move(task), lcProjectScreen, what);
}

QCoro::Task<> ProjectScreen::load()
{
    QPointer<ProjectScreen> self(this);
    m_collaborationSubscription
        = connect(providers().read(presenceServiceProvider).get(), &PresenceService::collaborationStream,
            this, [this](const CollaborationState& state) { onCollaborationState(state); });
    // Listened to, not only read, so that the controller lives while this screen does.
    watch(projectDetailControllerProvider({m_isCloud, m_projectId}),
        [this](const std::shared_ptr<ProjectDetailController>& controller) {
            if (!m_controller)
                m_controller = controller;
        });
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    connect(controller.get(), &ProjectDetailController::changed, this, &ProjectScreen::onControllerChanged);
    try {
        QCoro::Task<> loading = controller->load();
        co_await loading;
    } catch (const std::exception& error) {
        // A failed first load shows what happened and a way back, never an endless loading view.
        qCWarning(lcProjectScreen) << "[ProjectScreen] Loading the audit failed:" << error.what();
        if (!self)
            co_return;
        m_loadError = QStringLiteral("This audit could not be loaded.");
        render();
    }
}

void ProjectScreen::onControllerChanged()
{
    render();
    Q_EMIT stateChanged();
}

void ProjectScreen::onCollaborationState(const CollaborationState& state)
{
    QList<Collaborator> viewers;
    for (const Collaborator& collaborator : state.onlineUsers) {
        if (collaborator.projectId && *collaborator.projectId == m_projectId)
            viewers.append(collaborator);
    }
    // Compared by who is viewing, not only how many, so a swap of viewers shows.
    const auto same = [](const QList<Collaborator>& a, const QList<Collaborator>& b) {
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

QCoro::Task<> ProjectScreen::refreshAreas()
{
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller || m_controllerDisposed)
        co_return;
    // A failed refresh leaves the previous state on screen.
    QCoro::Task<> refreshing = controller->refresh();
    co_await refreshing;
}

void ProjectScreen::onLifecycleResumed()
{
    if (m_controller && m_controller->isShared())
        start(refreshAreas(), "[ProjectScreen] Refresh failed:");
}

QCoro::Task<bool> ProjectScreen::clearPresenceMarker()
{
    const std::shared_ptr<PresenceService> presence = providers().read(presenceServiceProvider);
    if (!presence || presence->collaborationState().currentProjectId != m_projectId)
        co_return false;
    try {
        auto clearing = presence->setCurrentProject(std::nullopt);
        co_await clearing;
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Clearing presence failed:" << error.what();
    }
    co_return true;
}

void ProjectScreen::disposeControllerOnce()
{
    if (m_controllerDisposed)
        return;
    m_controllerDisposed = true;
    if (m_controller)
        m_controller->dispose();
}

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
        if (cleared && presence)
            start(presence->setCurrentProject(m_projectId), "[ProjectScreen] Presence update failed:");
        co_return;
    }
    disposeControllerOnce();
    if (!self)
        co_return;
    if (navigator().canPop())
        pop();
    else
        navigator().go(AppRoutes::home);
}

QCoro::Task<> ProjectScreen::openArea(Area area)
{
    QPointer<ProjectScreen> self(this);
    QCoro::Task<QVariant> opened = push(AppRoutes::areaLocation(m_projectId, area.id, m_isCloud));
    co_await opened;
    if (!self)
        co_return;
    auto refreshing = refreshAreas();
    co_await refreshing;
}

QCoro::Task<> ProjectScreen::openTemplates()
{
    auto pushing = push(AppRoutes::templatesLocation(m_projectId));
    co_await pushing;
}

void ProjectScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        start(refreshAreas(), "[ProjectScreen] Refresh failed:");
        return;
    }
    Screen::keyPressEvent(event);
}

void ProjectScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    for (QWidget* bar : findChildren<QWidget*>(QStringLiteral("project_app_bar")))
        fitAppBarActions(bar);
    placeFloatingActions();
}

bool ProjectScreen::eventFilter(QObject* watched, QEvent* event)
{
    return Screen::eventFilter(watched, event);
}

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
    PageKind kind = PageKind::audit;
    QString message;
    bool retry = false;
    if (m_loadError) {
        kind = PageKind::message;
        message = *m_loadError;
    } else if (shown.isLoading) {
        kind = PageKind::loading;
    } else if (!shown.project && m_isCloud && shown.cloudRead != ProjectDetailState::CloudRead::answered) {
        // A team audit never stored here, and the cloud failed or did not answer in time.
        kind = PageKind::message;
        message = QStringLiteral("This audit could not be loaded.");
        retry = true;
    } else if (!shown.project) {
        kind = PageKind::message;
        message = QStringLiteral("Project not found");
    }
    if (kind != m_pageKind || message != m_message) {
        DetailPage::removePage(m_root, m_page);
        QWidget* page = nullptr;
        if (kind == PageKind::message)
            page = DetailPage::messagePage(QStringLiteral("project"), message, leave(), false,
                retry ? [this] { start(refreshAreas(), "[ProjectScreen] Retry failed:"); }
                      : std::function<void()>(),
                this);
        else if (kind == PageKind::loading)
            // A team audit read from the cloud may take a while: the way back stays while it loads.
            page = m_isCloud ? DetailPage::loadingPage(QStringLiteral("project"), leave(), false, this)
                             : loadingLogoView(this);
        else
            page = buildAuditPage();
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("project_page"));
        DetailPage::showPage(m_root, m_page, page);
        m_pageKind = kind;
        m_message = message;
    }
    if (kind == PageKind::audit)
        updateAuditPage();

    const QStringList actions = floatingActionLabels();
    const QString form = actions.join(QLatin1Char('|'));
    if (form != m_floatingForm || !m_floating) {
        const bool first = m_floatingForm.isNull() && !actions.isEmpty();
        QString focusName;
        if (QWidget* focused = QApplication::focusWidget();
            m_floating && focused && m_floating->isAncestorOf(focused))
            focusName = focused->objectName();
        if (m_floating)
            m_floating->deleteLater();
        m_floatingForm = form;
        m_floating = buildFloatingActions();
        if (first)
            m_floating = new FadeInOnMount(m_floating, this);
        else if (!actions.isEmpty()) {
            auto* effect = new QGraphicsOpacityEffect(m_floating);
            m_floating->setGraphicsEffect(effect);
            auto* fade = new QPropertyAnimation(effect, "opacity", m_floating);
            fade->setDuration(180);
            fade->setEasingCurve(QEasingCurve::OutCubic);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
        m_floating->setParent(this);
        m_floating->show();
        if (!focusName.isEmpty()) {
            if (auto* target = m_floating->findChild<QWidget*>(focusName))
                target->setFocus(Qt::OtherFocusReason);
        }
    }
    placeFloatingActions();
    if (m_floating)
        m_floating->raise();
}

// The frame of the audit page; its parts are filled in by updateAuditPage.
QWidget* ProjectScreen::buildAuditPage()
{
    auto* page = new QWidget(this);
    m_pageColumn = new QVBoxLayout(page);
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);
    auto* body = new QWidget(page);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(16, 8, 16, 0);
    m_body->setSpacing(12);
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
    m_areaStack->addWidget(buildEmptyAreas());
    m_areaStack->addWidget(buildAreaList());
    m_body->addWidget(m_areaStack, 1);
    // Under the app bar, which comes first.
    m_notice = new NoticeSlot(QStringLiteral("project"), 0, page);
    m_pageColumn->addWidget(m_notice);
    m_pageColumn->addWidget(body, 1);
    m_appBar = nullptr;
    m_banner = nullptr;
    m_card = nullptr;
    m_appBarShown.clear();
    m_bannerShown.clear();
    m_cardShown.reset();
    return page;
}

void ProjectScreen::updateAuditPage()
{
    const ProjectDetailState& shown = state();
    const Project& project = *shown.project;

    QStringList viewers;
    for (const Collaborator& viewer : m_collaborators)
        viewers << viewer.userName;
    const QString appBar = QStringList{project.name, QString::number(project.isCollaborationActive),
        QString::number(showLiveBadge()), viewers.join(u'\n')}
                               .join(u'\t');
    if (appBar != m_appBarShown || !m_appBar) {
        m_appBar = replaceKeepingFocus(m_pageColumn, 0, m_appBar, buildAppBar());
        m_appBarShown = appBar;
    }

    // A session that stays open is ended again from the banner; a cloud read is tried again here.
    std::function<void()> retry;
    if (!shown.sessionStillOpen)
        retry = [this] { start(refreshAreas(), "[ProjectScreen] Retry failed:"); };
    m_notice->setNotice(noticeText(), retry);

    const QString banner = showCollaborationBanner()
        ? QStringList{QString::number(project.isCollaborationActive),
            QString::number(project.allowTeamEditing), QString::number(shown.isOwner()),
            project.creatorName.value_or(QString())}
              .join(u'\t')
        : QString();
    if (banner != m_bannerShown || (!banner.isEmpty() && !m_banner)) {
        m_banner = replaceKeepingFocus(
            m_body, 0, m_banner, banner.isEmpty() ? nullptr : buildCollaborationBanner());
        m_bannerShown = banner;
    }

    // The completion line reads relative to today, so a new day redraws it too.
    const QDate today = m_options.clock().date();
    if (!m_card || m_cardShown != project || m_cardDay != today) {
        m_card = replaceKeepingFocus(m_body, m_banner ? 1 : 0, m_card, buildProjectCard());
        m_cardShown = project;
        m_cardDay = today;
    }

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

std::function<void()> ProjectScreen::leave()
{
    return [this] { start(onBack(), "[ProjectScreen] Leaving the audit failed:"); };
}

QString ProjectScreen::noticeText() const
{
    const ProjectDetailState& shown = state();
    if (shown.sessionStillOpen)
        return *shown.sessionStillOpen;
    if (shown.cloudRead == ProjectDetailState::CloudRead::answered)
        return {};
    return cloudNoticeText(m_isCloud);
}

QWidget* ProjectScreen::buildAppBar()
{
    const Project& project = *state().project;
    auto* bar = new QWidget(this);
    QHBoxLayout* row = DetailPage::appBar(bar, QStringLiteral("project"), leave());
    if (m_isCloud) {
        auto* cloud = new PhosphorIcon(
            AppIcons::cloud, 18, project.isCollaborationActive ? AppColors::live : AppColors::teamBlue, bar);
        cloud->setObjectName(QStringLiteral("project_cloud_icon"));
        row->addWidget(cloud);
        row->addSpacing(8);
    }
    row->addWidget(DetailPage::appBarTitle(QStringLiteral("project"), project.name, bar), 1);
    if (showLiveBadge())
        row->addWidget(buildLiveBadge());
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
    fitAppBarActions(bar);
    return bar;
}

void ProjectScreen::fitAppBarActions(QWidget* bar) const
{
    // On a phone-wide window the title keeps its room: the actions shrink to their icons, their texts
    // as tool tips, instead of both being cut.
    const bool narrow = width() > 0 && width() < 500;
    for (const char* name : {"project_edit", "project_templates"}) {
        auto* action = bar->findChild<QToolButton*>(QString::fromLatin1(name));
        if (!action)
            continue;
        action->setToolTip(action->text());
        action->setAccessibleName(action->text());
        action->setToolButtonStyle(narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
}

QWidget* ProjectScreen::buildCollaborationBanner()
{
    const Project& project = *state().project;
    auto* banner = new CollaborationBanner({.isTeamAudit = m_isCloud,
                                               .hasProject = true,
                                               .sessionActive = project.isCollaborationActive,
                                               .allowTeamEditing = project.allowTeamEditing,
                                               .isOwner = state().isOwner(),
                                               .creatorName = project.creatorName},
        this);
    connect(banner, &CollaborationBanner::startRequested, this,
        [this] { start(startLiveSession(), "[ProjectScreen] Starting the live session failed:"); });
    connect(banner, &CollaborationBanner::endRequested, this,
        [this] { start(endCollaboration(), "[ProjectScreen] Ending the live session failed:"); });
    return banner;
}

QWidget* ProjectScreen::buildLiveBadge()
{
    QStringList names;
    for (const Collaborator& viewer : m_collaborators)
        names << viewer.userName;
    auto* badge = new LiveBadge(names, this);
    badge->setCursor(Qt::PointingHandCursor);
    connect(badge, &LiveBadge::tapped, this,
        [this] { start(showLiveSessionSheet(), "[ProjectScreen] Live session sheet failed:"); });
    return badge;
}

QWidget* ProjectScreen::buildProjectCard()
{
    const Project& project = *state().project;
    auto* card = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 12, this);
    card->setObjectName(QStringLiteral("project_card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    const QRgb statusColor = auditStatusColor(project.status);
    auto* status = new TintedBox(AppColors::withAlpha(statusColor, 0.12), Qt::transparent, 6, card);
    status->setObjectName(QStringLiteral("project_status_chip"));
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(8, 4, 10, 4);
    statusRow->setSpacing(5);
    statusRow->addWidget(new PhosphorIcon(AppIcons::auditStatus(project.status), 12, statusColor, status));
    auto* statusLabel = new PlainLabel(enumLabel(project.status),
        AppTextStyles::meta().withSize(11).withWeight(600).withColor(statusColor), status);
    statusLabel->setObjectName(QStringLiteral("project_status_label"));
    statusRow->addWidget(statusLabel);
    chips->addWidget(status);
    auto* type = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 6, card);
    type->setObjectName(QStringLiteral("project_building_chip"));
    auto* typeRow = new QHBoxLayout(type);
    typeRow->setContentsMargins(8, 4, 10, 4);
    typeRow->setSpacing(5);
    typeRow->addWidget(
        new PhosphorIcon(AppIcons::buildingType(project.buildingType), 12, AppColors::gold, type));
    typeRow->addWidget(new PlainLabel(enumLabel(project.buildingType),
        AppTextStyles::meta().withSize(11).withWeight(600).withColor(AppColors::gold), type));
    chips->addWidget(type);
    chips->addStretch(1);
    column->addLayout(chips);

    if (project.address || project.city || project.state || project.postalCode) {
        auto* location = new QGridLayout;
        location->setHorizontalSpacing(8);
        location->setVerticalSpacing(2);
        location->addWidget(
            new PhosphorIcon(AppIcons::mapPin, 15, AppColors::textSecondary, card), 0, 0, Qt::AlignTop);
        int row = 0;
        if (project.address) {
            auto* address = new PlainLabel(
                *project.address, AppTextStyles::bodySecondary().withColor(AppColors::textPrimary), card);
            address->setObjectName(QStringLiteral("project_address"));
            address->setWordWrap(true);
            address->setMaxLines(2);
            location->addWidget(address, row++, 1);
        }
        QStringList parts;
        for (const auto& part : {project.city, project.state, project.postalCode}) {
            if (part)
                parts.append(*part);
        }
        if (!parts.isEmpty()) {
            auto* line = new PlainLabel(
                parts.join(QStringLiteral(", ")), AppTextStyles::optionLabel().withSize(13), card);
            line->setObjectName(QStringLiteral("project_locality"));
            line->setWordWrap(true);
            line->setMaxLines(2);
            location->addWidget(line, row, 1);
        }
        location->setColumnStretch(1, 1);
        column->addLayout(location);
    }

    if (project.buildingSqFt || project.utilityCompany || project.clientName) {
        auto* details = new QWidget(card);
        details->setObjectName(QStringLiteral("project_details"));
        auto* flow = new FlowLayout(16, 8, details);
        const TextStyle style = AppTextStyles::optionLabel();
        if (project.buildingSqFt)
            flow->addWidget(iconText(AppIcons::ruler,
                ProjectTexts::compactNumber(*project.buildingSqFt) + QStringLiteral(" sq ft"), style,
                AppColors::textSecondary, details));
        if (project.utilityCompany)
            flow->addWidget(iconText(
                AppIcons::lightning, *project.utilityCompany, style, AppColors::textSecondary, details));
        if (project.clientName)
            flow->addWidget(
                iconText(AppIcons::person, *project.clientName, style, AppColors::textSecondary, details));
        column->addWidget(details);
    }

    if (project.status == AuditStatus::completed && project.completedAt) {
        auto* done = iconText(AppIcons::checkCircle,
            QStringLiteral("Completed ")
                + ProjectTexts::relativeDate(*project.completedAt, m_options.clock()),
            AppTextStyles::optionLabel().withColor(AppColors::statusCompleted).withWeight(500),
            AppColors::statusCompleted, card);
        done->setObjectName(QStringLiteral("project_completed"));
        column->addWidget(done);
    }

    if (project.summaryNotes) {
        auto* notes = new TintedBox(QColor(AppColors::background), Qt::transparent, 8, card);
        notes->setObjectName(QStringLiteral("project_notes"));
        auto* notesLayout = new QVBoxLayout(notes);
        notesLayout->setContentsMargins(10, 8, 10, 8); // and the notes' 2 px ring
        notesLayout->addWidget(new ProjectNotesView(
            *project.summaryNotes, AppTextStyles::meta().withSize(12), kNoteLines, notes));
        column->addWidget(notes);
    }
    return card;
}

QWidget* ProjectScreen::buildAreaList()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("project_area_list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from card to card; the list follows the focus and is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    keepFocusInView(scroll, [this] { return m_floating.data(); });
    auto* list = new KeyedList(
        {.make = [this](const QString& id, QWidget* parent) { return makeAreaCard(id, parent); },
            .update =
                [this](QWidget* row, const QString& id) {
                    if (const AreaRow* shown = m_controller->areaRow(id))
                        static_cast<AreaCard*>(row)->setValues(
                            shown->area, shown->fixtures, shown->poles, shown->readOnly);
                },
            .spacing = 8,
            .bottomMargin = kListBottomMargin},
        scroll);
    list->setObjectName(QStringLiteral("project_area_rows"));
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    m_areaScroll = scroll;
    m_areaList = list;
    if (m_controller)
        list->setModel(m_controller->areaRows());
    return scroll;
}

QWidget* ProjectScreen::makeAreaCard(const QString& areaId, QWidget* parent)
{
    const AreaRow* shown = m_controller->areaRow(areaId);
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
    column->addStretch(2);
    return empty;
}

QWidget* ProjectScreen::buildFloatingActions()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("project_floating_actions"));
    keepClearOfSnackBars(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QStringList labels = floatingActionLabels();
    for (const QString& label : labels) {
        const bool add = label == QStringLiteral("Add Area");
        QPushButton* button = DetailPage::floatingButton(label, add ? AppIcons::plus : AppIcons::check,
            {.fill = add ? AppColors::gold : AppColors::statusCompleted,
                .text = AppColors::background,
                .border = std::nullopt,
                .minimumHeight = 52,
                .hoverPercent = 110,
                .themeFab = true},
            box);
        button->setObjectName(add ? QStringLiteral("project_add_area") : QStringLiteral("project_complete"));
        if (add)
            connect(button, &QPushButton::clicked, this,
                [this] { start(addArea(), "[ProjectScreen] Adding the area failed:"); });
        else
            connect(button, &QPushButton::clicked, this,
                [this] { start(confirmComplete(), "[ProjectScreen] Completing the audit failed:"); });
        column->addWidget(button);
    }
    return box;
}

void ProjectScreen::placeFloatingActions()
{
    if (!m_floating)
        return;
    DetailPage::placeInCorner(m_floating);
    // The last card scrolls clear of the buttons, two of them stacked too.
    if (m_areaList)
        m_areaList->setBottomMargin(
            std::max(kListBottomMargin, DetailPage::cornerClearance(m_floating->height())));
}

// ----- actions -----

QString ProjectScreen::ownerName() const
{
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
    if (isReadOnly()) {
        refuse(ProjectTexts::addAreaRefusal(ownerName()));
        co_return;
    }
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        co_return;
    std::optional<Area> area;
    {
        const LivePause pause = controller->pauseLive();
        const std::optional<QString> projectName
            = state().project ? std::optional<QString>(state().project->name) : std::nullopt;
        // The sheet closes only once the area is written, so a refused write loses nothing entered.
        auto store = [self](Area added) -> QCoro::Task<bool> {
            return answered(self
                && self->writeOrSay([&added](ProjectDetailController& c) { c.writeNewArea(added); },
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

bool ProjectScreen::writeOrSay(
    const std::function<void(ProjectDetailController&)>& write, const QString& failure)
{
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        return false;
    try {
        write(*controller);
        return true;
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] A write was refused:" << error.what();
    }
    SnackBarOptions options;
    options.textColor = QColor(AppColors::error);
    showSnackBar(this, failure, options);
    return false;
}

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
        confirmed = co_await shown == QVariant(true);
    }
    if (!self || !confirmed)
        co_return;
    auto completing = completeAudit();
    co_await completing;
}

QCoro::Task<> ProjectScreen::completeAudit()
{
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (!controller)
        co_return;
    QCoro::Task<> completing = controller->complete();
    co_await completing;
}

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
    if (m_isCloud && !canEditProject()) {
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
            && self->writeOrSay([&edited](ProjectDetailController& c) { c.writeProject(edited); },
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
    if (!state().project)
        return false;
    CollaborationBanner::Input input;
    input.isTeamAudit = m_isCloud;
    input.hasProject = true;
    input.sessionActive = state().project->isCollaborationActive;
    return CollaborationBanner::isShown(input);
}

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
    const auto changed = qScopeGuard([self] {
        if (self)
            self->m_sessionChanging = false;
    });
    QCoro::Task<bool> starting = controller->startLiveSession();
    const bool started = co_await starting;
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
    const QString name = state().project ? state().project->name : QString();
    QCoro::Task<bool> asking = askEndCollaboration(this, name);
    const bool confirmed = co_await asking;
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
    for (const Collaborator& viewer : m_collaborators)
        input.viewers.append({viewer.userName, viewer.deviceId});

    auto* sheet = new LiveSessionSheet(input, nullptr);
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
    if (self && *endChosen) {
        auto ending = endCollaboration();
        co_await ending;
    }
}
