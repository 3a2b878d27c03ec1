/*
 * Draws a fixed-size disc with a letter on it, asking for letter and colour from the stored name
 * at each paint.
 */
#include "screens/home/InitialAvatar.h"

#include <QPainter>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AvatarPalette.h"

InitialAvatar::InitialAvatar(const QString& name, int size, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
{
    setFixedSize(size, size);
}

QString InitialAvatar::letter() const
{
    return AvatarPalette::initialLetter(m_name);
}

QColor InitialAvatar::color() const
{
    return AvatarPalette::avatarColor(m_name);
}

void InitialAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps the disc free of an outline; the pen is set again below because drawText() draws with
    // it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withAlpha(color(), 0.2));
    painter.drawEllipse(rect());
    painter.setPen(color());
    QFont letterFont = AppFonts::sansFont(11, 700);
    // Scales the letter with the widget, 40 px giving 16, but never below 8.
    letterFont.setPixelSize(std::max(8, qRound(width() * 0.4)));
    painter.setFont(letterFont);
    painter.drawText(rect(), Qt::AlignCenter, letter());
}
