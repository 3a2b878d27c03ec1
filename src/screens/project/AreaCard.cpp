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

namespace {

QRgb typeColor(AreaType type)
{
    switch (type) {
    case AreaType::electricalPanel:
        return AppColors::areaPanel;
    case AreaType::exterior:
        return AppColors::areaExterior;
    case AreaType::interior:
        return AppColors::areaInterior;
    }
    return AppColors::areaInterior;
}

} // namespace

AreaCard::AreaCard(const Area& area, qint64 fixtureCount, qint64 poleCount, bool isReadOnly, QWidget* parent)
    : TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 10, parent)
    , m_area(area)
    , m_fixtureCount(fixtureCount)
    , m_poleCount(poleCount)
    , m_isReadOnly(isReadOnly)
{
    setObjectName(QStringLiteral("area_card_") + area.id);
    setTappable(true);
    connect(this, &TintedBox::tapped, this, &AreaCard::openRequested);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

void AreaCard::setValues(const Area& area, qint64 fixtureCount, qint64 poleCount, bool isReadOnly)
{
    const bool sameShape = area.areaType == m_area.areaType && isReadOnly == m_isReadOnly;
    m_area = area;
    m_fixtureCount = fixtureCount;
    m_poleCount = poleCount;
    m_isReadOnly = isReadOnly;
    if (!sameShape) {
        build();
        return;
    }
    if (m_name->fullText() != area.name)
        m_name->setText(area.name);
    if (m_subtitle->fullText() != subtitle())
        m_subtitle->setText(subtitle());
}

void AreaCard::build()
{
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_actions.clear();
    m_body = new QWidget(this);
    layout()->addWidget(m_body);

    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(14, 14, 14, 12);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* tile = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 8, m_body);
    tile->setFixedSize(40, 40);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new PhosphorIcon(AppIcons::areaType(m_area.areaType), 20, AppColors::gold, tile));
    top->addWidget(tile, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_name = new PlainLabel(m_area.name, AppTextStyles::sectionTitle(), m_body);
    m_name->setObjectName(QStringLiteral("area_card_name"));
    m_name->setMaxLines(2);
    m_name->setWordWrap(true);
    texts->addWidget(m_name);
    m_subtitle = new PlainLabel(subtitle(), AppTextStyles::meta().withSize(12), m_body);
    m_subtitle->setObjectName(QStringLiteral("area_card_subtitle"));
    texts->addWidget(m_subtitle);
    top->addLayout(texts, 1);

    const QRgb color = typeColor(m_area.areaType);
    auto* chip = new TintedBox(AppColors::withAlpha(color, 0.12), Qt::transparent, 6, m_body);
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
    auto* open = m_isReadOnly
        ? new AreaCardActionButton(AppIcons::eye, QStringLiteral("View"), false, m_body)
        : new AreaCardActionButton(AppIcons::edit, QStringLiteral("Edit"), false, m_body);
    open->setObjectName(QStringLiteral("area_card_open"));
    connect(open, &TintedBox::tapped, this, &AreaCard::openRequested);
    buttons->addWidget(open);
    m_actions.append(open);
    if (!m_isReadOnly) {
        auto* remove = new AreaCardActionButton(AppIcons::trash, QStringLiteral("Delete"), true, m_body);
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
