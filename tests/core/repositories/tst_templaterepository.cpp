/*
 * Tests templates in the local database and in a fake cloud, plus the defaults kept for each
 * project. Local calls are checked by reading rows back through the fixture's service. Cloud calls
 * are coroutines run to their end with waitFor; the fake holds tables by name, answers with the
 * errors queued in failures and records the calls made. init resets all of this state, so a queued
 * failure or stored row cannot leak into the next test or data row.
 */
#include <QCoroTask>
#include <QTest>

#include "core/database/DatabaseError.h"
#include "core/repositories/RepositoryFixture.h"
#include "core/repositories/TemplateRepository.h"
#include "core/settings/CloudScope.h"
#include "core/settings/CurrentCompany.h"
#include "support/FakeAuditCloudClient.h"

namespace {

// Uploads and deletes are given this scope, while reads follow the current company. Both use the
// schema "acme", which leads to tables such as acme_pole_templates.
const CloudScope kScope{QStringLiteral("c-1"), QStringLiteral("acme")};

// Code and status are the same for each refusal, so in the upload rows only the message can decide
// whether a second try is made.
Error refusal(const QString& message)
{
    return Error{QStringLiteral("PGRST204"), message, {}, Error::Kind::Rest, 400};
}

} // namespace

// Local and global templates and the smart defaults of an audit.
class TestTemplateRepository : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RepositoryFixture> f;
    FakeAuditCloudClient cloud;
    CurrentCompany company;
    // Declared last and so destroyed first, before the client whose address it was given.
    std::unique_ptr<TemplateRepository> templates;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<RepositoryFixture>();
        // Assigned in place, so the object keeps its address while its tables, failures and calls
        // start afresh.
        cloud = FakeAuditCloudClient();
        company.setSchema(QStringLiteral("acme"));
        templates = std::make_unique<TemplateRepository>(f->service, &cloud, company);
        // Local templates and defaults belong to a project, so p1 has to exist before a test can
        // save them.
        DatabaseService::insertRow(
            f->db(), QStringLiteral("projects"), RepositoryFixture::project(QStringLiteral("p1")).toMap());
    }

    void localTemplates()
    {
        templates->insertLocalPoleTemplate(
            QStringLiteral("p1"), QStringLiteral("Lot pole"), QStringLiteral("{}"));
        templates->insertLocalFixtureTemplate(
            QStringLiteral("p1"), QStringLiteral("Troffer"), QStringLiteral("{}"));
        const QList<QVariantMap> rows = f->service.poleTemplatesOfProject(QStringLiteral("p1"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("name")).toString(), QStringLiteral("Lot pole"));
        // No id was passed on insert, so the one the repository gave the row is read back here.
        // Deleting the pole template must leave the fixture template alone.
        templates->deleteLocalPoleTemplate(rows.first().value(QStringLiteral("id")).toString());
        QVERIFY(f->service.poleTemplatesOfProject(QStringLiteral("p1")).isEmpty());
        QCOMPARE(f->service.fixtureTemplatesOfProject(QStringLiteral("p1")).size(), 1);
        // There is no project p9, so the insert throws instead of leaving a template without a
        // project.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
            templates->insertLocalPoleTemplate(
                QStringLiteral("p9"), QStringLiteral("x"), QStringLiteral("{}")));
        // Neither the inserts nor the delete may queue anything for sync.
        QCOMPARE(f->count(QStringLiteral("sync_queue")), 0);
    }

    void smartDefaultsKeepOneRowPerAudit()
    {
        templates->saveSmartDefaults(QStringLiteral("p1"), {{QStringLiteral("voltage"), 1}});
        const QString firstId
            = f->service.smartDefaultsOfProject(QStringLiteral("p1"))->value("id").toString();
        // The second save replaces the row of the first. A key that is no column is dropped rather
        // than put into the SQL, and the caller's id is ignored in favour of a new one.
        templates->saveSmartDefaults(QStringLiteral("p1"),
            {{QStringLiteral("voltage"), 3}, {QStringLiteral("mountingHeight"), 2.5},
                {QStringLiteral("projectId) VALUES (1); --"), 1},
                {QStringLiteral("id"), QStringLiteral("mine")}});
        const QVariantMap row = *f->service.smartDefaultsOfProject(QStringLiteral("p1"));
        QCOMPARE(f->count(QStringLiteral("smart_defaults")), 1);
        QCOMPARE(row.value(QStringLiteral("voltage")).toInt(), 3);
        QCOMPARE(row.value(QStringLiteral("mountingHeight")).toDouble(), 2.5);
        QVERIFY(row.value(QStringLiteral("controlType")).isNull());
        QVERIFY(row.value(QStringLiteral("id")).toString() != firstId);
        QVERIFY(row.value(QStringLiteral("id")).toString() != QLatin1String("mine"));
    }

    void globalReads()
    {
        // The rows are stored out of order, one without a time, so the order checked below has to
        // come from the read.
        cloud.tables[QStringLiteral("acme_pole_templates")] = {
            {{QStringLiteral("id"), QStringLiteral("t1")},
                {QStringLiteral("created_at"), QStringLiteral("2026-01-01")}},
            {{QStringLiteral("id"), QStringLiteral("t2")}, {QStringLiteral("created_at"), QJsonValue::Null}},
            {{QStringLiteral("id"), QStringLiteral("t3")},
                {QStringLiteral("created_at"), QStringLiteral("2026-02-01")}}};
        const QList<QJsonObject> rows = QCoro::waitFor(templates->fetchCloudPoleTemplates());
        QStringList ids;
        for (const QJsonObject& row : rows)
            ids << row.value(QStringLiteral("id")).toString();
        // Newest first, with the missing time at the end: February (t3), January (t1), then null
        // (t2).
        QCOMPARE(ids, (QStringList{"t3", "t1", "t2"}));

        // A failed read gives an empty list, not an error, so the caller cannot tell it from a
        // table without rows.
        cloud.failures.push_back(refusal(QStringLiteral("boom")));
        QVERIFY(QCoro::waitFor(templates->fetchCloudPoleTemplates()).isEmpty());
        // Without a company there is no schema to read from, and the result is again empty.
        company.clear();
        QVERIFY(QCoro::waitFor(templates->fetchCloudPoleTemplates()).isEmpty());
        // The company is set again so that the null client is the only reason left for the empty
        // result below.
        company.setSchema(QStringLiteral("acme"));
        TemplateRepository unconfigured(f->service, nullptr, company);
        QVERIFY(QCoro::waitFor(unconfigured.fetchCloudFixtureTemplates()).isEmpty());
    }

    // Each row gives the errors the cloud answers with, in order, and what must follow: success or
    // not, whether the user id was stored, and how many calls were made.
    void upload_data()
    {
        QTest::addColumn<QList<Error>>("failures");
        QTest::addColumn<bool>("withUserId");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("storedUserId");
        QTest::addColumn<int>("calls");
        QTest::newRow("stored") << QList<Error>{} << true << true << true << 1;
        // The refusal names created_by_id, so the upload is sent again without that field: two
        // calls, and a stored row that lacks it.
        QTest::newRow("column refused, stored without it")
            << QList<Error>{refusal(QStringLiteral("Could not find the 'created_by_id' column"))} << true
            << true << false << 2;
        QTest::newRow("other refusal")
            << QList<Error>{refusal(QStringLiteral("value too long"))} << true << false << false << 1;
        // The message names the column, but no user id was sent. A second try would send the same
        // row again, so one call is all.
        QTest::newRow("no user id, no second try")
            << QList<Error>{refusal(QStringLiteral("created_by_id"))} << false << false << false << 1;
    }

    void upload()
    {
        QFETCH(QList<Error>, failures);
        QFETCH(bool, withUserId);
        QFETCH(bool, ok);
        QFETCH(bool, storedUserId);
        QFETCH(int, calls);
        cloud.failures.assign(failures.begin(), failures.end());
        const CloudReply reply = QCoro::waitFor(templates->uploadFixtureTemplate(kScope,
            withUserId ? std::optional<QString>(QStringLiteral("u-1")) : std::nullopt, QStringLiteral("Ann"),
            QStringLiteral("Ann_dev1"), QStringLiteral("t1"), QStringLiteral("Troffer"),
            QStringLiteral("{\"a\":1}")));
        QCOMPARE(reply.ok(), ok);
        QCOMPARE(cloud.calls.size(), calls);
        const QList<QJsonObject> rows = cloud.tables.value(QStringLiteral("acme_fixture_templates"));
        // A refused upload leaves no row, which is why the test returns before it reads the first
        // one.
        QCOMPARE(rows.size(), ok ? 1 : 0);
        if (!ok)
            return;
        const QJsonObject row = rows.first();
        QCOMPARE(row.contains(QStringLiteral("created_by_id")), storedUserId);
        // The template data is stored as the text it came in; toString on a nested JSON object
        // would give an empty string.
        QCOMPARE(row.value(QStringLiteral("fixture_data")).toString(), QStringLiteral("{\"a\":1}"));
        QCOMPARE(row.value(QStringLiteral("created_by_device")).toString(), QStringLiteral("Ann_dev1"));
        QCOMPARE(row.value(QStringLiteral("created_by_name")).toString(), QStringLiteral("Ann"));
        // The ending Z marks the time as UTC, so it does not depend on the device's time zone.
        QVERIFY(row.value(QStringLiteral("created_at")).toString().endsWith(u'Z'));
        QVERIFY(row.value(QStringLiteral("synced_at")).toString().endsWith(u'Z'));
    }

    void deleteGlobal()
    {
        cloud.tables[QStringLiteral("acme_pole_templates")] = {
            {{QStringLiteral("id"), QStringLiteral("t1")}}, {{QStringLiteral("id"), QStringLiteral("t2")}}};
        // One refusal is queued, yet the delete must still end well, with the session ensured
        // exactly once on the way.
        cloud.failures.push_back(
            Error{QStringLiteral("42501"), QStringLiteral("denied"), {}, Error::Kind::Rest, 403});
        QVERIFY(QCoro::waitFor(templates->deleteCloudPoleTemplate(kScope, QStringLiteral("t1"))).ok());
        QCOMPARE(cloud.ensureSessionCalls, 1);
        // Of t1 and t2 one row is left, so the delete went through and did not empty the table.
        QCOMPARE(cloud.tables.value(QStringLiteral("acme_pole_templates")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTemplateRepository)
#include "tst_templaterepository.moc"
