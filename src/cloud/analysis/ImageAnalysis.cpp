/*
 * Reads identification numbers off a product photo by sending it to a vision model. analyzeImage()
 * is the common path: the reference is sorted into web address, storage path or local file, its
 * bytes are loaded and checked for size and type, then posted with an instruction, and the JSON in
 * the answer is parsed. Failures travel as Error values whose kind tells a refused photo from a
 * server's refusal or no answer at all, while an answer without usable JSON is a result with
 * nothing found. Only the fixture analysis has a variant that repeats the whole path.
 */
#include "cloud/analysis/ImageAnalysis.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <memory>

#include "cloud/lookup/ReplyDeadline.h"
#include "core/lookup/ServiceText.h"
#include "core/photos/PhotoSourceCheck.h"

Q_LOGGING_CATEGORY(lcImageAnalysis, "vorda.analysis")

namespace {

struct ReplyDeleter
{
    // The coroutine may be resumed from one of the reply's own signals, and deleting the reply
    // directly would destroy it while that signal is still being delivered.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// The four keys must stay the same as those parseResponse() looks up; a key renamed only here
// would leave its value empty.
const QString kAnswerForm = QStringLiteral("{\"partNumber\": \"value or null\", \"serialNumber\": \"value or "
                                           "null\", \"modelNumber\": \"value or null\", "
                                           "\"manufacturer\": \"value or null\"}");

QString instruction(const QString& firstLine)
{
    // The empty strings become blank lines between the paragraphs once joined. Only the first line
    // differs between fixtures and poles.
    return QStringList{firstLine, QStringLiteral("- Part number (P/N, Part#, Part Number)"),
        QStringLiteral("- Serial number (S/N, Serial#, Serial Number)"),
        QStringLiteral("- Model number (Model#, Model)"), QStringLiteral("- Manufacturer name"), QString(),
        QStringLiteral("Look for labels, stickers, engravings, or any text that identifies the product."),
        QString(),
        QStringLiteral("Respond ONLY with a JSON object in this exact format (use null for missing values):"),
        kAnswerForm}
        .join(QLatin1Char('\n'));
}

// A JSON string literal, quotes included.
QByteArray jsonText(const QString& text)
{
    // QJsonDocument takes an array or object at its top, so the text is wrapped in an array and
    // the brackets are cut off again. For a"b the document is ["a\"b"], 8 bytes, and the middle 6
    // are the escaped literal.
    const QByteArray list = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

bool isWindowsDrivePath(const QString& reference)
{
    // Needed because C:/photos/a.jpg contains a slash without starting with one, and would
    // otherwise pass for a storage path.
    return reference.size() >= 3 && reference.at(0).isLetter() && reference.at(1) == QLatin1Char(':')
        && (reference.at(2) == QLatin1Char('\\') || reference.at(2) == QLatin1Char('/'));
}

// A web address without its query, fragment and user part: a signed address carries its token there.
QString loggable(const QUrl& address)
{
    return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QString loggableReference(const QString& reference)
{
    return ImageAnalysis::isWebAddress(reference) ? loggable(QUrl(reference)) : reference;
}

bool startsWith(const QByteArray& bytes, const char* prefix, qsizetype at = 0)
{
    // Bytes shorter than the prefix give a shorter piece that compares unequal, so no length check
    // is needed first.
    return bytes.mid(at, static_cast<qsizetype>(qstrlen(prefix))) == prefix;
}

// The media type of an image the model service reads (JPEG, PNG, GIF or WebP), told by its first bytes
// whatever the file is named: the photo folders name every photo .jpg, a picked PNG among them.
std::optional<QString> readableImageType(const QByteArray& bytes)
{
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a"))
        return QStringLiteral("image/gif");
    std::optional<QString> type = photoContentType(bytes);
    // HEIC is a photo type the shared check knows but the model service is not sent. An unknown
    // type is already empty and passes through as it is.
    if (type == QLatin1String("image/heic"))
        return std::nullopt;
    return type;
}

QString megabytes(qint64 bytes)
{
    // Whole megabytes, rounded down: 20971520 bytes give 20, and 1500000 give 1.
    return QString::number(bytes / (1024 * 1024));
}

// A photo refused on this device, with the codes the photo checks use; `reference` says which.
Error refused(const char* code, const QString& message, const QString& reference = {})
{
    return Error{QString::fromLatin1(code), message, reference};
}

Error tooLarge(qint64 limit, const QString& reference = {})
{
    return refused("photo_too_large",
        QStringLiteral("Image file is too large (over %1 MB)").arg(megabytes(limit)), reference);
}

// An answer of an outside server (the model service, a photo's web address) with an error status.
Error answered(int status, const QString& message)
{
    // The status is kept beside the message so that a caller can tell one refusal from another
    // without reading the text.
    Error error{{}, message, {}};
    error.kind = Error::Kind::Service;
    error.httpStatus = status;
    return error;
}

Error unanswered(const QString& message)
{
    // For calls that ended without an HTTP status, such as a timeout or a lost connection.
    Error error{{}, message, {}};
    error.kind = Error::Kind::Network;
    return error;
}

} // namespace

ImageAnalysis::ImageAnalysis(ChatCompletionsClient client, Options options, QObject* parent)
    : m_client(std::move(client))
    , m_options(std::move(options))
{
    setParent(parent);
}

const QString& ImageAnalysis::fixtureInstruction()
{
    // Built on the first call and kept for the life of the process, which is why a reference can
    // be returned.
    static const QString text
        = instruction(QStringLiteral("Analyze this lighting fixture or lamp image. Extract any visible:"));
    return text;
}

const QString& ImageAnalysis::poleInstruction()
{
    static const QString text = instruction(QStringLiteral(
        "Analyze this outdoor lighting pole or pole-mounted lamp image. Extract any visible:"));
    return text;
}

bool ImageAnalysis::isWebAddress(const QString& reference)
{
    return reference.startsWith(QLatin1String("http://")) || reference.startsWith(QLatin1String("https://"));
}

bool ImageAnalysis::isStoragePath(const QString& reference)
{
    // audits/12/a.jpg is a storage path; /home/a.jpg and C:/a.jpg are local, and so is a.jpg,
    // which has no slash. loadImage() relies on this to choose between the cloud and the disk.
    return reference.contains(QLatin1Char('/')) && !reference.startsWith(QLatin1Char('/'))
        && !isWebAddress(reference) && !isWindowsDrivePath(reference);
}

std::optional<QString> ImageAnalysis::cleanAnalysisValue(const QJsonValue& value)
{
    // JSON null, a number and a missing key all end here as no value.
    if (!value.isString())
        return std::nullopt;
    const QString text = oneLineServiceText(value.toString());
    // The answer form shows "value or null" inside quotes, so a model may send the word null as
    // text. It is dropped in any letter case, or it would be shown as a part number.
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return text;
}

PartNumberResult ImageAnalysis::parseResponse(const QString& answer)
{
    // Models often put words or a code fence around the JSON, so the text from the first { to the
    // last } is taken. In Result: {"partNumber":"A1"} Done, start is 8 and end is 26, and the 19
    // characters between them are parsed.
    const qsizetype start = answer.indexOf(QLatin1Char('{'));
    const qsizetype end = answer.lastIndexOf(QLatin1Char('}'));
    // Covers a missing brace, where indexOf gives -1, and a closing brace that comes before the
    // first opening one.
    if (start < 0 || end <= start) {
        qCDebug(lcImageAnalysis) << "[ImageAnalysis] No JSON found in response";
        return PartNumbers::none(QStringLiteral("No identification numbers found"));
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer.mid(start, end - start + 1).toUtf8(), &error);
    // An answer with two separate objects fails here, since the piece cut out spans both of them.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCDebug(lcImageAnalysis).noquote() << "[ImageAnalysis] Parse error: "
                + (error.error != QJsonParseError::NoError ? error.errorString()
                                                           : QStringLiteral("not an object"));
        return PartNumbers::none(QStringLiteral("Could not parse identification numbers"));
    }
    const QJsonObject object = doc.object();
    PartNumbers result;
    result.partNumber = cleanAnalysisValue(object.value(QLatin1String("partNumber")));
    result.serialNumber = cleanAnalysisValue(object.value(QLatin1String("serialNumber")));
    result.modelNumber = cleanAnalysisValue(object.value(QLatin1String("modelNumber")));
    result.manufacturer = cleanAnalysisValue(object.value(QLatin1String("manufacturer")));
    return result;
}

QByteArray ImageAnalysis::requestBody(
    const QString& instruction, const QString& mimeType, const QByteArray& bytes)
{
    const QString type = mimeType.isEmpty() ? QStringLiteral("image/jpeg") : mimeType;
    // The image travels inside the JSON, growing by a third: 3 bytes become 4 characters. Base64
    // has no character that JSON must escape, so only the instruction goes through jsonText(). The
    // type is inserted unescaped and must be a plain media type.
    const QByteArray url = "data:" + type.toUtf8() + ";base64," + bytes.toBase64();
    // QJsonObject sorts its keys; the service's documented order is written out by hand.
    return R"({"model":"gpt-5.2","messages":[{"role":"user","content":[{"type":"text","text":)"
        + jsonText(instruction) + R"(},{"type":"image_url","image_url":{"url":")" + url
        + R"(","detail":"high"}}]}]})";
}

LoadedImage ImageAnalysis::checked(QByteArray bytes) const
{
    // Tested first so that an empty file gets its own code instead of being called no image. The
    // size limit is inclusive: exactly maxImageBytes is accepted.
    if (bytes.isEmpty())
        return refused("photo_empty", QStringLiteral("Image file is empty"));
    if (bytes.size() > m_options.maxImageBytes)
        return tooLarge(m_options.maxImageBytes);
    std::optional<QString> type = readableImageType(bytes);
    if (!type)
        return refused("photo_not_image", QStringLiteral("File is not a JPEG, PNG, GIF or WebP image"));
    return AnalysisImage{std::move(bytes), std::move(*type)};
}

// The loaders take their references by value: a coroutine keeps running after the call returns,
// and a reference parameter could outlive the caller's string.
QCoro::Task<LoadedImage> ImageAnalysis::loadImage(QString reference)
{
    if (isWebAddress(reference)) {
        qCDebug(lcImageAnalysis).noquote()
            << "[ImageAnalysis] Web address detected: " + loggableReference(reference);
        auto load = loadWebImage(QUrl(reference));
        co_return co_await load;
    }
    if (isStoragePath(reference)) {
        qCDebug(lcImageAnalysis).noquote() << "[ImageAnalysis] Cloud storage path detected: " + reference;
        auto load = loadCloudImage(reference);
        co_return co_await load;
    }
    qCDebug(lcImageAnalysis).noquote() << "[ImageAnalysis] Local file path detected: " + reference;
    auto load = loadLocalImage(reference);
    co_return co_await load;
}

QCoro::Task<LoadedImage> ImageAnalysis::loadLocalImage(QString path)
{
    // Only a path that ownedLocalPath recognises is read, and the path it returns is the one
    // opened. Without that function no local file is accepted.
    const std::optional<QString> owned
        = m_options.ownedLocalPath ? m_options.ownedLocalPath(path) : std::nullopt;
    // A relative reference is not looked up at all: it would be read from wherever the process runs.
    const QFileInfo info(path);
    // Existing files outside the photo folders get a code of their own, so that the message does
    // not claim they are missing. Relative paths skip this branch and are reported as not found.
    if (!owned && info.isAbsolute() && info.exists()) {
        qCWarning(lcImageAnalysis).noquote()
            << "[ImageAnalysis] Local file outside the photo folders: " + path;
        co_return refused(
            "photo_outside_folders", QStringLiteral("Image is not in the application's photo folders"), path);
    }
    if (!owned || !QFileInfo::exists(*owned)) {
        qCDebug(lcImageAnalysis).noquote() << "[ImageAnalysis] Local file not found: " + path;
        co_return refused("photo_missing", QStringLiteral("Image file not found"), path);
    }
    const QFileInfo ownedInfo(*owned);
    // Refused before reading: a huge file is never held in memory only to be turned away.
    if (ownedInfo.size() > m_options.maxImageBytes)
        co_return tooLarge(m_options.maxImageBytes, path);
    QFile file(*owned);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcImageAnalysis).noquote()
            << "[ImageAnalysis] Error reading local file: " + file.errorString();
        co_return refused(
            "photo_unreadable", QStringLiteral("Failed to read image file: ") + file.errorString(), path);
    }
    // checked() measures the size again on the bytes really read, which covers a file that grew
    // after the test above.
    co_return checked(file.readAll());
}

QCoro::Task<LoadedImage> ImageAnalysis::loadCloudImage(QString storagePath)
{
    qCDebug(lcImageAnalysis).noquote() << "[ImageAnalysis] Fetching signed URL for: " + storagePath;
    std::optional<QUrl> address;
    if (m_options.signedUrl) {
        auto signing = m_options.signedUrl(storagePath);
        address = co_await signing;
    }
    // Reached when no signing function is set as well as when signing gave no address; both count
    // as a storage failure.
    if (!address) {
        qCDebug(lcImageAnalysis) << "[ImageAnalysis] Failed to get signed URL";
        Error error{{}, QStringLiteral("Failed to access cloud image"), storagePath};
        error.kind = Error::Kind::Storage;
        co_return error;
    }
    qCDebug(lcImageAnalysis) << "[ImageAnalysis] Downloading from signed URL...";
    auto load = download(*address);
    co_return co_await load;
}

QCoro::Task<LoadedImage> ImageAnalysis::loadWebImage(QUrl address)
{
    auto load = download(address);
    co_return co_await load;
}

QCoro::Task<LoadedImage> ImageAnalysis::download(QUrl address)
{
    if (!m_options.network) {
        qCDebug(lcImageAnalysis) << "[ImageAnalysis] Error downloading cloud image: no network access";
        // Said as the model service says it: no network is no answer, not a refused call.
        Error unreached{{}, QStringLiteral("Failed to download image: no network access"), {}};
        unreached.kind = Error::Kind::Network;
        co_return unreached;
    }
    QNetworkRequest request(address);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_options.network->get(request));
    // abort() ends the reply like any other failed transfer, so this flag is what tells the size
    // limit from a network error afterwards.
    bool overLimit = false;
    const qint64 limit = m_options.maxImageBytes;
    connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
        [&overLimit, limit, r = reply.get()](qint64 received, qint64 total) {
            // The total is -1 while the server has not told the length, so the received count has
            // to be tested too. With a known length the transfer stops at the first progress
            // report.
            if (received > limit || total > limit) {
                overLimit = true;
                r->abort();
            }
        });
    auto waiting = replyWithin(reply.get(), m_options.timeoutMs);
    const bool finished = co_await waiting != ReplyEnd::TimedOut;
    // Comes before the status tests: an aborted reply may already carry status 200 with only part
    // of the image, or look like a lost connection.
    if (overLimit)
        co_return tooLarge(limit);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status has no such attribute, and converting the empty value gives
    // 0: the server never answered.
    if (!finished || status == 0) {
        const QString why = finished ? reply->errorString()
                                     : QStringLiteral("timed out after %1 ms").arg(m_options.timeoutMs);
        qCDebug(lcImageAnalysis).noquote() << "[ImageAnalysis] Error downloading cloud image: " + why;
        co_return unanswered(QStringLiteral("Failed to download image: ") + why);
    }
    if (status != 200) {
        qCDebug(lcImageAnalysis).noquote()
            << QStringLiteral("[ImageAnalysis] Download failed: %1").arg(status);
        co_return answered(status, QStringLiteral("Failed to download image: %1").arg(status));
    }
    const QByteArray bytes = reply->readAll();
    qCDebug(lcImageAnalysis).noquote()
        << QStringLiteral("[ImageAnalysis] Successfully downloaded %1 bytes").arg(bytes.size());
    co_return checked(bytes);
}

QCoro::Task<PartNumberResult> ImageAnalysis::analyzeImage(QString reference, QString instruction)
{
    qCDebug(lcImageAnalysis).noquote() << "[ImageAnalysis] Analyzing image: " + loggableReference(reference);
    auto loading = loadImage(reference);
    const LoadedImage image = co_await loading;
    // A photo that cannot be loaded ends the analysis here, before anything is sent to the model
    // service.
    if (!image)
        co_return image.error();

    const auto logged = [](const Error& error) {
        qCDebug(lcImageAnalysis).noquote() << "[ImageAnalysis] Exception: " + error.message;
        // There is no stack trace to give; the line is kept so the log reads the same.
        qCDebug(lcImageAnalysis) << "[ImageAnalysis] Stack: (unavailable)";
        return error;
    };
    const QByteArray body = requestBody(instruction, image->mimeType, image->bytes);
    qCDebug(lcImageAnalysis) << "[ImageAnalysis] Sending to OpenAI Vision API...";
    // The call gets the full timeoutMs again, however much of it the download has used, so an
    // analysis can last longer than that value.
    auto call = m_client.post(body, m_options.timeoutMs);
    const ChatCompletionsReply reply = co_await call;
    if (!reply)
        co_return logged(reply.error());
    qCDebug(lcImageAnalysis).noquote()
        << QStringLiteral("[ImageAnalysis] Response status: %1").arg(reply->status);
    // An HTTP error still arrives as a reply, not as an Error from the client, so it has to be
    // turned into one here.
    if (reply->status != 200) {
        qCDebug(lcImageAnalysis).noquote()
            << "[ImageAnalysis] Error response: " + QString::fromUtf8(reply->body);
        co_return answered(reply->status, QStringLiteral("API error: %1").arg(reply->status));
    }
    // An answer body this version cannot read fails as this device's.
    const Result<QString> answer = ChatCompletionsClient::firstChoiceContent(reply->body);
    if (!answer)
        co_return logged(answer.error());
    qCDebug(lcImageAnalysis).noquote() << "[ImageAnalysis] GPT response: " + *answer;
    co_return parseResponse(*answer);
}

QCoro::Task<PartNumberResult> ImageAnalysis::analyzeFixtureImage(QString reference)
{
    auto run = analyzeImage(reference, fixtureInstruction());
    co_return co_await run;
}

QCoro::Task<PartNumberResult> ImageAnalysis::analyzePoleImage(QString reference)
{
    auto run = analyzeImage(reference, poleInstruction());
    co_return co_await run;
}

QCoro::Task<PartNumberResult> ImageAnalysis::analyzeWithRetries(QString reference)
{
    qCDebug(lcImageAnalysis).noquote()
        << QStringLiteral("[ImageAnalysis] Starting analysis with up to %1 attempts").arg(kFixtureAttempts);
    // Each attempt runs the whole path again, loading included, so a cloud photo gets a newly
    // signed address every time.
    for (int attempt = 1; attempt <= kFixtureAttempts; ++attempt) {
        qCDebug(lcImageAnalysis).noquote()
            << QStringLiteral("[ImageAnalysis] Attempt %1 of %2").arg(attempt).arg(kFixtureAttempts);
        // A failed attempt is an Error value, counted as one without data: every kind is retried.
        auto run = analyzeFixtureImage(reference);
        const PartNumberResult result = co_await run;
        // The Error test must come first, as only a successful result may be looked into.
        if (result && result->hasData()) {
            qCDebug(lcImageAnalysis).noquote() << QStringLiteral("[ImageAnalysis] Success on attempt %1: %2")
                                                      .arg(attempt)
                                                      .arg(result->displayText());
            co_return result;
        }
        qCDebug(lcImageAnalysis).noquote()
            << QStringLiteral("[ImageAnalysis] No data found on attempt %1").arg(attempt);
        // No pause follows the last attempt, so ten attempts have nine pauses and the final answer
        // is not held back.
        if (attempt < kFixtureAttempts) {
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(m_options.retryPauseMs));
            co_await pause;
        }
    }
    qCDebug(lcImageAnalysis).noquote()
        << QStringLiteral("[ImageAnalysis] All %1 attempts failed").arg(kFixtureAttempts);
    // Ten failed attempts end as a label with nothing found: the auditor tries another photo.
    co_return PartNumbers::none(QStringLiteral("Could not extract part number after multiple attempts"));
}
