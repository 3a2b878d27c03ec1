#pragma once

#include <QString>

struct AreaStat;
struct Fixture;
struct Pole;

// Texts of the area screen that depend only on values, kept apart so they can be checked alone.
namespace AreaTexts {

// "Aluminum · 25ft"; "?" for a missing height.
QString poleKindLine(const Pole& pole);
// "2H · 1F · LED"; the floods only when there is one or more.
QString poleHeadsLine(const Pole& pole);
// The type's label; "Other" for a custom type.
QString fixtureKindLine(const Fixture& fixture);
// "LED · 2L · 32W"; the wattage only when it is set.
QString fixtureLampsLine(const Fixture& fixture);
// "—" below 1, else the value and its unit ("250W").
QString statValue(const AreaStat& stat);
// "Fixtures (3)".
QString tabLabel(const QString& noun, qsizetype count);
// "0 fixtures", "1 fixture", "12 fixtures".
QString fixtureCaption(qsizetype count);
// "3 poles will be removed" for a quantity of 2 or more; empty below.
QString deleteSubtitle(int quantity, const QString& kind);
// "1 template available", "3 templates available".
QString templatesAvailable(qsizetype count);
// The picker row's one line: "2x4 Troffer • LED • 2L", "Aluminum • 25ft • 2H • LED".
QString templateSummary(const Pole& pole);
QString templateSummary(const Fixture& fixture);
QString noTemplatesMessage(bool isPole);
QString collaborationRequired(const QString& owner);

} // namespace AreaTexts
