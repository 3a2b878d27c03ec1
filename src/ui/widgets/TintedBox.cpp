/*
 * Paints a rounded box and, once it is tappable, turns a left click or Return, Enter or Space into
 * tapped(). The handlers for hover, press and focus record flags and call update(); paintEvent
 * turns those flags into layers, first the fill and border, then the highlight, then the focus
 * ring. paintEvent and the static paintBox go through the same two helpers, so both give the same
 * shape.
 */
#include "ui/widgets/TintedBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "ui/theme/AppColors.h"
#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/KeyboardFocusRing.h"

TintedBox::TintedBox(const QColor& fill, const QColor& border, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_border(border)
    , m_radius(radius)
{ }

void TintedBox::setColors(const QColor& fill, const QColor& border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void TintedBox::setBorderWidth(qreal width)
{
    m_borderWidth = width;
    update();
}

void TintedBox::setTopCornersOnly(bool topOnly)
{
    m_topOnly = topOnly;
    update();
}

namespace {
QPainterPath boxPath(const QRectF& area, const QColor& border, qreal radius, qreal borderWidth, bool topOnly)
{
    // A pen is centred on its path, so the path moves in by half the border to keep the whole
    // stroke inside the area: a width of 0.5 gives 0.25. A fully transparent border draws no pen,
    // and the fill then reaches the edge.
    const qreal inset = border.alpha() > 0 ? borderWidth / 2 : 0;
    const QRectF box = area.adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    if (topOnly) {
        QPainterPath bottom;
        // The square lower half covers the bottom roundings: in a box 100 high it starts at 50.
        // United into one outline, the border does not run across the middle.
        bottom.addRect(box.adjusted(0, box.height() / 2, 0, 0));
        path = path.united(bottom);
    }
    return path;
}

void fillBox(
    QPainter& painter, const QPainterPath& path, const QColor& fill, const QColor& border, qreal borderWidth)
{
    painter.setPen(border.alpha() > 0 ? QPen(border, borderWidth) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(path);
}
} // namespace

void TintedBox::paintBox(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& border,
    qreal radius, qreal borderWidth)
{
    // The caller's pen, brush and render hints come back on restore(), as fillBox changes the
    // first two.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillBox(painter, boxPath(box, border, radius, borderWidth, false), fill, border, borderWidth);
    painter.restore();
}

void TintedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = boxPath(QRectF(rect()), m_border, m_radius, m_borderWidth, m_topOnly);
    fillBox(painter, path, m_fill, m_border, m_borderWidth);
    if (m_tappable && (m_hovered || m_pressed)) {
        painter.setPen(Qt::NoPen);
        // A thin white layer over any fill colour; a press (22 of 255) wins over a hover (12).
        painter.setBrush(QColor(255, 255, 255, m_pressed ? 22 : 12));
        painter.drawPath(path);
    }
    if (m_tappable && m_keyboardFocus) {
        QPainterPath ring;
        // Inside the edge, with a strip of the fill between: on a gold box a ring at the edge would
        // read as a smaller box instead.
        const QRectF inner = QRectF(rect()).adjusted(4, 4, -4, -4);
        // Four less than the box, like the inset, so the corners run parallel: 12 gives 8. Below 6
        // the floor of 2 holds.
        const qreal radius = std::max<qreal>(2, m_radius - 4);
        ring.addRoundedRect(inner, radius, radius);
        painter.setPen(QPen(focusRingColor(m_fill, m_border), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ring);
    }
}

void TintedBox::setTappable(bool tappable)
{
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, tappable);
    update();
}

void TintedBox::mousePressEvent(QMouseEvent* event)
{
    if (m_tappable && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TintedBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_tappable && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        event->accept();
        // A release outside the box cancels the tap. The signal comes last, after the press is
        // cleared, so slots see the box at rest.
        if (rect().contains(event->position().toPoint())) {
            Q_EMIT tapped();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TintedBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_tappable && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TintedBox::enterEvent(QEnterEvent* event)
{
    // Recorded for a plain box too; paintEvent tests m_tappable before it shows it.
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TintedBox::leaveEvent(QEvent* event)
{
    m_hovered = false;
    // With the press dropped, a later release emits nothing.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void TintedBox::focusInEvent(QFocusEvent* event)
{
    // StrongFocus also accepts focus by click, so the reason decides about the ring.
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    update();
    QWidget::focusInEvent(event);
}

void TintedBox::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}
