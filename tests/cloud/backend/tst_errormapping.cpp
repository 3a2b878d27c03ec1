#include <QtTest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/StorageClient.h"
#include "cloud/backend/TableQuery.h"
#include "core/services/SyncError.h"

Q_DECLARE_METATYPE(Error::Kind)

// The failure vocabulary at its edges: what each service's answer becomes as an Error, the text a person
// reads of it, and the entry the list of sync failures shows for it.
class TestErrorMapping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answerBecomesErrorAndText_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("networkText");
        QTest::addColumn<Error::Kind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("rowLevelSecurity");
        QTest::addColumn<QString>("text");

        using K = Error::Kind;
        QTest::newRow("refused connection")
            << "rest" << 0 << QByteArray() << "Connection refused" << K::Network << ""
            << "Connection refused"
            << "" << false << "Connection refused";
        QTest::newRow("no answer, no word") << "storage" << 0 << QByteArray("{}") << "" << K::Network << ""
                                            << "No answer from the backend"
                                            << "" << false << "No answer from the backend";
        QTest::newRow("row-level security")
            << "rest" << 403
            << QByteArray(R"({"code":"42501","message":"new row violates row-level security policy",)"
                          R"("details":null,"hint":null})")
            << "" << K::Rest << "42501"
            << "new row violates row-level security policy"
            << "" << true << "new row violates row-level security policy (42501)";
        QTest::newRow("refusal in words only")
            << "rest" << 401 << QByteArray(R"({"message":"violates row-level security"})") << "" << K::Rest
            << ""
            << "violates row-level security"
            << "" << true << "violates row-level security (HTTP 401)";
        QTest::newRow("numeric code, details")
            << "rest" << 409
            << QByteArray(
                   R"({"code":23505,"message":"duplicate key","details":"Key (id)=(p1) already exists."})")
            << "" << K::Rest << "23505"
            << "duplicate key"
            << "Key (id)=(p1) already exists." << false
            << "duplicate key (23505): Key (id)=(p1) already exists.";
        // A proxy's page instead of the service's body: the status is all there is, said once.
        QTest::newRow("gateway page")
            << "rest" << 502 << QByteArray("<html><h1>502 Bad Gateway</h1></html>") << "" << K::Rest << ""
            << "HTTP 502"
            << "" << false << "HTTP 502";
        QTest::newRow("auth, error_code and msg")
            << "auth" << 400
            << QByteArray(R"({"error_code":"invalid_credentials","msg":"Invalid login credentials"})") << ""
            << K::Auth << "invalid_credentials"
            << "Invalid login credentials"
            << "" << false << "Invalid login credentials (invalid_credentials)";
        QTest::newRow("auth, OAuth words")
            << "auth" << 400
            << QByteArray(R"({"error":"invalid_grant","error_description":"Token not found"})") << ""
            << K::Auth << "invalid_grant"
            << "Token not found"
            << "" << false << "Token not found (invalid_grant)";
        QTest::newRow("storage, status in the body")
            << "storage" << 400
            << QByteArray(
                   R"({"statusCode":"409","error":"Duplicate","message":"The resource already exists"})")
            << "" << K::Storage << "Duplicate"
            << "The resource already exists"
            << "409" << false << "The resource already exists (Duplicate): 409";
        QTest::newRow("storage, empty body") << "storage" << 500 << QByteArray() << "" << K::Storage << ""
                                             << "HTTP 500"
                                             << "" << false << "HTTP 500";
    }

    void answerBecomesErrorAndText()
    {
        QFETCH(QString, service);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, networkText);
        QFETCH(Error::Kind, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QFETCH(bool, rowLevelSecurity);
        QFETCH(QString, text);

        const Error error = service == QLatin1String("auth") ? authErrorFromAnswer(status, body, networkText)
            : service == QLatin1String("storage") ? storageErrorFromAnswer(status, body, networkText)
                                                  : restErrorFromAnswer(status, body, networkText);
        QCOMPARE(error.kind, kind);
        QCOMPARE(error.httpStatus, status);
        QCOMPARE(error.code, code);
        QCOMPARE(error.message, message);
        QCOMPARE(error.detail, detail);
        QCOMPARE(isRowLevelSecurityError(error), rowLevelSecurity);
        QCOMPARE(error.toString(), text);

        // The list of sync failures says what failed and shows the cause's text as its detail; the cause's
        // code and kind stay with it.
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        const SyncError listed = SyncError::of(QStringLiteral("Failed to sync upsert"), error,
            QStringLiteral("poles"), QStringLiteral("p-1"), at);
        QCOMPARE(listed.message, QStringLiteral("Failed to sync upsert"));
        QCOMPARE(listed.detail, text);
        QCOMPARE(listed.code, code);
        QCOMPARE(listed.kind, kind);
        QCOMPARE(listed.tableName, std::optional<QString>(QStringLiteral("poles")));
        QCOMPARE(listed.recordId, std::optional<QString>(QStringLiteral("p-1")));
        QCOMPARE(listed.timestamp, at);
    }

    // A failure of this device reaches the list as its own words: no code, no status, nothing added.
    void localFailureIsListedAsItsWords()
    {
        const std::runtime_error thrown("disk I/O error");
        const Error error = Error::fromException(thrown);
        QCOMPARE(error.kind, Error::Kind::Local);
        QCOMPARE(error.toString(), QStringLiteral("disk I/O error"));
        const SyncError listed = SyncError::of(QStringLiteral("Sync failed"), error);
        QCOMPARE(listed.detail, QStringLiteral("disk I/O error"));
        QVERIFY(!listed.tableName && !listed.recordId);
    }
};

QTEST_GUILESS_MAIN(TestErrorMapping)
#include "tst_errormapping.moc"
