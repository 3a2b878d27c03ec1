#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QCoroTask>

#include <optional>

#include "cloud/lookup/OutsideServiceSettings.h"

class QNetworkAccessManager;

struct UtilityLookupResult
{
    QStringList utilities;
    bool failed = false;
};

// "62704-Springfield-IL": the first five characters of the trimmed postal code, city and state.
QString utilityLocationKey(
    const QString& postalCode, const std::optional<QString>& city, const std::optional<QString>& state);
// "62704, Springfield, IL": the parts that are present and not blank.
QString utilityLocationText(
    const QString& zip5, const std::optional<QString>& city, const std::optional<QString>& state);
QString utilityPrompt(const QString& locationText);

// Asks the chat-completions service for the electric utilities of a location. One instance serves
// the whole run, so its cache of non-empty answers is shared by every audit form.
class UtilityLookup : public QObject
{
    Q_OBJECT

public:
    UtilityLookup(QNetworkAccessManager* network, OutsideServiceEndpoint endpoint, QObject* parent = nullptr);

    // Never fails to its caller: every failure is an empty, failed result.
    QCoro::Task<UtilityLookupResult> getUtilities(
        std::optional<QString> city, std::optional<QString> state, QString postalCode);

    std::optional<UtilityLookupResult> cached(const QString& key) const;

private:
    QPointer<QNetworkAccessManager> m_network;
    OutsideServiceEndpoint m_endpoint;
    QHash<QString, UtilityLookupResult> m_cache;
};
