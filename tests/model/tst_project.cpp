/*
 * Checks that Project survives its local and cloud rows, that copyWith changes what it is told to
 * and refreshes the time, and that CloudAudit can read the cloud rows Project writes. Both types
 * read the same kind of JSON row but judge it differently: a flag given as 1 is true for Project
 * and an error for CloudAudit. Bad input is reported by throwing RowError, and the local failure
 * test also checks which column the error names. Each test builds its own row from a sample or
 * from a small base row, so nothing carries over between tests.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <limits>

#include "model/CloudAudit.h"
#include "model/Project.h"
#include "model/RowError.h"
#include "model/TimeText.h"
#include "support/model/ModelSamples.h"

namespace {

// Base row for both cloud readers, with the optional columns left out so that tests can see
// defaults or add one entry. updated_at is written with microseconds and "+00:00", unlike the "Z"
// form of created_at, so each read of this row covers both spellings.
QJsonObject cloudAuditRow()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("p-1")},
        {QStringLiteral("name"), QStringLiteral("Depot")},
        {QStringLiteral("created_at"), QStringLiteral("2026-01-01T10:00:00.000Z")},
        {QStringLiteral("updated_at"), QStringLiteral("2026-01-02T10:00:00.123456+00:00")},
    };
}

// Allows just under five seconds either side of now, for times that copyWith takes from the clock.
bool isRecent(const QDateTime& time)
{
    return qAbs(time.msecsTo(QDateTime::currentDateTime())) < 5000;
}

} // namespace

// The cloudAudit slots test the read-only view of a row, and the others test Project.
// cloudSquareFeetSurviveTheWire sends one row through both readers, because both must accept what
// Project writes.
class TestProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localRowRoundTrips_data();
    void localRowRoundTrips();
    void localRowDefaults();
    void localReadFails_data();
    void localReadFails();
    void cloudRowRoundTrips();
    void cloudRowLeavesOutMissingCreatorUserId();
    void cloudFlagsAcceptOne();
    void cloudSquareFeetSurviveTheWire_data();
    void cloudSquareFeetSurviveTheWire();
    void copyWithKeepsAndRefreshes();
    void copyWithClearsOptionalFields();
    void copyWithReplacesOwnerFields();
    void updatedAtEqualityIncludesUtcFlag();

    void cloudAuditDefaults();
    void cloudAuditReadFails_data();
    void cloudAuditReadFails();
    void cloudAuditLocationText_data();
    void cloudAuditLocationText();
};

void TestProject::localRowRoundTrips_data()
{
    QTest::addColumn<Project>("project");
    QTest::newRow("every field set") << samples::fullProject();
    QTest::newRow("only required fields") << samples::minimalProject();
}

void TestProject::localRowRoundTrips()
{
    QFETCH(Project, project);
    const QVariantMap row = project.toMap();
    QCOMPARE(row.size(), 21);
    // Compared as sets because QVariantMap sorts its keys, while localColumns may list them in
    // another order.
    QCOMPARE(QSet<QString>(row.keyBegin(), row.keyEnd()),
        QSet<QString>(Project::localColumns().begin(), Project::localColumns().end()));
    QCOMPARE(Project::fromMap(row), project);
}

// Four columns hold usable values; the rest are absent from the map and read as retail, draft,
// false or no value. The flag is 2, not 1, and reads as false without an error, while the text "1"
// is refused in localReadFails_data.
void TestProject::localRowDefaults()
{
    const Project p = Project::fromMap(
        {{QStringLiteral("id"), QStringLiteral("p")}, {QStringLiteral("name"), QStringLiteral("n")},
            {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00.000")},
            {QStringLiteral("updatedAt"), QStringLiteral("2026-01-01T00:00:00.000")},
            {QStringLiteral("allowTeamEditing"), 2}});
    QCOMPARE(p.buildingType, BuildingType::retail);
    QCOMPARE(p.status, AuditStatus::draft);
    QCOMPARE(p.allowTeamEditing, false);
    QCOMPARE(p.isCollaborationActive, false);
    QVERIFY(!p.address && !p.buildingSqFt && !p.completedAt && !p.activeCollaborationId);
}

void TestProject::localReadFails_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    // Enum numbers are checked at both ends: 3 lies past the last status and -1 below the first
    // building type. A default covers an absent value, not a wrong one.
    QTest::newRow("status out of range") << "status" << QVariant(3);
    QTest::newRow("building type negative") << "buildingType" << QVariant(-1);
    QTest::newRow("building type as text") << "buildingType" << QVariant(QStringLiteral("4"));
    QTest::newRow("no id") << "id" << QVariant();
    QTest::newRow("no name") << "name" << QVariant();
    QTest::newRow("no createdAt") << "createdAt" << QVariant();
    QTest::newRow("updatedAt not a time") << "updatedAt" << QVariant(QStringLiteral("yesterday"));
    // The text has the shape of a time, but there is no month 13. Although the column is optional,
    // bad text fails the row and is not read as "not completed".
    QTest::newRow("completedAt not a time")
        << "completedAt" << QVariant(QStringLiteral("2026-13-01T00:00:00"));
    QTest::newRow("flag as text") << "allowTeamEditing" << QVariant(QStringLiteral("1"));
    QTest::newRow("name as number") << "name" << QVariant(12);
}

void TestProject::localReadFails()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QVariantMap row = samples::fullProject().toMap();
    row.insert(column, value);
    // Written out as a try block because the exception itself is needed: its column must be the
    // one that was spoilt. QFAIL returns from the slot, so it is reached when nothing was thrown.
    try {
        Project::fromMap(row);
        QFAIL("the row was read");
    } catch (const RowError& e) {
        QCOMPARE(e.column(), column);
    }
}

void TestProject::cloudRowRoundTrips()
{
    const Project p = samples::fullProject();
    const QDateTime syncedAt = samples::utcTime();
    const QJsonObject row
        = p.toCloudRow(QStringLiteral("bo_dev-2"), QStringLiteral("Bo"), QStringLiteral("cu-9"), syncedAt);
    QCOMPARE(row.size(), 22);
    QCOMPARE(row.value(QStringLiteral("allow_team_editing")), QJsonValue(true));
    QCOMPARE(row.value(QStringLiteral("building_type")).toInt(), 8);
    QCOMPARE(row.value(QStringLiteral("synced_at")).toString(), formatTime(syncedAt));

    // The device id, creator name and creator id passed to toCloudRow take the place of the
    // project's own, so these three are changed in the expected value before comparing.
    Project expected = p;
    expected.deviceId = QStringLiteral("bo_dev-2");
    expected.creatorName = QStringLiteral("Bo");
    expected.creatorUserId = QStringLiteral("cu-9");
    QCOMPARE(Project::fromJson(row), expected);
}

// Without a creator id the key is left out and not written as null, which takes the row from 22
// keys to 21. An unset completion time is handled the other way and stays in the row.
void TestProject::cloudRowLeavesOutMissingCreatorUserId()
{
    const QJsonObject row
        = samples::fullProject().toCloudRow(QStringLiteral("d"), QStringLiteral("Ana"), std::nullopt);
    QVERIFY(!row.contains(QStringLiteral("creator_user_id")));
    QCOMPARE(row.size(), 21);
    QCOMPARE(row.value(QStringLiteral("completed_at")).toString(), formatTime(samples::utcTime()));
    const QJsonObject open
        = samples::minimalProject().toCloudRow(QStringLiteral("d"), QStringLiteral("Ana"), std::nullopt);
    // isNull is false for a missing key, whose value is undefined, so this also proves that
    // completed_at is present as an explicit null.
    QVERIFY(open.value(QStringLiteral("completed_at")).isNull());
}

// The number 1 counts as true, and the text "true" reads as false without an error. CloudAudit
// refuses both forms in cloudAuditReadFails_data.
void TestProject::cloudFlagsAcceptOne()
{
    QJsonObject row = cloudAuditRow();
    row.insert(QStringLiteral("allow_team_editing"), 1);
    row.insert(QStringLiteral("is_collaboration_active"), QStringLiteral("true"));
    const Project p = Project::fromJson(row);
    QCOMPARE(p.allowTeamEditing, true);
    QCOMPARE(p.isCollaborationActive, false);
    QCOMPARE(p.buildingType, BuildingType::retail);
}

// The form takes any 64-bit count; what the sync writes must read back from the cloud's answer, for
// the audit itself and for the team list, which one unreadable row leaves empty.
void TestProject::cloudSquareFeetSurviveTheWire_data()
{
    QTest::addColumn<qint64>("squareFeet");
    QTest::newRow("usual") << qint64(125000);
    QTest::newRow("negative") << qint64(-1);
    QTest::newRow("largest below 9e15") << qint64(8999999999999999);
    QTest::newRow("9e15") << qint64(9000000000000000);
    // This is 2 to the power 53 plus 1, the first whole number a double cannot hold. Sent as a
    // double it would come back as 9007199254740992.
    QTest::newRow("beyond 53 bits") << qint64(9007199254740993);
    // As a double this rounds up to 2 to the power 63, one past the qint64 range. The smallest
    // value is a power of two and would be exact, so the two ends test different things.
    QTest::newRow("largest 64-bit") << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest 64-bit") << std::numeric_limits<qint64>::min();
}

void TestProject::cloudSquareFeetSurviveTheWire()
{
    QFETCH(qint64, squareFeet);
    Project p = samples::fullProject();
    p.buildingSqFt = squareFeet;
    // Goes through real JSON text, since an object kept in memory could still hold the 64-bit
    // integer and hide what writing and parsing do to it.
    const QByteArray wire
        = QJsonDocument(p.toCloudRow(QStringLiteral("d"), QStringLiteral("Ana"), std::nullopt))
              .toJson(QJsonDocument::Compact);
    const QJsonObject row = QJsonDocument::fromJson(wire).object();
    QCOMPARE(Project::fromJson(row).buildingSqFt, std::optional<qint64>(squareFeet));
    // Comparing the name is enough here: the point is that CloudAudit reads the row without
    // throwing on the square feet.
    QCOMPARE(CloudAudit::fromJson(row).name, p.name);
}

void TestProject::copyWithKeepsAndRefreshes()
{
    const Project p = samples::fullProject();
    // An empty set of changes still refreshes updatedAt, which is why the old time is put back
    // before the full comparison.
    Project same = p.copyWith({});
    QVERIFY(isRecent(same.updatedAt));
    same.updatedAt = p.updatedAt;
    QCOMPARE(same, p);

    const Project renamed = p.copyWith({.name = QStringLiteral("New name")});
    QCOMPARE(renamed.name, QStringLiteral("New name"));
    QCOMPARE(renamed.status, AuditStatus::completed);
    QVERIFY(sameTime(renamed.completedAt, p.completedAt));
    QCOMPARE(renamed.id, p.id);
    QVERIFY(sameTime(renamed.createdAt, p.createdAt));

    const QDateTime given = samples::localTime().addDays(1);
    // A time given by the caller wins over the clock.
    QVERIFY(sameTime(p.copyWith({.updatedAt = given}).updatedAt, given));
}

// An optional field has three cases to tell apart: left out keeps the old value, std::nullopt
// clears it, and a value replaces it. The address, not named in the second copy, shows the first
// case.
void TestProject::copyWithClearsOptionalFields()
{
    const Project p = samples::fullProject();
    // In a plain std::optional of std::optional, std::nullopt would set the outer one empty and so
    // mean "left out". The change set must take it as "clear".
    const Project ended = p.copyWith({.isCollaborationActive = false, .activeCollaborationId = std::nullopt});
    QVERIFY(!ended.activeCollaborationId);
    QCOMPARE(ended.isCollaborationActive, false);

    // An empty optional passed as a variable must clear the field just as the literal std::nullopt
    // does.
    const std::optional<QString> emptiedField;
    const Project edited = p.copyWith({.buildingSqFt = std::nullopt, .summaryNotes = emptiedField});
    QVERIFY(!edited.summaryNotes);
    QVERIFY(!edited.buildingSqFt);
    QCOMPARE(edited.address, p.address);
}

void TestProject::copyWithReplacesOwnerFields()
{
    const Project p = samples::fullProject();
    // The owner's device and name are replaced and the user id is cleared in one copy, while the
    // name and the team flag stay as they were.
    const Project owned = p.copyWith({.deviceId = QStringLiteral("bo_dev"),
        .creatorName = QStringLiteral("Bo"),
        .creatorUserId = std::nullopt});
    QCOMPARE(owned.deviceId, QStringLiteral("bo_dev"));
    QCOMPARE(owned.creatorName, QStringLiteral("Bo"));
    QVERIFY(!owned.creatorUserId);
    QCOMPARE(owned.name, p.name);
    QCOMPARE(owned.allowTeamEditing, p.allowTeamEditing);
}

void TestProject::updatedAtEqualityIncludesUtcFlag()
{
    const Project p = samples::fullProject();
    Project local = p;
    local.updatedAt = p.updatedAt.toLocalTime();
    // QDateTime's own comparison looks at the instant, so it cannot tell the local form from the
    // UTC form. Project's comparison is stricter and treats the two as different.
    QCOMPARE(local.updatedAt, p.updatedAt); // the same instant
    QVERIFY(!(local == p));
    // The local row must therefore keep the form of the time too, or the project read back would
    // not equal the one written.
    QVERIFY(Project::fromMap(local.toMap()) == local);
}

// Null and absent columns both get defaults: the null device id becomes an empty string, the null
// building type becomes retail, and the absent creator name becomes "Unknown".
void TestProject::cloudAuditDefaults()
{
    QJsonObject row = cloudAuditRow();
    row.insert(QStringLiteral("device_id"), QJsonValue::Null);
    row.insert(QStringLiteral("building_type"), QJsonValue::Null);
    const CloudAudit a = CloudAudit::fromJson(row);
    QCOMPARE(a.deviceId, QString());
    QCOMPARE(a.creatorName, QStringLiteral("Unknown"));
    QVERIFY(!a.creatorUserId);
    QCOMPARE(a.buildingType, BuildingType::retail);
    QCOMPARE(a.status, AuditStatus::draft);
    QCOMPARE(a.allowTeamEditing, false);
    QCOMPARE(a.isCollaborationActive, false);
    // QDateTime counts in milliseconds, so .123456 is read as 123 ms, and "+00:00" is taken as
    // UTC.
    QVERIFY(sameTime(a.updatedAt, QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0, 123), Qt::UTC)));

    // Reads a row as Project writes it, with real JSON booleans, which is the form CloudAudit
    // requires for its flags.
    const CloudAudit ownRow = CloudAudit::fromJson(samples::fullProject().toCloudRow(
        QStringLiteral("ana_d"), QStringLiteral("Ana"), QStringLiteral("cu-7")));
    QCOMPARE(ownRow.creatorName, QStringLiteral("Ana"));
    QCOMPARE(ownRow.creatorUserId, QStringLiteral("cu-7"));
    QCOMPARE(ownRow.status, AuditStatus::completed);
    QCOMPARE(ownRow.allowTeamEditing, true);
}

void TestProject::cloudAuditReadFails_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QJsonValue>("value");
    // Stricter than Project::fromJson, which takes 1 as true.
    QTest::newRow("flag given as 1") << "allow_team_editing" << QJsonValue(1);
    QTest::newRow("collaboration flag as text")
        << "is_collaboration_active" << QJsonValue(QStringLiteral("true"));
    QTest::newRow("id as number") << "id" << QJsonValue(7);
    QTest::newRow("no name") << "name" << QJsonValue(QJsonValue::Null);
    QTest::newRow("no created_at") << "created_at" << QJsonValue(QJsonValue::Null);
    QTest::newRow("bad completed_at") << "completed_at" << QJsonValue(QStringLiteral("soon"));
    // 30 February is well-formed text but no real date, and an optional time still has to be valid
    // when it is given.
    QTest::newRow("bad synced_at") << "synced_at" << QJsonValue(QStringLiteral("2026-02-30T00:00:00Z"));
    QTest::newRow("square feet as text") << "building_sq_ft" << QJsonValue(QStringLiteral("1000"));
    // A fraction is refused and not cut to 1000. The next row is a whole number, but above the
    // qint64 maximum of about 9.22e18.
    QTest::newRow("square feet with a fraction") << "building_sq_ft" << QJsonValue(1000.5);
    QTest::newRow("square feet beyond 64 bits") << "building_sq_ft" << QJsonValue(1.0e19);
    QTest::newRow("postal code as number") << "postal_code" << QJsonValue(4101);
    QTest::newRow("status out of range") << "status" << QJsonValue(3);
}

void TestProject::cloudAuditReadFails()
{
    QFETCH(QString, column);
    QFETCH(QJsonValue, value);
    QJsonObject row = cloudAuditRow();
    row.insert(column, value);
    QVERIFY_THROWS_EXCEPTION(RowError, CloudAudit::fromJson(row));
}

// City and state are joined with a comma when both are given, one alone stands without the comma,
// and the address serves when neither is there.
void TestProject::cloudAuditLocationText_data()
{
    QTest::addColumn<QJsonValue>("city");
    QTest::addColumn<QJsonValue>("state");
    QTest::addColumn<QJsonValue>("address");
    QTest::addColumn<std::optional<QString>>("expected");
    const QJsonValue none(QJsonValue::Null);
    const QJsonValue street(QStringLiteral("1 Main St"));
    QTest::newRow("city, no state") << QJsonValue(QStringLiteral("Salem")) << none << street
                                    << std::optional<QString>(QStringLiteral("Salem"));
    // Empty texts count as unset. Taken as values, they would hide the address behind an empty
    // place name.
    QTest::newRow("both empty texts") << QJsonValue(QString()) << QJsonValue(QString()) << street
                                      << std::optional<QString>(QStringLiteral("1 Main St"));
    // With nothing to show, the result is an empty optional and not an empty string.
    QTest::newRow("nothing") << none << none << none << std::optional<QString>();
    QTest::newRow("city and state") << QJsonValue(QStringLiteral("Salem")) << QJsonValue(QStringLiteral("OR"))
                                    << street << std::optional<QString>(QStringLiteral("Salem, OR"));
    QTest::newRow("state alone") << none << QJsonValue(QStringLiteral("OR")) << street
                                 << std::optional<QString>(QStringLiteral("OR"));
}

void TestProject::cloudAuditLocationText()
{
    QFETCH(QJsonValue, city);
    QFETCH(QJsonValue, state);
    QFETCH(QJsonValue, address);
    QFETCH(std::optional<QString>, expected);
    QJsonObject row = cloudAuditRow();
    // insert stores a null as an explicit entry, so the "none" cases test null columns, not absent
    // ones.
    row.insert(QStringLiteral("city"), city);
    row.insert(QStringLiteral("state"), state);
    row.insert(QStringLiteral("address"), address);
    QCOMPARE(CloudAudit::fromJson(row).locationText(), expected);
}

QTEST_GUILESS_MAIN(TestProject)
#include "tst_project.moc"
