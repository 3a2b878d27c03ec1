#pragma once

// One text style (family, pixel size, weight, colour, letter spacing), applied to a label with
// applyTo(). Styles are values: AppTextStyles::title().withColor(AppColors::gold).

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

struct TextStyle
{
    QString family;
    qreal size = 14; // logical pixels
    int weight = 400; // 400 regular ... 700 bold
    QRgb color = 0xFFF5F5F5;
    qreal letterSpacing = 0; // logical pixels, 0 = the font's own

    QFont font() const;
    // Sets the font and the text colour of a widget (a label, a line edit, ...).
    void applyTo(QWidget* widget) const;

    TextStyle withColor(QRgb c) const;
    TextStyle withColor(const QColor& c) const;
    TextStyle withSize(qreal s) const;
    TextStyle withWeight(int w) const;
    TextStyle withLetterSpacing(qreal spacing) const;

    bool operator==(const TextStyle&) const = default;
};
