/*
 * Draws icon-font glyphs in two ways: as a label whose glyph and colour can change later, and as a
 * pixmap icon drawn once and then taken from a cache.
 */
#include "ui/widgets/PhosphorIcon.h"

#include <QMap>
#include <QPainter>
#include <QPixmap>

#include <tuple>

#include "ui/theme/AppFonts.h"

PhosphorIcon::PhosphorIcon(char32_t codePoint, int size, QRgb color, QWidget* parent)
    : QLabel(parent)
    , m_codePoint(codePoint)
{
    setTextFormat(Qt::PlainText);
    QFont f(AppFonts::icon);
    f.setPixelSize(size);
    setFont(f);
    setAlignment(Qt::AlignCenter);
    setText(AppFonts::iconText(codePoint));
    setColor(color);
}

void PhosphorIcon::setCodePoint(char32_t codePoint)
{
    m_codePoint = codePoint;
    setText(AppFonts::iconText(codePoint));
}

void PhosphorIcon::setColor(QRgb color)
{
    QPalette p = palette();
    // The label draws its text in the palette's WindowText, so a new colour needs no change to
    // font or text.
    p.setColor(QPalette::WindowText, QColor::fromRgba(color));
    setPalette(p);
}

QIcon phosphorGlyphIcon(char32_t codePoint, int side, int pixelSize, QRgb color, qreal devicePixelRatio)
{
    // Drawing the glyph takes a font engine and a painter; a form asks for the same few icons each time it
    // is made, so each is drawn once.
    using Key = std::tuple<char32_t, int, int, QRgb, qreal>;
    // Entries stay until the program ends, one for each distinct combination of arguments. The
    // pixel ratio is part of the key, so screens of different density do not share a pixmap.
    static QMap<Key, QIcon> drawn;
    const Key key{codePoint, side, pixelSize, color, devicePixelRatio};
    if (const auto known = drawn.constFind(key); known != drawn.constEnd()) {
        return *known;
    }
    // A side of 20 at ratio 1.5 gives 30 physical pixels, while the painter below still works in
    // 20 by 20 logical ones.
    const int physical = qRound(side * devicePixelRatio);
    QPixmap pixmap(physical, physical);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the icon.
        QPainter painter(&pixmap);
        QFont f(AppFonts::icon);
        f.setPixelSize(pixelSize);
        painter.setFont(f);
        painter.setPen(QColor(color));
        painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, AppFonts::iconText(codePoint));
    }
    return *drawn.insert(key, QIcon(pixmap));
}
