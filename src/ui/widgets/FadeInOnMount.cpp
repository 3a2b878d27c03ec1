/*
 * Holds a child at opacity 0 under a shield that swallows mouse input, then fades it in. The first
 * paint queues reveal(), which lifts the shield, emits revealed() and starts an animation that
 * drives the opacity effect. When the animation finishes, the effect is removed and fadeFinished()
 * follows.
 */
#include "ui/widgets/FadeInOnMount.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/router/TransitionCurves.h"

namespace {

// Swallows pointer input meant for the content while it is not yet shown.
class InputShield : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Accepting the event and returning true ends its delivery here; an ignored mouse event would
    // travel on to the parent widget.
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            e->accept();
            return true;
        default:
            return QWidget::event(e);
        }
    }
};

} // namespace

FadeInOnMount::FadeInOnMount(QWidget* child, QWidget* parent, int durationMs)
    : QWidget(parent)
    , m_child(child)
    , m_shield(new InputShield(this))
    , m_effect(new QGraphicsOpacityEffect(child))
    , m_durationMs(durationMs)
{
    setObjectName(QStringLiteral("fade_in_on_mount"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_effect->setOpacity(0.0);
    child->setGraphicsEffect(m_effect);
    // The shield was made before the layout took in the child, so without this the child would lie
    // on top and get the clicks.
    m_shield->raise();
}

void FadeInOnMount::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Later paints, including those the fade itself causes, must not start a second reveal.
    if (!m_scheduled) {
        m_scheduled = true;
        // This frame is being drawn now; the content shows from the next turn of the event loop.
        QTimer::singleShot(0, this, &FadeInOnMount::reveal);
    }
}

void FadeInOnMount::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The shield is in no layout, so it is sized by hand.
    m_shield->setGeometry(rect());
}

void FadeInOnMount::reveal()
{
    m_revealed = true;
    // Input reaches the content from the start of the fade, not from its end.
    m_shield->hide();
    Q_EMIT revealed();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(m_durationMs);
    animation->setEasingCurve(TransitionCurves::easeOutCubic());
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Removing the effect from the child deletes it, and the QPointer then reads null.
        if (m_effect) {
            m_effect->setOpacity(v.toReal());
        }
    });
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        // A resting screen needs no effect of its own.
        m_child->setGraphicsEffect(nullptr);
        Q_EMIT fadeFinished();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
