/*
 * Paints a checkable button as a sliding switch, with a ring when focus came from the keyboard.
 * The checked state lives in QAbstractButton; the focus handlers only keep the ring flag and ask
 * for a repaint.
 */
#include "ui/projectform/ToggleSwitch.h"

#include <QFocusEvent>
#include <QPainter>

#include "ui/theme/AppColors.h"
#include "ui/widgets/KeyboardFocus.h"

namespace {

// Room around the 44 x 24 track for the focus ring, outside the track so that it shows on either state.
constexpr int ringSpace = 4;

} // namespace

ToggleSwitch::ToggleSwitch(QRgb onColor, QWidget* parent)
    : QAbstractButton(parent)
    , m_onColor(onColor)
{
    // Without this, isChecked() would stay false and clicks would not flip the switch.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize ToggleSwitch::sizeHint() const
{
    return {44 + 2 * ringSpace, 24 + 2 * ringSpace};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    if (m_keyboardFocus) {
        painter.setPen(QPen(QColor(AppColors::gold), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 2 px pen, so the stroke is not clipped at the widget's edge.
        const QRectF ring = outer.adjusted(1, 1, -1, -1);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
    // One more pixel than the ring space leaves room for the outline: a 52 x 32 widget gives a 42
    // x 22 track.
    const QRectF track = outer.adjusted(ringSpace + 1, ringSpace + 1, -ringSpace - 1, -ringSpace - 1);
    painter.setPen(isChecked() ? Qt::NoPen : QPen(QColor(AppColors::textHint), 1.5));
    painter.setBrush(isChecked() ? QColor(m_onColor) : QColor(AppColors::surface));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 16 px wide when on and 12 when off, resting 3 px from the right end or 5 px from
    // the left.
    const qreal knob = isChecked() ? track.height() - 6 : track.height() - 10;
    const qreal x = isChecked() ? track.right() - knob - 3 : track.left() + 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(AppColors::background) : QColor(AppColors::textSecondary));
    painter.drawEllipse(QRectF(x, track.center().y() - knob / 2, knob, knob));
}

void ToggleSwitch::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    update();
    QAbstractButton::focusInEvent(event);
}

void ToggleSwitch::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(event);
}
