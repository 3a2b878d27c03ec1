/*
 * Paints the app logo at a scale and opacity that swing back and forth without end. One looping
 * animation runs from 0 to 2 and asks for a repaint at each step. The paint then reads the current
 * value, folds it into 0 to 1 and gets both figures from pulseFrame(), so they stay in step.
 */
#include "ui/widgets/PulsingLogo.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/router/TransitionCurves.h"
#include "ui/theme/AppColors.h"
#include "ui/widgets/AppLogo.h"

PulseFrame pulseFrame(qreal progress)
{
    const qreal t = TransitionCurves::easeInOut().valueForProgress(progress);
    // An eased value of 0.5 gives scale 1.0 and opacity 0.8.
    return {0.85 + 0.30 * t, 0.6 + 0.4 * t};
}

PulsingLogo::PulsingLogo(int size, int periodMs, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("pulsing_logo"));
    // One full cycle is there and back again: two periods.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(2.0);
    m_animation->setDuration(2 * periodMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_animation->start();
}

QSize PulsingLogo::sizeHint() const
{
    // Room for the largest scale.
    const int edge = qCeil(m_size * 1.15);
    // For a 48 pixel logo that is 55.2, rounded up to 56.
    return {edge, edge};
}

qreal PulsingLogo::currentScale() const
{
    const qreal v = m_animation->currentValue().toReal();
    // The second half runs backwards: 1.5 becomes 0.5. Both 0 and 2 fold to 0, so the loop
    // restarts without a jump.
    return pulseFrame(v <= 1.0 ? v : 2.0 - v).scale;
}

qreal PulsingLogo::currentOpacity() const
{
    const qreal v = m_animation->currentValue().toReal();
    return pulseFrame(v <= 1.0 ? v : 2.0 - v).opacity;
}

void PulsingLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(currentOpacity());
    const QPointF centre = QRectF(rect()).center();
    // Scaling works from the origin, so the centre is moved there and back; otherwise the logo
    // would drift as it grows.
    p.translate(centre);
    p.scale(currentScale(), currentScale());
    p.translate(-centre);
    const QRectF box(centre.x() - m_size / 2.0, centre.y() - m_size / 2.0, m_size, m_size);
    paintAppLogo(p, box, QColor(AppColors::gold));
}

QWidget* loadingLogoView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("loading_logo_view"));
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(new PulsingLogo(48, 1200, view), 0, Qt::AlignCenter);
    return view;
}
