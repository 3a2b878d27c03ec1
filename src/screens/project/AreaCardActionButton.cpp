/*
 * A small tappable box with an icon and a label, whose colours are fixed at construction while its
 * content can change later.
 */
#include "screens/project/AreaCardActionButton.h"

#include <QHBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

// A destructive button gets the error colour for icon and text over a 10% tint without a border;
// others get secondary text on the card colour with a border.
AreaCardActionButton::AreaCardActionButton(
    char32_t icon, const QString& label, bool destructive, QWidget* parent)
    : TintedBox(destructive ? AppColors::withAlpha(AppColors::error, 0.10) : QColor(AppColors::card),
        destructive ? Qt::transparent : QColor(AppColors::border), 8, parent)
    , m_label(label)
    , m_destructive(destructive)
{
    setTappable(true);
    const QRgb color = destructive ? AppColors::error : AppColors::textSecondary;
    m_icon = new PhosphorIcon(icon, 13, color, this);
    m_text = new PlainLabel(label, AppTextStyles::optionLabel().withWeight(500).withColor(color), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 12, 6);
    row->setSpacing(6);
    row->addWidget(m_icon);
    row->addWidget(m_text);
}

// Icon and text are set just where they differ; the colours stay as constructed.
void AreaCardActionButton::setContent(char32_t icon, const QString& label)
{
    m_label = label;
    if (m_icon->codePoint() != icon)
        m_icon->setCodePoint(icon);
    if (m_text->fullText() != label)
        m_text->setText(label);
}
