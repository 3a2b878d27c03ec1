#include "ui/projectform/ToggleSwitch.h"

#include <QPainter>

#include "ui/theme/AppColors.h"

ToggleSwitch::ToggleSwitch(QRgb onColor, QWidget* parent)
    : QAbstractButton(parent)
    , m_onColor(onColor)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize ToggleSwitch::sizeHint() const
{
    return {44, 24};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(isChecked() ? Qt::NoPen : QPen(QColor(AppColors::textHint), 1.5));
    painter.setBrush(isChecked() ? QColor(m_onColor) : QColor(AppColors::surface));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = isChecked() ? track.height() - 6 : track.height() - 10;
    const qreal x = isChecked() ? track.right() - knob - 3 : track.left() + 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(AppColors::background) : QColor(AppColors::textSecondary));
    painter.drawEllipse(QRectF(x, track.center().y() - knob / 2, knob, knob));
}
