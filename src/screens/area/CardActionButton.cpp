#include "screens/area/CardActionButton.h"

#include <QHBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

CardActionButton::CardActionButton(
    char32_t icon, const QString& label, bool destructive, bool compact, QWidget* parent)
    : TintedBox(destructive ? AppColors::withAlpha(AppColors::error, 0.10) : QColor(AppColors::card),
        destructive ? Qt::transparent : QColor(AppColors::border), 6, parent)
    , m_label(label)
    , m_compact(compact)
{
    setTappable(true);
    setToolTip(label);
    setAccessibleName(label);
    const QRgb color = destructive ? AppColors::error : AppColors::textSecondary;
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    if (compact) {
        row->setContentsMargins(8, 8, 8, 8);
        row->addWidget(new PhosphorIcon(icon, 18, color, this));
        return;
    }
    row->setContentsMargins(16, 10, 16, 10);
    row->addStretch(1);
    row->addWidget(new PhosphorIcon(icon, 16, color, this));
    auto* text = new PlainLabel(label, AppTextStyles::optionLabel().withWeight(500).withColor(color), this);
    text->setMaxLines(1);
    row->addWidget(text);
    row->addStretch(1);
}
