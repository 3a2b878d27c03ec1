#pragma once

// The gold logo breathing in and out (scale 0.85 to 1.15, opacity 0.6 to 1.0, one direction per
// period); loadingLogoView() is the centred 48 px one that stands in while something loads.

#include <QWidget>

class QVariantAnimation;

class PulsingLogo : public QWidget
{
    Q_OBJECT

public:
    explicit PulsingLogo(int size = 48, int periodMs = 1200, QWidget* parent = nullptr);

    qreal currentScale() const;
    qreal currentOpacity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    QVariantAnimation* m_animation;
};

// Breathing values at a point of the cycle (0..1 forwards, as the eased curve gives them).
struct PulseFrame
{
    qreal scale;
    qreal opacity;
};
PulseFrame pulseFrame(qreal progress);

QWidget* loadingLogoView(QWidget* parent = nullptr);
