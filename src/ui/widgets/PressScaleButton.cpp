#include "ui/widgets/PressScaleButton.h"

#include "ui/widgets/ScaleEffect.h"
#include "ui/router/TransitionCurves.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

PressScaleButton::PressScaleButton(QWidget* child, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_action(std::move(action))
    , m_effect(new ScaleEffect(this))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("press_scale_button"));
    setCursor(Qt::PointingHandCursor);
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
    m_animation->stop();
    m_animation->setStartValue(m_effect->scale());
    m_animation->setEndValue(target);
    m_animation->start();
}

void PressScaleButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    runTo(0.96);
}

void PressScaleButton::mouseMoveEvent(QMouseEvent* event)
{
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
    m_pressed = false;
    runTo(1.0);
    if (rect().contains(event->position().toPoint()) && m_action) {
        m_action();
    }
}
