/*
 * Maps a column key to the bounds that CloudRow applies: a longest text and, for some numeric
 * columns, an inclusive range. The key alone decides, so a key has the same bounds in whichever
 * row it appears. Both tables are function-local statics, built on the first call and then reused.
 */
#include "model/CloudRowLimits.h"

#include <QHash>
#include <QSet>

namespace CloudRowLimits {

// A key not listed here gets the shorter limit of 200, so a new column for long notes must be
// added to the set before its rows can be read.
int textLimitOf(const QString& key)
{
    static const QSet<QString> longTexts{QStringLiteral("notes"), QStringLiteral("summary_notes"),
        QStringLiteral("panel_notes"), QStringLiteral("description"),
        QStringLiteral("other_damage_description"), QStringLiteral("address")};
    return longTexts.contains(key) ? maxLongTextChars : maxTextChars;
}

std::optional<NumberRange> numberRangeOf(const QString& key)
{
    // Counts as the editors take them; lengths in feet and powers in watts well beyond any fixture or pole.
    static const QHash<QString, NumberRange> ranges{
        {QStringLiteral("quantity"), {0, 1000000}},
        {QStringLiteral("lamps_per_fixture"), {0, 1000}},
        {QStringLiteral("head_lamps_per_fixture"), {0, 1000}},
        {QStringLiteral("heads_per_pole"), {0, 1000}},
        {QStringLiteral("floods_per_pole"), {0, 1000}},
        {QStringLiteral("wattage"), {0, 100000}},
        {QStringLiteral("head_wattage"), {0, 100000}},
        {QStringLiteral("flood_wattage"), {0, 100000}},
        {QStringLiteral("height"), {0, 10000}},
        {QStringLiteral("base_height"), {0, 10000}},
        {QStringLiteral("width"), {0, 10000}},
        {QStringLiteral("diameter"), {0, 10000}},
        {QStringLiteral("mounting_height"), {0, 10000}},
        {QStringLiteral("fixture_mounting_height"), {0, 10000}},
        {QStringLiteral("custom_strip_light_length"), {0, 10000}},
        {QStringLiteral("building_sq_ft"), {0, 1000000000}},
    };
    const auto it = ranges.constFind(key);
    // None means that no column range applies, not that the value is refused; countOr still keeps
    // to int and optReal to finite numbers.
    return it == ranges.constEnd() ? std::nullopt : std::optional<NumberRange>(*it);
}

} // namespace CloudRowLimits
