#pragma once

// A placeholder box that pulses (0xFF2A2A2A at 15 % to 35 %) while its real content loads.

#include <QWidget>

class QVariantAnimation;

class SkeletonBox : public QWidget
{
    Q_OBJECT

public:
    SkeletonBox(int width, int height, QWidget* parent = nullptr);

    qreal currentOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_animation;
};
