/*
 * Checks how OwnerGuard protects the owner fields of an audit: device id, creator name and creator
 * user id. The tests follow an audit from the local insert, which needs an owner, through the
 * local edit, which keeps the stored one, to the push, which first reads the cloud row and then
 * decides what to send. The push tests use a fake cloud whose recorded calls show whether the
 * upsert was reached. A last group covers the session fields, where it matters who pushes.
 */
#include <QCoroTask>
#include <QJsonObject>
#include <QTest>

#include <stdexcept>

#include "core/services/OwnerGuard.h"
#include "core/settings/CloudScope.h"
#include "model/Project.h"
#include "support/FakeAuditCloudClient.h"
#include "support/TestLog.h"

namespace {

using Owner = std::optional<QString>;

// The id and name are fixed, and the checks below rely on them: p1 appears in the messages and
// Mall is the name a successful push leaves in the cloud.
Project withOwner(Owner deviceId, Owner creatorName, Owner creatorUserId)
{
    Project p;
    p.id = QStringLiteral("p1");
    p.name = QStringLiteral("Mall");
    p.deviceId = deviceId;
    p.creatorName = creatorName;
    p.creatorUserId = creatorUserId;
    return p;
}

// Undefined is what QJsonObject returns for a missing key, and inserting it adds no key. It is
// distinct from Null, which stands for a column that is present but empty.
const QJsonValue kAbsent = QJsonValue(QJsonValue::Undefined);

} // namespace

Q_DECLARE_METATYPE(Owner)

// The local owner rules: no audit stored without an owner, and an edit never changes the stored owner.
class TestOwnerGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requireOwner_data()
    {
        QTest::addColumn<Owner>("deviceId");
        QTest::addColumn<Owner>("creatorName");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("both set, no user id") << Owner("Ann_d1") << Owner("Ann") << true;
        // A name made of spaces counts as missing, so a check for an empty string would not be
        // enough.
        QTest::newRow("name of spaces") << Owner("Ann_d1") << Owner("   ") << false;
        QTest::newRow("no device") << Owner() << Owner("Ann") << false;
        QTest::newRow("empty device") << Owner("") << Owner("Ann") << false;
    }

    void requireOwner()
    {
        QFETCH(Owner, deviceId);
        QFETCH(Owner, creatorName);
        QFETCH(bool, accepted);
        // The user id is blank in every row, so the accepted row shows that it is not required.
        const Project p = withOwner(deviceId, creatorName, QString());
        if (accepted) {
            // Compares addresses: the same object comes back and not a copy, so the call can be
            // wrapped around an argument.
            QCOMPARE(&OwnerGuard::requireOwner(p), &p);
            return;
        }
        try {
            // Must throw; if it returns, the next line fails the test.
            OwnerGuard::requireOwner(p);
            QFAIL("owner-less audit accepted");
        } catch (const std::logic_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                QStringLiteral("[OwnerGuard] Refusing owner-less project insert for p1"));
        }
    }

    void mergeOwnerFields_data()
    {
        QTest::addColumn<Owner>("storedDevice");
        QTest::addColumn<Owner>("storedUser");
        QTest::addColumn<QString>("device");
        QTest::addColumn<Owner>("user");
        QTest::newRow("stored wins") << Owner("A") << Owner("U") << "A" << Owner("U");
        // Each field is decided on its own: the blank device and the missing user come from the
        // edit, while the stored name Ann stays.
        QTest::newRow("blank stored gives way") << Owner(" ") << Owner() << "B" << Owner("V");
    }

    void mergeOwnerFields()
    {
        QFETCH(Owner, storedDevice);
        QFETCH(Owner, storedUser);
        QFETCH(QString, device);
        QFETCH(Owner, user);
        // Differs from the stored audit in all owner fields and in the name, so each value in the
        // result shows which side it came from.
        Project incoming = withOwner(QStringLiteral("B"), QStringLiteral("Bob"), QStringLiteral("V"));
        incoming.name = QStringLiteral("Edited");
        const Project merged = OwnerGuard::mergeOwnerFields(
            incoming, withOwner(storedDevice, QStringLiteral("Ann"), storedUser));
        QCOMPARE(merged.deviceId, device);
        QCOMPARE(merged.creatorUserId, user);
        QCOMPARE(merged.creatorName, QStringLiteral("Ann"));
        QCOMPARE(merged.name, QStringLiteral("Edited"));
        // With no stored audit there is nothing to keep, and the incoming one passes unchanged.
        QVERIFY(OwnerGuard::mergeOwnerFields(incoming, std::nullopt) == incoming);
    }

    // The push keeps whatever owner the cloud row already has; a null creator_user_id stays null.
    void pushKeepsTheCloudOwner_data()
    {
        // An empty sentDevice means that the push must be blocked, and the other sent columns are
        // then not looked at. The preserving column says whether the log must report that the
        // cloud's owner was kept.
        QTest::addColumn<bool>("cloudRow");
        QTest::addColumn<QJsonValue>("cloudDevice");
        QTest::addColumn<QJsonValue>("cloudName");
        QTest::addColumn<QJsonValue>("cloudUser");
        QTest::addColumn<Owner>("localDevice");
        QTest::addColumn<Owner>("localName");
        QTest::addColumn<QString>("sentDevice");
        QTest::addColumn<QString>("sentName");
        QTest::addColumn<QJsonValue>("sentUser"); // Undefined: the key is left out
        QTest::addColumn<bool>("preserving");
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("new audit: local owner")
            << false << kAbsent << kAbsent << kAbsent << Owner("A") << Owner("Ann") << "A"
            << "Ann" << QJsonValue("U") << false;
        // Without a cloud row the local owner has to be complete, and a blank name is not.
        QTest::newRow("new audit, blank name: blocked")
            << false << kAbsent << kAbsent << kAbsent << Owner("A") << Owner(" ") << ""
            << "" << kAbsent << false;
        QTest::newRow("cloud owner wins") << true << QJsonValue("B") << QJsonValue("Bo") << QJsonValue("V")
                                          << Owner("A") << Owner("Ann") << "B"
                                          << "Bo" << QJsonValue("V") << true;
        // Null in the cloud means that no owner was recorded, so the local device and name fill
        // the gap and nothing is reported as preserved.
        QTest::newRow("cloud device and name null: local ones")
            << true << null << null << QJsonValue("U") << Owner("A") << Owner("Ann") << "A"
            << "Ann" << QJsonValue("U") << false;
        // The local user id is U, so sending it would fill the null. Leaving the key out keeps the
        // cloud's value, and since null and U differ, the log reports it.
        QTest::newRow("cloud user null: left out, kept null")
            << true << QJsonValue("A") << QJsonValue("Ann") << null << Owner("A") << Owner("Ann") << "A"
            << "Ann" << kAbsent << true;
        // An empty string is not null: it is taken as the cloud's value, so the local device does
        // not step in and the push stops for want of an owner. The log line is still written, so
        // it comes before the block.
        QTest::newRow("cloud device empty: blocked even with a local one")
            << true << QJsonValue("") << QJsonValue("Ann") << QJsonValue("U") << Owner("A") << Owner("Ann")
            << ""
            << "" << kAbsent << true;
        // A number is not treated like null either. The push is blocked with the same message, but
        // nothing is logged as preserved.
        QTest::newRow("cloud device of the wrong type: blocked")
            << true << QJsonValue(7) << QJsonValue("Ann") << QJsonValue("U") << Owner("A") << Owner("Ann")
            << ""
            << "" << kAbsent << false;
    }

    void pushKeepsTheCloudOwner()
    {
        QFETCH(bool, cloudRow);
        QFETCH(QJsonValue, cloudDevice);
        QFETCH(QJsonValue, cloudName);
        QFETCH(QJsonValue, cloudUser);
        QFETCH(Owner, localDevice);
        QFETCH(Owner, localName);
        QFETCH(QString, sentDevice);
        QFETCH(QString, sentName);
        QFETCH(QJsonValue, sentUser);
        QFETCH(bool, preserving);
        const CloudScope scope{QStringLiteral("c1"), QStringLiteral("acme")};
        const QString table = scope.tableName(CloudTable::projects);
        FakeAuditCloudClient cloud;
        if (cloudRow) {
            // The name differs from the local one, so the check for Mall below proves that
            // ordinary fields are still updated while the owner is kept.
            QJsonObject row{{"id", "p1"}, {"name", "Cloud name"}};
            row.insert("device_id", cloudDevice);
            row.insert("creator_name", cloudName);
            row.insert("creator_user_id", cloudUser);
            cloud.tables[table] = {row};
        }
        // Has to exist before pushProject is called, because the task starts running at once and
        // may log before it is awaited.
        LogCapture log;
        QCoro::Task<CloudReply> task
            = OwnerGuard::pushProject(cloud, scope, withOwner(localDevice, localName, QStringLiteral("U")));
        const CloudReply reply = QCoro::waitFor(task);
        // Checked ahead of the branch on the result, so that it covers the blocked rows as well.
        QCOMPARE(
            log.contains(QStringLiteral("[OwnerGuard] Preserving cloud owner for p1 (local owner differs)")),
            preserving);
        if (sentDevice.isEmpty()) {
            QVERIFY(!reply.ok());
            QCOMPARE(reply.error().message,
                QStringLiteral("[OwnerGuard] Missing owner metadata for project p1. Upsert blocked."));
            // Only the read took place; the upsert was never sent.
            QCOMPARE(cloud.calls, QStringList{"select " + table});
            return;
        }
        QVERIFY(reply.ok());
        QCOMPARE(cloud.tables[table].size(), 1);
        const QJsonObject stored = cloud.tables[table].first();
        QCOMPARE(stored.value("device_id").toString(), sentDevice);
        QCOMPARE(stored.value("creator_name").toString(), sentName);
        QCOMPARE(stored.value("name").toString(), QStringLiteral("Mall"));
        // When the user id is left out, the row must still hold what it held before: with a cloud
        // value of null, null and not U.
        if (sentUser.isUndefined())
            QCOMPARE(stored.value("creator_user_id"), cloudRow ? cloudUser : kAbsent);
        else
            QCOMPARE(stored.value("creator_user_id"), sentUser);
    }

    // Only the owner opens and ends sessions and lets the team edit: a team member's push, made from a
    // copy older than the owner's last change, sends what the cloud row has; the owner's its own.
    void pushOfATeamMemberKeepsTheCloudSession_data()
    {
        QTest::addColumn<bool>("byOwner");
        QTest::newRow("by the owner: the local session") << true;
        QTest::newRow("by a team member: the cloud's") << false;
    }

    void pushOfATeamMemberKeepsTheCloudSession()
    {
        QFETCH(bool, byOwner);
        const CloudScope scope{QStringLiteral("c1"), QStringLiteral("acme")};
        const QString table = scope.tableName(CloudTable::projects);
        FakeAuditCloudClient cloud;
        // The cloud's session is closed and editing is off, while the copy pushed below has both
        // on. The owner is the same on both sides, so only the session fields are in question.
        cloud.tables[table] = {QJsonObject{{"id", "p1"}, {"device_id", "A"}, {"creator_name", "Ann"},
            {"allow_team_editing", false}, {"is_collaboration_active", false},
            {"active_collaboration_id", QJsonValue::Null}}};
        Project stale = withOwner(QStringLiteral("A"), QStringLiteral("Ann"), QStringLiteral("U"));
        stale.allowTeamEditing = true;
        stale.isCollaborationActive = true;
        stale.activeCollaborationId = QStringLiteral("1700000000000");
        QCoro::Task<CloudReply> task = OwnerGuard::pushProject(cloud, scope, stale, byOwner);
        QVERIFY(QCoro::waitFor(task).ok());
        const QJsonObject sent = cloud.tables[table].first();
        // The row had no name before, so this value came with the push: a team member's other
        // fields do get through.
        QCOMPARE(sent.value("name").toString(), QStringLiteral("Mall"));
        // The local value is true and the cloud's false, so the expected value equals byOwner:
        // true from the owner, false from a team member.
        QCOMPARE(sent.value("allow_team_editing"), QJsonValue(byOwner));
        QCOMPARE(sent.value("is_collaboration_active"), QJsonValue(byOwner));
        QCOMPARE(sent.value("active_collaboration_id"),
            byOwner ? QJsonValue("1700000000000") : QJsonValue(QJsonValue::Null));
    }

    // A read that fails is not an absent row: pushing then would overwrite the cloud owner.
    void failedOwnerReadBlocksThePush()
    {
        const CloudScope scope{QStringLiteral("c1"), QStringLiteral("acme")};
        const QString table = scope.tableName(CloudTable::projects);
        FakeAuditCloudClient cloud;
        cloud.tables[table] = {QJsonObject{{"id", "p1"}, {"device_id", "B"}, {"creator_name", "Bo"}}};
        // First in line, so it meets the read of the owner and not the upsert.
        cloud.failures.push_back(Error{{}, QStringLiteral("unavailable"), {}, Error::Kind::Rest, 503});
        QCoro::Task<CloudReply> task = OwnerGuard::pushProject(
            cloud, scope, withOwner(QStringLiteral("A"), QStringLiteral("Ann"), QStringLiteral("U")));
        QVERIFY(!QCoro::waitFor(task).ok());
        // The failed read is recorded too, and no upsert follows it.
        QCOMPARE(cloud.calls, QStringList{"select " + table});
        QCOMPARE(cloud.tables[table].first().value("device_id").toString(), QStringLiteral("B"));
    }
};

QTEST_GUILESS_MAIN(TestOwnerGuard)
#include "tst_ownerguard.moc"
