#include <QCoroTask>
#include <QTest>

#include "support/FakeAuditCloudClient.h"

namespace {

CloudError tableError(const QString& code, const QString& message)
{
    return CloudError{403, code, message, {}, true};
}

} // namespace

Q_DECLARE_METATYPE(CloudError)

// The row-level-security retry rule shared by every cloud write of the repositories.
class TestAuditCloudClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void retryRule_data()
    {
        QTest::addColumn<QList<CloudError>>("failures");
        QTest::addColumn<bool>("session");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("sessionChecks");
        QTest::addColumn<bool>("ok");
        const CloudError rlsCode = tableError(QStringLiteral("42501"), QStringLiteral("permission denied"));
        const CloudError rlsText = tableError(
            QStringLiteral("P0001"), QStringLiteral("new row violates row-level security policy"));
        const CloudError other = tableError(QStringLiteral("23505"), QStringLiteral("duplicate key"));
        CloudError offline{0, {}, QStringLiteral("row-level security"), {}, false};

        QTest::newRow("success") << QList<CloudError>{} << true << 1 << 0 << true;
        QTest::newRow("42501 then success") << QList<CloudError>{rlsCode} << true << 2 << 1 << true;
        QTest::newRow("message names it") << QList<CloudError>{rlsText} << true << 2 << 1 << true;
        QTest::newRow("second refusal is final")
            << QList<CloudError>{rlsCode, rlsCode} << true << 2 << 1 << false;
        QTest::newRow("no session, no retry") << QList<CloudError>{rlsCode} << false << 1 << 1 << false;
        QTest::newRow("other code not retried") << QList<CloudError>{other} << true << 1 << 0 << false;
        QTest::newRow("not a table error") << QList<CloudError>{offline} << true << 1 << 0 << false;
    }

    void retryRule()
    {
        QFETCH(QList<CloudError>, failures);
        QFETCH(bool, session);
        QFETCH(int, attempts);
        QFETCH(int, sessionChecks);
        QFETCH(bool, ok);
        FakeAuditCloudClient cloud;
        cloud.failures.assign(failures.begin(), failures.end());
        cloud.sessionAvailable = session;
        const QString table = QStringLiteral("s_poles");
        const CloudReply reply = QCoro::waitFor(cloud.runWithRlsRetry([&]() {
            return cloud.upsert(table, QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")}}, "id");
        }));
        QCOMPARE(reply.ok(), ok);
        QCOMPARE(cloud.calls.size(), attempts);
        QCOMPARE(cloud.ensureSessionCalls, sessionChecks);
        QCOMPARE(cloud.tables.value(table).size(), ok ? 1 : 0);
        if (!ok)
            QCOMPARE(reply.error->code, failures.value(attempts - 1).code);
    }
};

QTEST_GUILESS_MAIN(TestAuditCloudClient)
#include "tst_auditcloudclient.moc"
