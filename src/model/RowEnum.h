#pragma once

#include <QString>

#include "model/EnumTable.h"
#include "model/RowError.h"

// The value at a stored index; an index outside the enumeration ends the read of the row.
template <class E> E enumAt(long long index, const QString& column)
{
    const std::optional<E> value = enumFromIndex<E>(index);
    if (!value) {
        throw RowError(column,
            QStringLiteral("index %1 out of range for %2")
                .arg(index)
                .arg(QLatin1String(EnumTable<E>::prefix)));
    }
    return *value;
}
