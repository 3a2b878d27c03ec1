/*
 * A push button that paints itself whole, without the style's help. The constructor fixes the
 * font, which sizeHint measures and paintEvent draws with, so size and text agree. Entering and
 * leaving with the mouse set m_hovered and ask for a repaint, while pressed and focus states are
 * read from the base class during painting.
 */
#include "ui/widgets/DialogActionButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"

DialogActionButton::DialogActionButton(const QString& label, bool destructive, QWidget* parent)
    : QAbstractButton(parent)
    , m_destructive(destructive)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont f(AppFonts::sans);
    f.setPixelSize(15);
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The label plus 16 px on each side: a text 60 px wide and 18 px high gives 92 by 50. The height
// is binding, as the vertical policy is Fixed.
QSize DialogActionButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 32, fm.height() + 32};
}

void DialogActionButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DialogActionButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DialogActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 0.5 px border pen, so the stroke is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QColor fill = m_destructive ? AppColors::withAlpha(AppColors::error, 0.15) : QColor(AppColors::surface);
    const QColor edge
        = m_destructive ? AppColors::withAlpha(AppColors::error, 0.30) : QColor(AppColors::border);
    const QColor label = m_destructive ? QColor(AppColors::error) : QColor(AppColors::textPrimary);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    p.fillPath(shape, fill);
    // Pressing and hovering lighten the box, inside its rounded shape only.
    if (isDown() || m_hovered) {
        p.fillPath(shape, AppColors::withAlpha(AppColors::textPrimary, isDown() ? 0.10 : 0.04));
    }
    p.setPen(QPen(edge, 0.5));
    p.drawPath(shape);
    if (hasFocus()) {
        p.setPen(QPen(QColor(AppColors::gold), 2.0));
        // The ring's centre lies 1.5 px inside the widget (0.25 + 1.25), so its 2 px pen covers
        // 0.5 to 2.5 px and starts where the border ends.
        p.drawRoundedRect(box.adjusted(1.25, 1.25, -1.25, -1.25), 11, 11);
    }
    p.setPen(label);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}
