#pragma once

// The one dark theme. main() applies it once to the application:
//   AppTheme::apply(buildAppTheme());
// Widgets then follow it by class; buttons pick a variant with a dynamic property:
//   button->setProperty("variant", "outlined");   // "filled" (default), "outlined", "text", "fab"
//   frame->setProperty("card", true);             // card: 0xFF1E1E1E, radius 8, hairline border
//   line->setProperty("divider", true);           // 1 px divider
//   edit->setProperty("error", true);             // error border on a text input

#include <QFont>
#include <QPalette>
#include <QString>

#include "ui/theme/TextStyle.h"

struct AppTextTheme
{
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

struct AppTheme
{
    QPalette palette;
    QFont font;
    QString styleSheet;
    AppTextTheme text;
    TextStyle appBarTitle;

    // Sets the style, palette, default font and style sheet of the running application, and makes Enter
    // press the focused button as Space does.
    static void apply(const AppTheme& theme);
};

AppTheme buildAppTheme();

// The font the style sheet gives the form's choices: `base` in the sans family at the fields' size.
QFont fieldFont(const QFont& base);
