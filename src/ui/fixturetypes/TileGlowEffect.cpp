#include "ui/fixturetypes/TileGlowEffect.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>
#include <tuple>

namespace {

// The tile's rounded square, opaque: what the glow is the blur of.
class Silhouette : public QGraphicsItem
{
public:
    Silhouette(qreal side, qreal cornerRadius)
        : m_side(side)
        , m_cornerRadius(cornerRadius)
    { }

    QRectF boundingRect() const override { return {0, 0, std::ceil(m_side), std::ceil(m_side)}; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, m_side, m_side), m_cornerRadius, m_cornerRadius);
        painter->fillPath(path, Qt::white);
    }

private:
    qreal m_side;
    qreal m_cornerRadius;
};

// The blurred silhouette in white, TileGlowEffect::reach past each edge. Qt's own drop shadow makes it,
// so the glow is the one the tile always had; the shadow is cast an even number of pixels clear of the
// silhouette (the blur works on a half-size copy, so the parity keeps its pixels) and only the shadow
// is kept.
QImage blurredSilhouette(qreal side, qreal cornerRadius, qreal dpr)
{
    using Key = std::tuple<qreal, qreal, qreal>;
    static std::map<Key, QImage> made;
    const Key key{side, cornerRadius, dpr};
    if (const auto found = made.find(key); found != made.end())
        return found->second;

    constexpr int reach = TileGlowEffect::reach;
    const int extent = static_cast<int>(std::ceil(side));
    const int clear = (extent + reach + 1) / 2 * 2;
    QGraphicsScene scene;
    auto* silhouette = new Silhouette(side, cornerRadius);
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(Qt::white);
    shadow->setBlurRadius(reach);
    shadow->setOffset(clear, 0);
    silhouette->setGraphicsEffect(shadow);
    scene.addItem(silhouette);

    // The scene draws an item only when its own box is in view, so the view takes in the silhouette
    // too, and the shadow is cut out of it.
    const int logical = extent + 2 * reach;
    const QRectF view(0, -reach, clear + extent + reach, logical);
    QImage whole((view.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    whole.setDevicePixelRatio(dpr);
    whole.fill(Qt::transparent);
    {
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), view.size()), view);
    }
    QImage image
        = whole.copy(QRectF(QPointF(clear - reach, 0) * dpr, QSizeF(logical, logical) * dpr).toRect());
    image.setDevicePixelRatio(dpr);
    made.emplace(key, image);
    return image;
}

// The glow in one colour, kept for each size and colour: a new tile, one for every opening of the
// editor, paints it without a blur or a copy. The colours a change passes through are kept too, up to
// a bound.
QImage colouredGlow(qreal side, qreal cornerRadius, qreal dpr, const QColor& color)
{
    using Key = std::tuple<qreal, qreal, qreal, QRgb>;
    static std::map<Key, QImage> kept;
    const Key key{side, cornerRadius, dpr, color.rgba()};
    if (const auto found = kept.find(key); found != kept.end())
        return found->second;
    if (kept.size() >= 64)
        kept.clear();
    QImage picture = blurredSilhouette(side, cornerRadius, dpr);
    {
        QPainter tint(&picture);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(QPointF(0, 0), picture.deviceIndependentSize()), color);
    }
    kept.emplace(key, picture);
    return picture;
}

} // namespace

TileGlowEffect::TileGlowEffect(qreal side, qreal cornerRadius, const QColor& color, QObject* parent)
    : QGraphicsEffect(parent)
    , m_side(side)
    , m_cornerRadius(cornerRadius)
    , m_color(color)
{ }

void TileGlowEffect::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_picture = QImage();
    update();
}

QRectF TileGlowEffect::boundingRectFor(const QRectF& rect) const
{
    return rect.adjusted(-reach, -reach, reach, reach);
}

void TileGlowEffect::draw(QPainter* painter)
{
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (m_picture.isNull() || m_picture.devicePixelRatio() != dpr)
        m_picture = colouredGlow(m_side, m_cornerRadius, dpr, m_color);
    painter->drawImage(QPointF(-reach, -reach), m_picture);
    drawSource(painter);
}
