/*
 * Answers whether a label reading holds any value and joins the present ones into one line; the
 * note counts in neither.
 */
#include "core/services/PartNumberResult.h"

#include <QStringList>

PartNumbers PartNumbers::none(const QString& why)
{
    PartNumbers numbers;
    numbers.note = why;
    return numbers;
}

bool PartNumbers::hasData() const
{
    // Tests presence, not content, so an empty text stored in a field would count as data.
    return partNumber || serialNumber || modelNumber || manufacturer;
}

QString PartNumbers::displayText() const
{
    QStringList parts;
    if (partNumber)
        parts.append(QStringLiteral("P/N: ") + *partNumber);
    if (serialNumber)
        parts.append(QStringLiteral("S/N: ") + *serialNumber);
    if (modelNumber)
        parts.append(QStringLiteral("Model: ") + *modelNumber);
    if (manufacturer)
        parts.append(*manufacturer);
    // Joining the list puts separators only between present values: serial "7" and maker "M" give
    // "S/N: 7 | M".
    return parts.join(QStringLiteral(" | "));
}
