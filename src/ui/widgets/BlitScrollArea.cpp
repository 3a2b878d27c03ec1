#include "ui/widgets/BlitScrollArea.h"

#include <QGraphicsEffect>
#include <QPaintEvent>
#include <QPainter>

BlitScrollArea::BlitScrollArea(QWidget* parent)
    : QScrollArea(parent)
{ }

QBrush BlitScrollArea::backdrop() const
{
    for (const QWidget* up = viewport(); up; up = up->parentWidget()) {
        // Drawn through an effect, the pixels on screen are not the widget's own.
        if (up->graphicsEffect())
            return {};
        // A style sheet's background counts only when it is clear, as the scroll areas' own is.
        if (up != viewport() && up->testAttribute(Qt::WA_StyledBackground)) {
            const QBrush styled = up->palette().brush(up->backgroundRole());
            if (styled.style() != Qt::NoBrush && styled.color().alpha() != 0)
                return {};
        }
        if (up->autoFillBackground() || up->isWindow()) {
            const QBrush brush = up->palette().brush(up->backgroundRole());
            return brush.style() == Qt::SolidPattern && brush.isOpaque() ? brush : QBrush();
        }
    }
    return {};
}

QList<QWidget*> BlitScrollArea::floatingOver() const
{
    QList<QWidget*> over;
    const QWidget* below = viewport();
    const QRect area(viewport()->mapTo(window(), QPoint()), viewport()->size());
    for (const QWidget* up = viewport()->parentWidget(); up && !below->isWindow(); up = up->parentWidget()) {
        // Children later in the list lie above the earlier ones.
        const QObjectList& children = up->children();
        for (qsizetype i = children.indexOf(const_cast<QWidget*>(below)) + 1; i < children.size(); ++i) {
            auto* sibling = qobject_cast<QWidget*>(children.at(i));
            if (!sibling || sibling->isWindow() || !sibling->isVisible())
                continue;
            // A widget drawn through an effect covers what the effect draws, a shadow beyond it too.
            QRect box(sibling->mapTo(window(), QPoint()), sibling->size());
            if (const QGraphicsEffect* effect = sibling->graphicsEffect(); effect && effect->isEnabled())
                box = effect->boundingRectFor(QRectF(box)).toAlignedRect();
            if (area.intersects(box))
                over << sibling;
        }
        below = up;
    }
    return over;
}

void BlitScrollArea::setOpaque(bool opaque)
{
    // Opaque, the viewport lets Qt move what it shows; it paints the background beneath itself then.
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void BlitScrollArea::scrollContentsBy(int dx, int dy)
{
    const QBrush fill = widget() ? backdrop() : QBrush();
    // Qt moves pixels only for a viewport that was opaque before the scroll; one made so now moves from
    // the next scroll on.
    if (fill.style() != Qt::NoBrush && viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
        m_fill = fill;
        // Qt moves no pixels while a widget lies over the viewport. What floats over it is left out of
        // the move for its span, then painted again where it is and where its pixels were moved to.
        const QList<QWidget*> over = floatingOver();
        for (QWidget* w : over)
            w->setAttribute(Qt::WA_WState_Visible, false);
        viewport()->scroll(dx, dy);
        for (QWidget* w : over) {
            w->setAttribute(Qt::WA_WState_Visible, true);
            w->update();
            const QRect box(viewport()->mapFrom(w->parentWidget(), w->pos()), w->size());
            viewport()->update(box.translated(dx, dy));
        }
    } else {
        setOpaque(false);
    }
    // Places the content where the scroll bars say; after the move above it is there already, and Qt
    // does nothing more.
    QScrollArea::scrollContentsBy(dx, dy);
}

void BlitScrollArea::paintEvent(QPaintEvent* event)
{
    QScrollArea::paintEvent(event);
    const QBrush fill = backdrop();
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Nothing was painted beneath: the background is the viewport's to paint, whatever comes next.
        QPainter painter(viewport());
        const QBrush& brush = fill.style() != Qt::NoBrush ? fill : m_fill;
        for (const QRect& rect : event->region())
            painter.fillRect(rect, brush);
    }
    if (fill.style() != Qt::NoBrush)
        m_fill = fill;
    setOpaque(fill.style() != Qt::NoBrush);
}
