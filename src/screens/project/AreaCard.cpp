#include "screens/project/AreaCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "screens/project/AreaCardActionButton.h"
#include "screens/project/ProjectTexts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "screens/project/AreaCardActionButton.h"
#include "screens/project/ProjectTexts.h"

namespace {

QRgb typeColor(AreaType type)
{
    switch (type) {
    case AreaType::electricalPanel:
        return 0xFFFFA726;
    case AreaType::exterior:
        return 0xFF4CAF50;
    case AreaType::interior:
        return 0xFFE89830;
    }
    return 0xFFE89830;
}

} // namespace

AreaCard::AreaCard(const Area& area, qint64 fixtureCount, qint64 poleCount, bool isReadOnly, QWidget* parent)
    : TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 10, parent)
    , m_area(area)
    , m_fixtureCount(fixtureCount)
    , m_poleCount(poleCount)
{
    setObjectName(QStringLiteral("area_card_") + area.id);
    setTappable(true);
    connect(this, &TintedBox::tapped, this, &AreaCard::openRequested);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 12);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* tile = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 8, this);
    tile->setFixedSize(40, 40);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new PhosphorIcon(AppIcons::areaType(area.areaType), 20, AppColors::gold, tile));
    top->addWidget(tile, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* name = new PlainLabel(area.name, AppTextStyles::sectionTitle(), this);
    name->setObjectName(QStringLiteral("area_card_name"));
    name->setMaxLines(2);
    name->setWordWrap(true);
    texts->addWidget(name);
    auto* summary = new PlainLabel(subtitle(), AppTextStyles::meta().withSize(12), this);
    summary->setObjectName(QStringLiteral("area_card_subtitle"));
    texts->addWidget(summary);
    top->addLayout(texts, 1);

    const QRgb color = typeColor(area.areaType);
    auto* chip = new TintedBox(AppColors::withAlpha(color, 0.12), Qt::transparent, 6, this);
    chip->setObjectName(QStringLiteral("area_card_chip"));
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(8, 3, 8, 3);
    chipLayout->addWidget(new PlainLabel(
        chipText(), AppTextStyles::meta().withSize(11).withWeight(600).withColor(color), chip));
    top->addWidget(chip, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* open = isReadOnly ? new AreaCardActionButton(AppIcons::eye, QStringLiteral("View"), false, this)
                            : new AreaCardActionButton(AppIcons::edit, QStringLiteral("Edit"), false, this);
    open->setObjectName(QStringLiteral("area_card_open"));
    connect(open, &TintedBox::tapped, this, &AreaCard::openRequested);
    buttons->addWidget(open);
    m_actions.append(open);
    if (!isReadOnly) {
        auto* remove = new AreaCardActionButton(AppIcons::trash, QStringLiteral("Delete"), true, this);
        remove->setObjectName(QStringLiteral("area_card_delete"));
        connect(remove, &TintedBox::tapped, this, &AreaCard::deleteRequested);
        buttons->addWidget(remove);
        m_actions.append(remove);
    }
    column->addLayout(buttons);
}

QString AreaCard::subtitle() const
{
    return ProjectTexts::areaSubtitle(m_area, m_fixtureCount, m_poleCount);
}

QString AreaCard::chipText() const
{
    return ProjectTexts::areaTypeChipText(m_area.areaType);
}

QStringList AreaCard::actionLabels() const
{
    QStringList labels;
    for (const AreaCardActionButton* action : m_actions)
        labels.append(action->label());
    return labels;
}
