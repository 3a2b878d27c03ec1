#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/sync/SupabaseAuditCloudClient.h"
#include "core/database/DatabaseService.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/SyncQueue.h"
#include "core/repositories/TemplateRepository.h"
#include "core/settings/CloudScope.h"
#include "core/settings/CurrentCompany.h"
#include "model/Area.h"
#include "model/CompanyBillingInfo.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"
#include "support/BackendStandIn.h"
#include "support/BackendTestClient.h"
#include "support/model/ModelSamples.h"

namespace {

// QCoro::waitFor wants a default-constructible answer; a Result has none.
template <class T> T answerOf(QCoro::Task<T> task)
{
    std::optional<T> answer;
    // The lambda is a temporary, yet its captures stay valid: waitFor blocks until the coroutine
    // has finished, and the temporary lives to the end of this statement. Starting it without
    // waiting would leave the coroutine with dangling references to answer and task.
    QCoro::waitFor([&]() -> QCoro::Task<> { answer.emplace(co_await task); }());
    return std::move(*answer);
}

} // namespace

// The repositories' cloud calls over the real backend client, against the stand-in.
class TestSupabaseAuditCloudClient : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BackendStandIn> m_standIn;
    std::shared_ptr<SupabaseClient> m_client;
    std::unique_ptr<SupabaseAuditCloudClient> m_cloud;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_database;
    QString m_companyId;
    BackendStandIn::User m_user;
    // Counts runs of signInAgain(), the callback handed to m_cloud; a plain signIn() doesn't raise
    // it.
    int m_silentRefreshes = 0;
    // The second part is the schema that init() registers as a company. It becomes the table
    // prefix, so CloudTable::poles resolves to acme_poles, the name under which tests insert rows
    // directly.
    const CloudScope m_scope{QString(), QStringLiteral("acme")};

    bool signIn()
    {
        return QCoro::waitFor(
            m_client->auth().signInWithPassword(QStringLiteral("ann@acme.test"), QStringLiteral("pw")))
            .ok();
    }

    // Counts refused writes too, since a request is recorded whatever its answer. A refused upsert
    // followed by a good one gives 2, which is how the tests see a retry.
    int postsTo(const QString& table) const
    {
        int count = 0;
        for (const auto& request : m_standIn->requests())
            count += request.method == "POST" && request.path == QStringLiteral("/rest/v1/") + table ? 1 : 0;
        return count;
    }

    // Counts before awaiting, so a sign-in that fails is counted as well. The credentials are
    // locals of the coroutine and therefore stay alive while it is suspended.
    QCoro::Task<> signInAgain()
    {
        ++m_silentRefreshes;
        const QString email = QStringLiteral("ann@acme.test");
        const QString password = QStringLiteral("pw");
        co_await m_client->auth().signInWithPassword(email, password);
    }

    CloudReply upsertPole(const QString& id)
    {
        SupabaseAuditCloudClient* cloud = m_cloud.get();
        const QString table = m_scope.tableName(CloudTable::poles);
        // A callable rather than a started task, because a task runs once and a retry needs a new
        // one. It holds copies of the table and id, so a repeat sends the same row.
        AuditCloudClient::Request request = [cloud, table, id]() {
            return cloud->upsert(table, QJsonObject{{QStringLiteral("id"), id}}, QStringLiteral("id"));
        };
        return QCoro::waitFor(cloud->runWithRlsRetry(request));
    }

private Q_SLOTS:
    // Keeps standard paths in Qt's test locations, away from the real data of the user running the
    // tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test runs this before each test function and again for each data row, so counters, stored
    // rows and queued failures never carry over.
    void init()
    {
        m_standIn = std::make_unique<BackendStandIn>();
        QVERIFY(m_standIn->start());
        m_companyId = m_standIn->addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        m_user = m_standIn->addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), m_companyId);
        m_client = makeStandInClient(*m_standIn);
        m_silentRefreshes = 0;
        // The silent re-login signs in with the stored credentials, as the auth service would.
        auto silentRefresh = [this]() { return signInAgain(); };
        // The client is looked up through m_client at the time of the call, not captured here.
        // Both callbacks hold this, so m_cloud must not be used after the fixture is gone.
        m_cloud = std::make_unique<SupabaseAuditCloudClient>(silentRefresh, [this] { return m_client; });
        m_dir = std::make_unique<QTemporaryDir>();
        m_database = std::make_unique<DatabaseService>(
            DatabaseService::Options{m_dir->path(), m_dir->path() + "/old"});
    }

    // Users go before what they use: m_cloud before the client, the client before the server. The
    // temporary directory stays until the next init() replaces it, by which time the database in
    // it is closed. The last step drops the process-wide client that callsBeforeInitFail sets up,
    // which would otherwise reach later tests.
    void cleanup()
    {
        m_cloud.reset();
        m_database.reset();
        m_client.reset();
        m_standIn.reset();
        BackendClient::resetForTests();
    }

    void callsBeforeInitFail()
    {
        SupabaseAuditCloudClient cloud;
        CloudQuery query;
        query.table = QStringLiteral("companies");
        // The three calls finish before the loop body starts, as the braced list is built first.
        // They cover the read, the write and the delete path with one expectation.
        for (const CloudReply& reply : {QCoro::waitFor(cloud.select(query)),
                 QCoro::waitFor(
                     cloud.upsert(QStringLiteral("acme_poles"), {{"id", "x"}}, QStringLiteral("id"))),
                 QCoro::waitFor(cloud.remove(QStringLiteral("acme_poles"), {{"id", "x"}}))}) {
            QVERIFY(!reply.ok());
            QCOMPARE(reply.error().message, QStringLiteral("Supabase not initialized. Call init() first."));
            // Kind::Rest stands for an answer from the server; here no request was made, so
            // callers must be able to tell the two apart.
            QVERIFY(reply.error().kind != Error::Kind::Rest);
        }
        QVERIFY(!QCoro::waitFor(cloud.ensureSession()));

        // Once the process-wide client exists, the same object reaches it.
        QVERIFY(initBackendOnce(BackendConfig{m_standIn->url().toString(), m_standIn->anonKey()}).ok());
        QVERIFY(QCoro::waitFor(cloud.select(query)).ok());
    }

    void selectKeepsFiltersOrderAndLimit()
    {
        QVERIFY(signIn());
        auto& tables = m_standIn->tables();
        tables.insertRow(
            "acme_poles", {{"id", "old"}, {"area_id", "a1"}, {"created_at", "2026-01-01T10:00:00"}});
        tables.insertRow(
            "acme_poles", {{"id", "new"}, {"area_id", "a1"}, {"created_at", "2026-01-03T10:00:00"}});
        tables.insertRow("acme_poles", {{"id", "undated"}, {"area_id", "a1"}, {"created_at", QJsonValue()}});
        tables.insertRow(
            "acme_poles", {{"id", "elsewhere"}, {"area_id", "a2"}, {"created_at", "2026-01-02T10:00:00"}});
        CloudQuery query;
        query.table = m_scope.tableName(CloudTable::poles);
        query.filters = {{QStringLiteral("area_id"), QStringLiteral("a1")}};
        query.orderBy = QStringLiteral("created_at");
        query.ascending = false;
        // PostgreSQL puts nulls first in a descending order unless told otherwise, so without this
        // "undated" would lead the list instead of closing it.
        query.nullsLast = true;
        CloudReply reply = QCoro::waitFor(m_cloud->select(query));
        QVERIFY(reply.ok());
        QStringList ids;
        for (const QJsonObject& row : *reply)
            ids.append(row.value("id").toString());
        QCOMPARE(ids, (QStringList{"new", "old", "undated"}));

        // Three rows match the filter, so a single one back shows that the limit reached the
        // server.
        query.limit = 1;
        QCOMPARE(QCoro::waitFor(m_cloud->select(query))->size(), 1);

        query.table = m_scope.tableName(QStringLiteral("nothing"));
        reply = QCoro::waitFor(m_cloud->select(query));
        QVERIFY(!reply.ok());
        QCOMPARE(reply.error().kind, Error::Kind::Rest);
        QCOMPARE(reply.error().httpStatus, 404);
    }

    // The posts column includes the refused attempts. With two refusals the first post and its
    // retry are both refused, giving 2 posts and a failed reply; a third post would succeed and
    // break the row. The signed-in rows expect 0 silent logins: the retry there goes out without
    // one.
    void rowLevelSecurityRefusalIsRetriedOnce_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("posts");
        QTest::addColumn<int>("silentRefreshes");
        QTest::newRow("session, one refusal") << true << 1 << true << 2 << 0;
        QTest::newRow("session, two refusals") << true << 2 << false << 2 << 0;
        QTest::newRow("no session: re-login, then retry") << false << 1 << true << 2 << 1;
    }

    void rowLevelSecurityRefusalIsRetriedOnce()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, refusals);
        QFETCH(bool, ok);
        QFETCH(int, posts);
        QFETCH(int, silentRefreshes);
        if (signedIn)
            QVERIFY(signIn());
        const QString table = m_scope.tableName(CloudTable::poles);
        m_standIn->refuseNextWritesWithRowLevelSecurity(table, refusals);
        const CloudReply reply = upsertPole(QStringLiteral("p1"));
        QCOMPARE(reply.ok(), ok);
        // 42501 is PostgreSQL's insufficient privilege code; the caller gets the server's own
        // refusal after the retry, not a substitute.
        if (!ok)
            QCOMPARE(reply.error().code, QStringLiteral("42501"));
        QCOMPARE(postsTo(table), posts);
        QCOMPARE(m_silentRefreshes, silentRefreshes);
        QCOMPARE(m_standIn->row(table, QStringLiteral("p1")).has_value(), ok);
    }

    // Each record's whole cloud row reaches its table; the floods' times alone are sent in UTC.
    void typedUpsertsSendWholeRows()
    {
        QVERIFY(signIn());
        AuditCloudClient& cloud = *m_cloud;
        const CloudScope scope = m_scope;
        // Local time on purpose: the same moment goes into the flood and the pole, so the checks
        // below can compare how each is written.
        const QDateTime tenLocal(QDate(2026, 6, 1), QTime(10, 0), Qt::LocalTime);
        PoleFlood flood = samples::fullPoleFlood();
        flood.createdAt = tenLocal;
        Pole pole = samples::fullPole();
        pole.createdAt = tenLocal;
        QVERIFY(
            QCoro::waitFor(cloud.upsertProject(scope, samples::fullProject(), "ana_d1", "Ana", "cu-7")).ok());
        QVERIFY(QCoro::waitFor(cloud.upsertArea(scope, samples::fullPanelArea(), "ana_d1")).ok());
        QVERIFY(QCoro::waitFor(cloud.upsertFixture(scope, samples::fullFixture(), "ana_d1")).ok());
        QVERIFY(QCoro::waitFor(cloud.upsertPole(scope, pole, "ana_d1")).ok());
        QVERIFY(QCoro::waitFor(cloud.upsertPoleFlood(scope, flood, "ana_d1")).ok());
        // Exact column counts per table. Adding or dropping a field in a record's cloud row must
        // be matched here, or the test fails.
        const QHash<QString, int> columns{
            {"projects", 22}, {"areas", 21}, {"fixtures", 47}, {"poles", 72}, {"pole_floods", 12}};
        QHash<QString, QJsonObject> sent;
        for (const auto& request : m_standIn->requests()) {
            if (request.method != "POST")
                continue;
            const QJsonDocument body = QJsonDocument::fromJson(request.body);
            // The key is the path after its first underscore: /rest/v1/acme_pole_floods gives
            // pole_floods, with the later underscore kept. A second post to the same table would
            // replace the first. The body may be a bare object or an array of rows, and both forms
            // are read.
            sent.insert(request.path.section(u'_', 1),
                body.isArray() ? body.array().first().toObject() : body.object());
        }
        for (auto it = columns.begin(); it != columns.end(); ++it)
            QCOMPARE(sent.value(it.key()).size(), it.value());
        QCOMPARE(
            sent["pole_floods"].value("created_at").toString(), tenLocal.toUTC().toString(Qt::ISODateWithMs));
        // No offset and no shift: ten o'clock on the device is stored as ten o'clock, whatever
        // zone the test machine is in.
        QCOMPARE(sent["poles"].value("created_at").toString(), QStringLiteral("2026-06-01T10:00:00.000"));
        QCOMPARE(sent["poles"].value("device_id").toString(), QStringLiteral("ana_d1"));

        QVERIFY(QCoro::waitFor(cloud.deleteRecord(scope, CloudTable::poles, pole.id)).ok());
        QVERIFY(!m_standIn->row(scope.tableName(CloudTable::poles), pole.id));
    }

    // Areas come oldest first, poles and fixtures newest first; a failed read is an error, not an absence.
    void typedFetches()
    {
        QVERIFY(signIn());
        AuditCloudClient& cloud = *m_cloud;
        const CloudScope scope = m_scope;
        Project project = samples::fullProject();
        QVERIFY(QCoro::waitFor(cloud.upsertProject(scope, project, "ana_d1", "Ana", "cu-7")).ok());
        // The second upsert passes no creator, which must leave the key out of the row. Sending
        // null instead would wipe the stored cu-7.
        QVERIFY(QCoro::waitFor(cloud.upsertProject(scope, project, "ana_d1", "Ana", std::nullopt)).ok());
        // Written as 3, 1, 2 so that neither the insertion order nor its reverse passes for a
        // sorted answer.
        for (int day : {3, 1, 2}) {
            Area area = samples::minimalArea();
            area.id = QStringLiteral("area-%1").arg(day);
            area.projectId = project.id;
            area.createdAt = QDateTime(QDate(2026, 1, day), QTime(9, 0));
            QVERIFY(QCoro::waitFor(cloud.upsertArea(scope, area, "ana_d1")).ok());
            Pole pole = samples::minimalPole();
            pole.id = QStringLiteral("pole-%1").arg(day);
            pole.areaId = QStringLiteral("area-1");
            pole.createdAt = area.createdAt;
            QVERIFY(QCoro::waitFor(cloud.upsertPole(scope, pole, "ana_d1")).ok());
        }
        const auto fetched = answerOf(cloud.fetchProject(scope, project.id));
        QVERIFY(fetched.ok() && fetched->has_value());
        QCOMPARE((*fetched)->name, project.name);
        QCOMPARE((*fetched)->creatorUserId, QStringLiteral("cu-7")); // kept: the key was left out
        // Two layers: the outer result tells whether the read worked, the inner optional whether
        // the project exists. A missing one is a successful read with nothing in it.
        QVERIFY(!answerOf(cloud.fetchProject(scope, "missing"))->has_value());

        const auto areas = answerOf(cloud.fetchAreasOfProject(scope, project.id));
        QVERIFY(areas.ok());
        QStringList ids;
        for (const Area& area : *areas)
            ids << area.id;
        QCOMPARE(ids, (QStringList{"area-1", "area-2", "area-3"}));
        const auto poles = answerOf(cloud.fetchPolesOfArea(scope, "area-1"));
        QVERIFY(poles.ok());
        ids.clear();
        for (const Pole& pole : *poles)
            ids << pole.id;
        QCOMPARE(ids, (QStringList{"pole-3", "pole-2", "pole-1"}));

        m_standIn->failNextRequests(1, 503);
        QVERIFY(!answerOf(cloud.fetchPolesOfArea(scope, "area-1")).ok());
        // An area type that can't be read fails the whole fetch; the row isn't silently skipped.
        // It sits under its own project, p9, away from the good areas.
        m_standIn->tables().insertRow(scope.tableName(CloudTable::areas),
            {{"id", "bad"}, {"project_id", "p9"}, {"name", "Bad"}, {"area_type", 99}});
        QVERIFY(!answerOf(cloud.fetchAreasOfProject(scope, "p9")).ok());
    }

    // Goes through the same runWithRlsRetry path as the refusals above, but with a unique
    // violation. The single queued failure means a retry would succeed, so both the error and the
    // count of 1 prove that none was made.
    void otherRefusalsAreNotRetried()
    {
        QVERIFY(signIn());
        const QString table = m_scope.tableName(CloudTable::poles);
        m_standIn->failNextRequests(1, 409,
            standin::restErrorBody(
                QStringLiteral("23505"), QStringLiteral("duplicate key value violates unique constraint")));
        const CloudReply reply = upsertPole(QStringLiteral("p1"));
        QVERIFY(!reply.ok());
        QCOMPARE(reply.error().code, QStringLiteral("23505"));
        QCOMPARE(m_standIn->requestCount(QStringLiteral("/rest/")), 1);
    }

    void templateUploadDropsCreatorColumnTheTableLacks()
    {
        QVERIFY(signIn());
        CurrentCompany company;
        // Same schema as m_scope. The uploads below are given the scope, while
        // fetchCloudPoleTemplates is called without one.
        company.setSchema(QStringLiteral("acme"));
        TemplateRepository templates(*m_database, m_cloud.get(), company);
        const QString table = m_scope.tableName(CloudTable::poleTemplates);

        // A table with the column keeps the uploader.
        CloudReply reply = QCoro::waitFor(templates.uploadPoleTemplate(m_scope, m_user.companyUserId,
            QStringLiteral("Ann"), QStringLiteral("Ann_dev"), "t1", "Pole A", "{}"));
        // The message expression checks ok() again so that error() is read only from a failed
        // reply.
        QVERIFY2(reply.ok(), reply.ok() ? "" : qPrintable(reply.error().message));
        QCOMPARE(m_standIn->row(table, "t1")->value("created_by_id").toString(), m_user.companyUserId);

        // A deployment without it refuses the column by name; the row goes up once more without it.
        m_standIn->tables().dropColumn(table, QStringLiteral("created_by_id"));
        reply = QCoro::waitFor(templates.uploadPoleTemplate(m_scope, m_user.companyUserId,
            QStringLiteral("Ann"), QStringLiteral("Ann_dev"), "t2", "Pole B", "{}"));
        QVERIFY2(reply.ok(), reply.ok() ? "" : qPrintable(reply.error().message));
        const auto stored = m_standIn->row(table, "t2");
        QVERIFY(stored);
        QCOMPARE(stored->value("created_by_name").toString(), QStringLiteral("Ann"));
        // One post for t1 and two for t2: the refused one and its repeat without the column.
        QCOMPARE(postsTo(table), 3);

        // Any other refusal is the answer, and nothing is stored.
        m_standIn->failNextRequests(1, 400,
            standin::restErrorBody(QStringLiteral("23502"), QStringLiteral("null value in column name")));
        // Just one failure is queued, so a repeated upload would have stored t3; its absence shows
        // the refusal wasn't retried.
        reply = QCoro::waitFor(templates.uploadPoleTemplate(m_scope, m_user.companyUserId,
            QStringLiteral("Ann"), QStringLiteral("Ann_dev"), "t3", "Pole C", "{}"));
        QVERIFY(!reply.ok());
        QVERIFY(!m_standIn->row(table, "t3"));

        // t1 and t2 are listed; the row stored without a creator id counts like the other.
        const QList<QJsonObject> listed = QCoro::waitFor(templates.fetchCloudPoleTemplates());
        QCOMPARE(listed.size(), 2);
    }

    void billingInfoOfTheCompany()
    {
        QVERIFY(signIn());
        SyncQueue queue(*m_database);
        ProjectRepository projects(queue, m_cloud.get());
        std::optional<CompanyBillingInfo> info
            = QCoro::waitFor(projects.fetchCompanyBillingInfo(m_companyId));
        QVERIFY(info);
        // A company with no billing values set still yields an info, equal to a
        // default-constructed one. An empty optional is kept for the cases at the end of this
        // test.
        QCOMPARE(*info, CompanyBillingInfo{});

        // Written through the backend client directly, so the repository's read is checked against
        // values it had no part in storing.
        QVERIFY(QCoro::waitFor(
            m_client->table(QStringLiteral("companies"))
                .eq(QStringLiteral("id"), m_companyId)
                .update({{"billing_mode", "prepaid"}, {"prepaid_credits", 7}, {"audit_rate", 42.5}}))
                    .ok());
        info = QCoro::waitFor(projects.fetchCompanyBillingInfo(m_companyId));
        QVERIFY(info);
        QCOMPARE(info->billingMode, QStringLiteral("prepaid"));
        QCOMPARE(info->prepaidCredits, 7);
        QCOMPARE(info->auditRate, 42.5);

        // An unknown company and a failed request both come back as an empty optional, so a caller
        // can't tell them apart from this answer.
        QVERIFY(!QCoro::waitFor(projects.fetchCompanyBillingInfo(QStringLiteral("no-such-company"))));
        m_standIn->failNextRequests(1, 503);
        QVERIFY(!QCoro::waitFor(projects.fetchCompanyBillingInfo(m_companyId)));
    }
};

QTEST_MAIN(TestSupabaseAuditCloudClient)
#include "tst_supabaseauditcloudclient.moc"
