#include "screens/area/CardActionButton.h"

#include <QFontMetricsF>
#include <QHBoxLayout>

#include <cmath>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

CardActionButton::CardActionButton(
    char32_t icon, const QString& label, bool destructive, bool compact, QWidget* parent)
    : TintedBox(destructive ? AppColors::withAlpha(AppColors::error, 0.10) : QColor(AppColors::card),
        destructive ? Qt::transparent : QColor(AppColors::border), 6, parent)
    , m_compact(!compact)
{
    setTappable(true);
    const QRgb color = destructive ? AppColors::error : AppColors::textSecondary;
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    row->addStretch(1);
    m_icon = new PhosphorIcon(icon, 16, color, this);
    row->addWidget(m_icon);
    m_text = new PlainLabel(label, AppTextStyles::optionLabel().withWeight(500).withColor(color), this);
    m_text->setMaxLines(1);
    row->addWidget(m_text);
    row->addStretch(1);
    setContent(icon, label, compact);
}

void CardActionButton::setContent(char32_t icon, const QString& label, bool compact)
{
    if (label != m_label) {
        m_label = label;
        setToolTip(label);
        setAccessibleName(label);
        // Cut to the width of the label before, the new one would ask no more room than its cut text:
        // it is given the room of its whole text, and the layout cuts it where the button is too narrow.
        const int whole = int(std::ceil(QFontMetricsF(m_text->font()).horizontalAdvance(label))) + 1;
        m_text->resize(whole, m_text->height());
        m_text->setText(label);
    }
    if (m_icon->codePoint() != icon)
        m_icon->setCodePoint(icon);
    if (compact == m_compact)
        return;
    m_compact = compact;
    // Compact: the larger icon alone, on a square.
    layout()->setContentsMargins(compact ? QMargins(8, 8, 8, 8) : QMargins(16, 10, 16, 10));
    QFont font = m_icon->font();
    font.setPixelSize(compact ? 18 : 16);
    m_icon->setFont(font);
    m_text->setHidden(compact);
}
