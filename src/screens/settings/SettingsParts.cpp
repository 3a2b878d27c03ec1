/*
 * Builds the small widgets the settings cards share: labels, a text field, a link, a badge, a
 * round icon and a divider. Each function except setTextColour creates a new widget under the
 * given parent, which then owns it. None of them keeps state between calls; setTextColour changes
 * a label that already exists.
 */
#include "screens/settings/SettingsParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace SettingsParts {

PlainLabel* sectionHeader(const QString& text, QWidget* parent)
{
    return new PlainLabel(text.toUpper(), AppTextStyles::sectionHeader(), parent);
}

TintedBox* card(QWidget* parent)
{
    return new TintedBox(AppColors::card, AppColors::border, 12, parent);
}

PlainLabel* fieldLabel(const QString& text, QWidget* parent)
{
    return makePlainLabel(text, AppFonts::sansFont(13, 500), AppColors::textSecondary, parent);
}

QLineEdit* textField(const QString& name, const QString& hint, char32_t icon, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    AppTextStyles::input().applyTo(edit);
    edit->addAction(phosphorGlyphIcon(icon, 18, 16, AppColors::textSecondary), QLineEdit::LeadingPosition);
    return edit;
}

// An icon of 0 gives a link of text alone, as for the e-mail's Cancel. The colour goes into both
// the style sheet and the icon; name() leaves the alpha out, so the default 0xFFD4A45A is written
// as #d4a45a.
QPushButton* link(const QString& text, char32_t icon, QWidget* parent, QRgb colour)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("variant", "text");
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    QFont font = AppFonts::sansFont(13, 500);
    font.setUnderline(true);
    button->setFont(font);
    // The theme's text variant pads for a toolbar; a link in a card sits on the card's own edge.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 4px 2px; text-align: left; }")
                              .arg(QColor(colour).name()));
    if (icon != 0) {
        button->setIcon(phosphorGlyphIcon(icon, 16, 14, colour, button->devicePixelRatioF()));
    }
    // Maximum stops the button from growing past its content, so the empty part of the row beside
    // it does not react to clicks.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

TintedBox* badge(const QString& text, QRgb colour, QWidget* parent)
{
    auto* box
        = new TintedBox(AppColors::withAlpha(colour, 0.15), AppColors::withAlpha(colour, 0.3), 6, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(makePlainLabel(text, AppFonts::sansFont(11, 600), QColor(colour), box));
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

// Half the size serves as corner radius and as glyph size: 40 gives a radius of 20, which makes
// the square a circle, and a glyph of size 20.
TintedBox* roundIcon(char32_t glyph, QRgb glyphColour, const QColor& fill, int size, QWidget* parent)
{
    auto* tile = new TintedBox(fill, Qt::transparent, size / 2.0, parent);
    tile->setFixedSize(size, size);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeGlyphLabel(glyph, size / 2, QColor(glyphColour), tile));
    return tile;
}

// Works on a copy of the label's palette and replaces WindowText alone, so the other colours stay
// as they were.
void setTextColour(QWidget* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("divider", true);
    return line;
}

} // namespace SettingsParts
