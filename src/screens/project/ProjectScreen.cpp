#include "screens/project/ProjectScreen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "cloud/lookup/LookupProviders.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/database/DatabaseService.h"
#include "core/repositories/ProjectRepository.h"
#include "core/settings/SettingsStore.h"
#include "core/state/CoreProviders.h"
#include "core/state/LiveSessionService.h"
#include "core/state/ProjectDetailController.h"
#include "core/state/services/PresenceService.h"
#include "core/state/services/ServiceProviders.h"
#include "core/state/services/SyncEngine.h"
#include "model/EnumTable.h"
#include "model/Labels.h"
#include "screens/project/AreaCard.h"
#include "screens/project/ProjectTexts.h"
#include "screens/project/QuickAreaForm.h"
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
#include "ui/widgets/DeleteConfirmationDialog.h"
#include "ui/widgets/FadeInOnMount.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PulsingLogo.h"
#include "ui/widgets/TintedBox.h"

Q_LOGGING_CATEGORY(lcProjectScreen, "vorda.projectscreen")

namespace {

constexpr QRgb green = 0xFF4CAF50;
constexpr QRgb teamBlue = 0xFF64B5F6;

QToolButton* textButton(char32_t icon, const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setText(label);
    button->setIcon(phosphorGlyphIcon(icon, 16, 15, AppColors::gold, 2));
    button->setIconSize(QSize(16, 16));
    QFont font(AppFonts::sans);
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                         " padding: 8px 12px; border-radius: 8px; }"
                                         "QToolButton:hover { background: %2; }")
                              .arg(QColor(AppColors::gold).name(),
                                  AppColors::withAlpha(AppColors::gold, 0.10).name(QColor::HexArgb)));
    return button;
}

QWidget* iconText(char32_t icon, const QString& text, const TextStyle& style, QRgb iconColor, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new PhosphorIcon(icon, 14, iconColor, item));
    row->addWidget(new PlainLabel(text, style, item));
    return item;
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
    setFocusPolicy(Qt::StrongFocus);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    render();
    load();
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

QCoro::Task<> ProjectScreen::load()
{
    QPointer<ProjectScreen> self(this);
    m_collaborationSubscription = connect(providers().read(presenceServiceProvider).get(),
        &PresenceService::collaborationStream, this,
        [this](const CollaborationState& state) { onCollaborationState(state); });
    // Listened to, not only read, so that the controller lives while this screen does.
    watch(projectDetailControllerProvider({m_isCloud, m_projectId}),
        [this](const std::shared_ptr<ProjectDetailController>& controller) {
            if (!m_controller)
                m_controller = controller;
        });
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    controller->listenLiveSync([self](ProjectDetailController::Update change) {
        if (self)
            self->applyControllerUpdate(change);
    });
    try {
        ProjectDetailState first = co_await controller->build();
        if (!self)
            co_return;
        setState(std::move(first));
    } catch (const std::exception& error) {
        // A failed first load shows what happened and a way back, never an endless loading view.
        qCWarning(lcProjectScreen) << "[ProjectScreen] Loading the audit failed:" << error.what();
        if (!self)
            co_return;
        m_loadError = QStringLiteral("This audit could not be loaded.");
        render();
    }
}

void ProjectScreen::setState(ProjectDetailState state)
{
    m_state = std::move(state);
    render();
    Q_EMIT stateChanged();
}

void ProjectScreen::applyControllerUpdate(
    const std::function<ProjectDetailState(const ProjectDetailState&)>& change)
{
    setState(change(m_state));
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
    QPointer<ProjectScreen> self(this);
    if (!m_controller || m_controllerDisposed)
        co_return;
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    try {
        ProjectDetailState next = co_await controller->refresh(m_state);
        if (!self)
            co_return;
        setState(std::move(next));
    } catch (const std::exception& error) {
        // The previous state stays on screen.
        qCWarning(lcProjectScreen) << "[ProjectScreen] Refresh failed:" << error.what();
    }
}

void ProjectScreen::onLifecycleResumed()
{
    if (m_isCloud || (m_state.project && m_state.project->isCollaborationActive))
        refreshAreas();
}

QCoro::Task<> ProjectScreen::clearPresenceMarker()
{
    const std::shared_ptr<PresenceService> presence = providers().read(presenceServiceProvider);
    if (!presence || presence->collaborationState().currentProjectId != m_projectId)
        co_return;
    try {
        co_await presence->setCurrentProject(std::nullopt);
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Clearing presence failed:" << error.what();
    }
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
    co_await clearPresenceMarker();
    if (!self)
        co_return;
    disposeControllerOnce();
    if (!self)
        co_return;
    if (navigator().canPop())
        pop();
    else
        navigator().push(AppRoutes::home);
}

QCoro::Task<> ProjectScreen::openArea(Area area)
{
    QPointer<ProjectScreen> self(this);
    co_await push(AppRoutes::areaLocation(m_projectId, area.id, m_isCloud));
    if (!self)
        co_return;
    co_await refreshAreas();
}

QCoro::Task<> ProjectScreen::openTemplates()
{
    co_await push(AppRoutes::templatesLocation(m_projectId));
}

void ProjectScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        refreshAreas();
        return;
    }
    Screen::keyPressEvent(event);
}

void ProjectScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    placeFloatingActions();
}

bool ProjectScreen::eventFilter(QObject* watched, QEvent* event)
{
    return Screen::eventFilter(watched, event);
}

QStringList ProjectScreen::floatingActionLabels() const
{
    if (!m_state.project || m_state.isLoading || isReadOnly())
        return {};
    const bool changed = m_state.changedAfterCompletion();
    if ((m_state.project->status == AuditStatus::inProgress || changed) && !m_state.areas.isEmpty())
        return {changed ? QStringLiteral("Complete Changes") : QStringLiteral("Complete"),
            QStringLiteral("Add Area")};
    return {QStringLiteral("Add Area")};
}

// ----- rendering -----

void ProjectScreen::render()
{
    if (m_page) {
        m_root->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    QWidget* page = nullptr;
    if (m_loadError)
        page = buildMessagePage(*m_loadError, true);
    else if (m_state.isLoading)
        page = loadingLogoView(this);
    else if (!m_state.project)
        page = buildMessagePage(QStringLiteral("Project not found"), true);
    else {
        page = new QWidget(this);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(buildAppBar());
        auto* body = new QWidget(page);
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(16, 8, 16, 0);
        bodyLayout->setSpacing(12);
        if (showCollaborationBanner())
            bodyLayout->addWidget(buildCollaborationBanner());
        bodyLayout->addWidget(buildProjectCard());
        auto* header = new QHBoxLayout;
        header->addWidget(new PlainLabel(QStringLiteral("Areas"), AppTextStyles::sectionTitle(), body));
        header->addStretch(1);
        auto* count = new PlainLabel(ProjectTexts::countOf(m_state.areas.size(), QStringLiteral("area")),
            AppTextStyles::caption(), body);
        count->setObjectName(QStringLiteral("project_area_count"));
        header->addWidget(count);
        bodyLayout->addLayout(header);
        bodyLayout->addWidget(m_state.areas.isEmpty() ? buildEmptyAreas() : buildAreaList(), 1);
        column->addWidget(body, 1);
    }
    page->setObjectName(page->objectName().isEmpty() ? QStringLiteral("project_page") : page->objectName());
    m_root->addWidget(page);
    page->show();
    m_page = page;

    const QStringList actions = floatingActionLabels();
    const QString form = actions.join(QLatin1Char('|'));
    if (form != m_floatingForm || !m_floating) {
        const bool first = m_floatingForm.isNull() && !actions.isEmpty();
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
    }
    placeFloatingActions();
    if (m_floating)
        m_floating->raise();
}

QWidget* ProjectScreen::buildMessagePage(const QString& text, bool withBackButton)
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("project_message_page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    if (withBackButton) {
        auto* bar = new QWidget(page);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(8, 8, 8, 8);
        auto* back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("project_back"));
        back->setCursor(Qt::PointingHandCursor);
        QFont f(AppFonts::icon);
        f.setPixelSize(20);
        back->setFont(f);
        back->setText(AppFonts::iconText(0xE058));
        back->setAutoRaise(true);
        back->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 8px; }")
                                .arg(QColor(AppColors::textPrimary).name()));
        connect(back, &QToolButton::clicked, this, [this] { onBack(); });
        row->addWidget(back);
        row->addStretch(1);
        column->addWidget(bar);
    }
    column->addStretch(1);
    auto* label = new PlainLabel(text, AppTextStyles::bodySecondary().withSize(16), page);
    label->setObjectName(QStringLiteral("project_message"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addStretch(1);
    return page;
}

QWidget* ProjectScreen::buildAppBar()
{
    const Project& project = *m_state.project;
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("project_app_bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(4);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("project_back"));
    back->setCursor(Qt::PointingHandCursor);
    back->setToolTip(QStringLiteral("Back"));
    QFont iconFont(AppFonts::icon);
    iconFont.setPixelSize(20);
    back->setFont(iconFont);
    back->setText(AppFonts::iconText(0xE058));
    back->setAutoRaise(true);
    back->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; padding: 8px; border-radius: 8px; }"
                       "QToolButton:hover { background: %2; }")
            .arg(QColor(AppColors::textPrimary).name(), QColor(AppColors::border).name()));
    connect(back, &QToolButton::clicked, this, [this] { onBack(); });
    row->addWidget(back);
    if (m_isCloud) {
        auto* cloud
            = new PhosphorIcon(AppIcons::cloud, 18, project.isCollaborationActive ? green : teamBlue, bar);
        cloud->setObjectName(QStringLiteral("project_cloud_icon"));
        row->addWidget(cloud);
        row->addSpacing(8);
    }
    auto* title
        = new PlainLabel(project.name, AppTextStyles::sectionTitle().withSize(18).withWeight(600), bar);
    title->setObjectName(QStringLiteral("project_title"));
    title->setMaxLines(1);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    if (showLiveBadge())
        row->addWidget(buildLiveBadge());
    auto* edit = textButton(AppIcons::edit, QStringLiteral("Edit Audit"), bar);
    edit->setObjectName(QStringLiteral("project_edit"));
    connect(edit, &QToolButton::clicked, this, [this] { editProject(); });
    row->addWidget(edit);
    auto* templates = textButton(AppIcons::templates, QStringLiteral("Templates"), bar);
    templates->setObjectName(QStringLiteral("project_templates"));
    connect(templates, &QToolButton::clicked, this, [this] { openTemplates(); });
    row->addWidget(templates);
    return bar;
}

QWidget* ProjectScreen::buildCollaborationBanner()
{
    const Project& project = *m_state.project;
    auto* banner = new CollaborationBanner({.isTeamAudit = m_isCloud,
                                               .hasProject = true,
                                               .sessionActive = project.isCollaborationActive,
                                               .allowTeamEditing = project.allowTeamEditing,
                                               .isOwner = m_state.isOwner(),
                                               .creatorName = project.creatorName},
        this);
    connect(banner, &CollaborationBanner::startRequested, this, [this] { startLiveSession(); });
    connect(banner, &CollaborationBanner::endRequested, this, [this] { endCollaboration(); });
    return banner;
}

QWidget* ProjectScreen::buildLiveBadge()
{
    QStringList names;
    for (const Collaborator& viewer : m_collaborators)
        names << viewer.userName;
    auto* badge = new LiveBadge(names, this);
    badge->setCursor(Qt::PointingHandCursor);
    connect(badge, &LiveBadge::tapped, this, [this] { showLiveSessionSheet(); });
    return badge;
}

QWidget* ProjectScreen::buildProjectCard()
{
    const Project& project = *m_state.project;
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
            AppTextStyles::optionLabel().withColor(green).withWeight(500), green, card);
        done->setObjectName(QStringLiteral("project_completed"));
        column->addWidget(done);
    }

    if (project.summaryNotes) {
        auto* notes = new TintedBox(QColor(AppColors::background), Qt::transparent, 8, card);
        notes->setObjectName(QStringLiteral("project_notes"));
        auto* notesLayout = new QVBoxLayout(notes);
        notesLayout->setContentsMargins(12, 10, 12, 10);
        auto* text = new PlainLabel(*project.summaryNotes, AppTextStyles::meta().withSize(12), notes);
        text->setWordWrap(true);
        notesLayout->addWidget(text);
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
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 100);
    column->setSpacing(8);
    const bool readOnly = isReadOnly();
    for (const Area& area : m_state.areas) {
        auto* card = new AreaCard(area, m_state.fixtureCounts.value(area.id, 0),
            m_state.poleCounts.value(area.id, 0), readOnly, content);
        connect(card, &AreaCard::openRequested, this, [this, area] { openArea(area); });
        connect(card, &AreaCard::deleteRequested, this, [this, area] { deleteArea(area); });
        column->addWidget(card);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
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
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QStringList labels = floatingActionLabels();
    for (const QString& label : labels) {
        const bool add = label == QStringLiteral("Add Area");
        auto* button = new QPushButton(label, box);
        button->setObjectName(add ? QStringLiteral("project_add_area") : QStringLiteral("project_complete"));
        button->setProperty("variant", "fab");
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(52);
        button->setIcon(
            phosphorGlyphIcon(add ? AppIcons::plus : AppIcons::check, 18, 17, AppColors::background, 2));
        button->setIconSize(QSize(18, 18));
        QFont font(AppFonts::sans);
        font.setPixelSize(15);
        font.setWeight(QFont::DemiBold);
        button->setFont(font);
        const QRgb fill = add ? AppColors::gold : green;
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                           " padding: 0 22px; }"
                           "QPushButton:hover { background: %3; }")
                .arg(QColor(fill).name(), QColor(AppColors::background).name(),
                    QColor(fill).lighter(110).name()));
        if (add)
            connect(button, &QPushButton::clicked, this, [this] { addArea(); });
        else
            connect(button, &QPushButton::clicked, this, [this] { confirmComplete(); });
        column->addWidget(button);
    }
    return box;
}

void ProjectScreen::placeFloatingActions()
{
    if (!m_floating)
        return;
    m_floating->adjustSize();
    int width = 0;
    for (auto* button : m_floating->findChildren<QPushButton*>())
        width = qMax(width, button->sizeHint().width());
    for (auto* button : m_floating->findChildren<QPushButton*>())
        button->setFixedWidth(width);
    m_floating->adjustSize();
    m_floating->move(this->width() - m_floating->width() - 20, height() - m_floating->height() - 20);
}

// ----- actions -----

QString ProjectScreen::ownerName() const
{
    return ProjectTexts::ownerName(
        m_state.project ? m_state.project->creatorName.value_or(QString()) : QString());
}

bool ProjectScreen::isShared() const
{
    return m_isCloud || (m_state.project && m_state.project->isCollaborationActive);
}

void ProjectScreen::refuse(const QString& text)
{
    SnackBarOptions options;
    options.durationMs = 4000;
    showSnackBar(this, text, options);
}

QCoro::Task<> ProjectScreen::pushAfterChange()
{
    if (!isShared())
        co_return;
    co_await providers().read(syncEngineProvider)->syncNow();
}

QCoro::Task<> ProjectScreen::addArea()
{
    QPointer<ProjectScreen> self(this);
    if (isReadOnly()) {
        refuse(ProjectTexts::addAreaRefusal(ownerName()));
        co_return;
    }
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (controller)
        controller->pauseLiveSync();
    std::optional<Area> area;
    try {
        // Named first: a temporary handed straight to a coroutine is not safe with this compiler.
        const std::optional<QString> projectName
            = m_state.project ? std::optional<QString>(m_state.project->name) : std::nullopt;
        area = co_await showQuickAreaForm(this, m_projectId, projectName);
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Area form failed:" << error.what();
    }
    if (controller)
        controller->resumeLiveSync();
    if (!self || !area || !controller)
        co_return;
    try {
        controller->addArea(*area);
        // Only the panel photos of a new area are queued here; its other photos belong to its editors.
        const std::shared_ptr<PhotoUploadQueue> photos = providers().read(photoUploadQueueProvider);
        for (const QString& path : area->panelPhotoUrls)
            photos->enqueue(area->id, area->id, QStringLiteral("panel"), path, m_projectId);
        co_await pushAfterChange();
        if (!self)
            co_return;
        co_await refreshAreas();
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Adding the area failed:" << error.what();
    }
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
    if (m_state.project) {
        auto* box = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 12, dialog);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto* tile = new TintedBox(AppColors::withAlpha(green, 0.15), Qt::transparent, 10, box);
        tile->setFixedSize(40, 40);
        auto* tileLayout = new QHBoxLayout(tile);
        tileLayout->addWidget(new PhosphorIcon(AppIcons::check, 20, green, tile));
        row->addWidget(tile);
        auto* texts = new QVBoxLayout;
        auto* name = new PlainLabel(m_state.project->name, AppTextStyles::sectionTitle(), box);
        name->setWordWrap(true);
        name->setMaxLines(2);
        texts->addWidget(name);
        texts->addWidget(new PlainLabel(ProjectTexts::countOf(m_state.areas.size(), QStringLiteral("area")),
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
            .arg(AppColors::withAlpha(green, 0.15).name(QColor::HexArgb), QColor(green).name(),
                AppColors::withAlpha(green, 0.30).name(QColor::HexArgb)));
    connect(complete, &QPushButton::clicked, dialog, [dialog] { dismissWithTrue(dialog); });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(complete, 1);
    column->addLayout(buttons);
    return dialog;
}

QCoro::Task<> ProjectScreen::confirmComplete()
{
    QPointer<ProjectScreen> self(this);
    const bool changes = m_state.changedAfterCompletion();
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (controller)
        controller->pauseLiveSync();
    QVariant answer;
    try {
        DialogOptions options = panelDialogOptions();
        options.drawSurface = true;
        QCoro::Task<QVariant> shown = showDialog(this, buildCompleteDialog(changes), options);
        answer = co_await shown;
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Complete dialog failed:" << error.what();
    }
    if (controller)
        controller->resumeLiveSync();
    if (!self || answer != QVariant(true))
        co_return;
    co_await completeAudit();
}

QCoro::Task<> ProjectScreen::completeAudit()
{
    QPointer<ProjectScreen> self(this);
    try {
        providers().read(projectRepositoryProvider)->markComplete(m_projectId);
        co_await pushAfterChange();
        if (!self)
            co_return;
        co_await refreshAreas();
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Completing the audit failed:" << error.what();
    }
}

QCoro::Task<> ProjectScreen::deleteArea(Area area)
{
    QPointer<ProjectScreen> self(this);
    if (isReadOnly()) {
        refuse(ProjectTexts::deleteAreaRefusal(ownerName()));
        co_return;
    }
    qint64 count = 0;
    QString kind;
    if (area.areaType == AreaType::exterior) {
        count = m_state.poleCounts.value(area.id, 0);
        kind = QStringLiteral("pole");
    } else if (area.areaType == AreaType::interior) {
        count = m_state.fixtureCounts.value(area.id, 0);
        kind = QStringLiteral("fixture");
    }
    const QString note = ProjectTexts::deleteNote(count, kind);
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (controller)
        controller->pauseLiveSync();
    bool confirmed = false;
    try {
        const std::optional<QString> subtitle = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
        confirmed = co_await showDeleteConfirmation(this, area.name, QStringLiteral("area"), subtitle);
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Delete confirmation failed:" << error.what();
    }
    if (controller)
        controller->resumeLiveSync();
    if (!self || !confirmed || !controller)
        co_return;
    try {
        controller->deleteArea(area.id);
        co_await pushAfterChange();
        if (!self)
            co_return;
        co_await refreshAreas();
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Deleting the area failed:" << error.what();
    }
}

QCoro::Task<> ProjectScreen::editProject()
{
    QPointer<ProjectScreen> self(this);
    if (!m_state.project)
        co_return;
    if (m_isCloud && !canEditProject()) {
        refuse(m_state.project->allowTeamEditing ? ProjectTexts::editRefusal(ownerName())
                                                 : ProjectTexts::ownerOnlyEditRefusal());
        co_return;
    }
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (controller)
        controller->pauseLiveSync();
    try {
        const std::optional<Project> edited
            = co_await showProjectFormSheet(this, projectFormServices(providers()), m_state.project);
        if (self && edited) {
            providers().read(projectRepositoryProvider)->updateProject(*edited);
            co_await pushAfterChange();
            if (self)
                co_await refreshAreas();
        }
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Editing the audit failed:" << error.what();
    }
    // Resumed only after the update, the push and the reload, also when one of them failed.
    if (controller)
        controller->resumeLiveSync();
}

// ----- live sessions -----

bool ProjectScreen::showCollaborationBanner() const
{
    if (!m_state.project)
        return false;
    CollaborationBanner::Input input;
    input.isTeamAudit = m_isCloud;
    input.hasProject = true;
    input.sessionActive = m_state.project->isCollaborationActive;
    return CollaborationBanner::isShown(input);
}

bool ProjectScreen::showLiveBadge() const
{
    return isShared() && !m_collaborators.isEmpty();
}

QCoro::Task<> ProjectScreen::startLiveSession()
{
    QPointer<ProjectScreen> self(this);
    if (!m_state.project)
        co_return;
    try {
        QCoro::Task<std::optional<QString>> starting
            = providers().read(liveSessionServiceProvider)->start(m_projectId);
        const std::optional<QString> sessionId = co_await starting;
        if (!self || !sessionId || !m_state.project)
            co_return;
        co_await refreshAreas();
        if (!self || !m_state.project)
            co_return;
        const QString name = m_state.project->name;
        QCoro::Task<> told = showCollaborationStartedDialog(this, name);
        co_await told;
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Starting the live session failed:" << error.what();
    }
}

QCoro::Task<> ProjectScreen::endCollaboration()
{
    QPointer<ProjectScreen> self(this);
    try {
        const QString name = m_state.project ? m_state.project->name : QString();
        QCoro::Task<bool> asking = askEndCollaboration(this, name);
        const bool confirmed = co_await asking;
        if (!self || !confirmed)
            co_return;
        // The user asked for the end: it goes on if the screen closes meanwhile.
        QCoro::Task<bool> ending = providers().read(liveSessionServiceProvider)->end(m_projectId);
        if (!co_await ending)
            co_return;
        if (!self)
            co_return;
        co_await refreshAreas();
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Ending the live session failed:" << error.what();
    }
}

QCoro::Task<> ProjectScreen::showLiveSessionSheet()
{
    QPointer<ProjectScreen> self(this);
    LiveSessionSheet::Input input;
    input.sessionActive = m_state.project && m_state.project->isCollaborationActive;
    input.isOwner = m_state.isOwner();
    // From the store: the settings provider may not have finished its own first read yet.
    input.thisDeviceId = providers().read(settingsStoreProvider)->load().deviceId;
    for (const Collaborator& viewer : m_collaborators)
        input.viewers.append({viewer.userName, viewer.deviceId});

    auto* sheet = new LiveSessionSheet(input, nullptr);
    auto endChosen = std::make_shared<bool>(false);
    connect(sheet, &LiveSessionSheet::dismissRequested, sheet, [sheet] { dismissRoute(sheet); });
    connect(sheet, &LiveSessionSheet::endSessionRequested, sheet, [endChosen] { *endChosen = true; });
    const std::shared_ptr<ProjectDetailController> controller = m_controller;
    if (controller)
        controller->pauseLiveSync();
    try {
        DialogOptions options = panelDialogOptions();
        options.barrierDismissible = false;
        QCoro::Task<QVariant> shown = showDialog(this, sheet, options);
        co_await shown;
    } catch (const std::exception& error) {
        qCWarning(lcProjectScreen) << "[ProjectScreen] Live session sheet failed:" << error.what();
    }
    if (controller)
        controller->resumeLiveSync();
    if (self && *endChosen)
        co_await endCollaboration();
}
