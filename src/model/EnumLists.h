#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "model/EnumTable.h"
#include "model/FixtureEnums.h"
#include "model/PoleEnums.h"

// Lists of enumeration values are stored as their indexes joined with "," in local and cloud rows
// alike. Local rows are read strictly (LocalRow::enumList); cloud rows leniently, here.

template <class E> QString joinIndexes(const QList<E>& values)
{
    QStringList pieces;
    pieces.reserve(values.size());
    for (E value : values)
        pieces.append(QString::number(enumIndex(value)));
    return pieces.join(QLatin1Char(','));
}

// The decimal integer the text holds (an optional minus sign and digits, nothing else), or none.
std::optional<int> tryParseIndex(const QString& text);

bool isSevenValueIndex(std::optional<int> index);
bool isTrofferSubtypeIndex(std::optional<int> index);

// Lenient cloud readers: pieces that are no integers or lie outside the range are dropped, the rest
// keep their order (repeats included).
QList<PoleMountingOption> parseCloudMountingOptions(const std::optional<QString>& text);
QList<SensorType> parseCloudSensors(const std::optional<QString>& text);
QList<TrofferSubtype> parseCloudTrofferSubtypes(const std::optional<QString>& text);
