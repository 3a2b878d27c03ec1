/*
 * Draws its source as a picture scaled about its centre and faded, which changes the painting but
 * not the widget's geometry. The setters ask for a redraw only when a value changes.
 */
#include "ui/widgets/ScaleEffect.h"

#include <QPainter>

ScaleEffect::ScaleEffect(QObject* parent)
    : QGraphicsEffect(parent)
{ }

void ScaleEffect::setScale(qreal scale)
{
    if (!qFuzzyCompare(m_scale, scale)) {
        m_scale = scale;
        update();
    }
}

void ScaleEffect::setOpacity(qreal opacity)
{
    if (!qFuzzyCompare(m_opacity, opacity)) {
        m_opacity = opacity;
        update();
    }
}

void ScaleEffect::draw(QPainter* painter)
{
    // At rest the source is drawn directly, without the detour through a pixmap.
    if (qFuzzyCompare(m_scale, 1.0) && qFuzzyCompare(m_opacity, 1.0)) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap
        = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    // The logical size keeps the centre right on dense screens: 200 device pixels at ratio 2 count
    // as 100.
    const QRectF bounds(offset, pixmap.deviceIndependentSize());
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(bounds.center());
    painter->scale(m_scale, m_scale);
    painter->translate(-bounds.center());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
