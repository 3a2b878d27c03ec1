/*
 * Adds three labels to the given column from top to bottom, icon glyph, title and hint, and hands
 * back the middle one. The title is also given word wrap here, so a long one can break over
 * several lines.
 */
#include "ui/widgets/EmptyMessage.h"

#include <QBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/PlainLabel.h"

PlainLabel* addEmptyMessage(QBoxLayout* column, char32_t glyph, int iconSize, const QString& title,
    int titleSize, const QString& hint, int hintSize, QWidget* parent)
{
    column->addWidget(makeGlyphLabel(glyph, iconSize, AppColors::textHint, parent));
    PlainLabel* titleLabel
        = makePlainLabel(title, AppFonts::sansFont(titleSize, 600), AppColors::textPrimary, parent);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    PlainLabel* hintLabel
        = makePlainLabel(hint, AppFonts::sansFont(hintSize), AppColors::textSecondary, parent);
    hintLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(hintLabel);
    return titleLabel;
}
