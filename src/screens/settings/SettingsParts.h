#pragma once

// The small pieces the settings screen's cards are built from, so that the cards share one look.

#include <QColor>
#include <QString>

class PlainLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TintedBox;

namespace SettingsParts {

// "USER INFORMATION" and the other section titles above the cards.
PlainLabel* sectionHeader(const QString& text, QWidget* parent);
// A card of the page: rounded, on the card colour, with the hairline border.
TintedBox* card(QWidget* parent);
// A field's label above it ("Email", "Company Code").
PlainLabel* fieldLabel(const QString& text, QWidget* parent);
// A text field of the page with its hint and a glyph at its start.
QLineEdit* textField(const QString& name, const QString& hint, char32_t icon, QWidget* parent);
// A gold, underlined link with an icon before it; reached by Tab, pressed with Enter or Space.
QPushButton* link(const QString& text, char32_t icon, QWidget* parent, QRgb colour = 0xFFD4A45A);
// A small pill: its text in the colour over the colour at 15 %.
TintedBox* badge(const QString& text, QRgb colour, QWidget* parent);
// A round tile with a glyph in it: the card headers' status icons.
TintedBox* roundIcon(char32_t glyph, QRgb glyphColour, const QColor& fill, int size, QWidget* parent);
// Recolours a label made with makePlainLabel.
void setTextColour(QWidget* label, const QColor& colour);
// A thin line across a card.
QWidget* divider(QWidget* parent);

} // namespace SettingsParts
