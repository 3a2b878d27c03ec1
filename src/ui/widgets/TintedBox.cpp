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
    : QFrame(parent)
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

void TintedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_border.alpha() > 0 ? m_borderWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    if (m_topOnly) {
        QPainterPath bottom;
        bottom.addRect(box.adjusted(0, box.height() / 2, 0, 0));
        path = path.united(bottom);
    }
    painter.setPen(m_border.alpha() > 0 ? QPen(m_border, m_borderWidth) : Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawPath(path);
    if (m_tappable && (m_hovered || m_pressed)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, m_pressed ? 22 : 12));
        painter.drawPath(path);
    }
    if (m_tappable && m_keyboardFocus) {
        QPainterPath ring;
        // Inside the edge, with a strip of the fill between: on a gold box a ring at the edge would
        // read as a smaller box instead.
        const QRectF inner = QRectF(rect()).adjusted(4, 4, -4, -4);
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
    QFrame::mousePressEvent(event);
}

void TintedBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_tappable && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        event->accept();
        if (rect().contains(event->position().toPoint())) {
            Q_EMIT tapped();
        }
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void TintedBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_tappable && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        Q_EMIT tapped();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TintedBox::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QFrame::enterEvent(event);
}

void TintedBox::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QFrame::leaveEvent(event);
}

void TintedBox::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    update();
    QFrame::focusInEvent(event);
}

void TintedBox::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QFrame::focusOutEvent(event);
}
