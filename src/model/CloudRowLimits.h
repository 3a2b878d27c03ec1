#pragma once

#include <QString>

#include <optional>

// Bounds of what a cloud row may hold, far above anything a real audit writes. A teammate's row is outside
// input: a text or photo list over them makes the row unreadable instead of being stored and held in
// memory, and a number outside what its field can hold reads as not given.
namespace CloudRowLimits {

// Names, short texts, choices typed by hand, part numbers.
inline constexpr int maxTextChars = 200;
// Notes, descriptions and addresses.
inline constexpr int maxLongTextChars = 10000;
// Photos in one list, and the length of one reference.
inline constexpr int maxPhotos = 50;
inline constexpr int maxPhotoReferenceChars = 1024;

// The longest text the column may hold.
int textLimitOf(const QString& key);

struct NumberRange
{
    double min;
    double max;
    bool holds(double value) const { return value >= min && value <= max; }
};
// The values a numeric field of an audit record can hold; none for a column without bounds of its own.
std::optional<NumberRange> numberRangeOf(const QString& key);

} // namespace CloudRowLimits
