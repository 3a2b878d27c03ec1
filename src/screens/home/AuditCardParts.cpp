#include "screens/home/AuditCardParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace AuditCardParts {

char32_t buildingIcon(BuildingType type)
{
    switch (type) {
    case BuildingType::singleFamily:
        return AppIcons::house;
    case BuildingType::multiFamily:
        return AppIcons::buildings;
    case BuildingType::parkingLot:
        return AppIcons::warehouse;
    case BuildingType::hospitality:
    case BuildingType::healthcare:
    case BuildingType::educational:
        return AppIcons::building;
    case BuildingType::retail:
        return AppIcons::storefront;
    case BuildingType::commercialOffice:
        return AppIcons::briefcase;
    case BuildingType::industrial:
        return AppIcons::factory;
    case BuildingType::other:
        break;
    }
    return AppIcons::buildings;
}

QColor statusColor(AuditStatus status)
{
    switch (status) {
    case AuditStatus::draft:
        return QColor(0x61, 0x61, 0x61);
    case AuditStatus::inProgress:
        return AppColors::statusInProgress;
    case AuditStatus::completed:
        return AppColors::live;
    }
    return AppColors::textHint;
}

char32_t statusIcon(AuditStatus status)
{
    switch (status) {
    case AuditStatus::draft:
        return AppIcons::edit;
    case AuditStatus::inProgress:
        return AppIcons::refresh;
    case AuditStatus::completed:
        return AppIcons::checkCircle;
    }
    return AppIcons::circle;
}

QWidget* buildingTile(BuildingType type, char32_t badgeGlyph, const QColor& badgeColor,
    const QColor& badgeFill, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setFixedSize(52, 52);
    auto* tile = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 12, holder);
    tile->setGeometry(0, 0, 48, 48);
    QLabel* glyph = makeGlyphLabel(buildingIcon(type), 24, AppColors::gold, tile);
    glyph->setGeometry(0, 0, 48, 48);

    auto* dot = new TintedBox(AppColors::background, AppColors::surface, 8, holder);
    dot->setBorderWidth(2);
    dot->setGeometry(36, 36, 16, 16);
    auto* inner = new TintedBox(badgeFill, Qt::transparent, 6, dot);
    inner->setGeometry(2, 2, 12, 12);
    QLabel* badge = makeGlyphLabel(badgeGlyph, 9, badgeColor, inner);
    badge->setGeometry(0, 0, 12, 12);
    return holder;
}

QWidget* statusChip(AuditStatus status, QWidget* parent)
{
    const QColor colour = statusColor(status);
    auto* chip = new TintedBox(AppColors::withAlpha(colour, 0.12), Qt::transparent, 4, parent);
    chip->setObjectName(QStringLiteral("status_chip"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 8, 3);
    row->addWidget(makePlainLabel(enumLabel(status), AppFonts::sansFont(11, 600), colour, chip));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

TintedBox* actionButton(char32_t glyph, const QString& text, bool destructive, QWidget* parent)
{
    const BoxButtonStyle style = destructive
        ? BoxButtonStyle{AppColors::withAlpha(AppColors::error, 0.10), Qt::transparent, AppColors::error, 20,
            13, 500, 16, 10}
        : BoxButtonStyle{AppColors::card, Qt::transparent, AppColors::textSecondary, 20, 13, 500, 16, 10};
    TintedBox* button = makeBoxButton(text, glyph, style, parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QString joinPieces(std::initializer_list<std::optional<QString>> pieces)
{
    QStringList present;
    for (const auto& piece : pieces) {
        if (piece) {
            present << *piece;
        }
    }
    return present.join(QStringLiteral(" · "));
}

} // namespace AuditCardParts
