/*
 * Shows one glyph of the icon font as centred label text; the size is fixed at construction, while
 * glyph and colour can be replaced later.
 */
#include "core/widgets/PhosphorIcon.h"

#include "core/app/AppFonts.h"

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
    // fromRgba keeps the alpha byte, which the QColor(QRgb) constructor ignores.
    p.setColor(QPalette::WindowText, QColor::fromRgba(color));
    setPalette(p);
}
