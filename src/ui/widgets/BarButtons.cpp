/*
 * Builds the two flat buttons of a page bar, each a child of the given parent, with its look in
 * its own style sheet and a ring for keyboard focus. Connecting the click and placing the button
 * in a layout are left to the caller, as is naming the text button.
 */
#include "ui/widgets/BarButtons.h"

#include <QToolButton>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/PhosphorIcon.h"

QToolButton* barBackButton(const QString& objectName, QWidget* parent)
{
    auto* back = new QToolButton(parent);
    back->setObjectName(objectName);
    back->setCursor(Qt::PointingHandCursor);
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    QFont iconFont(AppFonts::icon);
    iconFont.setPixelSize(20);
    // The arrow is a character of the icon font, so it needs this font to show as an arrow; the
    // accessible name above gives it a word.
    back->setFont(iconFont);
    back->setText(AppFonts::iconText(AppIcons::arrowLeft));
    back->setAutoRaise(true);
    back->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; padding: 8px; border-radius: 8px; }"
                       "QToolButton:hover { background: %2; }")
            .arg(QColor(AppColors::textPrimary).name(), QColor(AppColors::border).name()));
    // The hover's grey was also the focus, too faint to be seen and shown after a click as well.
    new KeyboardFocusRing(back, Qt::transparent, Qt::transparent, 8);
    return back;
}

QToolButton* barTextButton(char32_t icon, const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setText(label);
    button->setIcon(phosphorGlyphIcon(icon, 16, 15, AppColors::gold, 2));
    button->setIconSize(QSize(16, 16));
    QFont font(AppFonts::sans);
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    // The hover fill is gold at 10 % opacity, so its name is written with HexArgb: the plain
    // name() drops the alpha and would put solid gold behind the gold label.
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                         " padding: 8px 12px; border-radius: 8px; }"
                                         "QToolButton:hover { background: %2; }")
                              .arg(QColor(AppColors::gold).name(),
                                  AppColors::withAlpha(AppColors::gold, 0.10).name(QColor::HexArgb)));
    new KeyboardFocusRing(button, Qt::transparent, Qt::transparent, 8);
    return button;
}
