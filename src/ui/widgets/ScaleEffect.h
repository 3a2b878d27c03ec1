#pragma once

// Draws a widget scaled around its centre (and at an opacity), for press and pulse animations.

#include <QGraphicsEffect>

class ScaleEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit ScaleEffect(QObject* parent = nullptr);

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_scale = 1.0;
    qreal m_opacity = 1.0;
};
