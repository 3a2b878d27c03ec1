/*
 * Plays the chat-completions endpoint on a loopback HTTP server and answers just those requests
 * that match the expected form exactly. The server hands each request to handle(), which serves
 * files, checks the utility lookup itself and passes bodies naming the vision model on to
 * handleVision(). A broken rule ends in refuse(), which notes the reason and answers 400. Lookup
 * answers are found by the location cut out of the prompt, vision answers come from a queue in
 * order of arrival, so a test scripts them before the request is sent.
 */
#include "support/chat/ChatStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The location is whatever stands between these two texts, so both must match the prompt character
// for character, down to the missing space after the first comma in the list of names.
const QString promptStart = QStringLiteral("Electric utilities for ");
const QString promptEnd
    = QStringLiteral("? JSON array only: [\"Name1\",\"Name2\", \"Name3\", \"Name4\", \"Name5\"]");

// Both instructions share this tail. handleVision() compares the whole text, so a changed space or
// line break here turns good requests into refusals.
QString instructionWith(const QString& firstLine)
{
    return firstLine
        + QStringLiteral(
            "\n- Part number (P/N, Part#, Part Number)\n- Serial number (S/N, Serial#, Serial Number)\n"
            "- Model number (Model#, Model)\n- Manufacturer name\n\n"
            "Look for labels, stickers, engravings, or any text that identifies the product.\n\n"
            "Respond ONLY with a JSON object in this exact format (use null for missing values):\n"
            "{\"partNumber\": \"value or null\", \"serialNumber\": \"value or null\", "
            "\"modelNumber\": \"value or null\", \"manufacturer\": \"value or null\"}");
}

// Lets a key set be compared with a literal list in alphabetical order. A parsed QJsonObject no
// longer knows the order of the wire; inOrder() checks that on the raw bytes.
QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// Whether `first` comes before `second` in the raw text: the service reads the keys in its documented order.
bool inOrder(const QByteArray& raw, const char* first, const char* second)
{
    // Takes the first occurrence of each text, -1 when it is missing. In
    // {"model":"gpt-5.2","messages":[]} the keys are at 1 and 19, which passes. A missing second
    // text gives b = -1, which can't exceed a.
    const qsizetype a = raw.indexOf(first);
    const qsizetype b = raw.indexOf(second);
    return a >= 0 && b > a;
}

} // namespace

QString ChatStandIn::fixtureInstruction()
{
    return instructionWith(
        QStringLiteral("Analyze this lighting fixture or lamp image. Extract any visible:"));
}

QString ChatStandIn::poleInstruction()
{
    return instructionWith(QStringLiteral(
        "Analyze this outdoor lighting pole or pole-mounted lamp image. Extract any visible:"));
}

ChatStandIn::ChatStandIn(QObject* parent)
    : QObject(parent)
{
    m_server.setHandler([this](const LoopbackHttpServer::Request& request) { return handle(request); });
}

// A later call for the same location replaces the earlier one. scriptAnswer() for that location
// takes precedence over it.
void ChatStandIn::setContent(const QString& location, const QString& content)
{
    m_contents.insert(location, content);
}

void ChatStandIn::scriptAnswer(const QString& location, LoopbackHttpServer::Answer answer)
{
    m_scripted.insert(location, answer);
}

// The content is a string inside the answer, so JSON given as content is escaped here and the
// reader has to parse it a second time.
QByteArray ChatStandIn::answerBody(const QString& content)
{
    const QJsonObject message{
        {QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("message"), message}};
    return QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("chatcmpl-standin")},
                             {QStringLiteral("choices"), QJsonArray{choice}}})
        .toJson(QJsonDocument::Compact);
}

// The reason goes to the client and into violations(), so a test can notice a malformed request
// even when the code under test handles the 400 quietly.
LoopbackHttpServer::Answer ChatStandIn::refuse(const QString& why)
{
    m_violations.append(why);
    return {400, QJsonDocument(QJsonObject{{QStringLiteral("error"), why}}).toJson(QJsonDocument::Compact)};
}

LoopbackHttpServer::Answer ChatStandIn::handle(const LoopbackHttpServer::Request& request)
{
    // Comes before the header checks, so a download needs no key. An unknown file gets a plain 404
    // and is not counted as a violation.
    if (request.method == "GET" && request.rawPath.startsWith("/files/")) {
        // mid(7) drops "/files/", and the rest is percent-decoded: /files/a%20b.jpg looks up "a
        // b.jpg".
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(request.rawPath.mid(7)));
        return m_files.value(path, LoopbackHttpServer::Answer{404, "{\"error\":\"not found\"}"});
    }
    if (request.method != "POST" || request.rawPath != "/v1/chat/completions" || !request.rawQuery.isEmpty())
        return refuse(QStringLiteral("expected POST /v1/chat/completions"));
    if (request.header("content-type") != "application/json")
        return refuse(QStringLiteral("Content-Type must be application/json"));
    if (request.header("authorization") != QByteArray("Bearer ") + key)
        return refuse(QStringLiteral("Authorization must be the bearer key"));
    // The two checks above have already shown that both headers are there, so the comparison is
    // between real positions.
    if (request.headerOrder.indexOf("content-type") > request.headerOrder.indexOf("authorization"))
        return refuse(QStringLiteral("Content-Type must come before Authorization"));
    // A body that is not JSON gives an empty object here. It names no model, passes the vision
    // branch by and is refused by the isObject() test.
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    const QJsonObject body = doc.object();
    // Must branch before the key check below, because a vision body carries no max_tokens and
    // would be refused there.
    if (body.value(QLatin1String("model")) == QJsonValue(QStringLiteral("gpt-5.2")))
        return handleVision(request, body);
    QStringList keys = body.keys();
    keys.sort();
    if (!doc.isObject()
        || keys
            != QStringList{QStringLiteral("max_tokens"), QStringLiteral("messages"), QStringLiteral("model")})
        return refuse(QStringLiteral("body must hold exactly model, messages and max_tokens"));
    // Compared as JSON values, so max_tokens sent as the string "200" is refused too.
    if (body.value(QLatin1String("model")) != QJsonValue(QStringLiteral("gpt-4o-mini"))
        || body.value(QLatin1String("max_tokens")) != QJsonValue(200))
        return refuse(QStringLiteral("model must be gpt-4o-mini and max_tokens 200"));
    const QJsonArray messages = body.value(QLatin1String("messages")).toArray();
    // On an empty or missing array this yields an empty object, which the size check below
    // refuses.
    const QJsonObject message = messages.first().toObject();
    QStringList messageKeys = message.keys();
    messageKeys.sort();
    if (messages.size() != 1 || messageKeys != QStringList{QStringLiteral("content"), QStringLiteral("role")}
        || message.value(QLatin1String("role")) != QJsonValue(QStringLiteral("user")))
        return refuse(QStringLiteral("messages must be one user message"));
    const QString content = message.value(QLatin1String("content")).toString();
    if (!content.startsWith(promptStart) || !content.endsWith(promptEnd))
        return refuse(QStringLiteral("unexpected prompt: ") + content);
    // "Electric utilities for 62704, Springfield, IL? JSON array only: ..." leaves "62704,
    // Springfield, IL", the key under which answers are scripted.
    const QString location
        = content.mid(promptStart.size(), content.size() - promptStart.size() - promptEnd.size());
    // Noted before the answer is chosen, so lookups that get a scripted error are listed as well.
    m_locations.append(location);
    if (m_scripted.contains(location))
        return m_scripted.value(location);
    // A location without content gets status 200 and an empty list of names, not an error.
    return {200, answerBody(m_contents.value(location, QStringLiteral("[]")))};
}

// Checks from the outside in: body, message, parts, instruction, image address and image bytes.
// Values are read from the parsed JSON and key order from the raw bytes.
LoopbackHttpServer::Answer ChatStandIn::handleVision(
    const LoopbackHttpServer::Request& request, const QJsonObject& body)
{
    const QByteArray& raw = request.body;
    if (sortedKeys(body) != QStringList{QStringLiteral("messages"), QStringLiteral("model")}
        || !inOrder(raw, "\"model\"", "\"messages\""))
        return refuse(QStringLiteral("vision body must hold model, then messages, and nothing else"));
    const QJsonArray messages = body.value(QLatin1String("messages")).toArray();
    const QJsonObject message = messages.first().toObject();
    if (messages.size() != 1
        || sortedKeys(message) != QStringList{QStringLiteral("content"), QStringLiteral("role")}
        || message.value(QLatin1String("role")) != QJsonValue(QStringLiteral("user"))
        || !inOrder(raw, "\"role\"", "\"content\""))
        return refuse(QStringLiteral("vision messages must be one user message, role then content"));
    const QJsonArray parts = message.value(QLatin1String("content")).toArray();
    const QJsonObject text = parts.at(0).toObject();
    const QJsonObject image = parts.at(1).toObject();
    // at() past the end gives an undefined value, so a short array is refused here. The texts
    // searched for contain no blanks, so the parts must be compact JSON with "type" first.
    if (parts.size() != 2 || sortedKeys(text) != QStringList{QStringLiteral("text"), QStringLiteral("type")}
        || text.value(QLatin1String("type")) != QJsonValue(QStringLiteral("text"))
        || sortedKeys(image) != QStringList{QStringLiteral("image_url"), QStringLiteral("type")}
        || image.value(QLatin1String("type")) != QJsonValue(QStringLiteral("image_url"))
        || !inOrder(raw, "{\"type\":\"text\",\"text\":", "{\"type\":\"image_url\",\"image_url\":"))
        return refuse(QStringLiteral("vision content must be a text part, then an image part"));
    const QString instruction = text.value(QLatin1String("text")).toString();
    if (instruction != fixtureInstruction() && instruction != poleInstruction())
        return refuse(QStringLiteral("unexpected instruction: ") + instruction);
    const QJsonObject address = image.value(QLatin1String("image_url")).toObject();
    if (sortedKeys(address) != QStringList{QStringLiteral("detail"), QStringLiteral("url")}
        || address.value(QLatin1String("detail")) != QJsonValue(QStringLiteral("high"))
        || !inOrder(raw, "\"url\"", "\"detail\""))
        return refuse(QStringLiteral("image_url must hold url, then detail high"));
    // Captures the image type and the base64 text. An empty payload still matches and is refused
    // after decoding.
    static const QRegularExpression dataUrl(
        QStringLiteral("^data:(image/(?:jpeg|png|gif|webp));base64,([A-Za-z0-9+/]*={0,2})$"));
    const QRegularExpressionMatch match = dataUrl.match(address.value(QLatin1String("url")).toString());
    if (!match.hasMatch())
        return refuse(QStringLiteral("url must be a base64 data address of an image type"));
    // Without the abort option, characters outside the alphabet would be skipped instead of
    // reported.
    const auto decoded = QByteArray::fromBase64Encoding(
        match.captured(2).toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the bytes again must give the same text. "TWE" without padding stands for the bytes
    // "Ma", which encode to "TWE=", so it is refused.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.toBase64() != match.captured(2).toLatin1())
        return refuse(QStringLiteral("the image must be standard padded base64"));
    // Reached after the checks have passed, so a refused request is neither listed here nor uses
    // up a scripted answer.
    m_visionRequests.append({instruction, match.captured(1), decoded.decoded});
    if (!m_visionAnswers.isEmpty())
        return m_visionAnswers.takeFirst();
    return m_visionDefault;
}
