#include "screens/home/AuditCardParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

#include "ui/widgets/BoxButton.h"
#include "ui/theme/HomeStyle.h"
#include "ui/widgets/TintedBox.h"

using namespace HomeStyle;

namespace AuditCardParts {

QChar buildingIcon(BuildingType type)
{
    switch (type) {
    case BuildingType::singleFamily:
        return Icon::house;
    case BuildingType::multiFamily:
        return Icon::buildings;
    case BuildingType::parkingLot:
        return Icon::warehouse;
    case BuildingType::hospitality:
    case BuildingType::healthcare:
    case BuildingType::educational:
        return Icon::building;
    case BuildingType::retail:
        return Icon::storefront;
    case BuildingType::commercialOffice:
        return Icon::briefcase;
    case BuildingType::industrial:
        return Icon::factory;
    case BuildingType::other:
        break;
    }
    return Icon::buildings;
}

QColor statusColor(AuditStatus status)
{
    switch (status) {
    case AuditStatus::draft:
        return QColor(0x61, 0x61, 0x61);
    case AuditStatus::inProgress:
        return inProgressAmber;
    case AuditStatus::completed:
        return live;
    }
    return metaText;
}

QChar statusIcon(AuditStatus status)
{
    switch (status) {
    case AuditStatus::draft:
        return Icon::edit;
    case AuditStatus::inProgress:
        return Icon::refresh;
    case AuditStatus::completed:
        return Icon::checkCircle;
    }
    return Icon::circle;
}

QWidget* buildingTile(
    BuildingType type, QChar badgeGlyph, const QColor& badgeColor, const QColor& badgeFill, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setFixedSize(52, 52);
    auto* tile = new TintedBox(withAlpha(gold, 0.10), Qt::transparent, 12, holder);
    tile->setGeometry(0, 0, 48, 48);
    QLabel* glyph = icon(buildingIcon(type), 24, gold, tile);
    glyph->setGeometry(0, 0, 48, 48);

    auto* dot = new TintedBox(page, cardSurface, 8, holder);
    dot->setBorderWidth(2);
    dot->setGeometry(36, 36, 16, 16);
    auto* inner = new TintedBox(badgeFill, Qt::transparent, 6, dot);
    inner->setGeometry(2, 2, 12, 12);
    QLabel* badge = icon(badgeGlyph, 9, badgeColor, inner);
    badge->setGeometry(0, 0, 12, 12);
    return holder;
}

QWidget* statusChip(AuditStatus status, QWidget* parent)
{
    const QColor colour = statusColor(status);
    auto* chip = new TintedBox(withAlpha(colour, 0.12), Qt::transparent, 4, parent);
    chip->setObjectName(QStringLiteral("status_chip"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 8, 3);
    row->addWidget(label(enumLabel(status), textFont(11, 600), colour, chip));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

TintedBox* actionButton(QChar glyph, const QString& text, bool destructive, QWidget* parent)
{
    const BoxButtonStyle style = destructive
        ? BoxButtonStyle{withAlpha(errorRed, 0.10), Qt::transparent, errorRed, 20, 13, 500, 16, 10}
        : BoxButtonStyle{raisedSurface, Qt::transparent, secondaryText, 20, 13, 500, 16, 10};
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
