/*
 * Checks how the settings of the two outside services are built from a JSON object and then
 * overridden from the process environment. The table test feeds rows through fromJson on top of
 * default settings and compares what isUsable says for each service. The override test passes the
 * result of fromJson on to fromEnvironment as its base. Environment variables outlive a test
 * function, so cleanup clears them after each one.
 */
#include <QJsonObject>
#include <QTest>

#include "cloud/lookup/OutsideServiceSettings.h"

// Where the address and utility services live belongs to the deployment: nothing is reached that it
// does not name, address and key both.
class TestOutsideServiceSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, even a failed one, so a
    // variable put by one test cannot change the next. A variable newly used in a test must be
    // added to this list.
    void cleanup()
    {
        for (const char* name : {"VORDA_PLACES_BASE_URL", "VORDA_PLACES_API_KEY", "VORDA_CHAT_BASE_URL",
                 "VORDA_CHAT_API_KEY", "VORDA_CHAT_TIMEOUT_MS"}) {
            qunsetenv(name);
        }
    }

    void servicesAreUsableOnlyWhereBothAreNamed_data()
    {
        QTest::addColumn<QJsonObject>("file");
        QTest::addColumn<bool>("places");
        QTest::addColumn<bool>("chat");
        QTest::newRow("nothing configured") << QJsonObject{} << false << false;
        QTest::newRow("keys without addresses")
            << QJsonObject{{"placesApiKey", "p-key"}, {"chatApiKey", "c-key"}} << false << false;
        QTest::newRow("addresses without keys") << QJsonObject{{"placesBaseUrl", "https://places.example"},
            {"chatBaseUrl", "https://chat.example"}}
                                                << false << false;
        QTest::newRow("places only") << QJsonObject{{"placesBaseUrl", "https://places.example"},
            {"placesApiKey", "p-key"}}
                                     << true << false;
        QTest::newRow("both") << QJsonObject{{"placesBaseUrl", "https://places.example"},
            {"placesApiKey", "p-key"}, {"chatBaseUrl", "https://chat.example"}, {"chatApiKey", "c-key"}}
                              << true << true;
    }

    void servicesAreUsableOnlyWhereBothAreNamed()
    {
        QFETCH(QJsonObject, file);
        QFETCH(bool, places);
        QFETCH(bool, chat);
        const OutsideServiceSettings settings
            = OutsideServiceSettings::fromJson(file, OutsideServiceSettings{});
        QCOMPARE(settings.places.isUsable(), places);
        QCOMPARE(settings.chatCompletions.isUsable(), chat);
    }

    void theEnvironmentOverridesTheFile()
    {
        const OutsideServiceSettings fromFile = OutsideServiceSettings::fromJson(
            QJsonObject{{"chatBaseUrl", "https://chat.example"}, {"chatApiKey", "file-key"}},
            OutsideServiceSettings{});
        // Three cases in one pass: a valid override, a value that does not parse, and a key for a
        // service that has no address.
        qputenv("VORDA_CHAT_API_KEY", "env-key");
        qputenv("VORDA_CHAT_TIMEOUT_MS", "not a number");
        qputenv("VORDA_PLACES_API_KEY", "p-key");
        const OutsideServiceSettings settings = OutsideServiceSettings::fromEnvironment(fromFile);
        // The environment names no chat address here, so the one from the file has to survive.
        QCOMPARE(settings.chatCompletions.baseUrl, QUrl(QStringLiteral("https://chat.example")));
        QCOMPARE(settings.chatCompletions.apiKey, QStringLiteral("env-key"));
        // A time-out that is not a number keeps the one before it.
        QCOMPARE(settings.chatCompletions.timeoutMs, 20000);
        // The key came from the environment, but neither source gave an address, and a key alone
        // is not enough.
        QVERIFY(!settings.places.isUsable());
    }
};

QTEST_GUILESS_MAIN(TestOutsideServiceSettings)
#include "tst_outsideservicesettings.moc"
