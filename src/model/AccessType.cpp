/*
 * Maps stored text to an access type; " full" with its space gives limited.
 */
#include "model/AccessType.h"

AccessType accessTypeFromString(const QString& text)
{
    if (text.isEmpty() || text.compare(QLatin1String("full"), Qt::CaseInsensitive) == 0)
        return AccessType::full;
    return AccessType::limited;
}
