#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The first US ZIP (five digits, optionally "-" and four more) in a text.
std::optional<QString> extractZip(const QString& text);

// What a picked address suggestion writes into the audit form before the place details arrive.
struct SuggestionFields
{
    QString address;
    // First comma-separated part; becomes the audit name when the auditor has not typed one.
    QString firstPart;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> postalCode;
};

SuggestionFields parseSuggestionText(const QString& description);

// The corrections a place-details answer gives. A value is set only when found and not empty.
struct PlaceDetailsFields
{
    std::optional<QString> postalCode;
    std::optional<QString> city;
    std::optional<QString> state;
    // False when the answer had no address components: the ZIP then came from the formatted address
    // and no utility lookup follows.
    bool fromComponents = false;
};

PlaceDetailsFields readPlaceDetails(const QJsonObject& answer);
