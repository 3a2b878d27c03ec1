#pragma once

// One glyph of the bold icon set, by code point: new PhosphorIcon(AppIcons::trash, 22, AppColors::gold,
// parent).

#include <QIcon>
#include <QLabel>

class PhosphorIcon : public QLabel
{
    Q_OBJECT

public:
    PhosphorIcon(char32_t codePoint, int size, QRgb color, QWidget* parent = nullptr);

    char32_t codePoint() const { return m_codePoint; }
    void setCodePoint(char32_t codePoint);
    void setColor(QRgb color);

private:
    char32_t m_codePoint;
};

// The glyph centred in a transparent square of `side` logical pixels, for buttons and line edits.
QIcon phosphorGlyphIcon(char32_t codePoint, int side, int pixelSize, QRgb color, qreal devicePixelRatio = 1);
