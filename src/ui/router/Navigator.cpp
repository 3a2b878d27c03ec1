#include "ui/router/Navigator.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/tasks/Detached.h"
#include "ui/overlays/DiscardChangesDialog.h"
#include "ui/router/TransitionCurves.h"
#include "ui/widgets/KeyboardFocus.h"

Q_LOGGING_CATEGORY(lcRouter, "vorda.router")

struct Navigator::Entry
{
    QString location;
    RouteTransition transition = RouteTransition::Fade;
    QPointer<QWidget> page;
    // Where the keyboard was on this page when another page covered it.
    QPointer<QWidget> focus;
    std::shared_ptr<RouteResult> result = std::make_shared<RouteResult>();
};

Navigator::Navigator(
    ProviderContainer* providers, QList<RouteDefinition> routes, NavigatorOptions options, QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_routes(std::move(routes))
    , m_options(options)
{
    setObjectName(QStringLiteral("navigator"));
}

Navigator::~Navigator()
{
    if (m_filteredWindow) {
        m_filteredWindow->removeEventFilter(this);
    }
    if (m_animation) {
        m_animation->stop();
    }
}

std::optional<std::pair<RouteDefinition, RouteState>> Navigator::resolve(const QString& location) const
{
    const auto [path, query] = RoutePattern::splitLocation(location);
    for (const RouteDefinition& route : m_routes) {
        if (auto parameters = RoutePattern(route.pattern).match(path)) {
            RouteState state;
            state.location = location;
            state.pattern = route.pattern;
            state.pathParameters = *parameters;
            state.queryParameters = query;
            return std::make_pair(route, state);
        }
    }
    return std::nullopt;
}

QWidget* Navigator::buildPage(const QString& location, RouteTransition& transition, RouteState& state)
{
    auto resolved = resolve(location);
    if (!resolved || !resolved->first.build) {
        qCWarning(lcRouter) << "No route for" << location;
        transition = RouteTransition::Fade;
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("page_not_found"));
        auto* layout = new QVBoxLayout(page);
        auto* label = new QLabel(tr("Page not found"), page);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        auto* where = new QLabel(location, page);
        where->setTextFormat(Qt::PlainText);
        where->setAlignment(Qt::AlignCenter);
        layout->addWidget(where);
        return page;
    }
    transition = resolved->first.transition;
    state = resolved->second;
    state.pageKey = QStringLiteral("%1#%2").arg(location).arg(m_nextKey++);
    return resolved->first.build(ScreenContext{m_providers, this, state});
}

QCoro::Task<QVariant> Navigator::push(const QString& location)
{
    auto result = pushPage(location);
    co_return co_await result;
}

std::shared_ptr<RouteResult> Navigator::pushPage(const QString& location)
{
    if (m_animation) {
        m_animation->setCurrentTime(
            m_animation->direction() == QAbstractAnimation::Forward ? m_animation->duration() : 0);
    }
    if (!m_stack.empty()) {
        Entry& covered = *m_stack.back();
        QWidget* focused = QApplication::focusWidget();
        covered.focus = covered.page && covered.page->isAncestorOf(focused) ? focused : nullptr;
    }
    auto entry = std::make_unique<Entry>();
    entry->location = location;
    RouteState state;
    QWidget* page = buildPage(location, entry->transition, state);
    entry->page = page;
    auto result = entry->result;
    m_stack.push_back(std::move(entry));
    page->setParent(this);
    page->setAutoFillBackground(true);
    layoutPage(*m_stack.back());
    page->show();
    page->raise();
    page->setFocus(Qt::OtherFocusReason);
    Q_EMIT pageChanged();
    if (m_stack.size() == 1) {
        // The first page is the window's content, not a transition.
        Q_EMIT transitionFinished();
    } else {
        animate(*m_stack.back(), true);
    }
    return result;
}

void Navigator::go(const QString& location)
{
    std::vector<std::unique_ptr<Entry>> replaced;
    replaced.swap(m_stack);
    pushPage(location);
    // The caller may be one of these pages, still running: they go once it has returned.
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
        Entry& entry = **it;
        if (entry.page) {
            entry.page->hide();
            Q_EMIT pagePopped(entry.page);
            entry.page->deleteLater();
        }
        entry.result->complete({});
    }
}

void Navigator::pop(const QVariant& result)
{
    if (!canPop()) {
        return;
    }
    if (m_animation) {
        m_animation->setCurrentTime(
            m_animation->direction() == QAbstractAnimation::Forward ? m_animation->duration() : 0);
    }
    m_leaving = std::move(m_stack.back());
    m_stack.pop_back();
    const QVariant given
        = result.isValid() || !m_leaving->page ? result : m_leaving->page->property(kBackResult);
    if (QWidget* below = currentPage()) {
        Entry& shown = *m_stack.back();
        layoutPage(shown);
        below->show();
        below->stackUnder(m_leaving->page);
        // Back where the keyboard was, as a dialog gives it back: a keyboard user who opened an editor
        // from the twentieth card goes on from that card, not from the top of the page, and sees its ring.
        QWidget* focus = shown.focus;
        if (focus && focus->isVisible() && focus->isEnabled()) {
            focus->setFocus(handedFocusReason(focus));
        } else {
            below->setFocus(Qt::OtherFocusReason);
        }
    }
    Q_EMIT pagePopped(m_leaving->page);
    m_leaving->result->complete(given);
    Q_EMIT pageChanged();
    animate(*m_leaving, false);
}

bool Navigator::holdsUnsavedInput(const QObject* pageOrContent)
{
    return pageOrContent && pageOrContent->property(kUnsavedInput).toBool();
}

void Navigator::back()
{
    QWidget* page = currentPage();
    if (!canPop() || !page) {
        return;
    }
    if (!holdsUnsavedInput(page)) {
        pop();
        return;
    }
    // While the question is open it is the topmost route: it takes the next Escape or Back itself.
    runDetached(
        [](QPointer<Navigator> self, QPointer<QWidget> asked) -> QCoro::Task<> {
            auto asking = confirmDiscard(asked);
            const bool discard = co_await asking;
            // Only the page that was asked about, and only while it is still the one shown.
            if (self && discard && asked) {
                self->popPageOf(asked);
            }
        }(this, page),
        lcRouter, "[Router] Asking before discarding failed:");
}

void Navigator::popPageOf(const QWidget* widget, const QVariant& result)
{
    if (m_stack.empty() || indexOfPage(widget) != depth() - 1) {
        qCDebug(lcRouter) << "Not closing a page that is not the top page";
        return;
    }
    pop(result);
}

bool Navigator::canPop() const
{
    return m_stack.size() > 1;
}

int Navigator::depth() const
{
    return static_cast<int>(m_stack.size());
}

QWidget* Navigator::currentPage() const
{
    return m_stack.empty() ? nullptr : m_stack.back()->page.data();
}

QString Navigator::currentLocation() const
{
    return m_stack.empty() ? QString() : m_stack.back()->location;
}

QStringList Navigator::locations() const
{
    QStringList all;
    for (const auto& entry : m_stack) {
        all << entry->location;
    }
    return all;
}

RouteTransition Navigator::currentTransition() const
{
    return m_stack.empty() ? RouteTransition::Fade : m_stack.back()->transition;
}

bool Navigator::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

int Navigator::indexOfPage(const QWidget* widget) const
{
    for (size_t i = 0; i < m_stack.size(); ++i) {
        const QWidget* page = m_stack[i]->page;
        if (page && (page == widget || page->isAncestorOf(widget))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QWidget* Navigator::pageOf(const QWidget* widget) const
{
    const int index = indexOfPage(widget);
    return index < 0 ? nullptr : m_stack[static_cast<size_t>(index)]->page.data();
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) {
            return navigator;
        }
    }
    return nullptr;
}

void Navigator::layoutPage(Entry& entry) const
{
    if (entry.page) {
        entry.page->setGeometry(rect());
    }
}

void Navigator::applyProgress(Entry& entry, qreal value) const
{
    if (!entry.page) {
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(entry.page->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(entry.page);
        entry.page->setGraphicsEffect(effect);
    }
    const TransitionFrame frame = routeTransition(value, entry.transition == RouteTransition::FadeSlide);
    effect->setOpacity(frame.opacity);
    // At full opacity the effect draws the page straight onto the device it is painting, where an effect
    // inside the page (a fade-in on mount) opens a second painter: it is on only while the page shows
    // through.
    effect->setEnabled(frame.opacity < 1.0);
    entry.page->move(0, qRound(frame.offsetY * height()));
}

void Navigator::animate(Entry& entry, bool forward)
{
    const int duration = forward ? m_options.pushDurationMs : m_options.popDurationMs;
    if (duration <= 0) {
        finishTransition();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    Entry* target = &entry;
    applyProgress(entry, forward ? 0.0 : 1.0);
    connect(animation, &QVariantAnimation::valueChanged, this,
        [this, target](const QVariant& value) { applyProgress(*target, value.toReal()); });
    connect(animation, &QAbstractAnimation::finished, this, &Navigator::finishTransition);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::finishTransition()
{
    if (m_leaving) {
        if (m_leaving->page) {
            m_leaving->page->hide();
            m_leaving->page->deleteLater();
        }
        m_leaving.reset();
    }
    for (size_t i = 0; i < m_stack.size(); ++i) {
        Entry& entry = *m_stack[i];
        if (!entry.page) {
            continue;
        }
        if (i + 1 == m_stack.size()) {
            // Effects cost a render pass of their own; a resting page needs none.
            entry.page->setGraphicsEffect(nullptr);
            layoutPage(entry);
            entry.page->show();
        } else {
            // Covered pages stay alive, just not drawn.
            entry.page->hide();
        }
    }
    Q_EMIT transitionFinished();
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const auto& entry : m_stack) {
        if (!isAnimating() || entry != m_stack.back()) {
            layoutPage(*entry);
        }
    }
}

void Navigator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* top = window();
    if (top != m_filteredWindow) {
        if (m_filteredWindow) {
            m_filteredWindow->removeEventFilter(this);
        }
        m_filteredWindow = top;
        top->installEventFilter(this);
    }
    // A text field takes the mouse's Back button without using it, so it never reaches the window: the
    // button is looked at where it lands, before any widget of the page gets it.
    if (!m_filtersApplication) {
        m_filtersApplication = true;
        qApp->installEventFilter(this);
    }
}

bool Navigator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched != m_filteredWindow && watched->isWidgetType()
        && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
        const QWidget* page = currentPage();
        if (page && page->isAncestorOf(static_cast<QWidget*>(watched)) && canPop()) {
            // The keyboard rule sees every press on the platform window; one sent straight to a page
            // widget is told to it here, since it is taken before the rule's filter would see it.
            notePressWas(false);
            back();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Keys and buttons that no page or overlay took reach the window: they mean "back".
    if (watched == m_filteredWindow) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && canPop()) {
                back();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::BackButton && canPop()) {
                back();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
