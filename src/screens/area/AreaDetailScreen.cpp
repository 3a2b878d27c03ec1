/*
 * Shows one area, either as an electrical panel page or as lists of fixtures and poles with an add
 * menu, and runs the actions offered there. The state lives in AreaDetailController: render()
 * picks the page for it and updates the widgets in place, while the cards follow the controller's
 * row models through KeyedList. Actions are coroutines that hold a QPointer to the screen, tested
 * after a wait, and their own shared pointer to the controller. Deleting, copying and editing are
 * refused when the screen is read-only, and the questions and sheets for deleting, templates and
 * editing run under a LivePause.
 */
#include "screens/area/AreaDetailScreen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "core/controllers/AreaDetailController.h"
#include "core/tasks/Detached.h"
#include "screens/area/AreaTexts.h"
#include "screens/area/PanelView.h"
#include "screens/area/RecordCard.h"
#include "screens/area/TemplatePickerSheet.h"
#include "ui/areaform/AreaFormSheet.h"
#include "ui/collaboration/CollaborationPrompts.h"
#include "ui/overlays/Overlays.h"
#include "ui/photos/PhotoTile.h"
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
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/KeyedList.h"
#include "ui/widgets/NoticeSlot.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

Q_LOGGING_CATEGORY(lcAreaScreen, "vorda.areascreen")

namespace {

const AreaDetailState& emptyState()
{
    // One static object, so the reference that state() returns before there is a controller stays
    // valid after the call.
    static const AreaDetailState state;
    return state;
}

QWidget* emptyList(bool poles, QWidget* parent)
{
    auto* empty = new QWidget(parent);
    empty->setObjectName(poles ? QStringLiteral("area_empty_poles") : QStringLiteral("area_empty_fixtures"));
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    auto* tile = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 16, empty);
    tile->setFixedSize(64, 64);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->addWidget(
        new PhosphorIcon(poles ? AppIcons::pole : AppIcons::fixture, 28, AppColors::gold, tile));
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* title = new PlainLabel(poles ? QStringLiteral("No Poles Yet") : QStringLiteral("No Fixtures Yet"),
        AppTextStyles::sectionTitle(), empty);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(4);
    auto* hint = new PlainLabel(poles ? QStringLiteral("Tap + to add exterior poles")
                                      : QStringLiteral("Tap + to add lighting fixtures"),
        AppTextStyles::smallLabel().withSize(13), empty);
    // updateAddMenu() finds the hints by this name and hides them when nothing can be added.
    hint->setObjectName(QStringLiteral("area_empty_hint"));
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    // One share of the free height goes above the block and two below: of 300 spare pixels, 100
    // are above and 200 below.
    column->addStretch(2);
    return empty;
}

} // namespace

AreaDetailScreen::AreaDetailScreen(
    const ScreenContext& context, QString projectId, QString areaId, bool isCloud, QWidget* parent)
    : DetailScreen(context,
        {.prefix = QStringLiteral("area"),
            .category = lcAreaScreen,
            .loadFailed = "[AreaScreen] Loading the area failed:",
            .refreshFailed = "[AreaScreen] Refresh failed:",
            .retryFailed = "[AreaScreen] Retry failed:",
            .couldNotLoad = QStringLiteral("This area could not be loaded."),
            .notFound = QStringLiteral("Area not found"),
            .focusBack = true},
        isCloud, parent)
    , m_projectId(std::move(projectId))
    , m_areaId(std::move(areaId))
{
    // Set before load() starts, because load() passes it on to the photo precaching.
    m_tiles = photoTileServices(providers());
    // The device's area is read at once: the loading page is made only when it is still loading then.
    start(load(), "[AreaScreen] Loading the area failed:");
    render();
    // Back in the foreground, the area may have changed on another device or in another window.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState now) {
        if (now == Qt::ApplicationActive)
            start(refresh(), "[AreaScreen] Refresh failed:");
    });
}

AreaDetailScreen::~AreaDetailScreen()
{
    // An action that is still waiting may hold the controller past the screen, so it is disposed
    // of here and not left to its last owner.
    if (m_controller)
        m_controller->dispose();
}

QWidget* AreaDetailScreen::build(const ScreenContext& context)
{
    // The ids and the cloud flag are taken from the route, so a location alone is enough to open
    // the screen.
    const AppRoutes::AreaArgs args = AppRoutes::areaArgs(context.route);
    return new AreaDetailScreen(context, args.projectId, args.areaId, args.isCloud);
}

const AreaDetailState& AreaDetailScreen::state() const
{
    return m_controller ? m_controller->state() : emptyState();
}

QCoro::Task<> AreaDetailScreen::load()
{
    // Listened to, not only read, so that the controller lives while this screen does.
    watch(areaDetailControllerProvider({m_areaId, isCloud(), m_projectId}),
        [this](const std::shared_ptr<AreaDetailController>& controller) {
            // The first controller delivered is kept: the connection made below and the models
            // given to the lists belong to that one.
            if (!m_controller)
                m_controller = controller;
        });
    // Used below without a null test, so watch() must have called back by the time it returns.
    const std::shared_ptr<AreaDetailController> controller = m_controller;
    // The rows follow the lists' models; what a change leaves to render is the page around them.
    connect(controller.get(), &AreaDetailController::changed, this, &AreaDetailScreen::onControllerChanged);
    auto loading = firstLoad(controller->load());
    // Photos are fetched ahead only after a first load that reports success.
    if (co_await loading)
        precachePhotos();
}

QCoro::Task<> AreaDetailScreen::refresh()
{
    // The coroutine's own pointer keeps the controller alive through the wait. Before load() has
    // set one there is nothing to refresh, which is the case when the application becomes active
    // very early.
    const std::shared_ptr<AreaDetailController> controller = m_controller;
    if (!controller)
        co_return;
    QPointer<AreaDetailScreen> self(this);
    QCoro::Task<> refreshing = controller->refresh();
    co_await refreshing;
    // The screen may have been closed during the wait, and precachePhotos() reads its members.
    if (self)
        precachePhotos();
}

void AreaDetailScreen::precachePhotos()
{
    const AreaDetailState& shown = state();
    if (!m_controller || !shown.area)
        return;
    precacheAreaPhotos(m_tiles, m_controller->isShared(), *shown.area, shown.fixtures, shown.poles);
}

QCoro::Task<> AreaDetailScreen::onBack()
{
    // Nothing is awaited; it is a coroutine because start() takes a task.
    goBack();
    co_return;
}

void AreaDetailScreen::resizeEvent(QResizeEvent* event)
{
    DetailScreen::resizeEvent(event);
    // The lists page is updated only when the width has crossed the compact limit since it was
    // last drawn; other resizes just move the add menu.
    if (ownPage() == int(Page::lists) && isCompact() != m_compactShown)
        updateListsPage();
    placeAddMenu();
}

bool AreaDetailScreen::isCompact() const
{
    // Measured on the whole window and not on this widget: 599 is compact, 600 is not.
    return window()->width() < 600;
}

void AreaDetailScreen::selectTab(Tab tab)
{
    // A click on the tab already shown stops here, so nothing is restyled.
    if (m_tab == tab)
        return;
    m_tab = tab;
    if (ownPage() == int(Page::lists))
        updateListsPage();
    // The labels depend on the tab, so the menu is made again even if the lists page is not up.
    updateAddMenu();
}

QStringList AreaDetailScreen::addMenuLabels() const
{
    const AreaDetailState& shown = state();
    // An empty list means no add menu: while loading, without an area, for an electrical panel and
    // after a failed load.
    if (shown.isLoading || !shown.area || shown.area->areaType == AreaType::electricalPanel || loadFailed())
        return {};
    // A cloud area offers the menu just to those who may edit its details; a local area needs no
    // such right.
    if (shown.isCloud && !shown.canEditAreaDetail())
        return {};
    const bool poles = shown.area->areaType == AreaType::exterior && m_tab == Tab::poles;
    // The order counts: updateAddMenu() takes index 0 as adding from a template and index 1 as
    // adding directly.
    return poles ? QStringList{QStringLiteral("Add From Pole Template"), QStringLiteral("Add Pole")}
                 : QStringList{QStringLiteral("Add From Fixture Template"), QStringLiteral("Add Fixture")};
}

RecordCard* AreaDetailScreen::card(const QString& recordId) const
{
    // The id is looked for in both lists. The result is also null for a record whose card has not
    // been made yet because it is out of view.
    for (const ListParts& parts : m_lists) {
        if (parts.list) {
            if (auto* row = qobject_cast<RecordCard*>(parts.list->row(recordId)))
                return row;
        }
    }
    return nullptr;
}

QScrollArea* AreaDetailScreen::listScroll(Tab tab) const
{
    return m_lists[int(tab)].scroll;
}

// ----- rendering -----

void AreaDetailScreen::render()
{
    const AreaDetailState& shown = state();
    // An area that is not there yet counts as lists here; standIn() is told separately that it is
    // missing.
    const Page own
        = shown.area && shown.area->areaType == AreaType::electricalPanel ? Page::panel : Page::lists;
    showPage(standIn(shown.isLoading, shown.area.has_value(), shown.cloudRead == CloudRead::answered),
        int(own), [this, own] { return own == Page::panel ? buildPanelPage() : buildListsPage(); });
    // Both updates dereference the area without a test, so they run only while one of the area's
    // own pages is up.
    if (ownPage() == int(Page::lists))
        updateListsPage();
    else if (ownPage() == int(Page::panel) && m_panel)
        m_panel->setArea(*shown.area, isReadOnly());
    updateAddMenu();
}

QWidget* AreaDetailScreen::buildPanelPage()
{
    auto* panel = new PanelView(m_tiles, this);
    connect(panel, &PanelView::backRequested, this,
        [this] { start(onBack(), "[AreaScreen] Leaving the area failed:"); });
    connect(panel, &PanelView::editRequested, this,
        [this] { start(editArea(), "[AreaScreen] Editing the area failed:"); });
    connect(panel, &PanelView::addPhotosRequested, this,
        [this] { start(showPanelPhotoSources(), "[AreaScreen] Adding panel photos failed:"); });
    // The view reports a position. confirmRemovePanelPhoto() turns it into the photo's reference
    // at once, as positions can shift while the question is open.
    connect(panel, &PanelView::removePhotoRequested, this, [this](int index) {
        start(confirmRemovePanelPhoto(index), "[AreaScreen] Removing a panel photo failed:");
    });
    connect(panel, &PanelView::photoOpened, this, [this](const QString& photo) {
        start(showPanelPhotoViewer(photo), "[AreaScreen] Showing a panel photo failed:");
    });
    // Kept so that render() can pass later states to the same view.
    m_panel = panel;
    return panel;
}

std::function<void()> AreaDetailScreen::leave()
{
    // Handed to the page parts that offer a way back, so they can leave without knowing this
    // class.
    return [this] { start(onBack(), "[AreaScreen] Leaving the area failed:"); };
}

QWidget* AreaDetailScreen::buildListsPage()
{
    const Area& area = *state().area;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("area_lists_page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar(page));
    // The notice that the cloud is not answering, when it is not, goes here.
    m_noticeSlot = new NoticeSlot(QStringLiteral("area"), 8, page);
    column->addWidget(m_noticeSlot);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->setSpacing(12);
    body->addWidget(buildSummary(page));
    // A new page may have other parts than the last: an exterior area has tabs and no caption,
    // other areas a caption and no tabs. updateListsPage() tells them apart by these pointers, so
    // none may be left from an earlier page.
    m_lists[0] = {};
    m_lists[1] = {};
    m_caption = nullptr;
    m_fixturesTab = nullptr;
    m_polesTab = nullptr;
    if (area.areaType == AreaType::exterior) {
        body->addWidget(buildTabBar(page));
        m_pages = new QStackedWidget(page);
        // Added in the order of the Tab values, because updateListsPage() uses int(m_tab) as the
        // index into this stack.
        m_pages->addWidget(buildList(Tab::fixtures, m_pages));
        m_pages->addWidget(buildList(Tab::poles, m_pages));
        body->addWidget(m_pages, 1);
    } else {
        m_caption = new PlainLabel(QString(), AppTextStyles::caption(), page);
        m_caption->setObjectName(QStringLiteral("area_fixture_caption"));
        m_caption->setAlignment(Qt::AlignRight);
        body->addWidget(m_caption);
        m_pages = new QStackedWidget(page);
        m_pages->addWidget(buildList(Tab::fixtures, m_pages));
        body->addWidget(m_pages, 1);
    }
    column->addLayout(body, 1);
    return page;
}

QWidget* AreaDetailScreen::buildAppBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    QHBoxLayout* row = DetailPage::appBar(bar, QStringLiteral("area"), leave());
    // Made empty, like the floor text and the figures below; updateListsPage() fills them in and
    // refreshes them in the same way later.
    m_title = DetailPage::appBarTitle(QStringLiteral("area"), QString(), bar);
    row->addWidget(m_title, 1);
    auto* chip = new TintedBox(QColor(AppColors::card), QColor(AppColors::border), 6, bar);
    chip->setObjectName(QStringLiteral("area_floor_chip"));
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 3, 8, 3);
    m_floorText = new PlainLabel(
        QString(), AppTextStyles::meta().withSize(12).withColor(AppColors::textSecondary), chip);
    chipRow->addWidget(m_floorText);
    m_floorChip = chip;
    row->addWidget(chip);
    auto* edit = barTextButton(AppIcons::edit, QStringLiteral("Edit Area"), bar);
    edit->setObjectName(QStringLiteral("area_edit"));
    connect(edit, &QToolButton::clicked, this,
        [this] { start(editArea(), "[AreaScreen] Editing the area failed:"); });
    row->addWidget(edit);
    return bar;
}

QWidget* AreaDetailScreen::buildSummary(QWidget* parent)
{
    auto* box = new TintedBox(QColor(AppColors::card), QColor(AppColors::border), 12, parent);
    box->setObjectName(QStringLiteral("area_summary"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 14, 8, 14);
    row->setSpacing(0);
    // updateStats() writes by position, so labels of an earlier page must not stay at the front of
    // these lists.
    m_statValues.clear();
    m_statLabels.clear();
    for (int i = 0; i < 3; ++i) {
        // A divider goes before the second and the third figure, so three figures have two
        // dividers between them.
        if (i > 0) {
            auto* divider = new QWidget(box);
            divider->setFixedSize(1, 36);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(AppColors::border).name()));
            row->addWidget(divider, 0, Qt::AlignVCenter);
        }
        auto* tile = new QVBoxLayout;
        tile->setSpacing(2);
        auto* value = new PlainLabel(
            QString(), TextStyle{AppFonts::sans, 20, 500, AppColors::textPrimary, -0.5}, box);
        value->setObjectName(QStringLiteral("area_stat_value_%1").arg(i));
        value->setAlignment(Qt::AlignCenter);
        auto* label = new PlainLabel(QString(), AppTextStyles::meta().withSize(12), box);
        label->setObjectName(QStringLiteral("area_stat_label_%1").arg(i));
        label->setAlignment(Qt::AlignCenter);
        tile->addWidget(value);
        tile->addWidget(label);
        row->addLayout(tile, 1);
        m_statValues.append(value);
        m_statLabels.append(label);
    }
    return box;
}

QWidget* AreaDetailScreen::buildTabBar(QWidget* parent)
{
    auto* box = new TintedBox(QColor(AppColors::card), QColor(AppColors::border), 12, parent);
    box->setObjectName(QStringLiteral("area_tabs"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    const auto makeTab = [&](char32_t icon, const char* name, Tab tab) {
        auto* button = new QPushButton(box);
        button->setObjectName(QString::fromLatin1(name));
        button->setCursor(Qt::PointingHandCursor);
        // The glyph is kept on the button, as its icon has to be drawn again in another colour
        // whenever the selection changes.
        button->setProperty("iconGlyph", int(icon));
        button->setMinimumHeight(38);
        // updateListsPage() looks the ring up among the button's children to match it to the
        // background.
        new KeyboardFocusRing(button, QColor(AppColors::card), Qt::transparent, 9);
        connect(button, &QPushButton::clicked, this, [this, tab] { selectTab(tab); });
        row->addWidget(button, 1);
        return button;
    };
    m_fixturesTab = makeTab(AppIcons::fixture, "area_tab_fixtures", Tab::fixtures);
    m_polesTab = makeTab(AppIcons::pole, "area_tab_poles", Tab::poles);
    return box;
}

QWidget* AreaDetailScreen::buildList(Tab tab, QWidget* parent)
{
    const bool poles = tab == Tab::poles;
    auto* stack = new QStackedWidget(parent);
    // Page 0 is the empty notice and page 1, added below, the scrolled list; updateListsPage()
    // chooses between them by these indexes.
    stack->addWidget(emptyList(poles, stack));
    QScrollArea* scroll = DetailPage::listScroll(
        poles ? QStringLiteral("area_pole_list") : QStringLiteral("area_fixture_list"), m_addMenu, stack);
    // The list knows its rows by record id alone, so both callbacks capture the tab to say which
    // of the two models the id belongs to.
    auto* list = new KeyedList(
        {.make = [this, tab](const QString& id, QWidget* p) { return makeCard(tab, id, p); },
            .update = [this, tab](QWidget* row, const QString& id) { updateCard(tab, row, id); },
            .spacing = 8,
            .bottomMargin = DetailPage::listBottomMargin},
        scroll);
    list->setObjectName(poles ? QStringLiteral("area_pole_rows") : QStringLiteral("area_fixture_rows"));
    list->setContentsMargins(0, 8, 0, 0);
    // The two models are of different classes; the cast gives both branches of the conditional a
    // common type.
    if (m_controller)
        list->setModel(
            poles ? static_cast<QAbstractItemModel*>(m_controller->poleRows()) : m_controller->fixtureRows());
    DetailPage::setList(scroll, list);
    stack->addWidget(scroll);
    // Stored by tab, so that other methods can reach the stack, the scroll area and the list. An
    // area without poles leaves the second entry empty, which is why they test the pointers.
    m_lists[int(tab)] = {stack, scroll, list};
    return stack;
}

std::optional<RecordCard::Content> AreaDetailScreen::cardContent(Tab tab, const QString& id) const
{
    // Nothing is returned when the record is no longer in its model. makeCard() then falls back to
    // blank content, and updateCard() leaves the card as it is.
    if (!m_controller)
        return std::nullopt;
    if (tab == Tab::poles) {
        if (const Pole* pole = m_controller->poleRows()->find(id))
            return RecordCard::of(*pole);
    } else if (const Fixture* fixture = m_controller->fixtureRows()->find(id)) {
        return RecordCard::of(*fixture);
    }
    return std::nullopt;
}

QWidget* AreaDetailScreen::makeCard(Tab tab, const QString& id, QWidget* parent)
{
    // The list expects a widget for the id, so a record that has just gone gives a blank card
    // instead of none. The id is set afterwards so that this card carries it too.
    RecordCard::Content content = cardContent(tab, id).value_or(RecordCard::Content{});
    content.id = id;
    auto* card = new RecordCard(content, isReadOnly(), isCompact(), m_tiles, parent);
    // The record as it is at the time of the click: a live change may have replaced it since.
    const auto pole = [this, id]() -> std::optional<Pole> {
        const Pole* listed = m_controller ? m_controller->poleRows()->find(id) : nullptr;
        return listed ? std::optional(*listed) : std::nullopt;
    };
    const auto fixture = [this, id]() -> std::optional<Fixture> {
        const Fixture* listed = m_controller ? m_controller->fixtureRows()->find(id) : nullptr;
        return listed ? std::optional(*listed) : std::nullopt;
    };
    if (tab == Tab::poles) {
        // Opening needs only the id. The other three actions look the record up at the click and
        // do nothing if it is no longer listed.
        connect(card, &RecordCard::openRequested, this,
            [this, id] { start(openPole(id), "[AreaScreen] Opening the pole failed:"); });
        connect(card, &RecordCard::templateRequested, this, [this, pole] {
            if (const auto p = pole())
                savePoleAsTemplate(*p);
        });
        connect(card, &RecordCard::copyRequested, this, [this, pole] {
            if (const auto p = pole())
                start(duplicatePole(*p), "[AreaScreen] Copying the pole failed:");
        });
        connect(card, &RecordCard::deleteRequested, this, [this, pole] {
            if (const auto p = pole())
                start(confirmDeletePole(*p), "[AreaScreen] Deleting the pole failed:");
        });
    } else {
        connect(card, &RecordCard::openRequested, this,
            [this, id] { start(openFixture(id), "[AreaScreen] Opening the fixture failed:"); });
        connect(card, &RecordCard::templateRequested, this, [this, fixture] {
            if (const auto f = fixture())
                saveFixtureAsTemplate(*f);
        });
        connect(card, &RecordCard::copyRequested, this, [this, fixture] {
            if (const auto f = fixture())
                start(duplicateFixture(*f), "[AreaScreen] Copying the fixture failed:");
        });
        connect(card, &RecordCard::deleteRequested, this, [this, fixture] {
            if (const auto f = fixture())
                start(confirmDeleteFixture(*f), "[AreaScreen] Deleting the fixture failed:");
        });
    }
    return card;
}

void AreaDetailScreen::updateCard(Tab tab, QWidget* row, const QString& id)
{
    // The static cast holds because the rows handed in were made by makeCard(), which creates
    // nothing but RecordCard widgets.
    if (const std::optional<RecordCard::Content> content = cardContent(tab, id))
        static_cast<RecordCard*>(row)->setValues(*content, isReadOnly(), isCompact());
}

void AreaDetailScreen::updateMadeCards()
{
    for (int i = 0; i < 2; ++i) {
        const ListParts& parts = m_lists[i];
        // There is no pole list unless the area is exterior.
        if (!parts.list)
            continue;
        // row() gives null for a card that has not been made. Those are skipped, as makeCard()
        // reads the current width and rights when their turn comes.
        for (const QString& id : parts.list->keys()) {
            if (QWidget* row = parts.list->row(id))
                updateCard(Tab(i), row, id);
        }
    }
}

void AreaDetailScreen::updateNotice()
{
    // The area shown is the device's; while the cloud does not answer it may be behind the team's.
    const QString text = state().cloudRead == CloudRead::answered ? QString() : cloudNoticeText(isCloud());
    // An empty text stands for no notice. The callback reads the area again, under its own log
    // text.
    if (m_noticeSlot)
        m_noticeSlot->setNotice(text, [this] { start(refresh(), "[AreaScreen] Retry failed:"); });
}

void AreaDetailScreen::updateListsPage()
{
    const AreaDetailState& shown = state();
    // Dereferenced without a test: the callers make sure that the lists page is up, which takes an
    // area.
    const Area& area = *shown.area;
    if (m_title->fullText() != area.name)
        m_title->setText(area.name);
    // A missing floor and an empty one both hide the chip.
    const bool hasFloor = area.floor && !area.floor->isEmpty();
    m_floorChip->setVisible(hasFloor);
    if (hasFloor && m_floorText->fullText() != *area.floor)
        m_floorText->setText(*area.floor);
    updateNotice();

    updateStats();

    // Exterior areas have no caption, since their counts stand on the tabs.
    if (m_caption)
        m_caption->setText(AreaTexts::fixtureCaption(shown.fixtureCount()));
    if (m_fixturesTab && m_polesTab) {
        // The text is compared apart from the style, because a count can change while the
        // selection stays.
        const auto styleTab = [](QPushButton* button, const QString& text, bool selected) {
            if (button->text() != text)
                button->setText(text);
            // A style sheet set again restyles the button even when it is the same.
            const QVariant styled = button->property("styledSelected");
            // Before the first styling the property is invalid. Without that test the unselected
            // tab would compare equal to false and stay unstyled.
            if (styled.isValid() && styled.toBool() == selected)
                return;
            button->setProperty("styledSelected", selected);
            const QRgb fg = selected ? AppColors::background : AppColors::textSecondary;
            button->setChecked(selected);
            button->setIcon(
                phosphorGlyphIcon(char32_t(button->property("iconGlyph").toInt()), 16, 15, fg, 2));
            button->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 9px;"
                               " font-size: 14px; font-weight: 600; padding: 0 12px; }"
                               "QPushButton:focus { outline: none; }")
                    .arg(selected ? QColor(AppColors::gold).name() : QStringLiteral("transparent"),
                        QColor(fg).name()));
            // The ring takes the colour of what lies behind it: gold on the selected tab, the card
            // colour on the other.
            if (auto* ring = button->findChild<KeyboardFocusRing*>())
                ring->setColors(QColor(selected ? AppColors::gold : AppColors::card), Qt::transparent);
        };
        styleTab(m_fixturesTab, AreaTexts::tabLabel(QStringLiteral("Fixtures"), shown.fixtureCount()),
            m_tab == Tab::fixtures);
        styleTab(
            m_polesTab, AreaTexts::tabLabel(QStringLiteral("Poles"), shown.poleCount()), m_tab == Tab::poles);
        m_pages->setCurrentIndex(int(m_tab));
    }

    // Width and rights are not part of the records, so the row models do not report a change in
    // them. The cards already made are updated here, and only when one of the two differs from
    // what was last drawn.
    if (isCompact() != m_compactShown || isReadOnly() != m_readOnlyShown) {
        m_compactShown = isCompact();
        m_readOnlyShown = isReadOnly();
        updateMadeCards();
    }
    for (const ListParts& parts : m_lists) {
        // The indexes follow the order in buildList(): 0 is the empty notice, 1 the scrolled list.
        if (parts.stack && parts.list)
            parts.stack->setCurrentIndex(parts.list->keys().isEmpty() ? 0 : 1);
    }
}

void AreaDetailScreen::updateStats()
{
    const QList<AreaStat> stats = state().summary();
    // Stops at the shorter of the two lists, so a summary with more figures than there are tiles
    // is not written past the end.
    for (qsizetype i = 0; i < stats.size() && i < m_statValues.size(); ++i) {
        const QString value = AreaTexts::statValue(stats.at(i));
        if (m_statValues.at(i)->fullText() != value)
            m_statValues.at(i)->setText(value);
        if (m_statLabels.at(i)->fullText() != stats.at(i).label)
            m_statLabels.at(i)->setText(stats.at(i).label);
    }
}

void AreaDetailScreen::updateAddMenu()
{
    const QStringList labels = addMenuLabels();
    // "Tap + to add ..." only where there is a + to tap.
    for (auto* hint : findChildren<PlainLabel*>(QStringLiteral("area_empty_hint")))
        hint->setVisible(!labels.isEmpty());
    QList<DetailPage::FloatingAction> actions;
    for (int i = 0; i < labels.size(); ++i) {
        // Position 1 is the direct add, the larger button in gold; position 0 opens the template
        // sheet and gets the quieter look.
        const bool add = i == 1;
        const QRgb fill = add ? AppColors::gold : AppColors::card;
        actions.append({.name = add ? QStringLiteral("area_add") : QStringLiteral("area_add_from_template"),
            .label = labels.at(i),
            .icon = add ? AppIcons::plus : AppIcons::templates,
            .style = {.fill = fill,
                .text = add ? AppColors::background : AppColors::textPrimary,
                .border = add ? fill : AppColors::border,
                .minimumHeight = add ? 52 : 46,
                .hoverPercent = 115,
                .themeFab = false},
            .pressed = add ? std::function<void()>(
                           [this] { start(openNewItem(), "[AreaScreen] Opening the editor failed:"); })
                           : [this] {
                                 // Worked out at the press from the state of that moment, so an
                                 // area replaced since the menu was built is judged by its present
                                 // type.
                                 const bool poles = state().area
                                     && state().area->areaType == AreaType::exterior && m_tab == Tab::poles;
                                 start(showTemplatePicker(poles),
                                     "[AreaScreen] Adding from a template failed:");
                             }});
    }
    // Called with an empty list too, for a state in which nothing may be added.
    DetailPage::setFloatingActions(this, m_addMenu, QStringLiteral("area_add_menu"), actions);
    placeAddMenu();
}

void AreaDetailScreen::placeAddMenu()
{
    // The last card scrolls clear of the buttons.
    const int clearance = DetailPage::placeFloating(m_addMenu, DetailPage::listBottomMargin);
    // Both lists get the same clearance, including the one on the tab that is not shown, so
    // changing tabs needs no second pass.
    for (const ListParts& parts : m_lists) {
        if (parts.list)
            parts.list->setBottomMargin(clearance);
    }
}

// ----- actions -----

void AreaDetailScreen::refuse()
{
    // A missing project, a missing creator name and an empty one all end in the general wording.
    const QString owner
        = state().project && state().project->creatorName && !state().project->creatorName->isEmpty()
        ? *state().project->creatorName
        : QStringLiteral("the owner");
    showNotice(AreaTexts::collaborationRequired(owner), false);
}

void AreaDetailScreen::showNotice(const QString& text, bool isError)
{
    SnackBarOptions options;
    options.durationMs = 4000;
    if (isError)
        options.textColor = QColor(AppColors::error);
    showSnackBar(this, text, options);
}

QCoro::Task<> AreaDetailScreen::openEditor(QString location, bool isPole, std::optional<QString> id)
{
    // The editor may stay open for a long time and this screen may be gone when it closes, so the
    // pointer is tested before a member is used.
    QPointer<AreaDetailScreen> self(this);
    QCoro::Task<QVariant> opened = push(location);
    const QVariant result = co_await opened;
    // Only the value true counts as saved; closing the editor with another result leaves the lists
    // as they are.
    if (!self || result != QVariant(true) || !m_controller)
        co_return;
    // The saved row alone, in its place: a large area is not read again for one record.
    const std::optional<QString> saved = m_controller->refreshSaved(isPole, id);
    const AreaDetailState& shown = state();
    // Without a saved id, or with the area gone meanwhile, there are no photos to fetch.
    if (!saved || !shown.area)
        co_return;
    // Picks out the saved record, so that just its photos are fetched ahead. The list of the other
    // kind is passed on empty.
    const auto sameId = [&saved](const auto& record) { return record.id == *saved; };
    QList<Pole> poles;
    QList<Fixture> fixtures;
    if (isPole)
        std::copy_if(shown.poles.cbegin(), shown.poles.cend(), std::back_inserter(poles), sameId);
    else
        std::copy_if(shown.fixtures.cbegin(), shown.fixtures.cend(), std::back_inserter(fixtures), sameId);
    precacheAreaPhotos(m_tiles, m_controller->isShared(), *shown.area, fixtures, poles);
}

QCoro::Task<> AreaDetailScreen::openPole(std::optional<QString> poleId)
{
    // The id goes into the route and on to the row refresh afterwards. For a new pole it is empty
    // in both, and refreshSaved() names the record that was made.
    return openEditor(AppRoutes::poleLocation(m_projectId, m_areaId, poleId, isCloud()), true, poleId);
}

QCoro::Task<> AreaDetailScreen::openFixture(std::optional<QString> fixtureId)
{
    return openEditor(
        AppRoutes::fixtureLocation(m_projectId, m_areaId, fixtureId, isCloud()), false, fixtureId);
}

QCoro::Task<> AreaDetailScreen::openNewItem()
{
    // The same test as in addMenuLabels(), so the editor that opens matches the label on the
    // button.
    const bool poles = state().area && state().area->areaType == AreaType::exterior && m_tab == Tab::poles;
    return poles ? openPole(std::nullopt) : openFixture(std::nullopt);
}

QCoro::Task<> AreaDetailScreen::confirmDelete(
    QString name, int quantity, QString kind, std::function<QCoro::Task<>(AreaDetailController&)> remove)
{
    // The arguments are taken by value and live in the coroutine, so the name and the remove
    // function are still there after the question, when the caller's own are gone.
    QPointer<AreaDetailScreen> self(this);
    const std::shared_ptr<AreaDetailController> controller = m_controller;
    if (!controller)
        co_return;
    // Tested before asking, so a user without the right sees the reason and no question.
    if (isReadOnly()) {
        refuse();
        co_return;
    }
    bool confirmed = false;
    {
        // The pause ends with this block, so it covers the question and is over before the delete
        // starts.
        const LivePause pause = controller->pauseLive();
        // A single item may need no note: an empty text becomes no subtitle at all rather than a
        // blank one.
        const QString note = AreaTexts::deleteSubtitle(quantity, kind);
        QCoro::Task<bool> asking = showDeleteConfirmation(
            this, name, kind, note.isEmpty() ? std::nullopt : std::optional<QString>(note));
        confirmed = co_await asking;
    }
    // A closed screen counts as a refusal, even if the answer was yes.
    if (!self || !confirmed)
        co_return;
    QCoro::Task<> deleting = remove(*controller);
    co_await deleting;
}

QCoro::Task<> AreaDetailScreen::confirmDeletePole(Pole pole)
{
    // The callback captures the id alone, so the record removed is the one with that id, whatever
    // has changed in it since the click.
    return confirmDelete(pole.spaceName, pole.quantity, QStringLiteral("pole"),
        [id = pole.id](AreaDetailController& c) { return c.deletePole(id); });
}

QCoro::Task<> AreaDetailScreen::confirmDeleteFixture(Fixture fixture)
{
    return confirmDelete(fixture.roomName, fixture.quantity, QStringLiteral("fixture"),
        [id = fixture.id](AreaDetailController& c) { return c.deleteFixture(id); });
}

QCoro::Task<> AreaDetailScreen::duplicate(std::function<QCoro::Task<QString>(AreaDetailController&)> copy)
{
    const std::shared_ptr<AreaDetailController> controller = m_controller;
    if (!controller)
        co_return;
    // Tested again here although the card was made with the read-only flag, since rights can
    // change after that.
    if (isReadOnly()) {
        refuse();
        co_return;
    }
    QPointer<AreaDetailScreen> self(this);
    QCoro::Task<QString> copying = copy(*controller);
    // The id of the new record, or an empty text when no copy was made.
    const QString copied = co_await copying;
    // The copy takes its place in the list by its time, often out of sight: scrolled to, it is seen.
    if (!self || copied.isEmpty())
        co_return;
    for (const ListParts& parts : m_lists) {
        // The id tells which list holds the copy: -1 means not this one, or that there is no such
        // list.
        const qsizetype at = parts.list ? parts.list->keys().indexOf(copied) : -1;
        if (at < 0 || !parts.scroll)
            continue;
        // The first jump is an estimate by position: with 11 rows and a scroll maximum of 2000, a
        // copy at index 5 goes to 2000 * 5 / 10 = 1000. The product is taken in 64 bits so that it
        // cannot overflow, and a list of one row divides by 1 instead of 0.
        QScrollBar* bar = parts.scroll->verticalScrollBar();
        // A row out of view is made only once it comes into view: first to about its place.
        if (!parts.list->row(copied))
            bar->setValue(
                int(qint64(bar->maximum()) * at / std::max<qsizetype>(1, parts.list->keys().size() - 1)));
        // Waits for the next turn of the event loop, which gives the list time to make the row
        // after the jump. The scroll area is the timer's context, so nothing runs once it is
        // deleted; the list and the row are tested apart.
        QTimer::singleShot(0, parts.scroll, [scroll = parts.scroll, list = parts.list, copied] {
            if (QWidget* row = list ? list->row(copied) : nullptr)
                scroll->ensureWidgetVisible(row, 0, 24);
        });
    }
}

QCoro::Task<> AreaDetailScreen::duplicatePole(Pole pole)
{
    // The pole is captured by value, because the copying goes on after this call has returned.
    return duplicate([pole](AreaDetailController& c) { return c.copyPole(pole); });
}

QCoro::Task<> AreaDetailScreen::duplicateFixture(Fixture fixture)
{
    return duplicate([fixture](AreaDetailController& c) { return c.copyFixture(fixture); });
}

void AreaDetailScreen::saveAsTemplate(const std::function<Result<QString>(AreaDetailController&)>& save)
{
    // There is no wait in this method, so the screen cannot go away between the save and the
    // notice.
    if (!m_controller)
        return;
    const Result<QString> saved = save(*m_controller);
    if (saved)
        showNotice(QStringLiteral("Saved: ") + saved.value(), false);
    else
        showNotice(QStringLiteral("Failed to save template: ") + saved.error().message, true);
}

void AreaDetailScreen::savePoleAsTemplate(const Pole& pole)
{
    // A reference is enough here, unlike in duplicatePole(): the function is called before
    // saveAsTemplate() returns.
    saveAsTemplate([&pole](AreaDetailController& c) { return c.savePoleAsTemplate(pole); });
}

void AreaDetailScreen::saveFixtureAsTemplate(const Fixture& fixture)
{
    saveAsTemplate([&fixture](AreaDetailController& c) { return c.saveFixtureAsTemplate(fixture); });
}

QCoro::Task<> AreaDetailScreen::showTemplatePicker(bool isPole)
{
    QPointer<AreaDetailScreen> self(this);
    const std::shared_ptr<AreaDetailController> controller = m_controller;
    // A second press while the company's templates are read would open a second sheet, which would
    // stay standing over the editor that the first one opens.
    if (!controller || m_pickingTemplate)
        co_return;
    // The guard below clears the flag however the coroutine ends. It lives to the end of it, so
    // the flag also covers the creation and the editor that follows the sheet.
    m_pickingTemplate = true;
    const auto picked = qScopeGuard([self] {
        if (self)
            self->m_pickingTemplate = false;
    });
    // The device's templates at once; the company's join the open sheet when the cloud answers.
    auto choices = std::make_shared<TemplateChoices>(controller->localTemplates(isPole));
    // Read once, so that the sheet's first state and the decision to start a read agree.
    const bool asksCompany = controller->offersCompanyTemplates();
    // The company's templates last read stay listed while they are read again, and when that fails.
    choices->global = controller->lastCompanyTemplates(isPole);
    // The message is shown only when there is nothing to list and nothing more to wait for. While
    // the company's templates are still to be read, the sheet opens even if it is empty.
    if (choices->isEmpty() && !asksCompany) {
        const LivePause pause = controller->pauseLive();
        QCoro::Task<QVariant> told = showDialog(
            this, makeNoTemplatesDialog(AreaTexts::noTemplatesMessage(isPole)), panelDialogOptions());
        co_await told;
        co_return;
    }
    QVariant result;
    {
        // Ends with this block, before the record is created from the choice.
        const LivePause pause = controller->pauseLive();
        BottomSheetOptions options;
        options.isScrollControlled = true;
        // Fixed on a wide window, a share of a narrower one, as the other sheets.
        options.maxWidth = bottomSheetWidth(window()->size());
        using Company = TemplatePickerSheet::CompanyTemplates;
        // Starts as reading when a request follows below. Otherwise it starts as read, so it does
        // not wait for templates that nobody asked for.
        auto* sheet = new TemplatePickerSheet(*choices, isPole, window()->height() / 2, nullptr,
            asksCompany ? Company::reading : Company::read);
        if (asksCompany) {
            // The sheet can be closed before the cloud answers, so the detached read holds it
            // weakly.
            QPointer<TemplatePickerSheet> open(sheet);
            // What the read needs is passed as arguments and not captured: arguments are copied
            // into the coroutine, while captures would go with the temporary lambda at its first
            // wait.
            runDetached(
                [](std::shared_ptr<AreaDetailController> c, bool pole, std::shared_ptr<TemplateChoices> shown,
                    QPointer<TemplatePickerSheet> target) -> QCoro::Task<> {
                    QCoro::Task<std::optional<QList<TemplateChoice>>> fetching = c->companyTemplates(pole);
                    const std::optional<QList<TemplateChoice>> global = co_await fetching;
                    // With the sheet gone there is nothing to show, and the choices are left as
                    // they were.
                    if (!target)
                        co_return;
                    // A failed read leaves the templates from the last one in place; the sheet
                    // then gets that list together with the failed state.
                    if (global)
                        shown->global = *global;
                    target->setChoices(*shown, global ? Company::read : Company::failed);
                }(controller, isPole, choices, open),
                lcAreaScreen, "[AreaScreen] Reading the company's templates failed:");
        }
        QCoro::Task<QVariant> picking = showBottomSheet(this, sheet, options);
        result = co_await picking;
    }
    if (!self)
        co_return;
    // Looked up in the shared choices, which include what the detached read has added to the open
    // sheet. A sheet closed without a choice gives nothing.
    const std::optional<TemplateChoice> chosen = TemplatePickerSheet::chosen(*choices, result);
    if (!chosen)
        co_return;
    auto creating = createFromTemplate(isPole, chosen->data);
    co_await creating;
}

QCoro::Task<> AreaDetailScreen::createFromTemplate(bool isPole, QString templateData)
{
    QPointer<AreaDetailScreen> self(this);
    // Reached from showTemplatePicker() after it has found a controller, so there is no null test
    // here.
    const std::shared_ptr<AreaDetailController> controller = m_controller;
    QCoro::Task<Result<QString>> creating = isPole ? controller->createPoleFromTemplate(templateData)
                                                   : controller->createFixtureFromTemplate(templateData);
    const Result<QString> id = co_await creating;
    if (!self)
        co_return;
    // No editor opens after a failure; the notice gives the reason from the controller.
    if (!id) {
        showNotice((isPole ? QStringLiteral("Failed to create pole from template: ")
                           : QStringLiteral("Failed to create fixture from template: "))
                + id.error().message,
            true);
        co_return;
    }
    // The new record opens in its editor by the same path as a tap on its card, so a save there
    // refreshes its row too.
    QCoro::Task<> opening = isPole ? openPole(id.value()) : openFixture(id.value());
    co_await opening;
}

QCoro::Task<> AreaDetailScreen::editArea()
{
    QPointer<AreaDetailScreen> self(this);
    const std::shared_ptr<AreaDetailController> controller = m_controller;
    if (!controller || !state().area)
        co_return;
    if (isReadOnly()) {
        refuse();
        co_return;
    }
    // Declared outside the block, so that the pause can end with the sheet while the result is
    // still at hand.
    std::optional<Area> edited;
    {
        const LivePause pause = controller->pauseLive();
        // Stays empty when the project has not been read; the sheet takes the name as optional.
        const std::optional<QString> projectName
            = state().project ? std::optional<QString>(state().project->name) : std::nullopt;
        // The sheet closes only once the edit is written, so a refused write loses nothing entered.
        auto store = [self](Area area) -> QCoro::Task<bool> {
            // If the screen has gone, the answer is false and nothing is written.
            return answered(self && self->writeEditedArea(area));
        };
        QCoro::Task<std::optional<Area>> form = showAreaFormSheet(
            this, areaFormServices(providers()), m_projectId, projectName, state().area, store);
        edited = co_await form;
    }
    // Without a stored edit there is nothing to send.
    if (!self || !edited)
        co_return;
    // The edit was already written by the store callback while the sheet was open; what remains is
    // to send it and read the area again.
    QCoro::Task<> pushing = controller->pushAndRefresh();
    co_await pushing;
}

bool AreaDetailScreen::writeEditedArea(const Area& area)
{
    const std::shared_ptr<AreaDetailController> controller = m_controller;
    // False tells the sheet to stay open with what was entered, here as after a failed write.
    if (!controller)
        return false;
    const Result<std::monostate> written = controller->writeArea(area);
    if (written)
        return true;
    // The exact reason goes to the log, while the user gets a general sentence.
    qCWarning(lcAreaScreen) << "[AreaScreen] Saving the area failed:"
                            << qUtf8Printable(written.error().message);
    showNotice(QStringLiteral("The area could not be saved. Please try again."), true);
    return false;
}

QCoro::Task<> AreaDetailScreen::showPanelPhotoSources()
{
    QPointer<AreaDetailScreen> self(this);
    // Refused before the choice of a source is offered, so nobody picks one in vain.
    if (isReadOnly()) {
        refuse();
        co_return;
    }
    auto choosing = choosePhotoSource(this, m_photoSources);
    const std::optional<PhotoSource> source = co_await choosing;
    if (!self || !source)
        co_return;
    auto adding = addPanelPhotos(*source);
    co_await adding;
}

QCoro::Task<> AreaDetailScreen::addPanelPhotos(PhotoSource source)
{
    QPointer<AreaDetailScreen> self(this);
    const std::shared_ptr<AreaDetailController> controller = m_controller;
    if (!controller)
        co_return;
    // Tested a second time, because the rights may have changed while the source was being chosen.
    if (isReadOnly()) {
        refuse();
        co_return;
    }
    auto taking = takePhotos(this, m_photoSources, source);
    const QStringList files = co_await taking;
    // No files means that nothing was taken or picked, so there is neither a change nor a notice.
    if (!self || files.isEmpty())
        co_return;
    // A refused file stops the pick with its reason; the photos stored before it stay.
    if (const std::optional<Error> refused = controller->addPanelPhotos(files))
        showNotice(refused->message, true);
}

QCoro::Task<> AreaDetailScreen::confirmRemovePanelPhoto(int index)
{
    QPointer<AreaDetailScreen> self(this);
    const std::shared_ptr<AreaDetailController> controller = m_controller;
    // The position comes from the view and may be out of date, so it is checked against the
    // present list before it is used.
    if (!controller || !state().area || index < 0 || index >= state().area->panelPhotoUrls.size())
        co_return;
    if (isReadOnly()) {
        refuse();
        co_return;
    }
    // The photo as the user saw it: the list may be read again while the question is open.
    const QString photo = state().area->panelPhotoUrls.at(index);
    bool confirmed = false;
    {
        const LivePause pause = controller->pauseLive();
        // Positions count from 0 and the title from 1: index 0 is asked about as "Panel Photo 1".
        QCoro::Task<bool> asking = showDeleteConfirmation(this,
            QStringLiteral("Panel Photo %1").arg(index + 1), QStringLiteral("Photo"),
            QStringLiteral("This photo will be removed from the panel"), AppIcons::image);
        confirmed = co_await asking;
    }
    // The area is tested again, as the state may have changed during the question.
    if (!self || !confirmed || !state().area)
        co_return;
    // Found again by its reference. If the photo was at 2 and one before it has gone meanwhile, it
    // is now at 1 and is removed there; if it has gone itself, nothing is removed.
    if (const qsizetype at = state().area->panelPhotoUrls.indexOf(photo); at >= 0)
        controller->removePanelPhoto(int(at));
}

QCoro::Task<> AreaDetailScreen::showPanelPhotoViewer(QString photo)
{
    const QSize window = this->window()->size();
    // Leaves 32 pixels of width and 100 of height around the photo, and goes no lower than 100
    // either way: a window of 400 by 700 gives 368 by 600.
    const QSize bounds(qMax(100, window.width() - 32), qMax(100, window.height() - 100));
    auto* viewer = new QWidget;
    viewer->setObjectName(QStringLiteral("area_panel_photo_viewer"));
    viewer->setFixedSize(bounds);
    auto* tile = new PhotoTile(m_tiles, bounds.width(), bounds.height(), viewer);
    tile->setFit(PhotoTile::Fit::contain);
    tile->setBorderRadius(12);
    tile->setPath(photo);
    tile->setGeometry(0, 0, bounds.width(), bounds.height());
    auto* close = new TintedBox(QColor(0, 0, 0, 153), Qt::transparent, 16, viewer);
    close->setObjectName(QStringLiteral("area_panel_photo_viewer_close"));
    close->setTappable(true);
    close->setAccessibleName(QStringLiteral("Close"));
    // The button is 32 pixels square and stands 8 from the top and right edges: in a viewer 368
    // wide it starts at 328.
    close->setGeometry(bounds.width() - 8 - 32, 8, 32, 32);
    auto* cross = new QHBoxLayout(close);
    cross->setContentsMargins(0, 0, 0, 0);
    cross->addWidget(new PhosphorIcon(AppIcons::close, 16, 0xFFFFFFFF, close), 0, Qt::AlignCenter);
    // The viewer is also the context of the connection, so the captured pointer is not used after
    // it is deleted.
    connect(close, &TintedBox::tapped, viewer, [viewer] { dismissRoute(viewer); });
    DialogOptions options;
    // The dialog draws no surface of its own, so the photo stands alone with its rounded corners.
    options.drawSurface = false;
    options.horizontalMargin = 16;
    options.maxWidth = bounds.width();
    QCoro::Task<QVariant> shown = showDialog(this, viewer, options);
    // Waits until the viewer is closed, so the task lasts as long as what it shows.
    co_await shown;
}
