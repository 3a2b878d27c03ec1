#pragma once

#include <QColor>
#include <QString>

#include "model/ProjectEnums.h"

class CardChip;
class CardTile;
class PaintedBox;
class QWidget;

// Pieces shared by the two audit cards and the details sheet.
namespace AuditCardParts {

char32_t buildingIcon(BuildingType type);
QColor statusColor(AuditStatus status);
char32_t statusIcon(AuditStatus status);

// The 48 x 48 building tile with a small badge on its corner.
CardTile* buildingTile(
    BuildingType type, char32_t badgeGlyph, const QColor& badgeColor, const QColor& badgeFill);
// The status label in the status colour on that colour at 12 %.
CardChip* statusChip(AuditStatus status);
// "Edit" and "Delete" of the own card: grey, or red when destructive.
PaintedBox* actionButton(char32_t glyph, const QString& label, bool destructive, QWidget* parent);

// The pieces present, joined with " · ": an empty but present piece stays in as an empty text.
QString joinPieces(std::initializer_list<std::optional<QString>> pieces);

} // namespace AuditCardParts
