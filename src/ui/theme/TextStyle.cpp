/*
 * Converts a TextStyle into Qt's font and palette settings; the with...() methods return changed
 * copies, so calls can be chained and the source style stays as it was.
 */
#include "ui/theme/TextStyle.h"

#include <QPalette>
#include <QWidget>

QFont TextStyle::font() const
{
    QFont f(family);
    // QFont takes whole pixels only, so 12.5 becomes 13.
    f.setPixelSize(qRound(size));
    f.setWeight(static_cast<QFont::Weight>(weight));
    if (letterSpacing != 0) {
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return f;
}

void TextStyle::applyTo(QWidget* widget) const
{
    widget->setFont(font());
    QPalette p = widget->palette();
    const QColor c = QColor::fromRgba(color);
    // Labels draw with WindowText, inputs with Text and buttons with ButtonText. Each call covers
    // the disabled group too, so the widget keeps this colour when disabled.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    widget->setPalette(p);
}

// The alpha byte counts, because applyTo() reads it: 0xFF4CAF50 is opaque, while 0x004CAF50 would
// be invisible.
TextStyle TextStyle::withColor(QRgb c) const
{
    TextStyle s = *this;
    s.color = c;
    return s;
}

TextStyle TextStyle::withColor(const QColor& c) const
{
    return withColor(c.rgba());
}

TextStyle TextStyle::withSize(qreal s) const
{
    TextStyle t = *this;
    t.size = s;
    return t;
}

TextStyle TextStyle::withWeight(int w) const
{
    TextStyle t = *this;
    t.weight = w;
    return t;
}

TextStyle TextStyle::withLetterSpacing(qreal spacing) const
{
    TextStyle t = *this;
    t.letterSpacing = spacing;
    return t;
}
