#pragma once

#include <QString>

#include <optional>

// What reading a label photograph gave. The four values are present only as non-empty trimmed texts. A
// result without values carries in `message` what went wrong or what was not found; `isError` says whether
// the image or the call failed (rather than the model finding nothing).
struct PartNumberResult
{
    std::optional<QString> partNumber;
    std::optional<QString> serialNumber;
    std::optional<QString> modelNumber;
    std::optional<QString> manufacturer;
    bool isError = false;
    std::optional<QString> message;

    static PartNumberResult failure(const QString& why, bool isError = true);

    bool hasData() const;
    // "P/N: ABC-12 | S/N: 7 | Model: X | Maker": the present values in that order; empty without values.
    QString displayText() const;

    bool operator==(const PartNumberResult&) const = default;
};
