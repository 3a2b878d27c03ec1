#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/BackendUrl.h"
#include "cloud/backend/StorageClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "support/BackendStandIn.h"
#include "support/BackendTestClient.h"
#include "support/places/LoopbackHttpServer.h"

// Our backend client against the stand-in: every kind of call over real HTTP on 127.0.0.1.
class TestBackendClient : public QObject
{
    Q_OBJECT

private:
    // Replaced for each case, so rows, the request log, forced failures and clock shifts made by
    // one case do not reach the next.
    std::unique_ptr<BackendStandIn> m_standIn;
    // Carries the signed-in session as well as the connection settings, so a case starts signed
    // out until it calls signIn().
    std::shared_ptr<SupabaseClient> m_client;
    // Needed beyond init() because further users of the same company are registered with it, as
    // the takeover case does with its second user.
    QString m_companyId;
    BackendStandIn::User m_user;

    // QVERIFY2 leaves only the function it stands in. A failed sign-in therefore marks the case as
    // failed, but the calling slot still runs on, without a session.
    void signIn()
    {
        // The address and password must match the ones init() registers.
        auto session = QCoro::waitFor(
            m_client->auth().signInWithPassword(QStringLiteral("ann@acme.test"), QStringLiteral("pw")));
        QVERIFY2(session.ok(), qPrintable(session.error().toString()));
    }

    // Builds a row for a projects table. The created_at key is present even when no date is
    // passed; it then holds JSON null, so the stored row has an explicit null and not a missing
    // column.
    QJsonObject project(const QString& id, const QString& name, const QVariant& createdAt = {})
    {
        QJsonObject row{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
        row.insert(QStringLiteral("created_at"),
            createdAt.isValid() ? QJsonValue(createdAt.toString()) : QJsonValue());
        return row;
    }

private Q_SLOTS:
    // Runs once before all cases. Test mode moves the QStandardPaths locations to separate test
    // folders, so nothing written through them lands among the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The server has to be listening before the client is made, because the client needs its
    // address and port. When a check fails here, Qt Test skips the case and goes on to the next
    // one.
    void init()
    {
        m_standIn = std::make_unique<BackendStandIn>();
        QVERIFY(m_standIn->start());
        m_companyId = m_standIn->addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        m_user = m_standIn->addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), m_companyId);
        m_client = makeStandInClient(*m_standIn);
        QVERIFY(m_client);
    }

    // BackendClient keeps its client in static state that outlives the case. Without the reset,
    // the case that starts by expecting an empty holder would depend on which cases ran before it.
    // The client goes before the server it talks to.
    void cleanup()
    {
        m_client.reset();
        m_standIn.reset();
        BackendClient::resetForTests();
    }

    // Covers the process-wide holder in both states. Before initialisation, current() reports a
    // usage error while sharedClient() and config() come back empty; afterwards the first
    // configuration stays in force.
    void holderRefusesUseBeforeInit()
    {
        QVERIFY(!BackendClient::isInitialized());
        const BackendResult<std::shared_ptr<SupabaseClient>> before = BackendClient::current();
        QVERIFY(!before);
        QCOMPARE(before.error().kind, Error::Kind::Usage);
        QCOMPARE(before.error().message, QStringLiteral("Supabase not initialized. Call init() first."));
        QVERIFY(!BackendClient::sharedClient());
        QVERIFY(!BackendClient::config());

        const BackendConfig config{m_standIn->url().toString(), m_standIn->anonKey()};
        QVERIFY(initBackendOnce(config).ok());
        const std::shared_ptr<SupabaseClient> first = BackendClient::sharedClient();
        QVERIFY(first);
        // A second call with other values changes nothing.
        QVERIFY(
            initBackendOnce(BackendConfig{QStringLiteral("https://elsewhere.example"), QStringLiteral("k")})
                .ok());
        // Compares pointers, so the holder must still return the very same client object and not
        // an equal one built anew.
        QCOMPARE(BackendClient::current().value(), first);
        // The stored configuration must also stay the first one; otherwise config() would name a
        // host the shared client does not talk to.
        QCOMPARE(BackendClient::config()->url, config.url);
    }

    // A refused configuration has to leave the holder empty. As the first accepted configuration
    // wins, a half-filled holder would block a later call that brings good values.
    void initRefusesBadConfigAndStaysEmpty()
    {
        // Refused for the address: plain http is accepted only for loopback hosts.
        auto result = initBackendOnce(
            BackendConfig{QStringLiteral("http://backend.example.com"), QStringLiteral("k")});
        QVERIFY(!result.ok());
        QVERIFY(!BackendClient::isInitialized());
        // The address is fine here, so the refusal can come only from the key, which consists of
        // two spaces. A check for an empty string alone would let it through.
        QVERIFY(!initBackendOnce(BackendConfig{m_standIn->url().toString(), QStringLiteral("  ")}).ok());
        QVERIFY(!BackendClient::isInitialized());
    }

    // The rule behind the rows: https and wss may go to any named host, http and ws only to this
    // machine, and other schemes nowhere, not even to loopback.
    void allowedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://abc.backend.example" << true;
        QTest::newRow("wss") << "wss://abc.backend.example/realtime" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:54321" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:54321" << true;
        QTest::newRow("http localhost") << "http://localhost:54321" << true;
        QTest::newRow("ws loopback") << "ws://127.0.0.1:1/x" << true;
        QTest::newRow("http remote") << "http://abc.backend.example" << false;
        // A private network address is still another machine, so traffic to it without encryption
        // is refused like traffic to a public host.
        QTest::newRow("http lan") << "http://192.168.1.5" << false;
        // The host name only begins with the loopback address. A prefix comparison would accept
        // it, so the whole host has to be compared.
        QTest::newRow("loopback look-alike") << "http://127.0.0.1.evil.example" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        // The scheme and host would pass here; the user name and password inside the address are
        // what make it unacceptable.
        QTest::newRow("credentials") << "https://user:pw@abc.backend.example" << false;
        // After the third slash the path begins, so the host is empty although the scheme is an
        // accepted one.
        QTest::newRow("no host") << "https:///path" << false;
    }

    void allowedAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedBackendUrl(QUrl(url)), allowed);
    }

    // The four rows are chosen so that filter, order and limit each change the result: a2 has no
    // date, and a4 belongs to a different project from the rest.
    void readsWithFiltersOrderAndLimit()
    {
        signIn();
        // Seeding through the server's tables bypasses the client, so a fault in writing cannot
        // disturb this check of reading.
        auto& tables = m_standIn->tables();
        tables.insertRow(QStringLiteral("acme_areas"),
            {{"id", "a1"}, {"project_id", "p1"}, {"name", "Lobby"}, {"created_at", "2026-01-02"}});
        tables.insertRow(QStringLiteral("acme_areas"),
            {{"id", "a2"}, {"project_id", "p1"}, {"name", "Dock"}, {"created_at", QJsonValue()}});
        tables.insertRow(QStringLiteral("acme_areas"),
            {{"id", "a3"}, {"project_id", "p1"}, {"name", "Hall"}, {"created_at", "2026-01-01"}});
        tables.insertRow(QStringLiteral("acme_areas"),
            {{"id", "a4"}, {"project_id", "p2"}, {"name", "Roof"}, {"created_at", "2026-01-01"}});

        // Reduces an answer to its ids in the order received, so the comparisons below check the
        // sorting as well as the selection.
        auto ids = [](const BackendResult<QJsonArray>& rows) {
            QStringList list;
            for (const QJsonValue& row : rows.value())
                list.append(row.toObject().value(QStringLiteral("id")).toString());
            return list;
        };
        // Project p1 leaves a1, a2 and a3. By date a3 (1 January) comes before a1 (2 January), and
        // a2 with its null date goes to the end.
        auto ascending = QCoro::waitFor(
            m_client->table(QStringLiteral("acme_areas"))
                .select()
                .eq(QStringLiteral("project_id"), QStringLiteral("p1"))
                .order(QStringLiteral("created_at"), Qt::AscendingOrder, TableQuery::Nulls::Last)
                .fetch());
        QVERIFY2(ascending.ok(), qPrintable(ascending.error().toString()));
        QCOMPARE(ids(ascending), (QStringList{"a3", "a1", "a2"}));

        // Descending puts a1 before a3, with a2 last, and the limit of 2 cuts a2 off. PostgreSQL
        // places nulls first in a descending sort unless told otherwise, which would give a2 and
        // a1, so the explicit null placement has to reach the server.
        auto descending = QCoro::waitFor(
            m_client->table(QStringLiteral("acme_areas"))
                .select(QStringLiteral("id,name"))
                .neq(QStringLiteral("project_id"), QStringLiteral("p2"))
                .order(QStringLiteral("created_at"), Qt::DescendingOrder, TableQuery::Nulls::Last)
                .limit(2)
                .fetch());
        QCOMPARE(ids(descending), (QStringList{"a1", "a3"}));
        // The answer holds just the two selected columns, although the sort used created_at: a
        // column can order the rows without being returned.
        QCOMPARE(descending.value().first().toObject().keys(), (QStringList{"id", "name"}));

        // Works without a select() call. The id zz matches no row and is simply absent from the
        // answer, not reported as an error.
        auto listed = QCoro::waitFor(m_client->table(QStringLiteral("acme_areas"))
                                         .in(QStringLiteral("id"), {"a2", "a4", "zz"})
                                         .order(QStringLiteral("id"), Qt::AscendingOrder)
                                         .fetch());
        QCOMPARE(ids(listed), (QStringList{"a2", "a4"}));

        auto first = QCoro::waitFor(m_client->table(QStringLiteral("acme_areas"))
                                        .eq(QStringLiteral("id"), QStringLiteral("a4"))
                                        .fetchFirst());
        QVERIFY(first.ok() && first.value().has_value());
        QCOMPARE(first.value()->value(QStringLiteral("name")).toString(), QStringLiteral("Roof"));
        // No match is a success with an empty optional, so callers must check has_value() as well
        // as ok() before using the row.
        auto none = QCoro::waitFor(m_client->table(QStringLiteral("acme_areas"))
                                       .eq(QStringLiteral("id"), QStringLiteral("nope"))
                                       .fetchFirst());
        QVERIFY(none.ok());
        QVERIFY(!none.value().has_value());
        // The limit must be in the query itself: fetchFirst() asks the server for one row and does
        // not fetch the full list to drop the rest.
        QVERIFY(m_standIn->requests().last().query.contains(QStringLiteral("limit=1")));
    }

    // Each value holds characters with a meaning of their own in a query string or in the filter
    // syntax: an ampersand starts a new parameter, and commas and brackets structure the list of
    // an in filter.
    void filterValueStaysOneValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("ampersand") << "Smith & Sons";
        QTest::newRow("comma") << "Hall, east";
        QTest::newRow("brackets") << "Dock (north)";
        QTest::newRow("equals") << "a=b";
        // A bare plus sign in a query is commonly decoded as a space, so without escaping the
        // server would look for "1 1".
        QTest::newRow("plus") << "1+1";
        QTest::newRow("percent") << "100%";
        QTest::newRow("quote and backslash") << "say \"hi\" \\o/";
        // Sent without escaping, this value would end at the first ampersand and then add a select
        // parameter of its own to the request.
        QTest::newRow("all of them") << "x&y,z(1)=2&select=*";
    }

    // Stores the value as a project's name and then looks that project up by it, once with eq and
    // once with in. The filter has to arrive at the server as the same single string.
    void filterValueStaysOneValue()
    {
        QFETCH(QString, value);
        signIn();
        m_standIn->tables().insertRow(
            QStringLiteral("acme_projects"), project(QStringLiteral("target"), value));
        // The name x is what remains of the last data row when its value is cut at the first
        // ampersand. A broken filter would then find this row in place of the target.
        m_standIn->tables().insertRow(
            QStringLiteral("acme_projects"), project(QStringLiteral("decoy"), QStringLiteral("x")));

        auto byEq = QCoro::waitFor(
            m_client->table(QStringLiteral("acme_projects")).eq(QStringLiteral("name"), value).fetch());
        QVERIFY2(byEq.ok(), qPrintable(byEq.error().toString()));
        QCOMPARE(byEq.value().size(), 1);
        QCOMPARE(byEq.value().first().toObject().value(QStringLiteral("name")).toString(), value);

        // In a list the comma matters as well: "Hall, east" split in two would match neither part,
        // giving no row. The second entry, other, matches nothing, so the one row found comes from
        // the value itself.
        auto byIn = QCoro::waitFor(m_client->table(QStringLiteral("acme_projects"))
                                       .in(QStringLiteral("name"), {value, QStringLiteral("other")})
                                       .fetch());
        QVERIFY2(byIn.ok(), qPrintable(byIn.error().toString()));
        QCOMPARE(byIn.value().size(), 1);
    }

    // An upsert sends only the columns the caller names. Columns left out of a later push must
    // keep what is stored, since a device may push just a part of a row.
    void upsertMergesAndKeepsUnsentColumns()
    {
        signIn();
        auto table = m_client->table(QStringLiteral("acme_projects"));
        QJsonObject row = project(QStringLiteral("p1"), QStringLiteral("First"));
        row.insert(QStringLiteral("city"), QStringLiteral("Springfield"));
        row.insert(QStringLiteral("allow_team_editing"), true);
        QVERIFY(QCoro::waitFor(table.upsert(row)).ok());
        const auto& sent = m_standIn->requests().last();
        QCOMPARE(sent.method, QByteArray("POST"));
        // With no conflict target given, the client names id. Together with the merge-duplicates
        // preference this turns a second insert of the same id into an update of the existing row.
        QCOMPARE(sent.query, QStringLiteral("on_conflict=id"));
        QVERIFY(sent.headers.value("prefer").contains("resolution=merge-duplicates"));

        // The second body has only id and name. Afterwards the name is changed, while city and
        // allow_team_editing still hold the values of the first push.
        QVERIFY(QCoro::waitFor(table.upsert(QJsonObject{{"id", "p1"}, {"name", "Renamed"}})).ok());
        const auto stored = m_standIn->row(QStringLiteral("acme_projects"), QStringLiteral("p1"));
        QVERIFY(stored);
        QCOMPARE(stored->value(QStringLiteral("name")).toString(), QStringLiteral("Renamed"));
        QCOMPARE(stored->value(QStringLiteral("city")).toString(), QStringLiteral("Springfield"));
        QCOMPARE(stored->value(QStringLiteral("allow_team_editing")).toBool(), true);
        // One row in total shows that the second upsert was merged and not added beside the first.
        QCOMPARE(m_standIn->rows(QStringLiteral("acme_projects")).size(), 1);
    }

    // Stopped and started again on its data file, the stand-in holds the rows, users, sessions, signing
    // secret and objects it had: a device's token and refresh token still work, nothing is seeded twice.
    void restartOnItsDataFileLosesNothing()
    {
        QTemporaryDir dir;
        BackendStandIn::Options options;
        options.dataFile = dir.filePath(QStringLiteral("backend.db"));
        // Lets go of the client before the server from init() is replaced. That server was made
        // without these options, so this case needs one of its own with a data file.
        m_client.reset();
        m_standIn = std::make_unique<BackendStandIn>(options);
        QVERIFY(m_standIn->start());
        options.port = m_standIn->port();
        m_companyId = m_standIn->addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        m_user = m_standIn->addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), m_companyId);
        m_client = makeStandInClient(*m_standIn);
        signIn();
        QVERIFY(QCoro::waitFor(m_client->table(QStringLiteral("acme_projects"))
                                   .upsert(project(QStringLiteral("p1"), QStringLiteral("Kept"))))
                    .ok());
        const QString path = QStringLiteral("acme/p1/a1/pole/x1/photo.jpg");
        QVERIFY(QCoro::waitFor(m_client->storage().upload(QStringLiteral("audit-photos"), path, "JPEGDATA"))
                    .ok());
        // A copy taken before the restart; its refresh token is handed to the new server further
        // down.
        const AuthSession before = *m_client->auth().currentSession();

        m_standIn.reset();
        m_standIn = std::make_unique<BackendStandIn>(options);
        QVERIFY(m_standIn->start());
        // Registering the same company and user again has to return the ids they already had. The
        // row counts below confirm that no second entry was made.
        QCOMPARE(m_standIn->addCompany(QStringLiteral("acme"), QStringLiteral("ACME")), m_companyId);
        QCOMPARE(m_standIn->addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), m_companyId)
                     .companyUserId,
            m_user.companyUserId);
        QCOMPARE(m_standIn->rows(QStringLiteral("companies")).size(), 1);
        QCOMPARE(m_standIn->rows(QStringLiteral("company_users")).size(), 1);

        // The token signed before the restart still reads the company's rows.
        auto rows = QCoro::waitFor(m_client->table(QStringLiteral("acme_projects")).select().fetch());
        QVERIFY2(rows.ok(), qPrintable(rows.error().toString()));
        QCOMPARE(rows.value().size(), 1);
        QCOMPARE(
            rows.value().first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Kept"));
        // Passes the token saved before the restart, so the new server must recognise a session it
        // did not create in this run.
        auto refreshed = QCoro::waitFor(m_client->auth().refreshSession(before.refreshToken));
        QVERIFY2(refreshed.ok(), qPrintable(refreshed.error().toString()));
        auto signedUrl
            = QCoro::waitFor(m_client->storage().createSignedUrl(QStringLiteral("audit-photos"), path));
        QVERIFY2(signedUrl.ok(), qPrintable(signedUrl.error().toString()));
        // Reads the photo back through a newly signed address, which needs both the stored bytes
        // and a working signing secret.
        QCOMPARE(
            QCoro::waitFor(m_client->storage().download(signedUrl.value())).value(), QByteArray("JPEGDATA"));
        QVERIFY(m_standIn->passwordMatches(QStringLiteral("ann@acme.test"), QStringLiteral("pw")));
    }

    // Here two columns together identify a row: the same user on the same device. The row carries
    // no id, so the default target could not recognise the second push as a repeat.
    void upsertOnSharedConflictTarget()
    {
        signIn();
        auto sessions = m_client->table(QStringLiteral("device_sessions"));
        // Both columns have to form one target. Other devices of the user or other users of the
        // device may well have rows of their own.
        const QStringList target{QStringLiteral("company_user_id"), QStringLiteral("device_id")};
        QJsonObject row{{"company_user_id", m_user.companyUserId}, {"device_id", "d1"},
            {"device_platform", "Windows"}, {"last_seen_at", "t1"}};
        QVERIFY(QCoro::waitFor(sessions.upsert(row, target)).ok());
        // Only the time changes from t1 to t2, so the second push hits the same pair and must
        // update the one row in place.
        row.insert(QStringLiteral("last_seen_at"), QStringLiteral("t2"));
        QVERIFY(QCoro::waitFor(sessions.upsert(row, target)).ok());
        const QJsonArray rows = m_standIn->rows(QStringLiteral("device_sessions"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(
            rows.first().toObject().value(QStringLiteral("last_seen_at")).toString(), QStringLiteral("t2"));
    }

    // Updates and deletes work on the rows their filters select. The case covers a match, no
    // match, and the absence of a filter, which is refused before sending.
    void updateAndDelete()
    {
        signIn();
        m_standIn->tables().insertRow(
            QStringLiteral("acme_projects"), project(QStringLiteral("p1"), QStringLiteral("One")));
        m_standIn->tables().insertRow(
            QStringLiteral("acme_projects"), project(QStringLiteral("p2"), QStringLiteral("Two")));
        // Stays without a filter on purpose for the two refused calls at the end. The filtered
        // calls build queries of their own.
        auto table = m_client->table(QStringLiteral("acme_projects"));

        QVERIFY(QCoro::waitFor(
            m_client->table(QStringLiteral("acme_projects"))
                .eq(QStringLiteral("id"), QStringLiteral("p1"))
                .update({{"is_collaboration_active", true}, {"active_collaboration_id", "c1"}}))
                    .ok());
        QCOMPARE(m_standIn->row(QStringLiteral("acme_projects"), QStringLiteral("p1"))
                     ->value(QStringLiteral("is_collaboration_active"))
                     .toBool(),
            true);
        // QJsonValue() is JSON null, which differs from the undefined value QJsonObject gives for
        // a missing key. The row that was not updated must therefore hold this column, and hold it
        // as null.
        QCOMPARE(m_standIn->row(QStringLiteral("acme_projects"), QStringLiteral("p2"))
                     ->value(QStringLiteral("is_collaboration_active")),
            QJsonValue());

        QVERIFY(QCoro::waitFor(m_client->table(QStringLiteral("acme_projects"))
                                   .eq(QStringLiteral("id"), QStringLiteral("p2"))
                                   .remove())
                    .ok());
        QVERIFY(!m_standIn->row(QStringLiteral("acme_projects"), QStringLiteral("p2")));
        // Matching nothing is not an error.
        QVERIFY(QCoro::waitFor(m_client->table(QStringLiteral("acme_projects"))
                                   .eq(QStringLiteral("id"), QStringLiteral("p2"))
                                   .remove())
                    .ok());

        // Without a filter nothing is sent at all.
        const int before = m_standIn->requestCount(QStringLiteral("/rest/"));
        // A delete without a filter would address the whole table. The client reports it as a
        // usage error, the same kind as other mistakes by the caller, and the update below is
        // refused likewise.
        auto unfiltered = QCoro::waitFor(table.remove());
        QVERIFY(!unfiltered.ok());
        QCOMPARE(unfiltered.error().kind, Error::Kind::Usage);
        QVERIFY(!QCoro::waitFor(table.update({{"name", "x"}})).ok());
        // The unchanged count shows the refusals came from the client. A server that rejected the
        // calls would have counted two more requests.
        QCOMPARE(m_standIn->requestCount(QStringLiteral("/rest/")), before);
        QCOMPARE(m_standIn->rows(QStringLiteral("acme_projects")).size(), 1);
    }

    // Table and column names become part of the address, so unsuitable ones are refused rather
    // than escaped. Each row spoils one of the two names and leaves the other valid.
    void badNamesAreNeverSent_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("table with slash") << "acme_projects/../x"
                                          << "id";
        QTest::newRow("table with query") << "acme_projects?select=*"
                                          << "id";
        QTest::newRow("upper case table") << "Acme_projects"
                                          << "id";
        QTest::newRow("empty table") << ""
                                     << "id";
        // Put into the query as it stands, this name would carry a complete filter on id and open
        // a second parameter after it.
        QTest::newRow("column with operator") << "acme_projects"
                                              << "id=eq.1&name";
        QTest::newRow("column with quote") << "acme_projects"
                                           << "na\"me";
        // In many regular expression dialects a dollar sign also matches just before a final
        // newline. A name check built on it would accept this name, so the end of the string has
        // to be matched strictly.
        QTest::newRow("table ending in a newline") << "acme_projects\n"
                                                   << "id";
        QTest::newRow("column ending in a newline") << "acme_projects"
                                                    << "id\n";
    }

    void badNamesAreNeverSent()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        signIn();
        // Counted after signIn(), so the sign-in request is not part of the difference checked at
        // the end.
        const int before = m_standIn->requests().size();
        auto read = QCoro::waitFor(m_client->table(table).eq(column, QStringLiteral("1")).fetch());
        QVERIFY(!read.ok());
        QCOMPARE(read.error().kind, Error::Kind::Usage);
        // The column is a key in the JSON body this time and not a filter, so the names of a
        // written row have to pass the same check.
        auto write = QCoro::waitFor(m_client->table(table).upsert(QJsonObject{{column, 1}}));
        QVERIFY(!write.ok());
        QCOMPARE(m_standIn->requests().size(), before);
    }

    // The operation text selects a branch in the test slot; status, code and rls describe the
    // error the caller must receive. The codes are those of PostgREST and PostgreSQL.
    void errorBodiesReachTheCaller_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("rls");
        QTest::newRow("unknown table") << "acme_nothing"
                                       << "read" << true << 404 << "PGRST205" << false;
        QTest::newRow("unknown column in select") << "acme_projects"
                                                  << "select unknown" << true << 400 << "42703" << false;
        QTest::newRow("unknown column in body") << "acme_projects"
                                                << "write unknown" << true << 400 << "PGRST204" << false;
        // The name column is not unique, so the server cannot use it to decide which stored row a
        // new one collides with.
        QTest::newRow("no unique target") << "acme_projects"
                                          << "conflict on name" << true << 400 << "42P10" << false;
        // The status column holds a number, and the text done cannot be converted to one.
        QTest::newRow("bad integer") << "acme_projects"
                                     << "write text in number" << true << 400 << "22P02" << false;
        // The same code, 42501, arrives with 401 when nobody is signed in and with 403 for a
        // signed-in user. isRowLevelSecurityError() has to be true for both, so the 403 status
        // alone is not a sufficient test.
        QTest::newRow("public key on company table") << "acme_projects"
                                                     << "read" << false << 401 << "42501" << true;
        QTest::newRow("scripted refusal") << "acme_projects"
                                          << "scripted rls" << true << 403 << "42501" << true;
        // The operation write has no branch of its own and ends up in the final else, a plain
        // upsert.
        QTest::newRow("other company") << "other_projects"
                                       << "write" << true << 403 << "42501" << true;
    }

    void errorBodiesReachTheCaller()
    {
        QFETCH(QString, table);
        QFETCH(QString, operation);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(bool, rls);
        // Registers the company whose table the last data row writes to, so that the write is
        // refused for its owner and not because the table is unknown.
        m_standIn->addCompany(QStringLiteral("other"), QStringLiteral("OTHER"));
        if (signedIn)
            signIn();
        auto query = m_client->table(table);
        // Starts as a success, so a branch that forgot to store its result would fail the check
        // that an error came back.
        BackendStatus result = BackendStatus::success();
        if (operation == QLatin1String("read")) {
            auto rows = QCoro::waitFor(query.fetch());
            // Reads return rows or an error, writes only a status. Turning the read result into a
            // status lets all branches share the checks at the end.
            result = rows.ok() ? BackendStatus::success() : BackendStatus(rows.error());
        } else if (operation == QLatin1String("select unknown")) {
            auto rows = QCoro::waitFor(query.select(QStringLiteral("id,nope")).fetch());
            result = rows.ok() ? BackendStatus::success() : BackendStatus(rows.error());
        } else if (operation == QLatin1String("write unknown")) {
            result = QCoro::waitFor(query.upsert(QJsonObject{{"id", "p1"}, {"nope", 1}}));
        } else if (operation == QLatin1String("conflict on name")) {
            result = QCoro::waitFor(
                query.upsert(QJsonObject{{"id", "p1"}, {"name", "n"}}, {QStringLiteral("name")}));
        } else if (operation == QLatin1String("write text in number")) {
            result = QCoro::waitFor(query.upsert(QJsonObject{{"id", "p1"}, {"status", "done"}}));
        } else if (operation == QLatin1String("scripted rls")) {
            m_standIn->refuseNextWritesWithRowLevelSecurity(table);
            result = QCoro::waitFor(query.upsert(QJsonObject{{"id", "p1"}}));
            // Only the next write was refused.
            QVERIFY(QCoro::waitFor(query.upsert(QJsonObject{{"id", "p1"}})).ok());
        } else {
            result = QCoro::waitFor(query.upsert(QJsonObject{{"id", "p1"}}));
        }
        QVERIFY(!result.ok());
        // Rest means the server answered and refused. A lost connection gives Network and a
        // mistake by the caller gives Usage, so callers can tell the three apart.
        QCOMPARE(result.error().kind, Error::Kind::Rest);
        QCOMPARE(result.error().httpStatus, status);
        QCOMPARE(result.error().code, code);
        QVERIFY(!result.error().message.isEmpty());
        QCOMPARE(isRowLevelSecurityError(result.error()), rls);
    }

    void rowRulesOfTheCompany()
    {
        // The owner fields of an audit, once set, survive another device's push.
        signIn();
        auto projects = m_client->table(QStringLiteral("acme_projects"));
        QVERIFY(QCoro::waitFor(projects.upsert(QJsonObject{{"id", "p1"}, {"name", "A"},
                                   {"device_id", "dev-1"}, {"creator_name", "Ann"}}))
                    .ok());
        // The second push is accepted as a whole, yet only the name takes effect: B replaces A,
        // while dev-1 and the first creator stay.
        QVERIFY(QCoro::waitFor(projects.upsert(QJsonObject{{"id", "p1"}, {"name", "B"},
                                   {"device_id", "dev-2"}, {"creator_name", "Bob"}}))
                    .ok());
        auto stored = m_standIn->row(QStringLiteral("acme_projects"), QStringLiteral("p1"));
        QCOMPARE(stored->value(QStringLiteral("name")).toString(), QStringLiteral("B"));
        QCOMPARE(stored->value(QStringLiteral("device_id")).toString(), QStringLiteral("dev-1"));
        QCOMPARE(stored->value(QStringLiteral("creator_name")).toString(), QStringLiteral("Ann"));

        // A global template shared by someone else stays when a non-admin deletes it; the sharer may.
        m_standIn->tables().insertRow(QStringLiteral("acme_pole_templates"),
            {{"id", "t1"}, {"name", "T"}, {"created_by_id", "someone"}});
        m_standIn->tables().insertRow(QStringLiteral("acme_pole_templates"),
            {{"id", "t2"}, {"name", "Mine"}, {"created_by_id", m_user.companyUserId}});
        // The delete reports success although the row stays: a row the user may not delete is
        // treated as one that did not match. A successful status alone does not prove that
        // something was removed.
        QVERIFY(QCoro::waitFor(m_client->table(QStringLiteral("acme_pole_templates"))
                                   .eq(QStringLiteral("id"), QStringLiteral("t1"))
                                   .remove())
                    .ok());
        QVERIFY(m_standIn->row(QStringLiteral("acme_pole_templates"), QStringLiteral("t1")));
        QVERIFY(QCoro::waitFor(m_client->table(QStringLiteral("acme_pole_templates"))
                                   .eq(QStringLiteral("id"), QStringLiteral("t2"))
                                   .remove())
                    .ok());
        QVERIFY(!m_standIn->row(QStringLiteral("acme_pole_templates"), QStringLiteral("t2")));

        // Another company's rows are invisible.
        m_standIn->addCompany(QStringLiteral("other"), QStringLiteral("OTHER"));
        m_standIn->tables().insertRow(
            QStringLiteral("other_projects"), project(QStringLiteral("x1"), QStringLiteral("Theirs")));
        // Reading the other company's table gives an empty list, not an error, whereas writing to
        // it is refused with 403 in the error case above.
        auto theirs = QCoro::waitFor(m_client->table(QStringLiteral("other_projects")).fetch());
        QVERIFY(theirs.ok());
        QVERIFY(theirs.value().isEmpty());
    }

    void networkFailureIsNotATableError()
    {
        const quint16 port = m_standIn->port();
        m_standIn.reset(); // nothing listens there any more
        // Creating a client succeeds without a server behind the address, so the failure shows up
        // only at the first request.
        auto client = SupabaseClient::create(
            BackendConfig{QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("k")})
                          .value();
        auto rows = QCoro::waitFor(client->table(QStringLiteral("acme_projects")).fetch());
        QVERIFY(!rows.ok());
        QCOMPARE(rows.error().kind, Error::Kind::Network);
        // Status 0 stands for no HTTP answer at all, which keeps an unreachable server apart from
        // one that refuses.
        QCOMPARE(rows.error().httpStatus, 0);
    }

    // Runs without signing in: the companies table can be read with the public key alone, so the
    // failures come only from the script and from the wrong key.
    void forcedFailuresAndMissingKey()
    {
        // Exactly two requests under /rest/ fail. Each of the next two reads must use up one of
        // them; a client that repeated a 503 by itself would spend both on the first read, and the
        // second would succeed.
        m_standIn->failNextRequests(2, 503, {}, QStringLiteral("/rest/"));
        auto table = m_client->table(QStringLiteral("companies"));
        QCOMPARE(QCoro::waitFor(table.fetch()).error().httpStatus, 503);
        QCOMPARE(QCoro::waitFor(table.fetch()).error().httpStatus, 503);
        QVERIFY(QCoro::waitFor(table.fetch()).ok());

        // Any non-blank key is accepted when the client is created. Only the server can tell that
        // this one is wrong, so the error appears on the first read.
        auto wrongKey
            = SupabaseClient::create(BackendConfig{m_standIn->url().toString(), QStringLiteral("wrong")})
                  .value();
        auto refused = QCoro::waitFor(wrongKey->table(QStringLiteral("companies")).fetch());
        QCOMPARE(refused.error().httpStatus, 401);
        QCOMPARE(refused.error().message, QStringLiteral("Invalid API key"));
    }

    // A backend address that answers with a redirect (a captive portal, a misconfigured proxy) is not
    // followed: the key and the user's token stay with the configured host, and the call fails instead of
    // taking the other host's answer as its own.
    void redirectsAreNotFollowed_data()
    {
        // UPLOAD is no HTTP method; it only picks the storage upload branch of the test, which
        // builds its request in a different class from the table calls.
        QTest::addColumn<QByteArray>("verb");
        QTest::newRow("read") << QByteArray("GET");
        QTest::newRow("upsert") << QByteArray("POST");
        QTest::newRow("upload") << QByteArray("UPLOAD");
    }

    void redirectsAreNotFollowed()
    {
        QFETCH(QByteArray, verb);
        // Gives each kind of call an answer it would accept as success: an empty list for a read,
        // a key for an upload. A client that followed the redirect would thus report success and
        // be noticed.
        LoopbackHttpServer elsewhere;
        QVERIFY(elsewhere.start());
        elsewhere.setHandler([](const LoopbackHttpServer::Request& request) {
            LoopbackHttpServer::Answer answer;
            answer.status = request.method == "GET" ? 200 : 201;
            answer.body = request.method == "GET" ? QByteArray("[]") : QByteArray("{\"Key\":\"x\"}");
            return answer;
        });
        // Every request to the configured address is sent on to the same path on the other host.
        QTcpServer redirecting;
        QVERIFY(redirecting.listen(QHostAddress::LocalHost));
        int redirected = 0;
        connect(&redirecting, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = redirecting.nextPendingConnection();
            // The socket pointer is captured by value because it is a local of the outer lambda,
            // which has returned by the time data arrives. The other captures belong to the test
            // function and outlive the connection.
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                const QByteArray head = socket->readAll();
                // The signal can fire again for a body that arrives after the headers. Only the
                // piece with the request line is counted and answered, so one request counts once.
                if (!head.contains(" HTTP/1.1\r\n"))
                    return;
                ++redirected;
                // Takes the text between the first two spaces: "GET /rest/v1/x HTTP/1.1" gives
                // "/rest/v1/x", which is appended to the other host's address.
                const QByteArray target = head.mid(head.indexOf(' ') + 1).split(' ').first();
                // Status 307 asks for the same method and body at the new address, so a client
                // that followed it would send the upserted row or the photo there too, not just a
                // bare GET.
                socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + elsewhere.baseUrl().toUtf8()
                    + target + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        });
        auto created = SupabaseClient::create(
            BackendConfig{QStringLiteral("http://127.0.0.1:%1").arg(redirecting.serverPort()),
                QStringLiteral("public-key")},
            fastBackendOptions());
        QVERIFY(created);
        auto client = std::move(created).value();

        // Starts as true, the outcome the final check rejects, so the case passes only if a call
        // really ran and failed.
        bool ok = true;
        if (verb == "GET") {
            ok = QCoro::waitFor(client->table(QStringLiteral("acme_projects")).select().fetch()).ok();
        } else if (verb == "POST") {
            ok = QCoro::waitFor(
                client->table(QStringLiteral("acme_projects")).upsert(QJsonObject{{"id", "p1"}}))
                     .ok();
        } else {
            ok = QCoro::waitFor(client->storage().upload(
                                    QStringLiteral("audit-photos"), QStringLiteral("acme/p/a.jpg"), "jpeg"))
                     .ok();
        }
        // One request shows both that the client did reach the configured address and that it did
        // not try again after the redirect.
        QCOMPARE(redirected, 1);
        QVERIFY2(elsewhere.requests().isEmpty(), "the key went to another host");
        QVERIFY2(!ok, "the other host's answer was taken as the backend's");
    }

    // An answer whose status says success but whose body stops short (the connection cut, or stalled past
    // the time-out) is no answer: the bytes that came are not the object.
    void answerCutShortIsNoAnswer_data()
    {
        // Two ways for a body to stay incomplete: the server closes the connection, or it keeps
        // the connection open and sends nothing more.
        QTest::addColumn<bool>("stalls");
        QTest::newRow("connection cut") << false;
        QTest::newRow("stalls past the time-out") << true;
    }

    void answerCutShortIsNoAnswer()
    {
        QFETCH(bool, stalls);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, stalls] {
                // A download has no request body, so the blank line after the headers marks the
                // point where the answer can be sent.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // Announces 100 bytes and delivers 4. The status line and headers alone look like
                // a complete success.
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 100\r\n\r\nJPEG");
                socket->flush();
                // In the stalling case the socket stays open, so nothing on the server's side ends
                // the call and only the client's time-out can.
                if (!stalls)
                    socket->disconnectFromHost();
            });
        });
        SupabaseClientOptions options = fastBackendOptions();
        // Half a second keeps the stalling row short, since that call lasts until this limit is
        // reached.
        options.requestTimeout = std::chrono::milliseconds(500);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
        auto created = SupabaseClient::create(BackendConfig{base, QStringLiteral("public-key")}, options);
        QVERIFY(created);
        auto client = std::move(created).value();
        // The address has to lie under the configured base, because download() refuses other hosts
        // before sending anything.
        auto fetched = QCoro::waitFor(client->storage().download(
            QUrl(base + QStringLiteral("/storage/v1/object/public/audit-photos/a.jpg"))));
        QVERIFY2(!fetched.ok(), fetched.ok() ? fetched.value().constData() : "");
        // Counts as a network failure although status 200 had arrived, so a caller sees it as a
        // lost connection and not as a refusal by the storage service.
        QCOMPARE(fetched.error().kind, Error::Kind::Network);
    }

    // Follows the authorization header through a session's life: the public key before sign-in,
    // the access token while signed in, and the public key again after sign-out.
    void headersCarryKeyAndBearer()
    {
        // The result is ignored because only the recorded headers matter. Without a session the
        // public key serves as the bearer token too.
        QCoro::waitFor(m_client->table(QStringLiteral("companies")).fetch());
        auto sent = m_standIn->requests().last();
        QCOMPARE(sent.headers.value("apikey"), m_standIn->anonKey().toUtf8());
        QCOMPARE(sent.headers.value("authorization"), "Bearer " + m_standIn->anonKey().toUtf8());

        signIn();
        QCoro::waitFor(m_client->table(QStringLiteral("companies")).fetch());
        sent = m_standIn->requests().last();
        QCOMPARE(sent.headers.value("authorization"),
            "Bearer " + m_client->auth().currentSession()->accessToken.toUtf8());

        // Copied before signing out, since the client drops its session then and the token could
        // no longer be read from it.
        const QString spent = m_client->auth().currentSession()->refreshToken;
        QCoro::waitFor(m_client->auth().signOut(AuthClient::SignOutScope::Local));
        QVERIFY(!m_client->auth().currentSession());
        QCOMPARE(m_standIn->requests().last().path, QStringLiteral("/auth/v1/logout"));
        // The local scope ends just this session, so other sessions of the same user can go on.
        QCOMPARE(m_standIn->requests().last().query, QStringLiteral("scope=local"));
        // The session is over on the server too: its refresh token is unknown there now.
        auto afterSignOut = QCoro::waitFor(makeStandInClient(*m_standIn)->auth().refreshSession(spent));
        // A new client sent the old token, so this refusal comes from the server and not from the
        // first client's empty session state.
        QCOMPARE(afterSignOut.error().code, QStringLiteral("refresh_token_not_found"));
        QCoro::waitFor(m_client->table(QStringLiteral("companies")).fetch());
        QCOMPARE(m_standIn->requests().last().headers.value("authorization"),
            "Bearer " + m_standIn->anonKey().toUtf8());
    }

    // Walks through one user's tokens in order: a refused sign-in, a good one, a refresh, reuse of
    // the old refresh token, and sessions handed over from elsewhere. Later steps use the tokens
    // of earlier ones.
    void signInRefreshAndSetSession()
    {
        auto bad = QCoro::waitFor(
            m_client->auth().signInWithPassword(QStringLiteral("ann@acme.test"), QStringLiteral("wrong")));
        QVERIFY(!bad.ok());
        QCOMPARE(bad.error().httpStatus, 400);
        QCOMPARE(bad.error().code, QStringLiteral("invalid_credentials"));
        QCOMPARE(bad.error().message, QStringLiteral("Invalid login credentials"));
        QVERIFY(!m_client->auth().currentSession());

        // Set up after the refused sign-in, so the count of 2 below stands for the sign-in and the
        // refresh.
        QSignalSpy changed(&m_client->auth(), &AuthClient::sessionChanged);
        signIn();
        // A copy, because the refresh below replaces the current session while the old refresh
        // token is still needed.
        const AuthSession first = *m_client->auth().currentSession();
        QCOMPARE(first.email, QStringLiteral("ann@acme.test"));
        // Tokens last about an hour. Asking for 3500 seconds leaves room for a slow run but would
        // still catch a much shorter lifetime.
        QVERIFY(first.expiresAt > QDateTime::currentDateTimeUtc().addSecs(3500));

        auto refreshed = QCoro::waitFor(m_client->auth().refreshSession());
        QVERIFY(refreshed.ok());
        // Each refresh gives out a new refresh token, so the client has to store the new one;
        // keeping the old one would fail once the grace time is over.
        QVERIFY(refreshed.value().refreshToken != first.refreshToken);
        QCOMPARE(changed.count(), 2);

        // A used refresh token still gives the session's current one for a little while (a client that
        // lost the answer of its refresh), and is refused after that.
        auto other = makeStandInClient(*m_standIn);
        // A second client plays the one that lost its answer and still holds the old token. It
        // receives the same current token the first client got, not a third one.
        auto retried = QCoro::waitFor(other->auth().refreshSession(first.refreshToken));
        QVERIFY(retried.ok());
        QCOMPARE(retried.value().refreshToken, refreshed.value().refreshToken);
        // Moves only the server's clock. Eleven more seconds are enough to end the grace time that
        // the retry just above still fell into.
        m_standIn->advanceClock(11);
        auto reused = QCoro::waitFor(other->auth().refreshSession(first.refreshToken));
        QVERIFY(!reused.ok());
        QCOMPARE(reused.error().code, QStringLiteral("refresh_token_already_used"));

        // A session handed over from the portal.
        const QJsonObject portal = m_standIn->issueSession(QStringLiteral("ann@acme.test"));
        auto adopted
            = QCoro::waitFor(other->auth().setSession(portal.value(QStringLiteral("access_token")).toString(),
                portal.value(QStringLiteral("refresh_token")).toString()));
        QVERIFY(adopted.ok());
        QCOMPARE(other->auth().currentSession()->userId, m_user.authUserId);
        auto unknown
            = QCoro::waitFor(other->auth().setSession(QStringLiteral("a"), QStringLiteral("unknown")));
        // The failed takeover leaves the session adopted just before in place: the check below
        // still finds a current session on this client.
        QCOMPARE(unknown.error().code, QStringLiteral("refresh_token_not_found"));
        // A refresh token the service does not know ends the session.
        QVERIFY(other->auth().currentSession());
    }

    // A refresh still under way when the user signs out, or when another session is taken over, ends
    // after it: its answer belongs to the session that is gone and must not come back as the current one.
    void refreshOvertakenBySignOutOrTakeover_data()
    {
        // In both rows the session that started the refresh is gone by the time its answer
        // arrives. They differ in whether a new session exists that the late answer could
        // overwrite.
        QTest::addColumn<bool>("takeover");
        QTest::newRow("signed out meanwhile") << false;
        QTest::newRow("another session taken over meanwhile") << true;
    }

    void refreshOvertakenBySignOutOrTakeover()
    {
        QFETCH(bool, takeover);
        m_standIn->addUser(QStringLiteral("bob@acme.test"), QStringLiteral("pw"), m_companyId);
        signIn();
        // Created before the refresh starts, so the arrival of its request cannot be missed.
        QSignalSpy arrived(m_standIn.get(), &BackendStandIn::requestReceived);
        // Holds the answer back for 300 ms, long enough for the sign-out or takeover to happen
        // while the refresh is still open.
        m_standIn->setResponseDelay(300);
        auto refreshing = m_client->auth().refreshSession();
        // Waits until the server has the refresh request. Signing out earlier could overtake it
        // before it was sent, and the case would not test the overlap.
        QVERIFY(arrived.wait(3000));
        // Only the refresh is meant to be slow; the requests of the next step should be answered
        // at once and so finish first.
        m_standIn->setResponseDelay(0);

        if (takeover) {
            const QJsonObject bob = m_standIn->issueSession(QStringLiteral("bob@acme.test"));
            auto adopted = QCoro::waitFor(
                m_client->auth().setSession(bob.value(QStringLiteral("access_token")).toString(),
                    bob.value(QStringLiteral("refresh_token")).toString()));
            QVERIFY(adopted.ok());
        } else {
            QCoro::waitFor(m_client->auth().signOut(AuthClient::SignOutScope::Local));
        }
        // Waits for the late answer to be handled. Its own result is ignored; what counts is that
        // the current session is the right one afterwards. The task can only be moved, not copied.
        QCoro::waitFor(std::move(refreshing));
        const auto session = m_client->auth().currentSession();
        if (takeover) {
            QVERIFY(session);
            // The late answer belongs to the first user, so finding that address here would mean
            // it had replaced the newer session.
            QCOMPARE(session->email, QStringLiteral("bob@acme.test"));
        } else {
            QVERIFY2(!session, "the signed-out session came back");
        }
    }

    // A caller waiting for the refresh under way is woken once, even when two results are said in one
    // turn (two refreshes ending together): a second wake would resume a coroutine that has ended.
    void aRefreshWaiterWakesOnceForTwoResultsInOneTurn()
    {
        signIn();
        // The server has not actually refused this token. The waiter just needs the token its call
        // was sent with, as a caller would pass after a 401.
        const QString rejected = m_client->auth().currentSession()->accessToken;
        QSignalSpy arrived(m_standIn.get(), &BackendStandIn::requestReceived);
        // Keeps the real refresh open while the waiter is set up and the two results are announced
        // by hand.
        m_standIn->setResponseDelay(300);
        auto refreshing = m_client->auth().refreshSession();
        QVERIFY(arrived.wait(3000));
        int woken = 0;
        // The coroutine takes parameters and captures nothing, because the lambda object is gone
        // after this statement while the coroutine is still suspended. The token is copied into
        // the coroutine; the client and the counter are references to objects that outlive it.
        auto waiting = [](AuthClient& auth, QString token, int& count) -> QCoro::Task<> {
            auto after = auth.refreshAfterRejection(token);
            co_await after;
            ++count;
        }(m_client->auth(), rejected, woken);
        // Two emissions in a row, without a return to the event loop between them, reproduce two
        // refreshes that end in the same turn.
        Q_EMIT m_client->auth().refreshFinished();
        Q_EMIT m_client->auth().refreshFinished();
        // Gives wake-ups posted to the event loop time to run, so a second one would show in the
        // count.
        QTest::qWait(50);
        QCOMPARE(woken, 1);
        m_standIn->setResponseDelay(0);
        // The real refresh ends only now. The waiter has finished by then, so whatever this result
        // triggers must leave the count at 1.
        QVERIFY(QCoro::waitFor(std::move(refreshing)).ok());
        QTest::qWait(50);
        QCOMPARE(woken, 1);
    }

    // Covers the reaction to a refusal: the server rejects the token, the client refreshes once
    // and repeats the call, and the caller sees only the rows.
    void expiredSessionIsRefreshedOnce()
    {
        signIn();
        // Taken after signIn(), because signing in calls the token endpoint as well.
        const int tokenCalls = m_standIn->requestCount(QStringLiteral("/auth/v1/token"));
        // The server's clock has passed the token's expiry while ours has not.
        m_standIn->advanceClock(4000);
        auto rows = QCoro::waitFor(m_client->table(QStringLiteral("acme_projects")).fetch());
        QVERIFY2(rows.ok(), qPrintable(rows.error().toString()));
        QCOMPARE(m_standIn->requestCount(QStringLiteral("/auth/v1/token")), tokenCalls + 1);

        // A refresh that fails too gives the first refusal back, and no loop of refreshes.
        m_standIn->advanceClock(4000);
        // Fails a single request under /auth/, which is the refresh. The table call before it is
        // still refused for the expired token.
        m_standIn->failNextRequests(1, 500, {}, QStringLiteral("/auth/"));
        auto refused = QCoro::waitFor(m_client->table(QStringLiteral("acme_projects")).fetch());
        QVERIFY(!refused.ok());
        // The caller gets the 401 of its own call, not the 500 of the refresh behind it.
        QCOMPARE(refused.error().httpStatus, 401);
        QCOMPARE(refused.error().code, QStringLiteral("PGRST303"));
        // One more call to the token endpoint than before: the failed refresh was tried once and
        // not repeated.
        QCOMPARE(m_standIn->requestCount(QStringLiteral("/auth/v1/token")), tokenCalls + 2);
    }

    // Unlike the case above, no refusal happens first: the client compares the expiry with its
    // clock before sending and refreshes within a 30 second margin.
    void sessionCloseToExpiryIsRefreshedBeforeTheCall()
    {
        // Shared between the test and the clock function in the options, so changing the value
        // here moves the client's time at once and without real waiting.
        auto now = std::make_shared<QDateTime>(QDateTime::currentDateTimeUtc());
        SupabaseClientOptions options = fastBackendOptions();
        options.clock = [now] { return *now; };
        auto client = makeStandInClient(*m_standIn, options);
        QVERIFY(QCoro::waitFor(
            client->auth().signInWithPassword(QStringLiteral("ann@acme.test"), QStringLiteral("pw")))
                    .ok());
        const int tokenCalls = m_standIn->requestCount(QStringLiteral("/auth/v1/token"));
        const QDateTime expiry = client->auth().currentSession()->expiresAt;

        *now = expiry.addSecs(-40); // outside the 30 s margin: kept
        QVERIFY(QCoro::waitFor(client->table(QStringLiteral("acme_projects")).fetch()).ok());
        QCOMPARE(m_standIn->requestCount(QStringLiteral("/auth/v1/token")), tokenCalls);

        *now = expiry.addSecs(-20); // inside it: refreshed first
        QVERIFY(QCoro::waitFor(client->table(QStringLiteral("acme_projects")).fetch()).ok());
        // The server's clock has not moved and would still accept the old token, so this refresh
        // comes from the client's own check of the margin.
        QCOMPARE(m_standIn->requestCount(QStringLiteral("/auth/v1/token")), tokenCalls + 1);
        // The read is the last request, so the refresh was sent before it and the rows were
        // fetched afterwards.
        QCOMPARE(m_standIn->requests().last().path, QStringLiteral("/rest/v1/acme_projects"));
    }

    // A device whose clock is hours off (a wrong time zone set by hand) still counts its session's
    // lifetime from the moment it got it: a fast clock refreshed again and again without pause, a slow one
    // let the token run out under the realtime channels.
    void sessionLifetimeCountsFromThisDevicesClock_data()
    {
        // Positive means the device's clock runs ahead of the server's, negative that it lags
        // behind. Both rows expect the same remaining lifetime.
        QTest::addColumn<int>("skewSeconds");
        QTest::newRow("two hours fast") << 7200;
        QTest::newRow("two hours slow") << -7200;
    }

    void sessionLifetimeCountsFromThisDevicesClock()
    {
        QFETCH(int, skewSeconds);
        // Taken before signing in, as the device's idea of the moment from which the lifetime
        // counts.
        const QDateTime deviceNow = QDateTime::currentDateTimeUtc().addSecs(skewSeconds);
        SupabaseClientOptions options = fastBackendOptions();
        options.clock = [skewSeconds] { return QDateTime::currentDateTimeUtc().addSecs(skewSeconds); };
        auto client = makeStandInClient(*m_standIn, options);
        QVERIFY(QCoro::waitFor(
            client->auth().signInWithPassword(QStringLiteral("ann@acme.test"), QStringLiteral("pw")))
                    .ok());
        const int tokenCalls = m_standIn->requestCount(QStringLiteral("/auth/v1/token"));
        // Lets the event loop run for a while. A session that looked expired from the start would
        // cause a refresh in this time and raise the count.
        QTest::qWait(300);
        QCOMPARE(m_standIn->requestCount(QStringLiteral("/auth/v1/token")), tokenCalls);
        // Measured on the device's own clock, about 3600 seconds must remain. Using the server's
        // expiry time directly would leave 3600 - 7200 = -3600 on the fast device and 3600 + 7200
        // = 10800 on the slow one, both outside the accepted range.
        const qint64 left = deviceNow.secsTo(client->auth().currentSession()->expiresAt);
        QVERIFY2(left > 3500 && left <= 3600, qPrintable(QString::number(left)));
    }

    // A 2xx upload answer without the object's key is not the storage service's: the photo may not be
    // stored, and taken as done it would never be sent again.
    void uploadAnswerWithoutTheKeyIsAFailure_data()
    {
        // The bodies range from nothing, through a login page of a network and valid JSON without
        // the key, to a key that is present but empty. Checking only the status, or only that the
        // body is JSON, would accept some of them.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a page") << QByteArray("<html><body>Sign in to the network</body></html>");
        QTest::newRow("an object without the key") << QByteArray(R"({"ok":true})");
        QTest::newRow("an empty key") << QByteArray(R"({"Id":"1","Key":""})");
    }

    void uploadAnswerWithoutTheKeyIsAFailure()
    {
        QFETCH(QByteArray, body);
        LoopbackHttpServer server;
        QVERIFY(server.start());
        server.setHandler([body](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Answer answer;
            answer.body = body;
            return answer;
        });
        auto created = SupabaseClient::create(
            BackendConfig{server.baseUrl(), QStringLiteral("public-key")}, fastBackendOptions());
        QVERIFY(created);
        auto client = std::move(created).value();
        auto uploaded = QCoro::waitFor(
            client->storage().upload(QStringLiteral("audit-photos"), QStringLiteral("acme/p/a.jpg"), "jpeg"));
        // The upload reached the server once: the failure comes from judging the answer, and the
        // client does not repeat the upload by itself.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(!uploaded.ok());
        // The exchange itself worked, so this is a storage error and not a network one.
        QCOMPARE(uploaded.error().kind, Error::Kind::Storage);
    }

    // Follows one photo through upload, a refused overwrite, a signed address, a public address
    // and download, then checks what is refused. The steps build on the object stored first.
    void storageUploadSignAndPublicAddresses()
    {
        signIn();
        // The space in the file name matters: it must be escaped in addresses but stay a plain
        // space in the stored key.
        const QString path = QStringLiteral("acme/p1/a1/pole/x1/photo 1.jpg");
        auto uploaded = QCoro::waitFor(m_client->storage().upload(
            QStringLiteral("audit-photos"), path, "JPEGDATA", QStringLiteral("image/jpeg")));
        QVERIFY2(uploaded.ok(), qPrintable(uploaded.error().toString()));
        QCOMPARE(uploaded.value(), QStringLiteral("audit-photos/") + path);
        // Uploads ask not to replace an existing object, which is why the second upload to the
        // same path fails.
        QCOMPARE(m_standIn->requests().last().headers.value("x-upsert"), QByteArray("false"));

        auto again
            = QCoro::waitFor(m_client->storage().upload(QStringLiteral("audit-photos"), path, "OTHER"));
        QVERIFY(!again.ok());
        QCOMPARE(again.error().kind, Error::Kind::Storage);
        // The storage service answers with HTTP status 400 and puts the real one, 409, in the
        // body. It ends up in detail, so code that looks for a conflict must not rely on
        // httpStatus.
        QCOMPARE(again.error().httpStatus, 400);
        QCOMPARE(again.error().code, QStringLiteral("KeyAlreadyExists"));
        QCOMPARE(again.error().detail, QStringLiteral("409"));
        // The refused upload sent other bytes, so the first content being intact shows that
        // nothing was overwritten.
        QCOMPARE(m_standIn->object(QStringLiteral("audit-photos/") + path), QByteArray("JPEGDATA"));

        auto signedUrl
            = QCoro::waitFor(m_client->storage().createSignedUrl(QStringLiteral("audit-photos"), path));
        QVERIFY2(signedUrl.ok(), qPrintable(signedUrl.error().toString()));
        // No lifetime was passed to createSignedUrl(), so this is the default the client sends:
        // one hour.
        QCOMPARE(QJsonDocument::fromJson(m_standIn->requests().last().body)
                     .object()
                     .value(QStringLiteral("expiresIn"))
                     .toInt(),
            3600);
        // The caller gets a complete address under the configured host, ready to be passed to
        // download() as it is.
        QVERIFY(signedUrl.value().toString().startsWith(
            m_standIn->url().toString() + QStringLiteral("/storage/v1/object/sign/audit-photos/")));
        auto fetched = QCoro::waitFor(m_client->storage().download(signedUrl.value()));
        QVERIFY(fetched.ok());
        QCOMPARE(fetched.value(), QByteArray("JPEGDATA"));

        auto missing = QCoro::waitFor(m_client->storage().createSignedUrl(
            QStringLiteral("audit-photos"), QStringLiteral("acme/none.jpg")));
        // A missing object is reported when signing, so the caller does not receive an address
        // that would fail only on download.
        QCOMPARE(missing.error().code, QStringLiteral("NoSuchKey"));

        // Built locally and returned directly, without waiting for a request. It is still a
        // result, because a bad path can be refused.
        const auto publicUrl = m_client->storage().publicUrl(QStringLiteral("audit-photos"), path);
        // Only the space is escaped, as %20; the slashes stay, because they separate the folders
        // of the key.
        QCOMPARE(publicUrl.value().toString(QUrl::FullyEncoded),
            m_standIn->url().toString()
                + QStringLiteral("/storage/v1/object/public/audit-photos/acme/p1/a1/pole/x1/photo%201.jpg"));
        QCOMPARE(
            QCoro::waitFor(m_client->storage().download(publicUrl.value())).value(), QByteArray("JPEGDATA"));

        // Paths that would leave the bucket, and addresses of other hosts, are refused before sending.
        QVERIFY(
            !m_client->storage().publicUrl(QStringLiteral("audit-photos"), QStringLiteral("acme/../x")).ok());
        // The leading slash makes the path absolute, while object keys start directly with the
        // folder name.
        QVERIFY(!QCoro::waitFor(
            m_client->storage().upload(QStringLiteral("audit-photos"), QStringLiteral("/abs"), "x"))
                     .ok());
        QVERIFY(!QCoro::waitFor(m_client->storage().download(QUrl(
                                    QStringLiteral("https://elsewhere.example/storage/v1/object/public/a"))))
                     .ok());

        // Another company's folder is closed to this user.
        auto foreign = QCoro::waitFor(m_client->storage().upload(
            QStringLiteral("audit-photos"), QStringLiteral("other/p/a/x.jpg"), "x"));
        // As with the conflict above, detail carries the status from the answer's body, here 403
        // for a folder that belongs to another company.
        QCOMPARE(foreign.error().detail, QStringLiteral("403"));
    }
};

// Supplies main() with an application object, whose event loop the network calls and coroutines
// depend on. The moc file is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(TestBackendClient)
#include "tst_backend_client.moc"
