/*
 * Two small widgets that build their icon and text once, in the constructor, and leave the
 * arranging to a box layout. The chip also paints its own tinted background, while the cell draws
 * nothing itself.
 */
#include "ui/widgets/IconLabelChip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

IconLabelChip::IconLabelChip(char32_t icon, const QString& label, QRgb color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("icon_label_chip"));
    // Fixed both ways, the chip keeps the size its contents ask for, so a wide parent layout does
    // not stretch the tint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    row->addWidget(new PhosphorIcon(icon, 14, color, this));
    auto* text = new PlainLabel(label, AppTextStyles::meta().withWeight(600).withColor(color), this);
    text->setObjectName(QStringLiteral("icon_label_chip_label"));
    row->addWidget(text);
}

void IconLabelChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The fill takes the same colour as the text, at a tenth of its opacity. Child widgets are
    // painted after their parent, so icon and label lie over it.
    p.setBrush(AppColors::withAlpha(m_color, 0.10));
    p.drawRoundedRect(rect(), 6, 6);
}

SpecsCell::SpecsCell(char32_t icon, const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("specs_cell"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // With no general spacing, the explicit 8 and 2 below are the only gaps the layout adds.
    column->setSpacing(0);
    column->addWidget(new PhosphorIcon(icon, 20, AppColors::gold, this), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    // The value stands above the label, although the constructor takes the label first.
    auto* valueLabel
        = new PlainLabel(value, TextStyle{AppFonts::mono, 18, 500, AppColors::textPrimary, -0.5}, this);
    valueLabel->setObjectName(QStringLiteral("specs_cell_value"));
    valueLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(valueLabel);
    column->addSpacing(2);
    auto* labelLabel = new PlainLabel(label, AppTextStyles::meta(), this);
    labelLabel->setObjectName(QStringLiteral("specs_cell_label"));
    labelLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(labelLabel);
}
