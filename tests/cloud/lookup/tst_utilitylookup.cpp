#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QtTest>

#include "cloud/lookup/UtilityLookup.h"
#include "support/chat/ChatStandIn.h"

using Opt = std::optional<QString>;

namespace {

// A null pointer gives no value at all, while an empty or blank text stays a value. The location
// rows need both.
Opt o(const char* text)
{
    return text ? Opt(QString::fromUtf8(text)) : std::nullopt;
}

// Global because a Qt message handler is a plain function pointer and cannot carry a test object
// with it.
QStringList g_logLines;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_logLines.append(message);
}

} // namespace

class TestUtilityLookup : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    std::unique_ptr<ChatStandIn> m_chat;
    std::unique_ptr<UtilityLookup> m_lookup;

    void makeLookup(int timeoutMs)
    {
        m_lookup = std::make_unique<UtilityLookup>(
            &m_network, OutsideServiceEndpoint{QUrl(m_chat->baseUrl()), ChatStandIn::key, timeoutMs});
    }

    // Runs the event loop until the answer or the failure is there, so tests can read as plain
    // sequential code.
    UtilityLookupResult lookup(Opt city, Opt state, const QString& zip)
    {
        return QCoro::waitFor(m_lookup->getUtilities(city, state, zip));
    }

    // The names a lookup offers: none when it failed.
    static QStringList namesOf(const UtilityLookupResult& result) { return result ? *result : QStringList(); }

private Q_SLOTS:
    void init()
    {
        m_chat = std::make_unique<ChatStandIn>();
        QVERIFY(m_chat->start());
        makeLookup(2000);
    }

    void cleanup()
    {
        QCOMPARE(m_chat->violations(), QStringList());
        m_lookup.reset();
        m_chat.reset();
    }

    // The location goes into the question and the key into the cache, and the two are built by
    // different rules. The location leaves out missing or blank parts, while the key keeps a place
    // for each part.
    void asksForTheLocation_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<Opt>("city");
        QTest::addColumn<Opt>("state");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("key");
        // The four-digit extension is dropped in both, so "62704-1234" becomes "62704".
        QTest::newRow("full") << "62704-1234" << o("Springfield") << o("IL") << "62704, Springfield, IL"
                              << "62704-Springfield-IL";
        QTest::newRow("zip only") << "62704" << o(nullptr) << o(nullptr) << "62704"
                                  << "62704--";
        // The zip is trimmed in both texts. The blank city vanishes from the location, giving
        // "62704, IL", but stays as its two blanks in the key, giving "62704-  -IL".
        QTest::newRow("blank city left out") << " 62704 " << o("  ") << o("IL") << "62704, IL"
                                             << "62704-  -IL";
    }
    void asksForTheLocation()
    {
        QFETCH(QString, zip);
        QFETCH(Opt, city);
        QFETCH(Opt, state);
        QFETCH(QString, location);
        QFETCH(QString, key);
        QCOMPARE(utilityLocationKey(zip, city, state), key);
        m_chat->setContent(location, QStringLiteral("[\"Ameren Illinois\"]"));
        QCOMPARE(namesOf(lookup(city, state, zip)), QStringList{QStringLiteral("Ameren Illinois")});
        QCOMPARE(m_chat->askedLocations(), QStringList{location});
        // Shows that the lookup stores its names under the very key that utilityLocationKey
        // computes.
        QVERIFY(m_lookup->cached(key).has_value());

        // The whole request body, with %1 standing for the location. Comparing parsed documents
        // ignores member order and spacing, but a change to the model, the wording or the token
        // limit has to be repeated here.
        const QString expected
            = QStringLiteral("{\"model\":\"gpt-4o-mini\",\"messages\":[{\"role\":\"user\",\"content\":"
                             "\"Electric utilities for %1? JSON array only: [\\\"Name1\\\",\\\"Name2\\\", "
                             "\\\"Name3\\\", \\\"Name4\\\", \\\"Name5\\\"]\"}],\"max_tokens\":200}")
                  .arg(location);
        QCOMPARE(QJsonDocument::fromJson(m_chat->requests().first().body),
            QJsonDocument::fromJson(expected.toUtf8()));
    }

    // The rows tell three outcomes apart: names, an answer without names that is still a success,
    // and a failure. The failed column is needed because the last two both show an empty list.
    void readsTheAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("utilities");
        QTest::addColumn<bool>("failed");
        const auto content
            = [](const char* text) { return ChatStandIn::answerBody(QString::fromUtf8(text)); };
        QTest::newRow("sentence then list, empty name dropped")
            << 200
            << content("Sure! Here they are: [\"Ameren Illinois\", \"\", \"City Water, Light & Power\"] ok")
            << QStringList{QStringLiteral("Ameren Illinois"), QStringLiteral("City Water, Light & Power")}
            << false;
        // The names go into a one-line field and the stored audit; markup stays text, as the field shows it.
        QTest::newRow("control characters in names")
            << 200
            << content("[\"Ameren\\r\\nIllinois\", \"\\u0007\\t\", \"ComEd\\u0000\", \"<b>Edison</b>\"]")
            << QStringList{QStringLiteral("Ameren Illinois"), QStringLiteral("ComEd"),
                   QStringLiteral("<b>Edison</b>")}
            << false;
        // Text without a usable pair of brackets means that no names were offered, which is not an
        // error.
        QTest::newRow("no bracket") << 200 << content("I do not know.") << QStringList() << false;
        QTest::newRow("bracket order reversed") << 200 << content("] then [") << QStringList() << false;
        QTest::newRow("empty list") << 200 << content("[]") << QStringList() << false;
        QTest::newRow("no choices member") << 200 << QByteArray("{}") << QStringList() << false;
        // A null content is treated like a missing one and gives no names, whereas the number 5
        // further down is a wrong type and fails.
        QTest::newRow("null content") << 200 << QByteArray("{\"choices\":[{\"message\":{\"content\":null}}]}")
                                      << QStringList() << false;
        QTest::newRow("non-200") << 500 << QByteArray("{\"error\":\"x\"}") << QStringList() << true;
        // The body holds a perfectly good list, so the row shows that the status decides before
        // the content is read.
        QTest::newRow("rate limited") << 429 << content("[\"A\"]") << QStringList() << true;
        QTest::newRow("body not JSON") << 200 << QByteArray("<html>") << QStringList() << true;
        // A choices member that is there but empty fails, unlike the row above where the member is
        // missing altogether.
        QTest::newRow("empty choices") << 200 << QByteArray("{\"choices\":[]}") << QStringList() << true;
        QTest::newRow("content not a text")
            << 200 << QByteArray("{\"choices\":[{\"message\":{\"content\":5}}]}") << QStringList() << true;
        QTest::newRow("bracketed text not JSON")
            << 200 << content("[Ameren, ComEd]") << QStringList() << true;
        // One element of the wrong type fails the whole answer; the valid "A" beside it is not
        // kept.
        QTest::newRow("element not a text") << 200 << content("[\"A\", 2]") << QStringList() << true;
    }
    void readsTheAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, utilities);
        QFETCH(bool, failed);
        m_chat->scriptAnswer(QStringLiteral("62704, Springfield, IL"), {status, body});
        const UtilityLookupResult result = lookup(o("Springfield"), o("IL"), QStringLiteral("62704"));
        QCOMPARE(namesOf(result), utilities);
        QCOMPARE(!result.ok(), failed);
        // Only answers with names are remembered; any other is asked again next time.
        QCOMPARE(m_lookup->cached(QStringLiteral("62704-Springfield-IL")).has_value(), !utilities.isEmpty());
        // The repeated lookup shows the cache from outside: one request in total when names were
        // found, two when the first answer gave none or failed.
        lookup(o("Springfield"), o("IL"), QStringLiteral("62704"));
        QCOMPARE(m_chat->askedLocations().size(), utilities.isEmpty() ? 2 : 1);
    }

    void cacheServesTheSameLocationWithoutARequest()
    {
        m_chat->setContent(QStringLiteral("62704, Springfield, IL"), QStringLiteral("[\"Ameren Illinois\"]"));
        lookup(o("Springfield"), o("IL"), QStringLiteral("62704"));
        // Another extension of the same zip leads to the same key, "62704-Springfield-IL", so the
        // stored names are used.
        const UtilityLookupResult again = lookup(o("Springfield"), o("IL"), QStringLiteral("62704-9999"));
        QCOMPARE(namesOf(again), QStringList{QStringLiteral("Ameren Illinois")});
        QCOMPARE(m_chat->askedLocations().size(), 1);
        // Another city is another location.
        lookup(o("Chatham"), o("IL"), QStringLiteral("62704"));
        QCOMPARE(m_chat->askedLocations().size(), 2);
    }

    void shortZipAsksNothing()
    {
        // Trimmed, the zip has only four digits. That gives an empty success without a request,
        // not an error.
        const UtilityLookupResult result = lookup(o("Springfield"), o("IL"), QStringLiteral(" 6270 "));
        QCOMPARE(namesOf(result), QStringList());
        QVERIFY(result.ok());
        QVERIFY(m_chat->requests().isEmpty());
    }

    void slowAnswerTimesOut()
    {
        // Replaces the lookup from init by one with a 150 ms time-out. The 1500 ms bound below
        // stays under the 2000 ms of init, so the old time-out could not pass.
        makeLookup(150);
        m_chat->scriptAnswer(
            QStringLiteral("62704"), {200, ChatStandIn::answerBody(QStringLiteral("[\"A\"]")), 0, true});
        QElapsedTimer timer;
        timer.start();
        const UtilityLookupResult result = lookup(o(nullptr), o(nullptr), QStringLiteral("62704"));
        QVERIFY(!result.ok());
        QVERIFY(timer.elapsed() < 1500);
    }

    // An answer far beyond any list of names is cut off, not held in memory whole.
    void hugeAnswerFails()
    {
        // Starts from a valid answer and adds a 5 MiB member, so nothing but the size can be the
        // reason for the failure.
        QJsonObject body
            = QJsonDocument::fromJson(ChatStandIn::answerBody(QStringLiteral("[\"A\"]"))).object();
        body.insert(QStringLiteral("pad"), QString(5 * 1024 * 1024, QLatin1Char('x')));
        m_chat->scriptAnswer(
            QStringLiteral("62704"), {200, QJsonDocument(body).toJson(QJsonDocument::Compact)});
        const UtilityLookupResult result = lookup(o(nullptr), o(nullptr), QStringLiteral("62704"));
        QVERIFY(!result.ok());
    }

    void droppedConnectionFails()
    {
        m_chat->scriptAnswer(QStringLiteral("62704"), {200, {}, 0, false, true});
        QVERIFY(!lookup(o(nullptr), o(nullptr), QStringLiteral("62704")).ok());
    }

    // The bearer key belongs to the configured service: a redirect elsewhere is not followed with it.
    void redirectIsNotFollowedWithTheKey()
    {
        LoopbackHttpServer elsewhere;
        QVERIFY(elsewhere.start());
        // The other server would give a valid list, so a followed redirect would turn the result
        // into a success and be noticed by the last check.
        elsewhere.setHandler([](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Answer{200, ChatStandIn::answerBody(QStringLiteral("[\"A\"]"))};
        });
        m_chat->scriptAnswer(QStringLiteral("62704"),
            {307, {}, 0, false, false,
                (elsewhere.baseUrl() + QStringLiteral("/v1/chat/completions")).toUtf8()});
        const UtilityLookupResult result = lookup(o(nullptr), o(nullptr), QStringLiteral("62704"));
        for (const LoopbackHttpServer::Request& request : elsewhere.requests())
            QVERIFY(!request.header("authorization").contains(ChatStandIn::key));
        QVERIFY(!result.ok());
    }

    void keyIsNeverLogged()
    {
        g_logLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        // Switches on all levels of the vorda categories, since lines that are filtered out would
        // never reach the handler and could not be checked.
        QLoggingCategory::setFilterRules(QStringLiteral("vorda.*=true"));
        m_chat->setContent(QStringLiteral("62704"), QStringLiteral("[\"A\"]"));
        lookup(o(nullptr), o(nullptr), QStringLiteral("62704"));
        // A refused key takes the error path, which logs other lines than the successful lookup
        // before it.
        m_chat->scriptAnswer(QStringLiteral("62701"), {401, "{\"error\":\"bad key\"}"});
        lookup(o(nullptr), o(nullptr), QStringLiteral("62701"));
        // The old handler goes back before any check, because a failing QVERIFY returns at once
        // and would leave the capturing one installed.
        qInstallMessageHandler(previous);
        // Guards the loop below, which would pass without checking anything if no lines had been
        // captured.
        QVERIFY(g_logLines.size() > 5);
        for (const QString& line : std::as_const(g_logLines))
            QVERIFY2(!line.contains(QLatin1String(ChatStandIn::key)), qPrintable(line));
        QVERIFY(g_logLines.contains(QStringLiteral("[Utility] Non-200 status, returning error")));
    }
};

QTEST_GUILESS_MAIN(TestUtilityLookup)
#include "tst_utilitylookup.moc"
