#include "screens/project/AreaCardActionButton.h"

#include <QHBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

AreaCardActionButton::AreaCardActionButton(
    char32_t icon, const QString& label, bool destructive, QWidget* parent)
    : TintedBox(destructive ? AppColors::withAlpha(AppColors::error, 0.10) : QColor(AppColors::card),
        destructive ? Qt::transparent : QColor(AppColors::border), 8, parent)
    , m_label(label)
    , m_destructive(destructive)
{
    setTappable(true);
    const QRgb color = destructive ? AppColors::error : AppColors::textSecondary;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 12, 6);
    row->setSpacing(6);
    row->addWidget(new PhosphorIcon(icon, 13, color, this));
    row->addWidget(
        new PlainLabel(label, AppTextStyles::optionLabel().withWeight(500).withColor(color), this));
}
