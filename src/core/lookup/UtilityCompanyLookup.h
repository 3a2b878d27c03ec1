#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

struct UtilityLookupResult
{
    QStringList utilities;
    bool failed = false;
};

// "62704-Springfield-IL": the first five characters of the trimmed postal code, city and state.
QString utilityLocationKey(
    const QString& postalCode, const std::optional<QString>& city, const std::optional<QString>& state);

// What the audit form needs of a service that names the electric utilities of a location.
class UtilityCompanyLookup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Never fails to its caller: every failure is an empty, failed result.
    virtual QCoro::Task<UtilityLookupResult> getUtilities(
        std::optional<QString> city, std::optional<QString> state, QString postalCode)
        = 0;
};
