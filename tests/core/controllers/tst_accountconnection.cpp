/*
 * Checks how a company connection is made, refused, rechecked and ended, by running
 * AccountConnection over a rig of substitutes. A test sets the rig's answers, runs a call to its
 * end and then compares the stored settings, table rows and recorded calls. The kind of a login's
 * outcome says whether it connected, failed, entered the demo company or stopped to ask because
 * local work is at stake; calling again with mayClear true gives the consent. The rig is rebuilt
 * for each test, so settings, queues and recorded calls start fresh.
 */
#include <QtTest>

#include "core/controllers/AccountConnection.h"
#include "core/database/Database.h"
#include "core/database/Statement.h"
#include "core/repositories/SyncQueue.h"
#include "core/settings/SettingsStore.h"
#include "model/TemplateData.h"
#include "support/accounts/AccountRig.h"

// QTest::addColumn and QFETCH handle values by metatype, and these three are column types in
// refusedLoginChangesNothing_data().
Q_DECLARE_METATYPE(AuthResult)
Q_DECLARE_METATYPE(AuthErrorType)
Q_DECLARE_METATYPE(Error::Kind)

// From a portal answer to a stored company connection and back, with the services it starts and stops.
class TestAccountConnection : public QObject
{
    Q_OBJECT

    std::unique_ptr<AccountRig> m_rig;

    AccountConnection& connection() { return m_rig->connection(); }
    // Some callers pass a table name followed by a WHERE clause, so the argument is a piece of
    // SQL, and values put into it must already be quoted.
    int count(const QString& table) { return m_rig->count(table); }

    // Blocks until the login coroutine has finished. With mayClear left at false, a login that
    // would discard work returns a question as its outcome and leaves the local rows alone.
    AccountConnection::LoginOutcome login(
        const QString& code, const QString& email, const QString& password, bool mayClear = false)
    {
        return QCoro::waitFor(connection().login(code, email, password, mayClear));
    }

private Q_SLOTS:
    void init() { m_rig = std::make_unique<AccountRig>(); }
    void cleanup() { m_rig.reset(); }

    void loginStoresTheConnectionAndStartsItsServices()
    {
        // With another device present the stored name gets the platform as a suffix, "Ann Example
        // - " and the platform name; unreadableAccessGivesFullAccess() does not set this and
        // expects plain "Ann Example".
        m_rig->devices->others = 1;
        const auto outcome = login("acme", "ann@acme.test", "pw");
        QCOMPARE(outcome.kind, AccountConnection::LoginOutcome::Kind::connected);
        const AppSettings s = m_rig->fx.settings.load();
        QVERIFY(s.isConnected);
        QCOMPARE(s.companyCode, "ACME");
        QCOMPARE(s.companySchema, "acme");
        QCOMPARE(s.companyUserId, "cu-1");
        QCOMPARE(s.accessType, AccessType::limited);
        QCOMPARE(s.allowedProjectIds, (QSet<QString>{"p-1", "p-2"}));
        QCOMPARE(s.userName, "Ann Example - " + DeviceSessionService::platformName());
        QCOMPARE(m_rig->company.schema(), "acme");
        QCOMPARE(m_rig->presence->accessSubscriptions, QStringList{"cu-1"});
        // Comparing the whole list also proves that the device was registered exactly once, with
        // the stored device id.
        QCOMPARE(m_rig->devices->calls, QStringList{"register cu-1 " + s.deviceId});
        QVERIFY(m_rig->validation->isStarted());
        // Polled, since the engine's run need not have happened yet when login() returns.
        QTRY_COMPARE(m_rig->engine->runs, 1);
    }

    // The outcome hands on the login's Error: a failure without words gets its type's text and keeps
    // where it arose and its status.
    void refusedLoginChangesNothing_data()
    {
        QTest::addColumn<AuthResult>("answer");
        QTest::addColumn<AuthErrorType>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Error::Kind>("kind");
        QTest::addColumn<int>("status");

        using T = AuthErrorType;
        // Neither kind nor status is passed here, so the row also pins their defaults, Auth and 0.
        QTest::newRow("refused without words")
            << AuthResult::failed(T::accountPendingConfirmation, {}) << T::accountPendingConfirmation
            << loginFailureText(T::accountPendingConfirmation) << Error::Kind::Auth << 0;
        QTest::newRow("refused in the portal's words")
            << AuthResult::failed(T::invalidCredentials, "Invalid password", Error::Kind::Auth, 401)
            << T::invalidCredentials << "Invalid password" << Error::Kind::Auth << 401;
        // Only the missing text is filled in: the Local kind and the 502 must come through
        // unchanged.
        QTest::newRow("answer unreadable, no words")
            << AuthResult::failed(T::unknown, {}, Error::Kind::Local, 502) << T::unknown
            << loginFailureText(T::unknown) << Error::Kind::Local << 502;
    }

    void refusedLoginChangesNothing()
    {
        QFETCH(AuthResult, answer);
        QFETCH(AuthErrorType, type);
        QFETCH(QString, message);
        QFETCH(Error::Kind, kind);
        QFETCH(int, status);

        m_rig->auth->answer = answer;
        const auto outcome = login("ACME", "ann@acme.test", "pw");
        QCOMPARE(outcome.kind, AccountConnection::LoginOutcome::Kind::failed);
        QVERIFY(!outcome.auth.success());
        QCOMPARE(outcome.auth.errorType(), type);
        QCOMPARE(outcome.auth.message(), message);
        QCOMPARE(outcome.auth.result().error().kind, kind);
        QCOMPARE(outcome.auth.result().error().httpStatus, status);
        QVERIFY(!m_rig->fx.settings.load().isConnected);
        QVERIFY(!m_rig->validation->isStarted());
        QVERIFY(m_rig->devices->calls.isEmpty());
    }

    void unreadableAccessGivesFullAccess()
    {
        // The pushed error makes a cloud call fail with 503. The sign-in answer comes from the
        // auth substitute, so the login itself still ends as connected.
        m_rig->fx.cloud->failures.push_back(Error{{}, "down", {}, Error::Kind::Rest, 503});
        QCOMPARE(login("ACME", "ann@acme.test", "pw").kind, AccountConnection::LoginOutcome::Kind::connected);
        const AppSettings s = m_rig->fx.settings.load();
        QCOMPARE(s.accessType, AccessType::full);
        QVERIFY(s.allowedProjectIds.isEmpty());
        QCOMPARE(s.userName, "Ann Example");
    }

    // The review login replaces the local audits with the demo company's, after asking when work has
    // not reached the cloud; nothing of it is registered, validated or synced.
    void reviewLoginSeedsTheDemoCompany()
    {
        m_rig->fx.seedAudit();
        // Without waiting entries the login would have nothing to ask about, and the unsyncedWork
        // check below would not test the question.
        QVERIFY(m_rig->fx.queue.pendingCount() > 0);
        const int pending = m_rig->fx.queue.pendingCount();
        // Code and address carry stray spaces and mixed case here, while other tests type them
        // plainly; both spellings must lead to the demo company.
        auto outcome = login(" review ", "Review@VORDA.test ", "Rev1ew pass");
        QCOMPARE(outcome.kind, AccountConnection::LoginOutcome::Kind::unsyncedWork);
        // Asking changes nothing: the audit is still there and no connection has been stored.
        QCOMPARE(count("projects"), 1);
        QVERIFY(!m_rig->fx.settings.load().isConnected);

        outcome = login(" review ", "Review@VORDA.test ", "Rev1ew pass", true);
        QCOMPARE(outcome.kind, AccountConnection::LoginOutcome::Kind::demo);
        // Five is the demo company's own count, as demoAuditsNeverReachARealCompany() shows on an
        // empty database. The audit seeded above was therefore replaced; had it been kept, there
        // would be six.
        QCOMPARE(count("projects"), 5);
        QCOMPARE(count("areas"), 16);
        QCOMPARE(count("fixtures"), 32);
        QCOMPARE(count("poles"), 7);
        QCOMPARE(count("fixture_templates"), 4);
        QCOMPARE(count("pole_templates"), 2);
        // The library and the add menu read a template's data as a whole row: a few loose fields
        // would leave every demo template unreadable.
        Statement fixtureData
            = m_rig->fx.database.database().prepare("SELECT fixtureData FROM fixture_templates");
        // A loop over no rows would check nothing; the counts of 4 and 2 above make sure both
        // loops have rows to read.
        while (fixtureData.step()) {
            QVERIFY(fixtureFromTemplateData(fixtureData.text(0)).wattage.has_value());
        }
        Statement poleData = m_rig->fx.database.database().prepare("SELECT poleData FROM pole_templates");
        while (poleData.step()) {
            QVERIFY(poleFromTemplateData(poleData.text(0)).height.has_value());
        }
        // The queue is as long as before the login, so writing the demo rows has not added to what
        // waits for the cloud.
        QCOMPARE(m_rig->fx.queue.pendingCount(), pending);
        const AppSettings s = m_rig->fx.settings.load();
        QVERIFY(s.isConfigured());
        QVERIFY(s.isDemoCompany());
        QVERIFY(s.isCompanyAdmin);
        QCOMPARE(s.companyName, "Demo Company");
        QCOMPARE(s.userName, "Riley Reviewer");
        QCOMPARE(s.companyId, "demo-1");
        // The auth substitute saw no login at all: the demo company is recognised without asking
        // the portal.
        QVERIFY(m_rig->auth->logins.isEmpty());
        QVERIFY(m_rig->devices->calls.isEmpty());
        QVERIFY(!m_rig->validation->isStarted());
        QVERIFY(m_rig->presence->accessSubscriptions.isEmpty());
        // A run could still be waiting in the event loop, so the test lets it turn for 20 ms;
        // checking for zero at once could pass too early.
        QTest::qWait(20);
        QCOMPARE(m_rig->engine->runs, 0);
    }

    void disconnectLeavesNothingOfTheCompany()
    {
        m_rig->devices->others = 1;
        login("ACME", "ann@acme.test", "pw");
        m_rig->auth->stored = annSession();
        // Read before the disconnect, because the id must appear in the removal call and also
        // survive in the settings that remain.
        const QString device = m_rig->fx.settings.deviceId();
        QCoro::waitFor(connection().disconnect());

        QVERIFY(!m_rig->validation->isStarted());
        QCOMPARE(m_rig->devices->calls.last(), "remove cu-1 " + device);
        QCOMPARE(m_rig->auth->signOuts, 1);
        QVERIFY(!m_rig->company.schema());
        // Comparing whole settings against a default with two fields set catches any company field
        // left behind. The name stays, but without the platform suffix that this login added.
        AppSettings expected;
        expected.deviceId = device;
        expected.userName = "Ann Example";
        QCOMPARE(m_rig->fx.settings.load(), expected);
    }

    // The demo audits stay to look at after a disconnect, but nothing of them, nor of what was done
    // to them, reaches the next real company; an audit made after the disconnect is the user's own.
    void demoAuditsNeverReachARealCompany()
    {
        login("REVIEW", "review@vorda.test", "Rev1ew pass");
        QCOMPARE(count("projects"), 5);
        Statement st = m_rig->fx.database.database().prepare("SELECT id FROM projects LIMIT 1");
        QVERIFY(st.step());
        const QString demoAudit = st.text(0);
        // One entry changes a demo audit that exists, the other deletes a project this test never
        // creates. Clearing the queue must catch both, so it cannot rely on finding a matching
        // project row.
        m_rig->fx.queue.enqueue("areas", "a-1", "upsert", demoAudit);
        m_rig->fx.queue.enqueue("projects", "deleted-in-demo", "delete", "deleted-in-demo");

        QCoro::waitFor(connection().disconnect());
        QCOMPARE(count("projects"), 5);
        QCOMPARE(m_rig->fx.queue.pendingCount(), 0);
        QVERIFY(m_rig->devices->calls.isEmpty());
        QVERIFY(!m_rig->fx.settings.load().isConnected);

        // Work while signed out: an edit of a demo audit and an audit of the user's own.
        m_rig->fx.projects->markComplete(demoAudit);
        // Seeded after the disconnect, this audit counts as the user's own; the same call made in
        // demo mode counts as demo work in demoWorkIsAskedForAndTheSeedIsNot().
        const QString own = m_rig->fx.seedAudit().id;
        // Counts the entries of the user's own audit alone. The whole queue must equal this number
        // at the end, which leaves no room for an entry from the completed demo audit.
        const int ownEntries = count("sync_queue WHERE projectId = '" + own + "'");
        QVERIFY(ownEntries > 0);

        // A session with an empty full name must end as no stored user name, not as an empty
        // string.
        UserSession unnamed = annSession();
        unnamed.fullName.clear();
        m_rig->auth->answer = AuthResult::succeeded(unnamed);
        // The demo audit the user changed goes only once the user agreed, told how many there are.
        QCOMPARE(login("ACME", "ann@acme.test", "pw").kind, AccountConnection::LoginOutcome::Kind::demoWork);
        // Five demo audits and the user's own make six: until the user agrees, nothing is deleted.
        QCOMPARE(count("projects"), 6);
        QVERIFY(!m_rig->fx.settings.load().isConnected);
        // Only the audit marked complete counts; the four untouched demo audits and the user's own
        // do not.
        QCOMPARE(connection().pendingWork().demoAudits, 1);
        QCOMPARE(login("ACME", "ann@acme.test", "pw", true).kind,
            AccountConnection::LoginOutcome::Kind::connected);
        QCOMPARE(m_rig->fx.settings.load().userName, std::nullopt);
        // With consent all five demo audits go, the changed one included, and 6 - 5 leaves the
        // user's own.
        QCOMPARE(count("projects"), 1);
        QCOMPARE(count("projects WHERE id = '" + own + "'"), 1);
        QCOMPARE(m_rig->fx.queue.pendingCount(), ownEntries);
        QVERIFY(m_rig->fx.settings.demoAuditIds().isEmpty());
    }

    // Audits made in demo mode, or changed there, are counted however the work is left: in the queue at
    // the disconnect, or its photos. An untouched seed goes without a question.
    void demoWorkIsAskedForAndTheSeedIsNot()
    {
        login("REVIEW", "review@vorda.test", "Rev1ew pass");
        QCoro::waitFor(connection().disconnect());
        // mayClear is false here, yet the login connects at once and drops the five seeded audits,
        // because none of them was touched.
        QCOMPARE(login("ACME", "ann@acme.test", "pw").kind, AccountConnection::LoginOutcome::Kind::connected);
        QCOMPARE(count("projects"), 0);
        QCoro::waitFor(connection().disconnect());

        login("REVIEW", "review@vorda.test", "Rev1ew pass");
        const QString made = m_rig->fx.seedAudit().id;
        // Picks an audit other than the new one, so that two different audits carry work, each
        // left in a different way.
        Statement st = m_rig->fx.database.database().prepare("SELECT id FROM projects WHERE id <> ? LIMIT 1");
        st.bind(1, made);
        QVERIFY(st.step());
        const QString photographed = st.text(0);
        // Written straight into the photo queue, without a sync queue entry, so that the waiting
        // photo is the only sign that this audit was changed.
        m_rig->fx.database.database().exec("INSERT INTO photo_upload_queue (localPath, projectId, areaId, "
                                           "assetId, assetType, createdAt, retryCount, "
                                           "isLinked) VALUES ('/p/1.jpg', '"
            + photographed + "', 'a', 'a', 'panel', '2026-12-01T08:00:00', 0, 0)");
        QCoro::waitFor(connection().disconnect());
        QCOMPARE(login("ACME", "ann@acme.test", "pw").kind, AccountConnection::LoginOutcome::Kind::demoWork);
        // The audit made in demo mode and the photographed one give 2; the other four seeded
        // audits are not counted.
        QCOMPARE(connection().pendingWork().demoAudits, 2);
        QCOMPARE(count("projects"), 6);
    }

    void changedEmailMustBelongToTheSignedInUser_data()
    {
        QTest::addColumn<QString>("userId");
        // The expected result travels as an int, which spares EmailCheck a metatype declaration.
        QTest::addColumn<int>("expected");
        QTest::newRow("same user") << "cu-1" << int(AccountConnection::EmailCheck::saved);
        QTest::newRow("another user") << "cu-2" << int(AccountConnection::EmailCheck::notAuthorized);
        QTest::newRow("no such user") << "" << int(AccountConnection::EmailCheck::notAuthorized);
    }

    void changedEmailMustBelongToTheSignedInUser()
    {
        QFETCH(QString, userId);
        QFETCH(int, expected);
        login("ACME", "ann@acme.test", "pw");
        m_rig->fx.cloud->tables["companies"]
            = {QJsonObject{{"id", "c-1"}, {"name", "Acme Lighting"}, {"access_code", "ACME"},
                {"database_schema", "acme"}, {"is_active", true}, {"created_at", "2026-01-05T09:00:00Z"}}};
        // An empty id adds no row, so the new address belongs to nobody. The other cases add a row
        // with that address, under the id the login stored (cu-1) or under a different one.
        if (!userId.isEmpty())
            m_rig->fx.cloud->tables["company_users"].append(
                companyUserRow(userId, "ann.new@acme.test", true, "full"));
        const auto result = QCoro::waitFor(connection().checkEmail(" Ann.New@acme.test"));
        QCOMPARE(int(result), expected);
        const AppSettings s = m_rig->fx.settings.load();
        if (expected == int(AccountConnection::EmailCheck::saved)) {
            QCOMPARE(s.userEmail, "ann.new@acme.test");
            QVERIFY(s.isCompanyAdmin);
            // The login in this rig grants limited access, so full here shows that the check also
            // takes over the access of the row it found, not just the address.
            QCOMPARE(s.accessType, AccessType::full);
        } else {
            // A refusal is more than a negative result: it also ends the stored connection and
            // signs the user out once.
            QVERIFY(!s.isConnected);
            QCOMPARE(m_rig->auth->signOuts, 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestAccountConnection)
#include "tst_accountconnection.moc"
