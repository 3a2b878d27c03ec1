#pragma once

// One glyph of the bold icon set, by code point: new PhosphorIcon(0xE4A6, 22, AppColors::gold, parent).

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

// Code points of the icons the shared components use.
namespace PhosphorIcons {
inline constexpr char32_t arrowLeft = 0xE058;
inline constexpr char32_t warningCircle = 0xE4E2;
inline constexpr char32_t buildings = 0xE102;
inline constexpr char32_t mapTrifold = 0xE31A;
inline constexpr char32_t lamp = 0xE638;
inline constexpr char32_t columnsPlusRight = 0xE542;
inline constexpr char32_t fileText = 0xE23A;
inline constexpr char32_t image = 0xE2CA;
inline constexpr char32_t trash = 0xE4A6;
} // namespace PhosphorIcons
