/*
 * Maps building types and audit statuses to icons and colours, and assembles card pieces from
 * them. buildingTile takes its glyph from buildingIcon and statusChip its colour from statusColor,
 * so a changed mapping reaches those pieces too. Tiles and chips are layout items made without a
 * parent: the caller owns them until they are added to a layout.
 */
#include "screens/home/AuditCardParts.h"

#include <QStringList>

#include "screens/home/CardItems.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"

namespace AuditCardParts {

char32_t buildingIcon(BuildingType type)
{
    // There is no default case, so a compiler can warn when a new type is not handled. The type
    // "other" leaves the switch and shares the general icon below with any value outside the enum.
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
    // Reached only by a value that is none of the three statuses.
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

CardTile* buildingTile(
    BuildingType type, char32_t badgeGlyph, const QColor& badgeColor, const QColor& badgeFill)
{
    return new CardTile(buildingIcon(type), badgeGlyph, badgeColor, badgeFill);
}

CardChip* statusChip(AuditStatus status)
{
    const QColor colour = statusColor(status);
    auto* chip = new CardChip(enumLabel(status), AppFonts::sansFont(11, 600), colour,
        AppColors::withAlpha(colour, 0.12), 4, QMargins(8, 3, 8, 3));
    chip->setName(QStringLiteral("status_chip"));
    return chip;
}

PaintedBox* actionButton(char32_t glyph, const QString& text, bool destructive, QWidget* parent)
{
    // The two styles differ only in fill and foreground, so both kinds of button keep the same
    // measurements.
    const BoxButtonStyle style = destructive
        ? BoxButtonStyle{AppColors::withAlpha(AppColors::error, 0.10), Qt::transparent, AppColors::error, 20,
            13, 500, 16, 10}
        : BoxButtonStyle{AppColors::card, Qt::transparent, AppColors::textSecondary, 20, 13, 500, 16, 10};
    PaintedBox* button = makeCardButton(text, glyph, style, parent);
    // Holds the button at its size hint in both directions, so a wider or taller row does not
    // stretch it.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// A missing piece takes its separator with it: "A", nothing, "B" gives "A · B". With no piece
// present the result is empty.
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
