/*
 * Stacks an app bar and a centred block of text, the title again as a heading with one caption per
 * detail line below it, all built once in the constructor.
 */
#include "shell/PlaceholderScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/AppBar.h"

PlaceholderScreen::PlaceholderScreen(
    const ScreenContext& context, const QString& title, const QStringList& details)
    : Screen(context)
{
    setObjectName(QStringLiteral("placeholder_screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(title, this));
    // This stretch and the equal one after the details share the spare height, so the texts sit
    // midway below the bar.
    layout->addStretch(1);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("placeholder_title"));
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    AppTextStyles::title().applyTo(heading);
    layout->addWidget(heading);
    for (const QString& line : details) {
        auto* label = new QLabel(line, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        AppTextStyles::caption().applyTo(label);
        layout->addWidget(label);
    }
    layout->addStretch(1);
}
