/*
 * Turns comma-joined index texts into lists of enumeration values. The three public readers differ
 * in the type and range test they pass to parseLenient, which parses each piece with tryParseIndex
 * and skips what fails.
 */
#include "model/EnumLists.h"

namespace {

template <class E>
QList<E> parseLenient(const std::optional<QString>& text, bool (*inRange)(std::optional<int>))
{
    QList<E> values;
    if (!text || text->isEmpty())
        return values;
    for (const QString& piece : text->split(QLatin1Char(','))) {
        const std::optional<int> index = tryParseIndex(piece);
        // inRange must refuse an empty optional, since the next line dereferences it. With the
        // range 0 to 6, "3,x,9,0" gives 3 and 0.
        if (inRange(index))
            values.append(static_cast<E>(*index));
    }
    return values;
}

} // namespace

std::optional<int> tryParseIndex(const QString& text)
{
    // Only what the program itself writes counts: no blanks, no "+", no "0x".
    if (text.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The test below 128 is needed because isDigit also accepts digits of other scripts. A
        // minus counts at the front with something after it, so "-" alone is refused.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && c == QLatin1Char('-') && text.size() > 1))
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    // Digits alone can still overflow an int, as 99999999999 does, and then give none.
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Serves both mounting options and sensors, so a change to the size of either enumeration affects
// this shared bound.
bool isSevenValueIndex(std::optional<int> index)
{
    return index && *index >= 0 && *index <= 6;
}

bool isTrofferSubtypeIndex(std::optional<int> index)
{
    return index && *index >= 0 && *index <= 4;
}

QList<PoleMountingOption> parseCloudMountingOptions(const std::optional<QString>& text)
{
    return parseLenient<PoleMountingOption>(text, &isSevenValueIndex);
}

QList<SensorType> parseCloudSensors(const std::optional<QString>& text)
{
    return parseLenient<SensorType>(text, &isSevenValueIndex);
}

QList<TrofferSubtype> parseCloudTrofferSubtypes(const std::optional<QString>& text)
{
    return parseLenient<TrofferSubtype>(text, &isTrofferSubtypeIndex);
}
