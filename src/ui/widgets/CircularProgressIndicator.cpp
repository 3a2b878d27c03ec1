/*
 * Draws a turning ring from one phase, which an endless animation runs from 0 to 1: each value is
 * stored and asks for a repaint, and the paint works out both ends of the arc from it. The
 * animation runs only from a show event to the next hide event.
 */
#include "ui/widgets/CircularProgressIndicator.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "ui/theme/AppColors.h"

CircularProgressIndicator::CircularProgressIndicator(QColor color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_track(AppColors::card)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("progress_indicator"));
    setFixedSize(sizeHint());
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1333);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_phase = v.toReal();
        update();
    });
}

void CircularProgressIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void CircularProgressIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void CircularProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 4.0;
    // The pen is centred on its line, so half the stroke is taken off each side: in 36 px the
    // ellipse is 32 px wide.
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setPen(QPen(m_track, stroke));
    p.drawEllipse(ring);
    // The arc grows to three quarters and shrinks again while the whole ring turns.
    const qreal sweep = 20.0 + 250.0 * (0.5 - 0.5 * std::cos((m_phase + 0.25) * 2 * M_PI));
    // Over one loop the start goes from 90 to -630 degrees, two whole turns, and the sweep is 145
    // at both ends, so the restart does not jump.
    const qreal start = 90.0 - m_phase * 720.0;
    QPen arc(m_color, stroke);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    p.drawArc(ring, qRound(start * 16), qRound(-sweep * 16));
}
