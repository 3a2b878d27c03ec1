/*
 * Pulls city, state and ZIP out of address data in two forms. parseSuggestionText() splits a
 * suggestion's plain text by commas, while readPlaceDetails() reads typed JSON components. Both
 * use extractZip(), the latter only when no component supplies a ZIP.
 */
#include "core/lookup/AddressParsing.h"

#include <QJsonArray>
#include <QRegularExpression>

#include "core/lookup/ServiceText.h"

namespace {

const QRegularExpression& zipPattern()
{
    // The word boundaries reject longer digit runs: "33602-1234" is captured whole, "123456" not
    // at all.
    static const QRegularExpression pattern(QStringLiteral("\\b(\\d{5}(?:-\\d{4})?)\\b"));
    return pattern;
}

const QRegularExpression& statePattern()
{
    // Needs two capitals as a whole word at the start: "FL 33602" gives FL, while "USA" and
    // "Florida" give nothing.
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]{2})\\b"));
    return pattern;
}

std::optional<QString> textOf(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(oneLineServiceText(value.toString())) : std::nullopt;
}

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

std::optional<QString> extractZip(const QString& text)
{
    const QRegularExpressionMatch match = zipPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

SuggestionFields parseSuggestionText(const QString& description)
{
    SuggestionFields fields;
    fields.address = description;
    // "12 Oak St, Tampa, FL 33602, USA" yields Tampa, FL and 33602; parts after the third are
    // ignored.
    QStringList parts = description.split(QLatin1Char(','));
    for (QString& part : parts)
        part = part.trimmed();
    fields.firstPart = parts.value(0);
    if (parts.size() >= 2)
        fields.city = parts.at(1);
    if (parts.size() >= 3) {
        const QString third = parts.at(2).trimmed();
        const QRegularExpressionMatch state = statePattern().match(third);
        if (state.hasMatch())
            fields.state = state.captured(1);
        // Searching the third part alone keeps a five-digit house number in the first from passing
        // as a ZIP.
        fields.postalCode = extractZip(third);
    }
    return fields;
}

PlaceDetailsFields readPlaceDetails(const QJsonObject& answer)
{
    PlaceDetailsFields fields;
    const QJsonValue formatted = answer.value(QLatin1String("formattedAddress"));
    const QJsonArray components = answer.value(QLatin1String("addressComponents")).toArray();
    if (components.isEmpty()) {
        if (formatted.isString())
            fields.postalCode = extractZip(formatted.toString());
        return fields;
    }
    fields.fromComponents = true;
    std::optional<QString> zip, city, state;
    // A component counts for the first type that matches, and a later component of the same type
    // replaces an earlier one.
    for (const QJsonValue& item : components) {
        const QJsonObject component = item.toObject();
        const QJsonArray types = component.value(QLatin1String("types")).toArray();
        const auto hasType
            = [&](const char* type) { return types.contains(QJsonValue(QLatin1String(type))); };
        if (hasType("postal_code"))
            zip = textOf(component, "longText");
        else if (hasType("locality"))
            city = textOf(component, "longText");
        else if (hasType("administrative_area_level_1"))
            state = textOf(component, "shortText");
    }
    // A postal_code component with empty text still counts as found, so this fallback is skipped
    // and nonEmpty() then leaves the ZIP unset.
    if (!zip && formatted.isString())
        zip = extractZip(formatted.toString());
    fields.postalCode = zip ? nonEmpty(*zip) : std::nullopt;
    fields.city = city ? nonEmpty(*city) : std::nullopt;
    fields.state = state ? nonEmpty(*state) : std::nullopt;
    return fields;
}
