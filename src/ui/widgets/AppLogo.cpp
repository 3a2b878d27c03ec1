/*
 * Draws the logo from one shared SVG renderer, either directly or through an off-screen layer when
 * a tint is wanted. AppLogoPicture wraps paintAppLogo() in a widget of fixed size.
 */
#include "ui/widgets/AppLogo.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

QSvgRenderer& logoRenderer()
{
    // Parsed on first use and kept, so repaints don't read the file again.
    static QSvgRenderer renderer(QStringLiteral(":/assets/images/VORDA Icon.svg"));
    return renderer;
}

} // namespace

void paintAppLogo(QPainter& painter, const QRectF& box, const std::optional<QColor>& tint)
{
    QSvgRenderer& renderer = logoRenderer();
    if (!renderer.isValid() || box.isEmpty()) {
        return;
    }
    QSizeF size = renderer.defaultSize();
    // Fits the longer side: a 200x100 drawing in a 50x50 box becomes 50x25 and starts 12.5 below
    // the top.
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
    if (!tint) {
        renderer.render(&painter, target);
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The tint needs its own layer, since SourceIn on the target would also recolour what was
    // painted there before. It is sized in device pixels to stay sharp: 48x48 at a ratio of 1.5
    // gives 72x72.
    QImage layer((target.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn.
        QPainter p(&layer);
        renderer.render(&p, QRectF(QPointF(0, 0), target.size()));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), target.size()), *tint);
    }
    painter.drawImage(target.topLeft(), layer);
}

AppLogoPicture::AppLogoPicture(int width, int height, std::optional<QColor> tint, QWidget* parent)
    : QWidget(parent)
    , m_size(width, height)
    , m_tint(std::move(tint))
{
    setObjectName(QStringLiteral("app_logo"));
    setFixedSize(m_size);
}

void AppLogoPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintAppLogo(p, rect(), m_tint);
}
