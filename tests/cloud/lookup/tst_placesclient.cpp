#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QtTest>

#include "cloud/lookup/PlacesClient.h"
#include "support/places/PlacesStandIn.h"

// Makes the answer type known to Qt's meta-type system, which addColumn and QFETCH rely on in the
// time-out table below.
Q_DECLARE_METATYPE(LoopbackHttpServer::Answer)

class TestPlacesClient : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    std::unique_ptr<PlacesStandIn> m_places;
    std::unique_ptr<PlacesClient> m_client;

private Q_SLOTS:
    void init()
    {
        m_places = std::make_unique<PlacesStandIn>();
        QVERIFY(m_places->start());
        m_client = std::make_unique<PlacesClient>(
            &m_network, OutsideServiceEndpoint{QUrl(m_places->baseUrl()), PlacesStandIn::key, 2000});
    }

    void cleanup()
    {
        QCOMPARE(m_places->violations(), QStringList());
        m_client.reset();
        m_places.reset();
    }

    void autocompleteSendsTheTextAndReadsSuggestions()
    {
        m_places->setSuggestions(
            {{QStringLiteral("12 Oak Street, Springfield, IL 62704, USA"), QStringLiteral("p1")},
                {QStringLiteral("12 Oak Avenue, Peoria, IL, USA"), QStringLiteral("p2")}});
        const auto suggestions = QCoro::waitFor(m_client->autocomplete(QStringLiteral("12 Oak")));
        QVERIFY(suggestions.has_value());
        QCOMPARE(suggestions->size(), 2);
        QCOMPARE(suggestions->at(0).description, QStringLiteral("12 Oak Street, Springfield, IL 62704, USA"));
        QCOMPARE(suggestions->at(1).placeId, std::optional<QString>(QStringLiteral("p2")));
        const auto requests = m_places->autocompleteRequests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject expected{{QStringLiteral("input"), QStringLiteral("12 Oak")}};
        // Both sides are compared as parsed objects, so the order of members and the spacing do
        // not matter, but an extra member would fail.
        QCOMPARE(QJsonDocument::fromJson(requests.first().body).object(), expected);
    }

    // A description is listed, then written into the address and name fields and stored with the audit.
    void suggestionControlCharactersBecomeBlanks()
    {
        // Covers a line feed, a tab, a null character and a trailing line break. The null is added
        // as a QChar because it would be awkward to see inside the literal. It turns into a blank,
        // which gives "Springfield , IL" with a blank before the comma, while the line break at
        // the end leaves nothing behind.
        m_places->setSuggestions(
            {{QStringLiteral("12 Oak\nStreet,\tSpringfield") + QChar(0) + QStringLiteral(", IL 62704\r\n"),
                QStringLiteral("p1")}});
        const auto suggestions = QCoro::waitFor(m_client->autocomplete(QStringLiteral("12 Oak")));
        QVERIFY(suggestions.has_value());
        QCOMPARE(suggestions->size(), 1);
        QCOMPARE(suggestions->at(0).description, QStringLiteral("12 Oak Street, Springfield , IL 62704"));
    }

    void autocompleteWithoutSuggestionsIsAnEmptyList()
    {
        const auto suggestions = QCoro::waitFor(m_client->autocomplete(QStringLiteral("zz")));
        QVERIFY(suggestions.has_value());
        QVERIFY(suggestions->isEmpty());
    }

    void autocompleteFailureIsNone()
    {
        m_places->server().setHandler([](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Answer{503, "busy"};
        });
        QVERIFY(!QCoro::waitFor(m_client->autocomplete(QStringLiteral("12 Oak"))).has_value());
    }

    // The id holds characters that mean something in a URL. Left as they are, the slash would
    // start another path segment, the question mark a query and the hash a fragment, so the server
    // would see a different id. Encoded, "ab/c d?e&f#g" arrives as "ab%2Fc%20d%3Fe%26f%23g".
    void placeIdIsOnePercentEncodedSegment()
    {
        const QString id = QStringLiteral("ab/c d?e&f#g");
        m_places->setPlace(id, QJsonObject{{QStringLiteral("formattedAddress"), QStringLiteral("X 62704")}});
        const auto answer = QCoro::waitFor(m_client->placeDetails(id));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->value(QLatin1String("formattedAddress")).toString(), QStringLiteral("X 62704"));
        const auto requests = m_places->detailsRequests();
        QCOMPARE(requests.size(), 1);
        // The raw path is compared because a decoded one would look the same whether or not the
        // slash had been encoded.
        QCOMPARE(requests.first().rawPath, QByteArray("/v1/places/ab%2Fc%20d%3Fe%26f%23g"));
    }

    void detailsFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("dropSocket");
        QTest::newRow("not found") << 404 << QByteArray("{}") << false;
        QTest::newRow("server error") << 500 << QByteArray("{}") << false;
        QTest::newRow("malformed body") << 200 << QByteArray("{\"addressComponents\": [") << false;
        // This body is valid JSON, so it is the check for an object that has to reject it, not the
        // parser.
        QTest::newRow("a list, not an object") << 200 << QByteArray("[]") << false;
        QTest::newRow("connection dropped") << 200 << QByteArray() << true;
    }
    void detailsFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, dropSocket);
        // The last value makes the server drop the connection; the other rows get an ordinary
        // answer with their status and body.
        m_places->scriptDetails(QStringLiteral("p1"), {status, body, 0, false, dropSocket});
        QVERIFY(!QCoro::waitFor(m_client->placeDetails(QStringLiteral("p1"))).has_value());
    }

    // The key belongs to the configured service: a redirect elsewhere is not followed with it.
    void redirectIsNotFollowedWithTheKey()
    {
        LoopbackHttpServer elsewhere;
        QVERIFY(elsewhere.start());
        // The second server would answer with valid details. A client that followed the redirect
        // would therefore return a value and fail the last check, even if it had left the key out.
        elsewhere.setHandler([](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Answer{200, QByteArray("{\"formattedAddress\":\"X 62704\"}")};
        });
        m_places->scriptDetails(QStringLiteral("p1"),
            {307, {}, 0, false, false, (elsewhere.baseUrl() + QStringLiteral("/v1/places/p1")).toUtf8()});
        const auto details = QCoro::waitFor(m_client->placeDetails(QStringLiteral("p1")));
        for (const LoopbackHttpServer::Request& request : elsewhere.requests())
            QVERIFY(!request.header("x-goog-api-key").contains(PlacesStandIn::key));
        QVERIFY(!details.has_value());
    }

    // An answer far beyond any place's details is cut off, not held in memory whole.
    void hugeAnswerIsNone()
    {
        // The 5 MiB of padding sit inside well-formed JSON with status 200, so only the size of
        // the answer can make the call fail.
        const QByteArray padding(5 * 1024 * 1024, 'x');
        m_places->scriptDetails(
            QStringLiteral("p1"), {200, "{\"formattedAddress\":\"X 62704\",\"pad\":\"" + padding + "\"}"});
        QVERIFY(!QCoro::waitFor(m_client->placeDetails(QStringLiteral("p1"))).has_value());
    }

    // The configured time-out ends the whole call: an answer that never comes, or one that comes a
    // byte at a time and so never falls silent.
    void detailsTimeOutFromSettings_data()
    {
        QTest::addColumn<LoopbackHttpServer::Answer>("answer");
        QTest::newRow("no answer") << LoopbackHttpServer::Answer{200, "{}", 0, true, false};
        // Bytes keep arriving here, so a timer that restarts with each received byte would not
        // fire. Only a limit on the whole call ends it.
        QTest::newRow("trickled answer") << LoopbackHttpServer::Answer{
            200, "{\"formattedAddress\":\"Springfield, IL 62701, USA\"}", 0, false, false, {}, 60};
    }
    void detailsTimeOutFromSettings()
    {
        QFETCH(LoopbackHttpServer::Answer, answer);
        // Replaces the client from init, whose time-out is 2000 ms, by one with 100 ms.
        m_client = std::make_unique<PlacesClient>(
            &m_network, OutsideServiceEndpoint{QUrl(m_places->baseUrl()), PlacesStandIn::key, 100});
        m_places->scriptDetails(QStringLiteral("slow"), answer);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!QCoro::waitFor(m_client->placeDetails(QStringLiteral("slow"))).has_value());
        // The bound lies well above 100 ms to allow for a slow machine, yet below the 2000 ms of
        // init, so a client still using that time-out could not pass.
        QVERIFY(timer.elapsed() < 1500);
    }

    void coordinatesRequest()
    {
        QVERIFY(QCoro::waitFor(m_client->placeHasLocation(QStringLiteral("p1"))));
        m_places->setHasLocation(false);
        QVERIFY(!QCoro::waitFor(m_client->placeHasLocation(QStringLiteral("p1"))));
        const auto& requests = m_places->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.first().rawQuery, QByteArray("fields=*"));
        QCOMPARE(requests.first().header("x-goog-api-key"), QByteArray(PlacesStandIn::key));
    }

    void noKeyNoRequest()
    {
        // The address is real and the server is running, so the empty request list shows that the
        // missing key alone stops the call.
        PlacesClient unconfigured(&m_network, OutsideServiceEndpoint{QUrl(m_places->baseUrl()), {}, 0});
        QVERIFY(!QCoro::waitFor(unconfigured.autocomplete(QStringLiteral("12 Oak"))).has_value());
        QVERIFY(m_places->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlacesClient)
#include "tst_placesclient.moc"
