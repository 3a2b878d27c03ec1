/*
 * Small factories for fonts and labels that the home screen's widgets are put together from. The
 * three font functions differ only in family and go through makeFont(); icon() builds on label(),
 * and addEmptyMessage() combines both into a centred block. Widgets are created with the caller's
 * parent, which then owns them.
 */
#include "ui/theme/HomeStyle.h"

#include <QBoxLayout>

#include "ui/widgets/PlainLabel.h"

namespace HomeStyle {

// Replaces the colour's alpha instead of multiplying it, and leaves the argument untouched.
// Opacity runs from 0 (transparent) to 1 (opaque).
QColor withAlpha(const QColor& color, double opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}

namespace {
QFont makeFont(const QString& family, int pixelSize, int weight)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}
} // namespace

QFont textFont(int pixelSize, int weight)
{
    return makeFont(QStringLiteral("NotoSans"), pixelSize, weight);
}

QFont monoFont(int pixelSize, int weight)
{
    return makeFont(QStringLiteral("JetBrainsMono"), pixelSize, weight);
}

QFont iconFont(int pixelSize)
{
    return makeFont(QStringLiteral("PhosphorBold"), pixelSize, 400);
}

PlainLabel* label(
    const QString& content, const QFont& labelFont, const QColor& color, QWidget* parent, int maxLines)
{
    auto* result = new PlainLabel(content, parent);
    result->setFont(labelFont);
    if (maxLines > 0) {
        result->setMaxLines(maxLines);
    }
    // Changes a copy of the label's own palette, so its other roles stay as they were.
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    return result;
}

PlainLabel* icon(QChar glyph, int size, const QColor& color, QWidget* parent)
{
    // A QChar holds one UTF-16 unit, so glyphs must lie at or below 0xFFFF, as those in Icon do.
    PlainLabel* result = label(QString(glyph), iconFont(size), color, parent);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

PlainLabel* addEmptyMessage(QBoxLayout* column, QChar glyph, int iconSize, const QString& title,
    int titleSize, const QString& hint, int hintSize, QWidget* parent)
{
    column->addWidget(icon(glyph, iconSize, metaText, parent));
    PlainLabel* titleLabel = label(title, textFont(titleSize, 600), text, parent);
    titleLabel->setAlignment(Qt::AlignCenter);
    // Only the title wraps, as it may hold long text; the hint stays on the lines it is given.
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    PlainLabel* hintLabel = label(hint, textFont(hintSize), secondaryText, parent);
    hintLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(hintLabel);
    return titleLabel;
}

} // namespace HomeStyle
