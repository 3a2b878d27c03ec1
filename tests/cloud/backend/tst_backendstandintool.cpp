/*
 * Runs the backend_standin executable as a child process and drives it over the addresses it
 * prints on standard output. One process, started in initTestCase, serves the login rows, which go
 * through the shared BackendClient and therefore need that setup to have run first. The restart
 * test starts two further processes in turn and talks to them through a client of its own, so
 * neither its data nor its session mixes with that of the login rows.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "cloud/auth/PortalAuthService.h"
#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/backend/TableQuery.h"
#include "support/services/MemorySecureStore.h"

Q_DECLARE_METATYPE(AuthErrorType)

// The stand-in started by hand as the README says: the application's own login reaches its portal and
// comes back with a session of its backend, for the company and user the command line gave.
class TestBackendStandInTool : public QObject
{
    Q_OBJECT

    QProcess m_tool;
    QUrl m_backend;
    QUrl m_portal;

    // Output may arrive in pieces, so the loop waits until a whole line is buffered, with 10
    // seconds for all waits together. On a timeout the text may be empty, which gives an invalid
    // URL that the checks in initTestCase reject.
    QString readLine()
    {
        QDeadlineTimer deadline(10000);
        while (!m_tool.canReadLine() && !deadline.hasExpired())
            m_tool.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        return QString::fromUtf8(m_tool.readLine()).trimmed();
    }

    // The address the started tool prints first; invalid when it did not start.
    QUrl startTool(QProcess& tool, const QStringList& arguments)
    {
        tool.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/backend_standin"));
        tool.setArguments(arguments);
        // Only standard error is passed through to the test's own output; standard output stays
        // readable here, so diagnostics cannot be taken for an address.
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start();
        if (!tool.waitForStarted())
            return {};
        QDeadlineTimer deadline(10000);
        while (!tool.canReadLine() && !deadline.hasExpired())
            tool.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        return QUrl(QString::fromUtf8(tool.readLine()).trimmed());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Moves the standard paths to test locations, away from the user's real application data.
        QStandardPaths::setTestModeEnabled(true);
        m_tool.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/backend_standin"));
        // Port 0 leaves the choice of a free port open, which is why the real ones are read back
        // from the output. Each --user belongs to the --company before it: Ann to acme, Bob to
        // beta. Beta has no display name and Bob no role or full name, so his row expects
        // "Company", an empty name and no admin right.
        m_tool.setArguments({"--port", "0", "--portal-port", "0", "--company", "acme:ACME:Acme Lighting",
            "--user", "ann@acme.test:secret:admin:Ann Example", "--company", "beta:BETA", "--user",
            "bob@beta.test:pw"});
        m_tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_tool.start();
        QVERIFY(m_tool.waitForStarted());
        // The order of these two reads matters: the backend address is printed first, the portal
        // address second.
        m_backend = QUrl(readLine());
        m_portal = QUrl(readLine());
        QVERIFY(m_backend.isValid() && m_backend.port() > 0);
        QVERIFY(m_portal.isValid() && m_portal.port() > 0 && m_portal.port() != m_backend.port());
        QVERIFY(
            initBackendOnce(BackendConfig{m_backend.toString(), QStringLiteral("local-stand-in-anon-key")})
                .ok());
    }

    void cleanupTestCase()
    {
        m_tool.kill();
        m_tool.waitForFinished();
        BackendClient::resetForTests();
    }

    void signsInUsersOfTheirOwnCompany_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("companyName");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<bool>("admin");
        QTest::newRow("admin with a name") << "acme"
                                           << "ann@acme.test"
                                           << "secret" << true << "Acme Lighting"
                                           << "Ann Example" << true;
        QTest::newRow("member of the later company") << "BETA"
                                                     << "bob@beta.test"
                                                     << "pw" << true << "Company" << QString() << false;
        // Bob's password is right here, so the company code alone must cause the refusal.
        QTest::newRow("user under another company's code")
            << "ACME"
            << "bob@beta.test"
            << "pw" << false << QString() << QString() << false;
        QTest::newRow("wrong password") << "ACME"
                                        << "ann@acme.test"
                                        << "pw" << false << QString() << QString() << false;
    }

    void signsInUsersOfTheirOwnCompany()
    {
        QFETCH(QString, code);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, success);
        QFETCH(QString, companyName);
        QFETCH(QString, fullName);
        QFETCH(bool, admin);
        PortalAuthService::Options options;
        options.portalBaseUrl = m_portal;
        // A new store for each row keeps anything saved by an earlier login out of this one.
        PortalAuthService auth(options, std::make_shared<MemorySecureStore>());

        const AuthResult result = QCoro::waitFor(auth.login(code, email, password));
        QCOMPARE(result.success(), success);
        // Read from the shared client rather than from the result, to show that the login
        // installed its session there.
        const auto session = BackendClient::sharedClient()->auth().currentSession();
        if (!success) {
            QCOMPARE(result.errorType(), AuthErrorType::invalidCredentials);
            QVERIFY(!session);
            return;
        }
        QCOMPARE(result.user()->companyName, companyName);
        // Holds because both schemas are the lower-case form of their codes: "BETA" must give
        // "beta", and "acme" stays as it is.
        QCOMPARE(result.user()->databaseSchema, code.toLower());
        QCOMPARE(result.user()->fullName, fullName);
        QCOMPARE(result.user()->isCompanyAdmin, admin);
        QVERIFY(session);
        QCOMPARE(session->email, email);
        // The failing rows expect no session on the shared client, so a successful row must not
        // leave one behind.
        QCoro::waitFor(auth.signOut());
    }

    // Stopped and started again with --data and the same command line, the tool answers as before: the
    // session a device holds still refreshes, its rows are there, and the company and user are not doubled.
    void dataFileOutlivesARestart()
    {
        // Declared before the processes, so it is destroyed after them and the data file's
        // directory outlives both.
        QTemporaryDir dir;
        const QStringList arguments{"--port", "0", "--data", dir.filePath("backend.db"), "--company",
            "gamma:GAMMA", "--user", "gil@gamma.test:pw"};
        QProcess first;
        const QUrl url = startTool(first, arguments);
        QVERIFY(url.isValid());
        auto client
            = SupabaseClient::create(BackendConfig{url.toString(), QStringLiteral("local-stand-in-anon-key")})
                  .value();
        QVERIFY(QCoro::waitFor(
            client->auth().signInWithPassword(QStringLiteral("gil@gamma.test"), QStringLiteral("pw")))
                    .ok());
        QVERIFY(QCoro::waitFor(client->table(QStringLiteral("gamma_projects"))
                                   .upsert(QJsonObject{{"id", "p1"}, {"name", "Kept"}}))
                    .ok());
        const QString refreshToken = client->auth().currentSession()->refreshToken;
        // The tool gets no chance to save on exit, so the row and session must already be in the
        // data file. Waiting for the end keeps the two processes from overlapping on the port and
        // the file.
        first.kill();
        first.waitForFinished();

        QProcess second;
        QStringList again = arguments;
        // Index 1 is the value after --port. The client keeps the address it was created with, so
        // the second process must take the port the first one was given instead of 0.
        again[1] = QString::number(url.port());
        QCOMPARE(startTool(second, again), url);
        auto refreshed = QCoro::waitFor(client->auth().refreshSession(refreshToken));
        QVERIFY2(refreshed.ok(), qPrintable(refreshed.error().toString()));
        auto rows = QCoro::waitFor(client->table(QStringLiteral("gamma_projects")).select().fetch());
        QVERIFY2(rows.ok(), qPrintable(rows.error().toString()));
        QCOMPARE(rows.value().size(), 1);
        auto users = QCoro::waitFor(client->table(QStringLiteral("company_users")).select().fetch());
        QVERIFY(users.ok());
        // Both starts passed the same --user, so adding it again without a check would give two
        // rows here.
        QCOMPARE(users.value().size(), 1);
        second.kill();
        second.waitForFinished();
    }
};

// Supplies the QCoreApplication that applicationDirPath needs, without requiring a display.
QTEST_GUILESS_MAIN(TestBackendStandInTool)
#include "tst_backendstandintool.moc"
