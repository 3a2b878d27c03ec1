/*
 * Runs the coroutines of ProjectRepository that talk to the cloud, each waited for to its end,
 * with a real local database on the other side. A test fills the fake's tables with rows and its
 * failures with the outcomes of the coming calls, then looks at the result, at the fake's tables
 * and at the local rows. Reads for display turn a failure into an empty answer, while a pull
 * reports the error and leaves local data alone.
 */
#include <QCoroTask>
#include <QTest>

#include "core/repositories/ProjectRepository.h"
#include "core/repositories/RepositoryFixture.h"
#include "core/settings/CloudScope.h"
#include "model/CloudAudit.h"
#include "model/CompanyBillingInfo.h"
#include "model/TimeText.h"
#include "support/FakeAuditCloudClient.h"

namespace {

// The second value is the prefix of the cloud tables used below, as in acme_projects.
const CloudScope kScope{QStringLiteral("c-1"), QStringLiteral("acme")};

// Errors made here differ in nothing but their code, so where two of them are handled differently,
// the code must have decided it.
Error tableError(const QString& code)
{
    return Error{code, QStringLiteral("refused"), {}, Error::Kind::Rest, 403};
}

// The minute sets updatedAt and with it the row's place among the newest. The creator is put in
// last, so a test can also pass null for a row that names no user.
QJsonObject auditRow(const QString& id, const QString& deviceId, const QJsonValue& creatorUserId, int minute)
{
    Project p = RepositoryFixture::project(id);
    p.updatedAt = QDateTime(QDate(2026, 12, 1), QTime(10, minute));
    QJsonObject row = p.toCloudRow(deviceId, QStringLiteral("Someone"), std::nullopt);
    row.insert(QStringLiteral("creator_user_id"), creatorUserId);
    return row;
}

} // namespace

// The repository's reads and writes of the company's cloud tables, against a fake of the cloud client.
class TestProjectCloud : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RepositoryFixture> f;
    FakeAuditCloudClient cloud;
    std::unique_ptr<ProjectRepository> projects;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<RepositoryFixture>();
        // Assigning a fresh fake clears tables, failures and counters of the previous test, while
        // the object keeps the address that is handed to the repository.
        cloud = FakeAuditCloudClient();
        projects = std::make_unique<ProjectRepository>(f->queue, &cloud);
    }

    void billingInfo()
    {
        cloud.tables[QStringLiteral("companies")] = {{{QStringLiteral("id"), QStringLiteral("c-1")},
            {QStringLiteral("billing_mode"), QStringLiteral("prepaid")},
            {QStringLiteral("prepaid_credits"), QJsonValue::Null},
            {QStringLiteral("audit_rate"), QJsonValue::Null}}};
        const std::optional<CompanyBillingInfo> info
            = QCoro::waitFor(projects->fetchCompanyBillingInfo(QStringLiteral("c-1")));
        QVERIFY(info);
        QCOMPARE(info->billingMode, QStringLiteral("prepaid"));
        // Null columns are not an error: credits fall back to 0 and the rate to 50.
        QCOMPARE(info->prepaidCredits, 0);
        QCOMPARE(info->auditRate, 50.0);
        QCOMPARE(QCoro::waitFor(projects->fetchCompanyBillingInfo(QStringLiteral("c-9"))), std::nullopt);
        cloud.failures.push_back(tableError(QStringLiteral("500")));
        QCOMPARE(QCoro::waitFor(projects->fetchCompanyBillingInfo(QStringLiteral("c-1"))), std::nullopt);
        // No client at all gives the same empty result as an unknown company and a refused read,
        // so callers have a single case to handle.
        ProjectRepository offline(f->queue, nullptr);
        QCOMPARE(QCoro::waitFor(offline.fetchCompanyBillingInfo(QStringLiteral("c-1"))), std::nullopt);
    }

    void teamAuditsLeaveOutTheUsersOwn()
    {
        QList<QJsonObject>& rows = cloud.tables[QStringLiteral("acme_projects")];
        // A creator id decides when there is one: other-user shares the device Ann_dev1 but stays
        // in. With a null creator the device counts, and only its part after the name, so Old
        // name_dev1 still matches Ann_dev1 and drops out.
        rows << auditRow(QStringLiteral("mine-by-id"), QStringLiteral("Bob_devX"), QStringLiteral("u-1"), 1)
             << auditRow(
                    QStringLiteral("mine-by-device"), QStringLiteral("Old name_dev1"), QJsonValue::Null, 2)
             << auditRow(QStringLiteral("other-user"), QStringLiteral("Ann_dev1"), QStringLiteral("u-2"), 3)
             << auditRow(QStringLiteral("other-device"), QStringLiteral("Ann_dev2"), QJsonValue::Null, 4);
        // Older than the four rows above. Of 29 rows the newest 20 are those four and 16 of these;
        // taking out the user's two leaves 18. Filtering before the limit would give 20.
        for (int i = 0; i < 25; ++i)
            rows << auditRow(QStringLiteral("old%1").arg(i), QStringLiteral("Cy_devC"), QJsonValue::Null, 0);

        const QList<CloudAudit> audits = QCoro::waitFor(
            projects->fetchTeamAudits(kScope, QStringLiteral("Ann_dev1"), QStringLiteral("u-1")));
        QCOMPARE(audits.size(), 18); // 20 newest rows, two of them the user's own
        QCOMPARE(audits.at(0).id, QStringLiteral("other-device"));
        QCOMPARE(audits.at(1).id, QStringLiteral("other-user"));

        cloud.failures.push_back(tableError(QStringLiteral("500")));
        QVERIFY(QCoro::waitFor(projects->fetchTeamAudits(kScope, QStringLiteral("Ann_dev1"), std::nullopt))
                    .isEmpty());
    }

    void collaborationSessions()
    {
        cloud.tables[QStringLiteral("acme_projects")]
            = {auditRow(QStringLiteral("p1"), "Ann_dev1", "u-1", 0)};
        const std::optional<QString> session
            = QCoro::waitFor(projects->startCollaboration(kScope, QStringLiteral("p1")));
        QVERIFY(session);
        // A copy of the stored row, which is why it is fetched again after the session has ended.
        QJsonObject row = cloud.tables.value(QStringLiteral("acme_projects")).first();
        QCOMPARE(row.value(QStringLiteral("is_collaboration_active")), QJsonValue(true));
        QCOMPARE(row.value(QStringLiteral("active_collaboration_id")).toString(), *session);
        QCOMPARE(row.value(QStringLiteral("updated_at")).toString(), formatTime(f->clock));

        QCoro::waitFor(projects->endCollaboration(kScope, QStringLiteral("p1")));
        row = cloud.tables.value(QStringLiteral("acme_projects")).first();
        QCOMPARE(row.value(QStringLiteral("is_collaboration_active")), QJsonValue(false));
        // True only for a JSON null. A key left out would read as undefined and fail, so the
        // update has to send the null explicitly.
        QVERIFY(row.value(QStringLiteral("active_collaboration_id")).isNull());

        // A refusal for row-level security is retried once after making sure of a session.
        cloud.failures.push_back(tableError(QStringLiteral("42501")));
        QVERIFY(QCoro::waitFor(projects->startCollaboration(kScope, QStringLiteral("p1"))));
        QCOMPARE(cloud.ensureSessionCalls, 1);
        cloud.failures.push_back(tableError(QStringLiteral("23505")));
        // Just one failure is queued, so a second attempt would have succeeded. The empty result
        // shows that this code is not retried.
        QCOMPARE(QCoro::waitFor(projects->startCollaboration(kScope, QStringLiteral("p1"))), std::nullopt);
        cloud.failures.push_back(tableError(QStringLiteral("23505")));
        QCoro::waitFor(projects->endCollaboration(kScope, QStringLiteral("p1")));
        // Sessions are written straight to the cloud and leave nothing for the sync queue, even
        // when a call was refused.
        QCOMPARE(f->count(QStringLiteral("sync_queue")), 0);
    }

    void pullSkipsPendingRecordsAndKeepsChildren()
    {
        using F = RepositoryFixture;
        Project local = F::project(QStringLiteral("p1"));
        DatabaseService::insertRow(f->db(), QStringLiteral("projects"), local.toMap());
        Area a1 = F::area(QStringLiteral("a1"), QStringLiteral("p1"));
        DatabaseService::insertRow(f->db(), QStringLiteral("areas"), a1.toMap());
        DatabaseService::insertRow(
            f->db(), QStringLiteral("poles"), F::pole(QStringLiteral("pl1"), "a1").toMap());
        DatabaseService::insertRow(
            f->db(), QStringLiteral("pole_floods"), F::flood(QStringLiteral("fl1"), "pl1").toMap());
        // pl1 has a local change still waiting.
        f->queue.enqueue(
            SyncTable::poles, QStringLiteral("pl1"), SyncOperation::upsert, QStringLiteral("p1"));

        // Changed copies of the local records, so each later check can tell by the name which side
        // won.
        Project remote = local;
        remote.name = QStringLiteral("Cloud name");
        Area remoteArea = a1;
        remoteArea.name = QStringLiteral("Cloud area");
        Pole remotePole = F::pole(QStringLiteral("pl1"), QStringLiteral("a1"));
        remotePole.spaceName = QStringLiteral("Cloud pole");
        cloud.tables[QStringLiteral("acme_projects")] = {remote.toCloudRow("Ann_dev1", "Ann", std::nullopt)};
        cloud.tables[QStringLiteral("acme_areas")] = {remoteArea.toCloudRow(QStringLiteral("Ann_dev1"))};
        cloud.tables[QStringLiteral("acme_poles")] = {remotePole.toCloudRow(QStringLiteral("Ann_dev1"))};
        cloud.tables[QStringLiteral("acme_fixtures")]
            = {F::fixture(QStringLiteral("f1"), QStringLiteral("a1")).toCloudRow(QStringLiteral("Ann_dev1"))};

        // The pull returns an error or nothing; an empty optional means success.
        QCOMPARE(
            QCoro::waitFor(projects->pullAuditFromCloud(kScope, QStringLiteral("p1"))).has_value(), false);
        QCOMPARE(f->service.projectById(QStringLiteral("p1"))->name, QStringLiteral("Cloud name"));
        QCOMPARE(f->service.areaById(QStringLiteral("a1"))->name, QStringLiteral("Cloud area"));
        // The waiting upsert protects pl1. Taking the cloud's values now would lose the local
        // change before it was ever sent.
        QCOMPARE(f->service.poleById(QStringLiteral("pl1"))->spaceName, QStringLiteral("P-pl1"));
        QVERIFY(f->service.fixtureById(QStringLiteral("f1")));
        QCOMPARE(f->count(QStringLiteral("pole_floods")), 1);
        // Pulled rows add no entries, otherwise they would be sent back to where they came from.
        // The waiting one for pl1 is still there.
        QCOMPARE(f->entries(), QStringList{"poles upsert pl1 p1"});
    }

    void failedPullWritesNothing()
    {
        using F = RepositoryFixture;
        DatabaseService::insertRow(
            f->db(), QStringLiteral("projects"), F::project(QStringLiteral("p1")).toMap());
        Project remote = F::project(QStringLiteral("p1"));
        remote.name = QStringLiteral("Cloud name");
        cloud.tables[QStringLiteral("acme_projects")] = {remote.toCloudRow("Ann_dev1", "Ann", std::nullopt)};
        cloud.tables[QStringLiteral("acme_areas")]
            = {F::area(QStringLiteral("a1"), QStringLiteral("p1")).toCloudRow(QStringLiteral("Ann_dev1"))};
        // The audit and its areas are read, the fixtures of the area are not: a failed read is no absence.
        cloud.failures = {std::nullopt, std::nullopt, tableError(QStringLiteral("500"))};
        // Two empty places let the first two reads through, and the third call gets the error.
        const std::optional<Error> failed
            = QCoro::waitFor(projects->pullAuditFromCloud(kScope, QStringLiteral("p1")));
        QVERIFY(failed);
        QCOMPARE(failed->code, QStringLiteral("500"));
        // The audit itself had been read with its new name, yet the local one is unchanged:
        // nothing is written until the reads have succeeded.
        QCOMPARE(f->service.projectById(QStringLiteral("p1"))->name, QStringLiteral("Mall p1"));
        QCOMPARE(f->count(QStringLiteral("areas")), 0);
        // The pull stops at the failed read and makes no further call.
        QCOMPARE(cloud.calls.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestProjectCloud)
#include "tst_projectcloud.moc"
