/*
 * Follows one remembered audit from struct to JSON text, into an INI file and back. The text tests
 * call toJsonText and fromJsonText directly, while the store tests put a LastOpenedAuditStore over
 * a file in a temporary folder and look at that file through separate QSettings objects. No data
 * passes from one test to the next, so their order does not matter.
 */
#include <QCoroTask>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "core/records/LastOpenedAudit.h"
#include "core/services/LastOpenedAuditStore.h"

// The stored form of the continue card's audit: written with its keys in a fixed order, and read
// leniently so that a bad value means "nothing remembered" rather than an error.
class TestLastOpenedAudit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesKeysInOrder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isCloud");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("own audit") << "a-1"
                                   << "Plant 4" << false
                                   << QByteArray("{\"id\":\"a-1\",\"name\":\"Plant 4\",\"isCloud\":false}");
        QTest::newRow("team audit") << "b-2"
                                    << "Depot" << true
                                    << QByteArray("{\"id\":\"b-2\",\"name\":\"Depot\",\"isCloud\":true}");
        QTest::newRow("quotes and unicode escaped")
            << "c\"3"
            << "Café \"North\"\n"
            << false
            << QByteArray("{\"id\":\"c\\\"3\",\"name\":\"Café \\\"North\\\"\\n\",\"isCloud\":false}");
    }
    void writesKeysInOrder()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(bool, isCloud);
        QFETCH(QByteArray, text);
        const LastOpenedAudit audit{id, name, isCloud};
        // Bytes are compared, so another key order or added spaces fail here even though the JSON
        // would mean the same.
        QCOMPARE(audit.toJsonText(), text);
        QCOMPARE(LastOpenedAudit::fromJsonText(text), std::optional(audit));
    }

    void readsBadValuesAsNone_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("Plant 4");
        QTest::newRow("array") << QByteArray("[\"a\",\"b\",true]");
        QTest::newRow("missing name") << QByteArray("{\"id\":\"a\",\"isCloud\":true}");
        QTest::newRow("missing isCloud") << QByteArray("{\"id\":\"a\",\"name\":\"n\"}");
        // A number is not turned into text: the id 7 makes the whole value unreadable.
        QTest::newRow("id not text") << QByteArray("{\"id\":7,\"name\":\"n\",\"isCloud\":true}");
        QTest::newRow("isCloud as text") << QByteArray("{\"id\":\"a\",\"name\":\"n\",\"isCloud\":\"true\"}");
        QTest::newRow("truncated") << QByteArray("{\"id\":\"a\",\"name\":\"n\",\"isCl");
    }
    void readsBadValuesAsNone()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!LastOpenedAudit::fromJsonText(text).has_value());
    }

    void storeKeepsOneValueUnderItsKey()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.ini");
        // Opens the same file anew at each call. QSettings objects on one file in one process see
        // each other's changes at once, so the checks need no sync.
        auto prefs = [&] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
        LastOpenedAuditStore store(prefs());
        QVERIFY(!store.read().has_value());

        store.save({"a-1", "Plant 4", true});
        store.save({"b-2", "Depot", false});
        QCOMPARE(prefs()->value("last_opened_audit").toString(),
            QString("{\"id\":\"b-2\",\"name\":\"Depot\",\"isCloud\":false}"));
        // A new run reads what the last one saved, and starts with the card not put away.
        LastOpenedAuditStore nextRun(prefs());
        QCOMPARE(nextRun.read(), std::optional(LastOpenedAudit{"b-2", "Depot", false}));
        QVERIFY(!nextRun.continueCardDismissed());

        // Clearing removes the key itself instead of leaving an empty text behind.
        nextRun.clear();
        QVERIFY(!prefs()->contains("last_opened_audit"));
        QVERIFY(!nextRun.read().has_value());
    }

    void undecodableValueReadsAsNoneAndStays()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.ini");
        // The temporary is destroyed at the end of this statement, which writes the value out
        // before the store opens the file.
        QSettings(file, QSettings::IniFormat).setValue("last_opened_audit", "Plant 4");
        LastOpenedAuditStore store(std::make_unique<QSettings>(file, QSettings::IniFormat));
        QVERIFY(!store.read().has_value());
        // Reading must not remove or rewrite what it could not decode.
        QCOMPARE(
            QSettings(file, QSettings::IniFormat).value("last_opened_audit").toString(), QString("Plant 4"));
    }

    void readsKeysInAnyOrder()
    {
        const auto audit
            = LastOpenedAudit::fromJsonText("{\"isCloud\":true,\"name\":\"n\",\"id\":\"a\",\"extra\":1}");
        QCOMPARE(audit, std::optional(LastOpenedAudit{"a", "n", true}));
    }
};

QTEST_GUILESS_MAIN(TestLastOpenedAudit)
#include "tst_lastopenedaudit.moc"
