/*
 * Lets a child widget act as a button that shrinks while it is held. Mouse and keyboard share the
 * flag m_pressed: a press sets it, a release clears it and runs the action, and leaving the button
 * or losing the focus clears it without the action. Each of these changes calls runTo(), whose
 * animation feeds the scale to the effect that draws the button with its child. A ring widget
 * above the child shows focus that came from the keyboard.
 */
#include "ui/widgets/PressScaleButton.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/router/TransitionCurves.h"
#include "ui/theme/AppColors.h"
#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/ScaleEffect.h"

namespace {

// Key_Return is the main key, Key_Enter the one on the number pad.
bool isTapKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Drawn over the child, which covers the button's own paint.
class FocusRing : public QWidget
{
public:
    explicit FocusRing(QWidget* parent)
        : QWidget(parent)
    {
        // The ring covers the whole button, so without this it would take the clicks while shown.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(AppColors::textPrimary), 2));
        p.setBrush(Qt::NoBrush);
        // The 2 pixel pen is centred 3 pixels in, so the stroke lies 2 to 4 pixels from the edge
        // and is not clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 6, 6);
    }
};

} // namespace

PressScaleButton::PressScaleButton(QWidget* child, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_action(std::move(action))
    , m_focusRing(new FocusRing(this))
    , m_effect(new ScaleEffect(this))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("press_scale_button"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // The child draws scaled; input anywhere on it belongs to the button.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setGraphicsEffect(m_effect);
    m_animation->setDuration(100);
    m_animation->setEasingCurve(TransitionCurves::easeOutCubic());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& v) { m_effect->setScale(v.toReal()); });
}

qreal PressScaleButton::currentScale() const
{
    return m_effect->scale();
}

void PressScaleButton::runTo(qreal target)
{
    // Starting from the scale shown now avoids a jump: a release at 0.98 on the way down goes back
    // up from 0.98.
    m_animation->stop();
    m_animation->setStartValue(m_effect->scale());
    m_animation->setEndValue(target);
    m_animation->start();
}

void PressScaleButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored press goes on to the parent widget, which may have its own use for it.
        event->ignore();
        return;
    }
    m_pressed = true;
    runTo(0.96);
}

void PressScaleButton::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging back inside does not resume the tap, since only a new press sets the flag.
    if (m_pressed && !rect().contains(event->position().toPoint())) {
        // Leaving the button cancels the tap.
        m_pressed = false;
        runTo(1.0);
    }
}

void PressScaleButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        return;
    }
    // The press is over before the action runs, so an action that moves the focus finds nothing
    // left to cancel in focusOutEvent().
    m_pressed = false;
    runTo(1.0);
    if (rect().contains(event->position().toPoint()) && m_action) {
        m_action();
    }
}

void PressScaleButton::keyPressEvent(QKeyEvent* event)
{
    if (!isTapKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Repeats from a held key are accepted but do nothing, so they neither restart the animation
    // nor reach the parent.
    if (!event->isAutoRepeat()) {
        m_pressed = true;
        runTo(0.96);
    }
}

void PressScaleButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!isTapKey(event)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A held key sends repeated releases as well as presses; without this check the action could
    // run before the key is let go.
    if (event->isAutoRepeat() || !m_pressed) {
        return;
    }
    m_pressed = false;
    runTo(1.0);
    if (m_action) {
        m_action();
    }
}

void PressScaleButton::focusInEvent(QFocusEvent* event)
{
    if (isKeyboardFocusReason(event->reason())) {
        // The ring was made before the child joined the button, so it has to be raised to lie over
        // it.
        m_focusRing->raise();
        m_focusRing->show();
    }
    QWidget::focusInEvent(event);
}

void PressScaleButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing->hide();
    if (m_pressed) {
        // Focus taken mid-press cancels it, as dragging away does.
        m_pressed = false;
        runTo(1.0);
    }
    QWidget::focusOutEvent(event);
}

void PressScaleButton::resizeEvent(QResizeEvent* event)
{
    // The ring is not in the layout, so its size has to follow the button's by hand.
    m_focusRing->setGeometry(rect());
    QWidget::resizeEvent(event);
}
