/*
 * Makes a TintedBox into a button in two steps: boxButtonRow sets up the box and a row that starts
 * with a stretch, then makeBoxButton adds the icon, the label and a closing stretch. The two
 * stretches share the spare width equally, which centres what lies between them.
 */
#include "ui/widgets/BoxButton.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

QHBoxLayout* boxButtonRow(TintedBox* box, const QString& label, const BoxButtonStyle& style)
{
    box->setTappable(true);
    box->setAccessibleName(label);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(style.paddingX, style.paddingY, style.paddingX, style.paddingY);
    row->setSpacing(6);
    row->addStretch();
    return row;
}

TintedBox* makeBoxButton(const QString& label, char32_t icon, const BoxButtonStyle& style, QWidget* parent)
{
    auto* box = new TintedBox(style.fill, style.border, style.radius, parent);
    QHBoxLayout* row = boxButtonRow(box, label, style);
    // Without an icon nothing is added, so no gap of 6 px shifts the label off centre.
    if (icon != AppIcons::none) {
        row->addWidget(makeGlyphLabel(icon, style.fontSize + 2, style.foreground, box));
    }
    QLabel* text
        = makePlainLabel(label, AppFonts::sansFont(style.fontSize, style.weight), style.foreground, box);
    text->setObjectName(QStringLiteral("label"));
    row->addWidget(text);
    row->addStretch();
    return box;
}
