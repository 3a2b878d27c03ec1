#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>

// The soft glow around a fixture tile: the blurred silhouette of its rounded square in one colour, drawn
// behind the tile and past its edges. A drop-shadow effect blurred the whole tile again on every paint
// (and every paint of a neighbour the glow reaches); here the blur is made once for each tile size and
// the tile keeps it coloured, so a paint only copies a picture.
class TileGlowEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    // How far the glow reaches past each edge of the tile.
    static constexpr int reach = 22;

    TileGlowEffect(qreal side, qreal cornerRadius, const QColor& color, QObject* parent);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_side;
    qreal m_cornerRadius;
    QColor m_color;
    QImage m_picture; // the glow in m_color at the scale it was last painted for, or null
};
