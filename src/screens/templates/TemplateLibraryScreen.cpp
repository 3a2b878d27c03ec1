/*
 * Shows a project's template library on two tabs, fixtures and poles, and runs the actions on its
 * cards. The constructor starts load(), which gets the controller and listens to it; each state it
 * then sends is stored and passed to render(), which builds the library view at the first state
 * that is not loading and afterwards updates it in place. The rows come from the controller's
 * models through a KeyedList per tab, which calls back for the widgets. Refreshing and the card
 * actions are detached coroutines that can outlive the screen, so those that use it after a wait
 * check a QPointer first.
 */
#include "screens/templates/TemplateLibraryScreen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/controllers/TemplateLibraryController.h"
#include "core/tasks/Detached.h"
#include "screens/templates/SessionExpiredDialog.h"
#include "screens/templates/TemplateCard.h"
#include "screens/templates/TemplateTabButton.h"
#include "ui/overlays/Overlays.h"
#include "ui/router/AppRoutes.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/AppBar.h"
#include "ui/widgets/DeleteConfirmationDialog.h"
#include "ui/widgets/EmptyMessage.h"
#include "ui/widgets/KeyedList.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PulsingLogo.h"

Q_LOGGING_CATEGORY(lcTemplateScreen, "vorda.templatescreen")

namespace {

const QString kLocalPrefix = QStringLiteral("local:");
const QString kGlobalPrefix = QStringLiteral("global:");

TemplateKind kindOfTab(int tab)
{
    return tab == TemplateLibraryScreen::polesTab ? TemplateKind::pole : TemplateKind::fixture;
}

// Used both when a header is made and when its count changes, so the two agree, as in "Global
// (3)".
QString sectionTitle(bool global, int count)
{
    return (global ? QStringLiteral("Global") : QStringLiteral("Local")) + QStringLiteral(" (")
        + QString::number(count) + u')';
}

// The glyph, the title's word and the note at the side follow global. updateRow later changes the
// title alone and finds it by its object name, so that name has to stay.
QWidget* sectionHeader(bool global, int count, QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(
        global ? QStringLiteral("template_section_global") : QStringLiteral("template_section_local"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 4, 4, 0);
    row->setSpacing(10);
    const QColor tint = global ? QColor(AppColors::gold) : QColor(AppColors::textSecondary);
    row->addWidget(makeGlyphLabel(global ? AppIcons::globe : AppIcons::deviceMobile, 18, tint, header));
    PlainLabel* title = makePlainLabel(
        sectionTitle(global, count), AppFonts::sansFont(15, 700), QColor(AppColors::textPrimary), header, 1);
    title->setObjectName(QStringLiteral("template_section_title"));
    row->addWidget(title);
    row->addWidget(
        makePlainLabel(global ? QStringLiteral("Shared with team") : QStringLiteral("This device only"),
            AppFonts::sansFont(12), QColor(AppColors::textHint), header, 1));
    row->addStretch(1);
    return header;
}

SnackBarOptions coloured(QRgb colour)
{
    SnackBarOptions options;
    options.textColor = QColor(colour);
    return options;
}

} // namespace

TemplateLibraryScreen::TemplateLibraryScreen(const ScreenContext& context, QString projectId, QWidget* parent)
    : Screen(context, parent)
    , m_projectId(std::move(projectId))
{
    setObjectName(QStringLiteral("template_library_screen"));
    // F5 and Ctrl+Tab reach it from any of its controls; Tab itself never stops on the page.
    setFocusPolicy(Qt::ClickFocus);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Template Library"), this);
    auto* reload = new QToolButton(bar);
    reload->setObjectName(QStringLiteral("templates_refresh"));
    reload->setToolTip(QStringLiteral("Refresh (F5)"));
    reload->setCursor(Qt::PointingHandCursor);
    reload->setFont(AppFonts::iconFont(18));
    reload->setText(AppFonts::iconText(AppIcons::refresh));
    reload->setFixedSize(40, 40);
    reload->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }"
                                         "QToolButton:hover { background: %2; border-radius: 20px; }"
                                         "QToolButton:focus { border: 2px solid %1; border-radius: 20px; }")
                              .arg(QColor(AppColors::gold).name(), QColor(AppColors::card).name()));
    connect(reload, &QToolButton::clicked, this,
        [this] { start(refresh(), "[TemplateLibrary] Refresh failed:"); });
    bar->addAction(reload);
    root->addWidget(bar);

    m_body = new QStackedWidget(this);
    m_body->addWidget(loadingLogoView(m_body));
    root->addWidget(m_body, 1);
    // The task runs at once up to its first wait, so a state may reach render() before this
    // constructor returns; m_body and its loading view must exist by now.
    start(load(), "[TemplateLibrary] Loading the library failed:");
}

TemplateLibraryScreen::~TemplateLibraryScreen() = default;

QWidget* TemplateLibraryScreen::build(const ScreenContext& context)
{
    return new TemplateLibraryScreen(context, AppRoutes::templatesArgs(context.route).projectId);
}

// The caller goes on without waiting for the task, so a coroutine given here has to guard its own
// use of the screen after a wait.
void TemplateLibraryScreen::start(QCoro::Task<> task, const char* what)
{
    runDetached(std::move(task), lcTemplateScreen, what);
}

bool TemplateLibraryScreen::isShowingLibrary() const
{
    return m_library && m_body->currentWidget() == m_library;
}

QCoro::Task<> TemplateLibraryScreen::load()
{
    QPointer<TemplateLibraryScreen> self(this);
    // Listened to, not only read, so that the controller lives while this screen does.
    watch(templateLibraryControllerProvider({m_projectId}),
        [this](const std::shared_ptr<TemplateLibraryController>& controller) {
            // The first controller is kept even if another is delivered later, so the actions go
            // to the same object whose signal is connected below.
            if (!m_controller)
                m_controller = controller;
        });
    // The callback above must have run by now, as the controller is used at once. This copy in the
    // coroutine's frame keeps it alive across the wait, even if the screen goes.
    const std::shared_ptr<TemplateLibraryController> controller = m_controller;
    connect(controller.get(), &TemplateLibraryController::stateChanged, this,
        &TemplateLibraryScreen::onLibraryStateChanged);
    QCoro::Task<Result<TemplateLibraryState>> loading = controller->loadLibrary();
    const Result<TemplateLibraryState> loaded = co_await loading;
    // Success draws nothing here: the drawing is left to onLibraryStateChanged.
    if (loaded)
        co_return;
    qCWarning(lcTemplateScreen).noquote()
        << "[TemplateLibrary] Loading the library failed:" << loaded.error().message;
    if (!self)
        co_return;
    // The flag has to be set before render(), which makes the failure view only with it, and only
    // while there is no library and the state still says loading.
    m_loadFailed = true;
    render();
}

// Without a controller the call ends at once. The screen is not touched after the wait, so no
// QPointer is needed, unlike in load().
QCoro::Task<> TemplateLibraryScreen::refresh()
{
    if (!m_controller)
        co_return;
    const std::shared_ptr<TemplateLibraryController> controller = m_controller;
    QCoro::Task<Result<TemplateLibraryState>> refreshing = controller->refresh();
    const Result<TemplateLibraryState> refreshed = co_await refreshing;
    // The lists shown stay; the controller has stopped their loading view.
    if (!refreshed)
        qCWarning(lcTemplateScreen) << "[TemplateLibrary] Refresh failed:"
                                    << qUtf8Printable(refreshed.error().message);
}

void TemplateLibraryScreen::onLibraryStateChanged(const TemplateLibraryState& state)
{
    // render() reads m_state, so the copy comes first; stateShown goes out last, when the widgets
    // already match the state.
    m_state = state;
    render();
    Q_EMIT stateShown();
}

void TemplateLibraryScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        start(refresh(), "[TemplateLibrary] Refresh failed:");
        return;
    }
    // The modifiers must be Control alone. With tabs 0 and 1, 1 - m_selectedTab gives the other
    // one: 1 from 0 and 0 from 1.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        selectTab(1 - m_selectedTab);
        return;
    }
    Screen::keyPressEvent(event);
}

// Until a state arrives that is not loading there is no library, and the page is the logo or,
// after a failed load, the failure view. Once built, the library stays: a later loading state
// updates it in place instead of hiding it.
void TemplateLibraryScreen::render()
{
    if (!m_library) {
        if (m_state.isLoading) {
            if (m_loadFailed && !m_failureView) {
                auto* message = new QWidget(m_body);
                auto* column = new QVBoxLayout(message);
                column->addStretch(1);
                addEmptyMessage(column, AppIcons::warningCircle, 48,
                    QStringLiteral("Templates could not be loaded."), 16,
                    QStringLiteral("Press F5 to try again."), 13, message);
                column->addStretch(1);
                m_body->addWidget(message);
                m_failureView = message;
            }
            // The view is made once and reused; it stays up during a retry, until a state that is
            // not loading comes.
            if (m_failureView)
                m_body->setCurrentWidget(m_failureView);
            return;
        }
        m_library = buildLibrary();
        m_body->addWidget(m_library);
        m_body->setCurrentWidget(m_library);
    }
    for (int index = 0; index < 2; ++index) {
        const size_t i = static_cast<size_t>(index);
        // The rows follow the controller's models.
        m_tabs[i] = m_controller->tab(kindOfTab(index));
        const TemplateTab& tab = m_tabs[i];
        m_tabButtons[i]->setCount(tab.count());
        // Page 0 is the empty message and page 1 the list, in the order buildTabPage adds them.
        m_pageStates[i]->setCurrentIndex(tab.isEmpty() ? 0 : 1);
    }
    if (m_cloudFailedLine)
        m_cloudFailedLine->setVisible(m_state.cloudFailed);
    if (m_body->currentWidget() != m_library)
        m_body->setCurrentWidget(m_library);
}

QWidget* TemplateLibraryScreen::buildLibrary()
{
    auto* library = new QWidget(m_body);
    library->setObjectName(QStringLiteral("template_library"));
    auto* column = new QVBoxLayout(library);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(12);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(12);
    const std::array<std::pair<char32_t, QString>, 2> labels{
        std::pair{AppIcons::fixture, QStringLiteral("Fixtures")},
        std::pair{AppIcons::pole, QStringLiteral("Poles")}};
    for (int index = 0; index < 2; ++index) {
        auto* button = new TemplateTabButton(
            labels[static_cast<size_t>(index)].first, labels[static_cast<size_t>(index)].second, library);
        button->setObjectName(index == fixturesTab ? QStringLiteral("templates_tab_fixtures")
                                                   : QStringLiteral("templates_tab_poles"));
        // Ctrl+Tab already works while the library loads and then only changes m_selectedTab, so
        // the buttons and the page start from that value and not from a fixed tab.
        button->setSelected(index == m_selectedTab);
        connect(button, &QAbstractButton::clicked, this, [this, index] { selectTab(index); });
        m_tabButtons[static_cast<size_t>(index)] = button;
        tabs->addWidget(button, 1);
    }
    column->addLayout(tabs);
    m_cloudFailedLine = makePlainLabel(
        QStringLiteral("The company's templates could not be loaded. Those shown were read earlier."),
        AppFonts::sansFont(13), QColor(AppColors::warning), library, 2);
    m_cloudFailedLine->setObjectName(QStringLiteral("templates_cloud_failed"));
    m_cloudFailedLine->setVisible(false);
    column->addWidget(m_cloudFailedLine);
    // m_tabPages must be set before the two calls, which use it as the parent. Fixtures go in
    // first, so that a page's place in the stack is the tab's index, which showTabPage relies on.
    m_tabPages = new QStackedWidget(library);
    m_tabPages->addWidget(buildTabPage(fixturesTab));
    m_tabPages->addWidget(buildTabPage(polesTab));
    m_tabPages->setCurrentIndex(m_selectedTab);
    column->addWidget(m_tabPages, 1);
    return library;
}

QWidget* TemplateLibraryScreen::buildTabPage(int index)
{
    const size_t i = static_cast<size_t>(index);
    auto* page = new QStackedWidget(m_tabPages);
    page->setObjectName(index == fixturesTab ? QStringLiteral("templates_page_fixtures")
                                             : QStringLiteral("templates_page_poles"));

    auto* empty = new QWidget(page);
    empty->setObjectName(QStringLiteral("templates_empty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    // One part of the spare height goes above the message and two below it: of 300 pixels, 100 and
    // 200, which sets it a little above the middle.
    emptyColumn->addStretch(1);
    const bool poles = index == polesTab;
    addEmptyMessage(emptyColumn, poles ? AppIcons::pole : AppIcons::fixture, 64,
        poles ? QStringLiteral("No Pole Templates") : QStringLiteral("No Fixture Templates"), 18,
        (poles ? QStringLiteral("Save a pole as a template during auditing")
               : QStringLiteral("Save a fixture as a template during auditing"))
            + QStringLiteral("\nto quickly reuse common configurations"),
        13, empty);
    emptyColumn->addStretch(2);
    page->addWidget(empty);

    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("templates_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from card to card; the list would be a stop that shows no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Both callbacks carry the tab's index, so a key is looked up among the rows of its own tab.
    // They are in place before setModel hands over the rows.
    auto* list = new KeyedList(
        {.make = [this, index](const QString& key, QWidget* parent) { return makeRow(index, key, parent); },
            .update = [this, index](QWidget* row, const QString& key) { updateRow(index, row, key); },
            .spacing = 12,
            .bottomMargin = 24},
        scroll);
    scroll->setWidget(list);
    list->setModel(m_controller->rows(kindOfTab(index)));
    m_lists[i] = list;
    page->addWidget(scroll);
    m_pageStates[i] = page;
    return page;
}

// Works on a copy of the controller's row, or on a default one if the key is not found, so a row
// that has just gone still gets a widget and no null pointer is read.
QWidget* TemplateLibraryScreen::makeRow(int index, const QString& key, QWidget* parent)
{
    const TemplateRow* found = m_controller->row(kindOfTab(index), key);
    const TemplateRow row = found ? *found : TemplateRow{};
    if (row.part == TemplateRow::Part::gap) {
        auto* gap = new QWidget(parent);
        gap->setFixedHeight(8);
        return gap;
    }
    if (row.part != TemplateRow::Part::card)
        return sectionHeader(row.part == TemplateRow::Part::globalHeader, row.count, parent);
    auto* card = new TemplateCard(row.card, parent);
    // The card's row is looked up again at the click: the rows may have changed since it was made.
    connect(card, &TemplateCard::deleteRequested, this, [this, card] {
        // The action takes the model by value, so it keeps its own copy while it waits, whatever
        // the list does to the card. The same holds for the two actions below.
        start(deleteTemplate(card->model()), "[TemplateLibrary] Deleting a template failed:");
    });
    connect(card, &TemplateCard::makeGlobalRequested, this, [this, card] {
        start(makeGlobal(card->model()), "[TemplateLibrary] Making a template global failed:");
    });
    connect(card, &TemplateCard::makeLocalRequested, this, [this, card] {
        start(makeLocal(card->model()), "[TemplateLibrary] Making a template local failed:");
    });
    return card;
}

// Changes the widget in place. A key without a row leaves it as it is, and a gap passes both
// branches untouched, since it is neither a header nor a TemplateCard.
void TemplateLibraryScreen::updateRow(int index, QWidget* row, const QString& key)
{
    const TemplateRow* shown = m_controller->row(kindOfTab(index), key);
    if (!shown)
        return;
    if (shown->part == TemplateRow::Part::localHeader || shown->part == TemplateRow::Part::globalHeader) {
        if (auto* title = row->findChild<PlainLabel*>(QStringLiteral("template_section_title")))
            title->setText(sectionTitle(shown->part == TemplateRow::Part::globalHeader, shown->count));
        return;
    }
    if (auto* card = qobject_cast<TemplateCard*>(row))
        card->setModel(shown->card);
}

void TemplateLibraryScreen::selectTab(int tab)
{
    if (tab != fixturesTab && tab != polesTab)
        return;
    // Worked out before m_selectedTab is overwritten; choosing the tab already shown then brings
    // no fade.
    const bool changed = tab != m_selectedTab;
    m_selectedTab = tab;
    for (int index = 0; index < 2; ++index)
        if (m_tabButtons[static_cast<size_t>(index)])
            m_tabButtons[static_cast<size_t>(index)]->setSelected(index == tab);
    if (m_tabPages)
        showTabPage(tab, changed);
}

void TemplateLibraryScreen::showTabPage(int index, bool fade)
{
    m_tabPages->setCurrentIndex(index);
    if (!fade)
        return;
    // Read after the switch, so this is the page coming in and not the one going out.
    QWidget* page = m_tabPages->currentWidget();
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0);
    page->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", page);
    animation->setDuration(200);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Setting a null effect deletes the finished one, so the page is drawn directly again once it
    // is fully visible. With the page as context, the connection goes if the page is destroyed
    // first.
    connect(animation, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Marks a template as busy for as long as the object lives. Held in a coroutine's local variable,
// it frees the key on each way out, early returns included.
TemplateLibraryScreen::ActionHold::ActionHold(TemplateLibraryScreen* screen, QString key)
    : m_screen(screen)
    , m_key(std::move(key))
{
    m_screen->m_acting.insert(m_key);
}

TemplateLibraryScreen::ActionHold::~ActionHold()
{
    // A coroutine may end after its screen, and then there is no set left to change.
    if (m_screen)
        m_screen->m_acting.remove(m_key);
}

std::unique_ptr<TemplateLibraryScreen::ActionHold> TemplateLibraryScreen::holdAction(
    const TemplateCardModel& card)
{
    // For a global pole with id 7 the key is "pole:global:7", which keeps it apart from a local
    // pole with the same id. The action is not part of the key, so while one runs on a template,
    // another that asks for a hold on it is turned away as well.
    const QString key
        = (card.kind == TemplateKind::pole ? QStringLiteral("pole:") : QStringLiteral("fixture:"))
        + (card.isGlobal ? kGlobalPrefix : kLocalPrefix) + card.id;
    // Null means that an action is already running; the callers then stop without a message.
    if (m_acting.contains(key))
        return nullptr;
    return std::make_unique<ActionHold>(this, key);
}

// Speaks up only for a failed outcome; success passes silently and a refusal is left to the
// caller. An expired session gets the dialog in place of the snack bar, and once it closes nothing
// here touches the screen, which may be gone by then.
QCoro::Task<> TemplateLibraryScreen::report(TemplateActionResult result, QString failureText)
{
    if (result.outcome != TemplateActionResult::Outcome::failed)
        co_return;
    if (result.isSessionExpired()) {
        QCoro::Task<> shown = showSessionExpiredDialog(this);
        co_await shown;
        co_return;
    }
    qCWarning(lcTemplateScreen).noquote()
        << "[TemplateLibrary]" << failureText << (result.error ? result.error->message : QString());
    showSnackBar(this, failureText, coloured(AppColors::error));
}

QCoro::Task<> TemplateLibraryScreen::deleteTemplate(TemplateCardModel card)
{
    QPointer<TemplateLibraryScreen> self(this);
    const QString onlyAdmins = QStringLiteral("Only admins can delete global templates");
    if (card.isGlobal && !m_state.isCompanyAdmin) {
        showSnackBar(this, onlyAdmins, coloured(AppColors::error));
        co_return;
    }
    // Taken before the question is put, so a second tap on Delete cannot open a second question.
    // If the answer is no, returning frees the key.
    const std::unique_ptr<ActionHold> hold = holdAction(card);
    if (!hold)
        co_return;
    QCoro::Task<bool> asking = showDeleteConfirmation(this, card.name, QStringLiteral("template"));
    const bool confirmed = co_await asking;
    // self is tested first, since reading m_controller needs a living screen.
    if (!self || !confirmed || !m_controller)
        co_return;
    const std::shared_ptr<TemplateLibraryController> controller = m_controller;
    QCoro::Task<TemplateActionResult> deleting
        = controller->deleteTemplate(card.kind, card.id, card.isGlobal);
    const TemplateActionResult result = co_await deleting;
    if (!self)
        co_return;
    // The controller can refuse even though the check above passed; report() says nothing then, so
    // the message is shown here.
    if (result.outcome == TemplateActionResult::Outcome::refused)
        showSnackBar(this, onlyAdmins, coloured(AppColors::error));
    QCoro::Task<> reporting = report(result, QStringLiteral("Failed to delete template."));
    co_await reporting;
    // The signal follows a failure or a refusal too, but not a cancelled question. After an
    // expired session it waits until the dialog has closed.
    if (self)
        Q_EMIT actionFinished();
}

QCoro::Task<> TemplateLibraryScreen::makeGlobal(TemplateCardModel card)
{
    QPointer<TemplateLibraryScreen> self(this);
    const QString configure = QStringLiteral("Configure company settings to use global templates");
    // Tested before the hold is taken, so a card is not marked busy for an upload that cannot
    // start.
    if (!m_state.cloudEnabled || !m_controller) {
        showSnackBar(this, configure, coloured(AppColors::warning));
        co_return;
    }
    const std::unique_ptr<ActionHold> hold = holdAction(card);
    if (!hold)
        co_return;
    const std::shared_ptr<TemplateLibraryController> controller = m_controller;
    QCoro::Task<TemplateActionResult> uploading = controller->uploadTemplate(card.kind, card.localRow);
    const TemplateActionResult result = co_await uploading;
    if (!self)
        co_return;
    // Signed in to a company without cloud tables (the demo company): nothing was uploaded, so say why.
    if (result.outcome == TemplateActionResult::Outcome::refused)
        showSnackBar(this, configure, coloured(AppColors::warning));
    QCoro::Task<> reporting = report(result, QStringLiteral("Failed to save global template."));
    co_await reporting;
    if (self)
        Q_EMIT actionFinished();
}

QCoro::Task<> TemplateLibraryScreen::makeLocal(TemplateCardModel card)
{
    QPointer<TemplateLibraryScreen> self(this);
    // The hold is taken before the controller is tested; if there is no controller, returning
    // frees the key again.
    const std::unique_ptr<ActionHold> hold = holdAction(card);
    if (!m_controller || !hold)
        co_return;
    const std::shared_ptr<TemplateLibraryController> controller = m_controller;
    QCoro::Task<TemplateActionResult> moving = controller->saveCloudTemplateLocally(card.kind, card.cloudRow);
    const TemplateActionResult result = co_await moving;
    // The move may finish after the screen has closed; its outcome is then neither shown nor
    // logged here, and no signal is sent.
    if (!self)
        co_return;
    QCoro::Task<> reporting = report(result, QStringLiteral("Failed to move template to local."));
    co_await reporting;
    if (self)
        Q_EMIT actionFinished();
}
