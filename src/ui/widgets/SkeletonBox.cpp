/*
 * Fills a box of fixed size with the border colour at an opacity that rises and falls without end,
 * read from one looping animation at each repaint.
 */
#include "ui/widgets/SkeletonBox.h"

#include <QPainter>
#include <QVariantAnimation>

#include "ui/router/TransitionCurves.h"
#include "ui/theme/AppColors.h"

SkeletonBox::SkeletonBox(int width, int height, QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("skeleton_box"));
    setFixedSize(width, height);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(2.0);
    m_animation->setDuration(2400);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_animation->start();
}

qreal SkeletonBox::currentOpacity() const
{
    const qreal v = m_animation->currentValue().toReal();
    // The value takes 1200 ms to reach 1 and as long to reach 2, which is folded back to 0. An
    // eased 0.5 gives an opacity of 0.25.
    return 0.15 + 0.20 * TransitionCurves::easeInOut().valueForProgress(v <= 1.0 ? v : 2.0 - v);
}

void SkeletonBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::withAlpha(AppColors::border, currentOpacity()));
}
