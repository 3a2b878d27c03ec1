#pragma once

#include <QString>

#include <optional>

#include "model/Result.h"

// What a label photograph showed. The four values are present only as non-empty trimmed texts. An answer
// without values is not a failure: the model found nothing it could read, and `note` may say why.
struct PartNumbers
{
    std::optional<QString> partNumber;
    std::optional<QString> serialNumber;
    std::optional<QString> modelNumber;
    std::optional<QString> manufacturer;
    std::optional<QString> note;

    static PartNumbers none(const QString& why);

    bool hasData() const;
    // "P/N: ABC-12 | S/N: 7 | Model: X | Maker": the present values in that order; empty without values.
    QString displayText() const;

    bool operator==(const PartNumbers&) const = default;
};

// A reading of a label photograph: what it showed, or the Error of the image or the call that failed.
using PartNumberResult = Result<PartNumbers>;
