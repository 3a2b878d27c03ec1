/*
 * Asks a chat model which electric utilities serve a location and turns its free-text answer into
 * a list of names. getUtilities() shortens the postal code, tries the cache, then posts a prompt
 * built from the location and hands a 200 answer to readUtilities(). Only non-empty lists enter
 * the cache, so an empty answer is asked for again next time. Failures come back as errors,
 * whereas a short postal code or an answer without brackets gives a successful empty list.
 */
#include "cloud/lookup/UtilityLookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include "core/lookup/ServiceText.h"

Q_LOGGING_CATEGORY(lcUtility, "vorda.utility")

namespace {

QString orEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

QString joined(const QStringList& list)
{
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Cuts the JSON list out of the model's reply, which may wrap it in other words. No bracket pair
// means an empty list; a bracketed text that does not parse, or a list holding anything but
// strings, is an error for the whole answer.
Result<QStringList> readUtilities(const QByteArray& body)
{
    const Result<QString> read = ChatCompletionsClient::firstChoiceContent(body);
    if (!read)
        return read.error();
    const QString& content = *read;
    qCInfo(lcUtility).noquote() << "[Utility] Content from GPT: \"" + content + QLatin1Char('"');

    // First "[" to last "]": in the text Sure: ["A","B"] start is 6 and end is 14, so nine
    // characters are taken. Brackets in the surrounding prose widen the cut and usually make the
    // parse below fail.
    const qsizetype start = content.indexOf(QLatin1Char('['));
    const qsizetype end = content.lastIndexOf(QLatin1Char(']'));
    qCInfo(lcUtility).noquote()
        << QStringLiteral("[Utility] Array indices: start=%1, end=%2").arg(start).arg(end);
    // A missing "[" gives start -1. A missing "]" gives end -1, which the second comparison
    // catches together with a "]" that stands before the "[".
    if (start < 0 || start >= end) {
        qCInfo(lcUtility) << "[Utility] No valid JSON array found";
        return QStringList();
    }
    const QString json = content.mid(start, end - start + 1);
    qCInfo(lcUtility).noquote() << "[Utility] JSON string: " + json;
    QJsonParseError error{};
    const QJsonDocument listDoc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !listDoc.isArray())
        return Error{{}, QStringLiteral("bracketed text is not a JSON list"), {}};
    qCInfo(lcUtility).noquote() << "[Utility] Parsed list: "
            + QString::fromUtf8(listDoc.toJson(QJsonDocument::Compact));
    QStringList utilities;
    for (const QJsonValue& item : listDoc.array()) {
        if (!item.isString())
            return Error{{}, QStringLiteral("list element is not a text"), {}};
        // Names that are empty after this clean-up are dropped without failing the rest of the
        // list.
        const QString name = oneLineServiceText(item.toString());
        if (!name.isEmpty())
            utilities.append(name);
    }
    return utilities;
}

} // namespace

QString utilityLocationText(
    const QString& zip5, const std::optional<QString>& city, const std::optional<QString>& state)
{
    QStringList parts;
    // Blankness is tested on a trimmed copy, but the part is joined as it was given. With zip
    // "62704", no city and state "IL" the text is "62704, IL".
    for (const QString& part : {zip5, orEmpty(city), orEmpty(state)}) {
        if (!part.trimmed().isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

QString utilityPrompt(const QString& locationText)
{
    // The example list shows the model the shape that readUtilities() expects: one flat array of
    // strings.
    return QStringLiteral("Electric utilities for ") + locationText
        + QStringLiteral("? JSON array only: [\"Name1\",\"Name2\", \"Name3\", \"Name4\", \"Name5\"]");
}

UtilityLookup::UtilityLookup(QNetworkAccessManager* network, OutsideServiceEndpoint endpoint, QObject* parent)
    : UtilityCompanyLookup(parent)
    , m_chat(network, std::move(endpoint))
{ }

// Returns a copy, so later inserts into the cache cannot invalidate it. None means not cached; a
// hit is never an empty list, because getUtilities() stores only non-empty ones.
std::optional<QStringList> UtilityLookup::cached(const QString& key) const
{
    const auto it = m_cache.constFind(key);
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

QCoro::Task<UtilityLookupResult> UtilityLookup::getUtilities(
    std::optional<QString> city, std::optional<QString> state, QString postalCode)
{
    qCInfo(lcUtility).noquote() << QStringLiteral("[Utility] getUtilities called: zip=%1, city=%2, state=%3")
                                       .arg(postalCode, orEmpty(city), orEmpty(state));
    const QString zip = postalCode.trimmed();
    // Too short a code ends here without a request. Only the length is checked, not whether the
    // characters are digits.
    if (zip.size() < 5) {
        qCInfo(lcUtility).noquote() << QStringLiteral("[Utility] Invalid zip length: %1").arg(zip.size());
        co_return QStringList();
    }
    // The first five characters are enough: "62704-1234" becomes "62704", so codes that differ
    // only in their extension share one cache entry for the same city and state.
    const QString zip5 = zip.left(5);
    const QString key = utilityLocationKey(zip5, city, state);
    // Looked up before the service is checked, so a location answered earlier still works when the
    // service cannot be used.
    if (const auto hit = cached(key)) {
        qCInfo(lcUtility).noquote() << "[Utility] Cache hit for " + key + ": " + joined(*hit);
        co_return UtilityLookupResult(*hit);
    }
    const QString location = utilityLocationText(zip5, city, state);
    qCInfo(lcUtility).noquote() << "[Utility] Fetching for location: " + location;

    // Logs an error and wraps it as the result. The non-200 branch further down does not go
    // through it and writes its own line instead.
    const auto failed = [](const Error& error) {
        qCWarning(lcUtility).noquote() << "[Utility] Exception: " + error.message;
        // There is no stack trace to give; the line is kept so the log reads the same.
        qCWarning(lcUtility) << "[Utility] Stack: (unavailable)";
        return UtilityLookupResult(error);
    };
    // Checked here so that, with neither set up, the log names the missing service as it always has.
    if (!m_chat.isUsable()) {
        if (!m_chat.endpoint().isUsable())
            co_return failed(Error::usage(QStringLiteral("chat-completions service not configured")));
        // No network is no answer, as the chat-completions client itself says it.
        Error unreached{{}, QStringLiteral("no network access"), {}};
        unreached.kind = Error::Kind::Network;
        co_return failed(unreached);
    }
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")},
        {QStringLiteral("content"), utilityPrompt(location)}};
    // max_tokens caps the answer's length; one cut off before any closing bracket is read as no
    // list and gives an empty result.
    const QJsonObject body{{QStringLiteral("model"), QStringLiteral("gpt-4o-mini")},
        {QStringLiteral("messages"), QJsonArray{message}}, {QStringLiteral("max_tokens"), 200}};
    auto call = m_chat.post(QJsonDocument(body).toJson(QJsonDocument::Compact));
    const ChatCompletionsReply reply = co_await call;
    if (!reply)
        co_return failed(reply.error());
    qCInfo(lcUtility).noquote() << QStringLiteral("[Utility] Response status: %1").arg(reply->status);
    qCInfo(lcUtility).noquote() << "[Utility] Response body: " + QString::fromUtf8(reply->body);
    if (reply->status != 200) {
        qCInfo(lcUtility) << "[Utility] Non-200 status, returning error";
        Error refused{{}, QStringLiteral("API error: %1").arg(reply->status), {}};
        refused.kind = Error::Kind::Service;
        // The status travels in the error too, so a caller can act on it without parsing the
        // message text.
        refused.httpStatus = reply->status;
        co_return refused;
    }
    const Result<QStringList> utilities = readUtilities(reply->body);
    if (!utilities)
        co_return failed(utilities.error());
    qCInfo(lcUtility).noquote() << "[Utility] Final utilities: " + joined(*utilities);
    // Storing an empty list would make a single unhelpful answer stick to this location for as
    // long as this object lives.
    if (!utilities->isEmpty())
        m_cache.insert(key, *utilities);
    qCInfo(lcUtility).noquote() << QStringLiteral("[Utility] Returning %1 utilities").arg(utilities->size());
    co_return utilities;
}
