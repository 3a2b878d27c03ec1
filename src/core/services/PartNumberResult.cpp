#include "core/services/PartNumberResult.h"

#include <QStringList>

PartNumberResult PartNumberResult::failure(const QString& why, bool isError)
{
    PartNumberResult result;
    result.isError = isError;
    result.message = why;
    return result;
}

bool PartNumberResult::hasData() const
{
    return partNumber || serialNumber || modelNumber || manufacturer;
}

QString PartNumberResult::displayText() const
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
    return parts.join(QStringLiteral(" | "));
}
