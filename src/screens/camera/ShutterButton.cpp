/*
 * Paints the shutter by hand and turns its busy state into both a disabled button and a running
 * spinner. setBusy starts or stops one looping animation, each value change schedules a repaint,
 * and paintEvent reads the current angle back from that animation.
 */
#include "screens/camera/ShutterButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/theme/AppColors.h"

ShutterButton::ShutterButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("camera_shutter"));
    setFixedSize(72, 72);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(tr("Take picture"));
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    // A count of -1 loops without end, so the repaints go on until setBusy(false) stops them.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ShutterButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Disabled while busy, so that neither a click nor a key takes a second picture.
    setEnabled(!busy);
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void ShutterButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 4-pixel pen, since a stroke straddles its outline: the ring's outer edge
    // then lands on 0 and 72.
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(Qt::white, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    const QRectF disc(QPointF(7, 7), QSizeF(58, 58));
    p.setPen(Qt::NoPen);
    p.setBrush(m_busy ? QColor(Qt::gray) : QColor(Qt::white));
    p.drawEllipse(disc);
    if (hasFocus()) {
        p.setPen(QPen(QColor(AppColors::gold), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (m_busy) {
        const QRectF spinner(QPointF(24, 24), QSizeF(24, 24));
        p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, counter-clockwise, so the negated angle turns
        // clockwise: 90 degrees gives -1440.
        const int start = int(-m_spin->currentValue().toReal() * 16);
        p.drawArc(spinner, start, 270 * 16);
    }
}
