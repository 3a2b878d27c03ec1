/*
 * Checks runWithRlsRetry against a fake cloud that plays back a list of errors. Each data row
 * gives the failures and whether a session can be had; the test then runs one upsert through the
 * rule and counts the attempts, the session checks and the rows that reached the table. The values
 * of a row must follow the order of the columns.
 */
#include <QCoroTask>
#include <QTest>

#include "support/FakeAuditCloudClient.h"

namespace {

Error tableError(const QString& code, const QString& message)
{
    return Error{code, message, {}, Error::Kind::Rest, 403};
}

} // namespace

Q_DECLARE_METATYPE(Error)

// The row-level-security retry rule shared by every cloud write of the repositories.
class TestAuditCloudClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void retryRule_data()
    {
        QTest::addColumn<QList<Error>>("failures");
        QTest::addColumn<bool>("session");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("sessionChecks");
        QTest::addColumn<bool>("ok");
        const Error rlsCode = tableError(QStringLiteral("42501"), QStringLiteral("permission denied"));
        // The code is not 42501, so this error qualifies for a retry by its message alone.
        const Error rlsText = tableError(
            QStringLiteral("P0001"), QStringLiteral("new row violates row-level security policy"));
        const Error other = tableError(QStringLiteral("23505"), QStringLiteral("duplicate key"));
        // Has the telling text but is a network error, so matching the message without the kind
        // would wrongly retry it.
        Error offline{{}, QStringLiteral("row-level security"), {}, Error::Kind::Network};

        QTest::newRow("success") << QList<Error>{} << true << 1 << 0 << true;
        QTest::newRow("42501 then success") << QList<Error>{rlsCode} << true << 2 << 1 << true;
        QTest::newRow("message names it") << QList<Error>{rlsText} << true << 2 << 1 << true;
        QTest::newRow("second refusal is final") << QList<Error>{rlsCode, rlsCode} << true << 2 << 1 << false;
        // The one session check finds none, so the first refusal is returned without a second
        // attempt.
        QTest::newRow("no session, no retry") << QList<Error>{rlsCode} << false << 1 << 1 << false;
        QTest::newRow("other code not retried") << QList<Error>{other} << true << 1 << 0 << false;
        QTest::newRow("not a table error") << QList<Error>{offline} << true << 1 << 0 << false;
    }

    void retryRule()
    {
        QFETCH(QList<Error>, failures);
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
        // The caller gets the error of the last attempt: after two refusals attempts is 2, so
        // index 1.
        if (!ok)
            QCOMPARE(reply.error().code, failures.value(attempts - 1).code);
    }
};

QTEST_GUILESS_MAIN(TestAuditCloudClient)
#include "tst_auditcloudclient.moc"
