#include "ui/overlays/ModalRoute.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVariantAnimation>

#include "core/tasks/Detached.h"
#include "ui/overlays/DiscardChangesDialog.h"
#include "ui/router/Navigator.h"
#include "ui/widgets/KeyboardFocus.h"

Q_LOGGING_CATEGORY(lcModalRoute, "vorda.overlays")

ModalRoute::ModalRoute(QWidget* window, QWidget* content, ModalOptions options)
    : QWidget(window)
    , m_window(window)
    , m_content(content)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("modal_route"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_content->setParent(this);
    window->installEventFilter(this);
    // Shortcuts go to their QShortcut or QAction, past the focus: only the application sees them all.
    qApp->installEventFilter(this);
    setGeometry(window->rect());
    layoutContent();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocus(now); });
}

ModalRoute::~ModalRoute()
{
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    // A route torn down with its window answers nobody: whoever waited went with the window.
}

void ModalRoute::closeWith(QWidget* from)
{
    ModalRoute* parent = of(from);
    if (parent && !parent->isClosing()) {
        connect(parent, &ModalRoute::closing, this, [this] { close(); });
        connect(parent, &QObject::destroyed, this, &ModalRoute::dropWithOwner);
        return;
    }
    // Opened from a page, or from a route on its way out: the route lives as long as that page.
    if (parent) {
        m_navigator = parent->m_navigator;
        m_page = parent->m_page;
    } else if ((m_navigator = Navigator::of(from))) {
        m_page = m_navigator->pageOf(from);
    }
    if (!m_navigator || !m_page) {
        return;
    }
    connect(m_navigator, &Navigator::pagePopped, this, [this](QWidget* page) {
        if (page == m_page) {
            close();
        }
    });
    connect(m_page, &QObject::destroyed, this, &ModalRoute::dropWithOwner);
}

void ModalRoute::dropWithOwner()
{
    // What it came from is being torn down, as when its window goes: like the window's own routes it
    // answers nobody, since whoever waited goes too.
    m_closing = true;
    if (m_animation) {
        m_animation->stop();
    }
    hide();
    deleteLater();
}

ModalRoute* ModalRoute::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* route = qobject_cast<ModalRoute*>(const_cast<QWidget*>(w))) {
            return route;
        }
    }
    return nullptr;
}

QList<ModalRoute*> ModalRoute::openRoutes(const QWidget* window)
{
    QList<ModalRoute*> routes;
    if (!window) {
        return routes;
    }
    for (QObject* child : window->children()) {
        auto* route = qobject_cast<ModalRoute*>(child);
        if (route && !route->isClosing()) {
            routes << route;
        }
    }
    return routes;
}

ModalRoute* ModalRoute::topmost(const QWidget* window)
{
    const QList<ModalRoute*> routes = openRoutes(window);
    return routes.isEmpty() ? nullptr : routes.last();
}

QRect ModalRoute::contentRect() const
{
    const QRect area = rect();
    int width = area.width() - 2 * m_options.horizontalMargin;
    if (m_options.maxWidth > 0) {
        width = std::min(width, m_options.maxWidth);
    }
    // Narrower content stays centred instead of keeping the wider box's left edge.
    width = std::min(width, m_content->maximumWidth());
    // Content that may not be narrower than the box is centred at its own width, as far as the window
    // allows: placed at the box's left edge it ran past the right one.
    width = std::max(width, std::min(m_content->minimumWidth(), area.width()));
    const int maxHeight = static_cast<int>(area.height() * m_options.maxHeightFactor);
    int height
        = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    height = std::clamp(height, std::min(m_content->minimumHeight(), maxHeight), maxHeight);
    // Content that may not be taller keeps its bottom at the window's: placed for the taller box, the
    // gap went below it.
    height = std::min(height, m_content->maximumHeight());
    if (m_options.placement == ModalPlacement::Bottom) {
        return {(area.width() - width) / 2, area.height() - height, width, height};
    }
    return {(area.width() - width) / 2, (area.height() - height) / 2, width, height};
}

void ModalRoute::layoutContent()
{
    m_content->ensurePolished();
    if (m_content->layout()) {
        m_content->layout()->activate();
    }
    QRect r = contentRect();
    if (m_options.placement == ModalPlacement::Bottom) {
        r.translate(0, m_dragOffset + qRound((1.0 - m_value) * r.height()));
    }
    m_content->setGeometry(r);
}

void ModalRoute::open()
{
    m_focusBefore = QApplication::focusWidget();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
    run(true);
}

void ModalRoute::close(const QVariant& result)
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    m_result->complete(result);
    Q_EMIT closing();
    // The focus goes back to where it was, unless a route still open above the page takes it.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || isAncestorOf(focused)) {
        if (ModalRoute* below = topmost(m_window)) {
            below->keepFocus(focused);
        } else if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled()) {
            m_focusBefore->setFocus(handedFocusReason(m_focusBefore));
        } else if (m_window) {
            m_window->setFocus(Qt::PopupFocusReason);
        }
    }
    run(false);
}

void ModalRoute::dismissByUser()
{
    if (m_options.barrierDismissible) {
        closeAsking();
    }
}

void ModalRoute::closeAsking()
{
    if (m_closing) {
        return;
    }
    if (!Navigator::holdsUnsavedInput(m_content)) {
        close();
        return;
    }
    // No second question can start meanwhile: the question is the topmost route and takes the keys and
    // the pointer.
    runDetached(
        [](QPointer<ModalRoute> self) -> QCoro::Task<> {
            auto asking = confirmDiscard(self->m_content);
            const bool discard = co_await asking;
            if (self && discard) {
                self->close();
            }
        }(this),
        lcModalRoute, "[Overlays] Asking before discarding failed:");
}

void ModalRoute::setSteppedAside(bool aside)
{
    if (aside == m_steppedAside || m_closing) {
        return;
    }
    m_steppedAside = aside;
    if (aside) {
        hide();
        return;
    }
    setGeometry(m_window ? m_window->rect() : geometry());
    show();
    raise();
    keepFocus(nullptr);
}

QList<QWidget*> ModalRoute::tabStops() const
{
    QList<QWidget*> stops;
    if (!m_content->isVisible()) {
        return stops;
    }
    for (QWidget* w = m_content->nextInFocusChain(); w && w != m_content; w = w->nextInFocusChain()) {
        if (m_content->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()
            && w->isEnabled() && !w->focusProxy()) {
            stops << w;
        }
    }
    return stops;
}

bool ModalRoute::focusNextPrevChild(bool next)
{
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty()) {
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    QWidget* focused = QApplication::focusWidget();
    // The focused stop itself, else the last stop holding the focus: a focusable scroll area comes
    // before its fields, and taking it for the field would send Tab back to the field it left.
    qsizetype at = stops.indexOf(focused);
    for (qsizetype i = stops.size() - 1; at < 0 && i >= 0; --i) {
        if (stops[i]->isAncestorOf(focused)) {
            at = i;
        }
    }
    const qsizetype count = stops.size();
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget* stop = stops[target];
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (stop == focused) {
        // The only stop, focused as the route opened: Tab gets no new focus to hand it, yet the user
        // on the keyboard must see where it is.
        QFocusEvent again(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(stop, &again);
    } else {
        stop->setFocus(reason);
    }
    // A stop reached by Tab is seen, also one that Tab entered a scrolled list at from outside it.
    for (QWidget* w = stop->parentWidget(); w && w != m_content; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(stop);
        }
    }
    return true;
}

void ModalRoute::focusFirstField()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != m_content && m_content->isAncestorOf(focused)) {
        return; // the content chose for itself
    }
    const QList<QWidget*> stops = tabStops();
    // A field to type into comes first; a dialog without one starts on its first button.
    for (QWidget* stop : stops) {
        if (stop->testAttribute(Qt::WA_InputMethodEnabled)) {
            stop->setFocus(handedFocusReason(stop));
            return;
        }
    }
    if (!stops.isEmpty()) {
        stops.first()->setFocus(handedFocusReason(stops.first()));
    } else {
        m_content->setFocus(Qt::PopupFocusReason);
    }
}

void ModalRoute::keepFocus(QWidget* now)
{
    if (m_closing || !m_window || !isVisible()) {
        return;
    }
    if (now && isAncestorOf(now)) {
        m_lastFocus = now;
        return;
    }
    // Other windows (menus, pop-up lists, other top-levels) keep what they take.
    if ((now && now->window() != m_window) || topmost(m_window) != this) {
        return;
    }
    if (!now && !m_window->isActiveWindow()) {
        return;
    }
    if (m_lastFocus && m_lastFocus->isVisible() && m_lastFocus->isEnabled()) {
        m_lastFocus->setFocus(Qt::OtherFocusReason);
    } else if (m_content->isVisible()) {
        focusFirstField();
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

void ModalRoute::run(bool forward)
{
    if (m_animation) {
        m_animation->stop();
    }
    const int duration = forward ? m_options.enterMs : m_options.exitMs;
    const bool snapshot = m_options.placement == ModalPlacement::Centered;
    if (duration <= 0) {
        m_value = forward ? 1.0 : 0.0;
        finished(forward);
        return;
    }
    if (snapshot) {
        // Scaling needs a picture of the content; the live widget comes back when the transition ends.
        layoutContent();
        m_snapshot = m_content->grab();
        m_content->hide();
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_value);
    animation->setEndValue(forward ? 1.0 : 0.0);
    animation->setDuration(duration);
    if (m_options.placement == ModalPlacement::Bottom) {
        // A sheet slowing as it arrives shows its first rows within a few frames; at an even pace they
        // rose into the window only halfway through. It leaves along the same path.
        animation->setEasingCurve(forward ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    }
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_value = v.toReal();
        if (m_options.placement == ModalPlacement::Bottom) {
            layoutContent();
        }
        update();
    });
    connect(animation, &QAbstractAnimation::finished, this, [this, forward] { finished(forward); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModalRoute::finished(bool forward)
{
    m_snapshot = QPixmap();
    if (forward) {
        layoutContent();
        m_content->show();
        focusFirstField();
        update();
        Q_EMIT opened();
        return;
    }
    hide();
    Q_EMIT closed();
    deleteLater();
}

void ModalRoute::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor barrier = m_options.barrierColor;
    barrier.setAlphaF(barrier.alphaF() * static_cast<float>(std::clamp(m_value, 0.0, 1.0)));
    p.fillRect(rect(), barrier);
    if (m_snapshot.isNull()) {
        paintSurface(p, m_content->geometry());
        return;
    }
    const TransitionFrame frame = m_options.transition(m_value);
    const QRectF target = contentRect();
    p.setOpacity(std::clamp(frame.opacity, 0.0, 1.0));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(target.center() + QPointF(0, frame.offsetY * target.height()));
    p.scale(frame.scale, frame.scale);
    p.translate(-target.width() / 2, -target.height() / 2);
    paintSurface(p, QRectF(QPointF(0, 0), target.size()));
    p.drawPixmap(QRectF(QPointF(0, 0), target.size()), m_snapshot, QRectF(m_snapshot.rect()));
}

void ModalRoute::paintSurface(QPainter& p, const QRectF& r) const
{
    if (!m_options.surfaceColor.isValid() || (!m_content->isVisible() && m_snapshot.isNull())) {
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_options.surfaceColor);
    const qreal radius = m_options.surfaceRadius;
    if (m_options.placement == ModalPlacement::Bottom) {
        // Only the top corners are rounded: the sheet meets the window's bottom edge.
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        path.addRect(r.adjusted(0, radius, 0, 0));
        path.setFillRule(Qt::WindingFill);
        p.drawPath(path.simplified());
    } else {
        p.drawRoundedRect(r, radius, radius);
    }
    p.restore();
}

void ModalRoute::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        if (m_options.escapeDismissible.value_or(m_options.barrierDismissible)) {
            closeAsking();
        }
        event->accept();
        return;
    }
    const bool onContent = m_content->geometry().contains(event->position().toPoint());
    m_pressOnBarrier = !onContent;
    if (onContent && m_options.dragDismissible) {
        m_dragStartY = qRound(event->globalPosition().y());
    }
    event->accept();
}

void ModalRoute::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragStartY >= 0) {
        m_dragOffset = std::max(0, qRound(event->globalPosition().y()) - m_dragStartY);
        layoutContent();
    }
}

void ModalRoute::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragStartY >= 0) {
        const bool farEnough = m_dragOffset > m_content->height() / 3;
        m_dragStartY = -1;
        if (farEnough && !Navigator::holdsUnsavedInput(m_content)) {
            close(); // slides on from where the drag left it
            return;
        }
        m_dragOffset = 0;
        layoutContent();
        if (farEnough) {
            closeAsking();
        }
        return;
    }
    if (m_pressOnBarrier && !m_content->geometry().contains(event->position().toPoint())) {
        dismissByUser();
    }
    m_pressOnBarrier = false;
}

void ModalRoute::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the route like a tap on its barrier would, and never reaches the page below.
    if (event->key() == Qt::Key_Escape) {
        if (m_options.escapeDismissible.value_or(m_options.barrierDismissible)) {
            closeAsking();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalRoute::isBehind(QObject* shortcut) const
{
    QWidget* owner = qobject_cast<QWidget*>(shortcut->parent());
    if (auto* action = qobject_cast<QAction*>(shortcut)) {
        owner = nullptr;
        for (QObject* object : action->associatedObjects()) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget && widget->window() == m_window) {
                owner = widget;
                if (isAncestorOf(widget)) {
                    return false;
                }
            }
        }
    }
    return owner && owner->window() == m_window && !isAncestorOf(owner);
}

bool ModalRoute::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut && !m_closing && !m_steppedAside && topmost(m_window) == this
        && isBehind(watched)) {
        // A shortcut of the page below (Find, Save) must not act on it while this route holds the keys.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && watched != this
        && isAncestorOf(static_cast<QWidget*>(watched))
        && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
        // Over a text field of the content the button would stop there, unused: it is the route's.
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    }
    if (watched != m_window) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Resize) {
        setGeometry(m_window->rect());
        layoutContent();
    } else if (event->type() == QEvent::KeyPress && topmost(m_window) == this && !m_steppedAside
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // An Escape that reached the window itself still belongs to the topmost route, never to the
        // page below it.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
