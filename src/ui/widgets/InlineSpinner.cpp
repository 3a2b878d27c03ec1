/*
 * Turns an arc by letting a looping animation run an angle from 0 to 360 every 900 ms, with a
 * repaint at each change. The animation runs only from show to hide, so a hidden spinner asks for
 * no repaints.
 */
#include "ui/widgets/InlineSpinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include "ui/theme/AppColors.h"

InlineSpinner::InlineSpinner(int size, qreal stroke, QWidget* parent)
    : QWidget(parent)
    , m_stroke(stroke)
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    m_animation->setStartValue(0);
    m_animation->setEndValue(360);
    m_animation->setDuration(900);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toInt();
        update();
    });
}

void InlineSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen's width falls outside the box, so the box shrinks by that and half a pixel
    // more: 1.5 for a stroke of 2.
    const qreal inset = m_stroke / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPen track(AppColors::withAlpha(AppColors::gold, 0.2), m_stroke);
    painter.setPen(track);
    painter.drawEllipse(box);
    QPen arc(QColor(AppColors::gold), m_stroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts arcs in sixteenths of a degree, counterclockwise; the minus sign makes the 100
    // degree arc turn clockwise.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

void InlineSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void InlineSpinner::hideEvent(QHideEvent* event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}
