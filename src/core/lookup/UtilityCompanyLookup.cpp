/*
 * Joins the location's parts into one text key; with city and state absent, "62704" gives
 * "62704--".
 */
#include "core/lookup/UtilityCompanyLookup.h"

QString utilityLocationKey(
    const QString& postalCode, const std::optional<QString>& city, const std::optional<QString>& state)
{
    return postalCode.trimmed().left(5) + QLatin1Char('-') + city.value_or(QString()) + QLatin1Char('-')
        + state.value_or(QString());
}
