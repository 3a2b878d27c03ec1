#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

#include "cloud/analysis/ImageAnalysis.h"
#include "core/photos/PhotoFiles.h"
#include "support/chat/ChatStandIn.h"

using Opt = std::optional<QString>;
// The data tables carry their values as QVariant, so the scripted answer has to be a known meta
// type to serve as a column.
Q_DECLARE_METATYPE(LoopbackHttpServer::Answer)

namespace {

// A null pointer stands for an absent value, which the comparisons keep apart from an empty text.
Opt o(const char* text)
{
    return text ? Opt(QString::fromUtf8(text)) : std::nullopt;
}

// The first bytes of each kind, padded: enough for the checks, and distinct per kind.
QByteArray pngBytes()
{
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(64, 'p');
}

QByteArray jpegBytes()
{
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(64, 'j');
}

QByteArray webpBytes()
{
    // The length is given because the header holds zero bytes; without it the array would end at
    // the first of them, before the WEBP mark.
    return QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) + QByteArray(64, 'w');
}

// Global because a Qt message handler is a plain function and cannot carry a test object with it.
QStringList g_logLines;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_logLines.append(message);
}

// Wraps the model's text in a successful response body, so that a test spells out just what the
// model says.
LoopbackHttpServer::Answer content(const QString& text)
{
    return {200, ChatStandIn::answerBody(text)};
}

// What a reading says beside its numbers: why nothing was found, or what failed.
QString said(const PartNumberResult& result)
{
    // Folds both outcomes into one text, so a single message column serves readings and errors
    // alike. A reading without a note gives an empty text; tests that care which outcome it was
    // check the result itself as well.
    return result ? result->note.value_or(QString()) : result.error().message;
}

} // namespace

// The label-photo analysis against the chat-completions stand-in: the exact request, the scripted answers,
// the attempts, and which images are loaded, refused or downloaded.
class TestImageAnalysis : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    std::unique_ptr<ChatStandIn> m_chat;
    std::unique_ptr<QTemporaryDir> m_photos;
    std::unique_ptr<ImageAnalysis> m_analysis;
    // The storage paths for which a signed address was requested, in order. An empty list proves
    // that a reference was handled without signing.
    QStringList m_signedFor;
    bool m_signingFails = false;

    void makeAnalysis(int timeoutMs, qint64 maxBytes = kMaxPhotoBytes)
    {
        ImageAnalysis::Options options;
        // The application's photo folders, under a Documents folder of the test's own.
        PhotoFiles::Options folders;
        folders.documentsFolder = m_photos->path();
        auto files = std::make_shared<PhotoFiles>(folders);
        // The lambda holds its own share of the PhotoFiles object, which keeps it alive for as
        // long as the analysis keeps the callback.
        options.ownedLocalPath
            = [files](const QString& reference) { return files->ownedLocalPath(reference); };
        // The path is taken by value so that the coroutine owns its copy. The failure flag is read
        // at the time of the call, so a test may set it after makeAnalysis().
        options.signedUrl = [this](QString path) -> QCoro::Task<std::optional<QUrl>> {
            m_signedFor.append(path);
            if (m_signingFails)
                co_return std::nullopt;
            // The token is a fixed, recognisable text that the log test searches for.
            co_return QUrl(
                m_chat->baseUrl() + QStringLiteral("/files/") + path + QStringLiteral("?token=secret-token"));
        };
        options.network = &m_network;
        options.timeoutMs = timeoutMs;
        // Kept short so that ten attempts take about half a second; the timing bound in
        // fixtureAttemptsUpToTen() is computed from this 50 and has to change with it.
        options.retryPauseMs = 50;
        options.maxImageBytes = maxBytes;
        m_analysis = std::make_unique<ImageAnalysis>(
            ChatCompletionsClient(
                &m_network, OutsideServiceEndpoint{QUrl(m_chat->baseUrl()), ChatStandIn::key, 0}),
            options);
    }

    // Writes the file into a project folder below the test's Documents folder, where the analysis
    // accepts it as one of the application's own photos. Calling it twice with one name overwrites
    // the first file.
    QString photo(const QString& name, const QByteArray& bytes)
    {
        const QString folder = QDir(m_photos->path()).filePath(QStringLiteral("VORDA Audits/Depot/Hall"));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        // The QtTest check macros return without a value, which a function returning a path cannot
        // do, so a failed write ends the whole run instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test photo");
        return path;
    }

    // Makes a single attempt and runs the event loop until it has finished, so tests can be
    // written as straight sequences.
    PartNumberResult once(const QString& reference)
    {
        return QCoro::waitFor(m_analysis->analyzeFixtureImage(reference));
    }

private Q_SLOTS:
    void init()
    {
        m_chat = std::make_unique<ChatStandIn>();
        QVERIFY(m_chat->start());
        m_photos = std::make_unique<QTemporaryDir>();
        m_signedFor.clear();
        m_signingFails = false;
        makeAnalysis(2000);
    }

    void cleanup()
    {
        QCOMPARE(m_chat->violations(), QStringList());
        m_analysis.reset();
        m_chat.reset();
    }

    // The request as the service documents it, checked whole by the stand-in; the image goes unchanged
    // in a data address whose type follows its bytes, whatever the file is named (capitals, no
    // extension, another type's extension).
    void sendsTheDocumentedRequest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("capital PNG") << "label.PNG" << pngBytes() << "image/png";
        QTest::newRow("jpeg") << "label.jpeg" << jpegBytes() << "image/jpeg";
        QTest::newRow("no extension") << "label" << jpegBytes() << "image/jpeg";
        QTest::newRow("webp") << "label.webp" << webpBytes() << "image/webp";
        QTest::newRow("PNG stored under a .jpg name") << "label.jpg" << pngBytes() << "image/png";
        QTest::newRow("GIF stored under a .jpg name")
            << "label.jpg" << QByteArray("GIF89a\x01\x00\x01\x00") << "image/gif";
    }

    void sendsTheDocumentedRequest()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mimeType);
        // One scripted answer is enough, as this call makes one attempt; the request count below
        // confirms it.
        m_chat->scriptVision({content(QStringLiteral("{\"partNumber\": \"ABC-12\"}"))});
        const PartNumberResult result = once(photo(name, bytes));
        QVERIFY2(result, qPrintable(said(result)));
        QCOMPARE(result->partNumber, o("ABC-12"));
        QCOMPARE(m_chat->visionRequests().size(), 1);
        const ChatStandIn::VisionRequest& sent = m_chat->visionRequests().first();
        QCOMPARE(sent.mimeType, mimeType);
        // Compared byte for byte: the photo must be neither re-encoded nor scaled on its way out.
        QCOMPARE(sent.image, bytes);
        QCOMPARE(sent.instruction, ChatStandIn::fixtureInstruction());
    }

    // What the model answers, through the wire: only a decoded object of texts fills values.
    void readsTheAnswer_data()
    {
        QTest::addColumn<LoopbackHttpServer::Answer>("answer");
        QTest::addColumn<Opt>("partNumber");
        QTest::addColumn<Opt>("serialNumber");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("message");
        QTest::newRow("prose around the object") << content(QStringLiteral(
            "Here is what I found:\n{\"partNumber\": \"P-1\", \"serialNumber\": \"S-9\"}\nHope it helps."))
                                                 << o("P-1") << o("S-9") << false << QString();
        // With two objects neither is picked: both values stay absent, and the note says the text
        // could not be parsed, as opposed to nothing having been found.
        QTest::newRow("two objects") << content(
            QStringLiteral("{\"partNumber\": \"P-1\"} {\"partNumber\": \"P-2\"}"))
                                     << o(nullptr) << o(nullptr) << false
                                     << "Could not parse identification numbers";
        QTest::newRow("no object") << content(QStringLiteral("I cannot read this label.")) << o(nullptr)
                                   << o(nullptr) << false << "No identification numbers found";
        // The object itself decodes, so there is no note; a number and a list are simply not taken
        // as values. This differs from the rows where no object could be read.
        QTest::newRow("wrong types") << content(
            QStringLiteral("{\"partNumber\": 12345, \"serialNumber\": [\"S\"]}"))
                                     << o(nullptr) << o(nullptr) << false << QString();
        QTest::newRow("429") << LoopbackHttpServer::Answer{429, "{\"error\":\"rate limited\"}"} << o(nullptr)
                             << o(nullptr) << true << "API error: 429";
        QTest::newRow("body not JSON")
            << LoopbackHttpServer::Answer{200, "<html>gateway</html>"} << o(nullptr) << o(nullptr) << true
            << "response body is not a JSON object";
        QTest::newRow("empty choices") << LoopbackHttpServer::Answer{200, "{\"choices\":[]}"} << o(nullptr)
                                       << o(nullptr) << true << "no first choice";
        // A null content counts as a model that found nothing, so it is a reading with a note. The
        // missing first choice in the row above is an error.
        QTest::newRow("content null")
            << LoopbackHttpServer::Answer{200, "{\"choices\":[{\"message\":{\"content\":null}}]}"}
            << o(nullptr) << o(nullptr) << false << "No identification numbers found";
        // The answer is held back for 1500 ms while the test allows 300 ms, a wide enough gap for
        // a slow machine.
        QTest::newRow("past the time-out")
            << LoopbackHttpServer::Answer{200, ChatStandIn::answerBody("{}"), 1500} << o(nullptr)
            << o(nullptr) << true << "timed out after 300 ms";
    }

    void readsTheAnswer()
    {
        QFETCH(LoopbackHttpServer::Answer, answer);
        QFETCH(Opt, partNumber);
        QFETCH(Opt, serialNumber);
        QFETCH(bool, isError);
        QFETCH(QString, message);
        makeAnalysis(300);
        m_chat->scriptVision({answer});
        const PartNumberResult result = once(photo(QStringLiteral("label.jpg"), jpegBytes()));
        QCOMPARE(!result, isError);
        QCOMPARE(said(result), message);
        // An error carries no values, so the two value columns are compared for readings alone; in
        // the error rows they are just placeholders.
        if (result) {
            QCOMPARE(result->partNumber, partNumber);
            QCOMPARE(result->serialNumber, serialNumber);
        }
        // Holds for the error rows too: this call does not repeat a failed request.
        QCOMPARE(m_chat->visionRequests().size(), 1);
    }

    // These rows go straight to the parser without any request. An empty message means that an
    // object was decoded, even if none of its values survived the cleaning.
    void parsesAndCleans_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("message");
        // The part number is trimmed, while the word NULL, the empty text and the number 42 are
        // all dropped. That leaves one value, so the display has no separator.
        QTest::newRow("cleaned values")
            << R"({"partNumber": " ABC-12 ", "serialNumber": "NULL", "modelNumber": "", "manufacturer": 42})"
            << "P/N: ABC-12" << QString();
        // The values go into one-line fields of the editors and the stored record.
        QTest::newRow("control characters")
            << R"({"partNumber": "AB\r\nC-12", "serialNumber": "\t\u0000", "manufacturer": "Ac\u0007me"})"
            << "P/N: AB C-12 | Ac me" << QString();
        // Fixes the order and the labels of the display text; the manufacturer stands last and
        // without a label.
        QTest::newRow("all four")
            << R"({"partNumber": "P", "serialNumber": "S", "modelNumber": "M", "manufacturer": "Acme"})"
            << "P/N: P | S/N: S | Model: M | Acme" << QString();
        QTest::newRow("manufacturer alone") << R"({"partNumber": null, "manufacturer": "Acme"})"
                                            << "Acme" << QString();
        // Both values are dropped, yet the note stays empty because the object was valid. Compare
        // the rows below, where no object was found or decoded.
        QTest::newRow("null in any case")
            << R"({"partNumber": "Null", "modelNumber": "  null "})" << QString() << QString();
        QTest::newRow("closing brace only")
            << "no braces here }" << QString() << "No identification numbers found";
        // Both braces are present but in the wrong order, so they enclose nothing and the answer
        // counts as having no object.
        QTest::newRow("closing brace before opening")
            << "} and then {" << QString() << "No identification numbers found";
        QTest::newRow("braced text not JSON")
            << "{partNumber: P}" << QString() << "Could not parse identification numbers";
    }

    void parsesAndCleans()
    {
        QFETCH(QString, answer);
        QFETCH(QString, display);
        QFETCH(QString, message);
        const PartNumberResult result = ImageAnalysis::parseResponse(answer);
        QVERIFY(result);
        QCOMPARE(result->displayText(), display);
        // Ties the two together: data is reported exactly when there is something to display.
        QCOMPARE(result->hasData(), !display.isEmpty());
        QCOMPARE(said(result), message);
    }

    // Fixtures: every kind of failure is tried again, ten requests with a pause between them, then one
    // result that says so.
    void fixtureAttemptsUpToTen()
    {
        m_chat->setVisionDefault({429, "{}"});
        // The lower bound below works out as 9 * 50 * 95 / 100 = 427 ms in whole numbers. There is
        // no upper bound, since a loaded machine may take longer.
        QElapsedTimer timer;
        timer.start();
        const PartNumberResult result
            = QCoro::waitFor(m_analysis->analyzeWithRetries(photo(QStringLiteral("label.jpg"), jpegBytes())));
        QCOMPARE(m_chat->visionRequests().size(), 10);
        // Nine pauses between them; the toolkit's coarse timers may end each up to 5 % early.
        QVERIFY2(timer.elapsed() >= 9 * 50 * 95 / 100, qPrintable(QString::number(timer.elapsed())));
        // Running out of attempts yields a reading without data and with a note, not an error.
        // Callers therefore have to look at hasData(), as the last 429 does not come through.
        QVERIFY(result);
        QVERIFY(!result->hasData());
        QCOMPARE(said(result), QStringLiteral("Could not extract part number after multiple attempts"));
    }

    // The first attempt with any one value ends them.
    void firstValueEndsTheAttempts()
    {
        // The first answer holds no object and the second is a server error; both lead to another
        // attempt. The third has a serial number but no part number and still ends the series. The
        // fourth would raise the request count if it were ever fetched.
        m_chat->scriptVision({content(QStringLiteral("nothing")), {500, "oops"},
            content(QStringLiteral("{\"serialNumber\": \"S-77\"}")),
            content(QStringLiteral("{\"partNumber\": \"late\"}"))});
        const PartNumberResult result
            = QCoro::waitFor(m_analysis->analyzeWithRetries(photo(QStringLiteral("label.jpg"), jpegBytes())));
        QCOMPARE(m_chat->visionRequests().size(), 3);
        QVERIFY(result);
        QCOMPARE(result->displayText(), QStringLiteral("S/N: S-77"));
    }

    // Poles: one attempt with the pole's own instruction, never repeated.
    void poleMakesOneAttempt()
    {
        // The same refusal as in the fixture test, but here the error itself reaches the caller
        // with its status code, because no series of attempts replaces it with a general note.
        m_chat->setVisionDefault({429, "{}"});
        const PartNumberResult result
            = QCoro::waitFor(m_analysis->analyzePoleImage(photo(QStringLiteral("pole.jpg"), jpegBytes())));
        QCOMPARE(m_chat->visionRequests().size(), 1);
        QCOMPARE(m_chat->visionRequests().first().instruction, ChatStandIn::poleInstruction());
        QVERIFY(!result);
        QCOMPARE(said(result), QStringLiteral("API error: 429"));
    }

    // Photos that cannot be sent are refused with a message before anything goes out.
    void refusesBeforeSending_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("inPhotoFolder");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "empty.jpg" << QByteArray() << true << "Image file is empty";
        QTest::newRow("not an image") << "notes.jpg" << QByteArray("just some text, not a picture") << true
                                      << "File is not a JPEG, PNG, GIF or WebP image";
        // The file is 68 bytes over the limit of 1024 * 1024 that the test sets, and it starts as
        // a valid JPEG, so its size is the one thing wrong with it.
        QTest::newRow("too large") << "huge.jpg" << jpegBytes() + QByteArray(1024 * 1024, 'x') << true
                                   << "Image file is too large (over 1 MB)";
        QTest::newRow("outside the photo folders")
            << "elsewhere.jpg" << jpegBytes() << false << "Image is not in the application's photo folders";
    }

    void refusesBeforeSending()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, inPhotoFolder);
        QFETCH(QString, message);
        // Lowering the limit to 1 MB keeps the oversized test file small; the message names the
        // limit in force.
        makeAnalysis(2000, 1024 * 1024);
        QTemporaryDir elsewhere;
        QString path = photo(name, bytes);
        if (!inPhotoFolder) {
            // The photo is written as usual and then moved out, so it exists and is a proper JPEG.
            // Its location alone is the reason for the refusal.
            const QString moved = QDir(elsewhere.path()).filePath(name);
            QVERIFY(QFile::rename(path, moved));
            path = moved;
        }
        const PartNumberResult result = once(path);
        QVERIFY(!result);
        QCOMPARE(said(result), message);
        QCOMPARE(m_chat->visionRequests().size(), 0);
    }

    // Which loader a reference reaches: a Windows drive path and a bare name are local files; a storage
    // path is signed and downloaded, typed by its own name; a web address is downloaded as it stands.
    void choosesTheLoader_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("signedFor");
        QTest::addColumn<QString>("message");
        // This path contains a forward slash as well, which a storage path also does, so the drive
        // letter has to decide that it is local.
        QTest::newRow("windows path")
            << "C:\\Users\\ann\\Documents/fixture_1.jpg" << QString() << "Image file not found";
        QTest::newRow("no slash") << "fixture_1.jpg" << QString() << "Image file not found";
        QTest::newRow("storage path") << "acme/audit-1/area-1/fixture/fx-1/label.webp"
                                      << "acme/audit-1/area-1/fixture/fx-1/label.webp" << QString();
        QTest::newRow("web address") << "WEB/web/label.webp" << QString() << QString();
    }

    void choosesTheLoader()
    {
        QFETCH(QString, reference);
        QFETCH(QString, signedFor);
        QFETCH(QString, message);
        // Drops the four characters of the prefix, so WEB/web/label.webp becomes the server's
        // address followed by /files/web/label.webp.
        if (reference.startsWith(QLatin1String("WEB/")))
            reference = m_chat->baseUrl() + QStringLiteral("/files/") + reference.mid(4);
        m_chat->serveFile(QStringLiteral("acme/audit-1/area-1/fixture/fx-1/label.webp"), {200, webpBytes()});
        m_chat->serveFile(QStringLiteral("web/label.webp"), {200, webpBytes()});
        m_chat->scriptVision({content(QStringLiteral("{\"modelNumber\": \"M-3\"}"))});
        const PartNumberResult result = once(reference);
        // Checked for every row: a storage path is signed exactly once, while local files and web
        // addresses must not ask for a signature at all.
        QCOMPARE(m_signedFor, signedFor.isEmpty() ? QStringList() : QStringList{signedFor});
        // The local rows end here. A missing file must stop the attempt before anything is sent to
        // the model, although an answer has been scripted for it.
        if (!message.isEmpty()) {
            QCOMPARE(said(result), message);
            QCOMPARE(m_chat->visionRequests().size(), 0);
            return;
        }
        QVERIFY2(result, qPrintable(said(result)));
        QCOMPARE(result->modelNumber, o("M-3"));
        QCOMPARE(m_chat->visionRequests().size(), 1);
        QCOMPARE(m_chat->visionRequests().first().mimeType, QStringLiteral("image/webp"));
        QCOMPARE(m_chat->visionRequests().first().image, webpBytes());
    }

    void cloudImageFailures_data()
    {
        QTest::addColumn<bool>("signingFails");
        QTest::addColumn<LoopbackHttpServer::Answer>("file");
        QTest::addColumn<QString>("message");
        // The file is served in this row too, so the failure can come from the missing signature
        // alone.
        QTest::newRow("no signed address")
            << true << LoopbackHttpServer::Answer{200, jpegBytes()} << "Failed to access cloud image";
        QTest::newRow("404") << false << LoopbackHttpServer::Answer{404, "missing"}
                             << "Failed to download image: 404";
        // The 300 ms limit covers the image download as well as the model request; the file is
        // held back for 1500 ms.
        QTest::newRow("download past the time-out")
            << false << LoopbackHttpServer::Answer{200, jpegBytes(), 1500}
            << "Failed to download image: timed out after 300 ms";
    }

    void cloudImageFailures()
    {
        QFETCH(bool, signingFails);
        QFETCH(LoopbackHttpServer::Answer, file);
        QFETCH(QString, message);
        makeAnalysis(300);
        m_signingFails = signingFails;
        m_chat->serveFile(QStringLiteral("acme/a/b/fixture/f/label.jpg"), file);
        const PartNumberResult result = once(QStringLiteral("acme/a/b/fixture/f/label.jpg"));
        QVERIFY(!result);
        QCOMPARE(said(result), message);
        // Without an image the model is not asked, so a failed download costs no request.
        QCOMPARE(m_chat->visionRequests().size(), 0);
    }

    // The key and a signed address's token never reach the log, whatever happens.
    void keyAndSignedAddressStayOutOfTheLog()
    {
        g_logLines.clear();
        // Debug output is switched on so that the most detailed lines are searched too.
        QLoggingCategory::setFilterRules(QStringLiteral("vorda.analysis.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        m_chat->serveFile(QStringLiteral("acme/a/b/fixture/f/label.jpg"), {200, jpegBytes()});
        // A refused key is the case most likely to tempt a log line into quoting it.
        m_chat->scriptVision({{401, "{\"error\":\"bad key\"}"}});
        once(QStringLiteral("acme/a/b/fixture/f/label.jpg"));
        // Here the token arrives inside the reference itself, whereas in the call above it comes
        // from the signing callback. Both routes have to keep it out of the log.
        once(m_chat->baseUrl() + QStringLiteral("/files/acme/a/b/fixture/f/label.jpg?token=secret-token"));
        // The previous handler returns before the checks, so that their own failure output is
        // printed as usual and does not grow the list while it is being walked.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // Guards against an empty success: if the category were renamed or logging switched off,
        // the loop below would have nothing to search and would pass.
        QVERIFY(g_logLines.size() > 5);
        for (const QString& line : std::as_const(g_logLines)) {
            QVERIFY2(!line.contains(QLatin1String(ChatStandIn::key)), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("secret-token")), qPrintable(line));
        }
    }
};

QTEST_MAIN(TestImageAnalysis)
#include "tst_imageanalysis.moc"
