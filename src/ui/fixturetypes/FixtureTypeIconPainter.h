#pragma once

#include <QColor>
#include <QRectF>

#include "model/FixtureEnums.h"

class QPainter;

// The drawing of one fixture type, from shapes and gradients only, so that one drawing serves the small
// list tile and the large editor preview and stays sharp at both. A value: the tile makes a new one on
// every change and repaints only as shouldRepaint says.
class FixtureTypeIconPainter
{
public:
    FixtureTypeIconPainter(FixtureType fixtureType, int lampCount, const QColor& tint);

    FixtureType fixtureType() const { return m_fixtureType; }
    int lampCount() const { return m_lampCount; }
    QColor tint() const { return m_tint; }

    // Draws into `area`; lengths in logical pixels that do not scale are the drawing's own (strokes,
    // insets), the rest scales with the area.
    void paint(QPainter& painter, const QRectF& area) const;
    bool shouldRepaint(const FixtureTypeIconPainter& previous) const;

    // How many of its repeated parts (dividers, heads, dots, bulbs, arms) the drawing shows for a lamp
    // count: bounded, so a large count never multiplies the work. 0 for a type without repeated parts.
    static int repeatedParts(FixtureType type, int lampCount);
    // The glow of a colour temperature.
    static QColor tintFor(ColorTemperature temperature);

private:
    FixtureType m_fixtureType;
    int m_lampCount;
    QColor m_tint;
};
