#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "model/Result.h"

// The utilities of a location; no names (a short postal code, an answer without a list) is an empty list,
// not an Error.
using UtilityLookupResult = Result<QStringList>;

// "62704-Springfield-IL": the first five characters of the trimmed postal code, city and state.
QString utilityLocationKey(
    const QString& postalCode, const std::optional<QString>& city, const std::optional<QString>& state);

// What the audit form needs of a service that names the electric utilities of a location.
class UtilityCompanyLookup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Never throws: every failure is the result's Error.
    virtual QCoro::Task<UtilityLookupResult> getUtilities(
        std::optional<QString> city, std::optional<QString> state, QString postalCode)
        = 0;
};
