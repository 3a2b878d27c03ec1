#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

#include "cloud/lookup/ChatCompletionsClient.h"
#include "cloud/lookup/OutsideServiceSettings.h"
#include "core/lookup/UtilityCompanyLookup.h"

class QNetworkAccessManager;

// "62704, Springfield, IL": the parts that are present and not blank.
QString utilityLocationText(
    const QString& zip5, const std::optional<QString>& city, const std::optional<QString>& state);
QString utilityPrompt(const QString& locationText);

// Asks the chat-completions service for the electric utilities of a location. One instance serves
// the whole run, so its cache of non-empty answers is shared by every audit form.
class UtilityLookup : public UtilityCompanyLookup
{
    Q_OBJECT

public:
    UtilityLookup(QNetworkAccessManager* network, OutsideServiceEndpoint endpoint, QObject* parent = nullptr);

    QCoro::Task<UtilityLookupResult> getUtilities(
        std::optional<QString> city, std::optional<QString> state, QString postalCode) override;

    std::optional<QStringList> cached(const QString& key) const;

private:
    ChatCompletionsClient m_chat;
    QHash<QString, QStringList> m_cache;
};
