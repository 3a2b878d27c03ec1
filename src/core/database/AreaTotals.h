#pragma once

#include <QtGlobal>

// What an area holds, counted and summed over every stored pole and fixture: the area screen's tab counts
// and summary tiles while its lists hold only their first rows.
struct AreaTotals
{
    qsizetype poles = 0;
    qsizetype fixtures = 0;
    qint64 poleQuantity = 0;
    // Heads and floods, each times its pole's quantity.
    qint64 heads = 0;
    qint64 fixtureQuantity = 0;
    qint64 lamps = 0;
    double watts = 0;

    bool operator==(const AreaTotals&) const = default;
};
