/*
 * Draws a tab as a rounded frame holding a centred row of icon, label and count badge. The setters
 * and focus handlers only store state and ask for a repaint; painting reads that state and works
 * out the layout afresh each time. Clicking does not select the tab here: the owner has to call
 * setSelected.
 */
#include "screens/templates/TemplateTabButton.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/KeyboardFocus.h"

TemplateTabButton::TemplateTabButton(char32_t icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(48);
    setAccessibleName(label);
}

void TemplateTabButton::setCount(int count)
{
    // An unchanged count costs no repaint. A changed one needs no new layout, since the size hint
    // is fixed.
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void TemplateTabButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize TemplateTabButton::sizeHint() const
{
    return {160, 48};
}

void TemplateTabButton::focusInEvent(QFocusEvent* event)
{
    // The reason for the focus is known only in this event, so it is kept for paintEvent to decide
    // on the ring.
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    update();
    QAbstractButton::focusInEvent(event);
}

void TemplateTabButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

void TemplateTabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent(AppColors::gold);
    const QColor fill = m_selected ? AppColors::withAlpha(AppColors::gold, 0.10) : QColor(AppColors::card);
    const QColor edge = m_selected ? accent : QColor(AppColors::border);
    painter.setPen(QPen(edge, m_selected ? 1.5 : 1));
    // The one-pixel inset leaves room for the outer half of the pen, which the widget's edge would
    // otherwise clip.
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    if (m_keyboardFocus) {
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), 8, 8);
    }

    const QColor foreground = m_selected ? accent : QColor(AppColors::textSecondary);
    const QFont iconFont = AppFonts::iconFont(18);
    const QFont labelFont = AppFonts::sansFont(14, 600);
    const QFont countFont = AppFonts::monoFont(12, 700);
    const QString glyph = AppFonts::iconText(m_icon);
    const QString count = QString::number(m_count);
    const int iconWidth = QFontMetrics(iconFont).horizontalAdvance(glyph);
    const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(text());
    // The 14 adds 7 pixels of padding on each side of the digits; a count of zero takes no width.
    const int countWidth = m_count > 0 ? QFontMetrics(countFont).horizontalAdvance(count) + 14 : 0;
    // The row is measured before drawing so it can be centred. With icon 18, label 60 and badge
    // 21, the total is 18 + 8 + 60 + 8 + 21 = 115, so a 160-wide tab starts at x = 22.
    const int total = iconWidth + 8 + labelWidth + (m_count > 0 ? 8 + countWidth : 0);
    int x = (width() - total) / 2;
    const int h = height();

    painter.setPen(foreground);
    painter.setFont(iconFont);
    painter.drawText(QRect(x, 0, iconWidth, h), Qt::AlignVCenter | Qt::AlignLeft, glyph);
    x += iconWidth + 8;
    painter.setFont(labelFont);
    painter.setPen(m_selected ? QColor(AppColors::textPrimary) : QColor(AppColors::textSecondary));
    painter.drawText(QRect(x, 0, labelWidth, h), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += labelWidth + 8;
    if (m_count > 0) {
        const QRectF badge(x, (h - 20) / 2.0, countWidth, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? AppColors::withAlpha(AppColors::gold, 0.2) : QColor(AppColors::border));
        painter.drawRoundedRect(badge, 10, 10);
        painter.setPen(foreground);
        painter.setFont(countFont);
        painter.drawText(badge, Qt::AlignCenter, count);
    }
}
