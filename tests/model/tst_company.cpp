/*
 * Tests that company, company user and billing records are read from JSON rows and, for the first
 * two, written back. Two helpers supply the smallest row each reader accepts, and the tests add to
 * it or spoil one column. A missing or null column either takes a default or makes the reader
 * throw RowError, and the data tables fix which of the two applies. Billing has no required
 * columns among those tested, so its rows can be empty.
 */
#include <QJsonObject>
#include <QTest>

#include "model/Company.h"
#include "model/CompanyBillingInfo.h"
#include "model/CompanyUser.h"
#include "model/RowError.h"

namespace {

// Leaves out is_active so that tests can see its default. The time is already in the form toJson
// writes, UTC with milliseconds and a Z, so companyRoundTrips can compare whole objects.
QJsonObject companyRow()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("c-1")},
        {QStringLiteral("name"), QStringLiteral("Bright Co")},
        {QStringLiteral("access_code"), QStringLiteral("BRIGHT")},
        {QStringLiteral("database_schema"), QStringLiteral("bright")},
        {QStringLiteral("created_at"), QStringLiteral("2025-05-01T08:00:00.000Z")},
    };
}

// The time uses the +00:00 form, which toJson does not write; userRoundTrips expects the same
// instant back as 08:00:00.000Z.
QJsonObject userRow()
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("cu-1")},
        {QStringLiteral("email"), QStringLiteral("ana@bright.test")},
        {QStringLiteral("company_id"), QStringLiteral("c-1")},
        {QStringLiteral("created_at"), QStringLiteral("2025-05-01T08:00:00+00:00")},
    };
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data: they run first and fill
// the table for the slot of the same name, which then runs once per table row.
class TestCompany : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void companyRoundTrips();
    void companyIsActive_data();
    void companyIsActive();
    void companyReadFails_data();
    void companyReadFails();
    void userRoundTrips();
    void userAccessType_data();
    void userAccessType();
    void userReadFails_data();
    void userReadFails();
    void billing_data();
    void billing();
    void billingReadFails();
};

void TestCompany::companyRoundTrips()
{
    const Company c = Company::fromJson(companyRow());
    QCOMPARE(c.isActive, true);
    const QJsonObject written = c.toJson();
    // Five columns went in and six come out, because the defaulted is_active is written
    // explicitly.
    QCOMPARE(written.size(), 6);
    QJsonObject expected = companyRow();
    expected.insert(QStringLiteral("is_active"), true);
    QCOMPARE(written, expected);
    QCOMPARE(Company::fromJson(written), c);
}

void TestCompany::companyIsActive_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("expected");
    // Undefined stands for a row without the column; companyIsActive then skips the insert.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true;
    QTest::newRow("false") << QJsonValue(false) << false;
    QTest::newRow("true") << QJsonValue(true) << true;
}

void TestCompany::companyIsActive()
{
    QFETCH(QJsonValue, value);
    QJsonObject row = companyRow();
    if (!value.isUndefined())
        row.insert(QStringLiteral("is_active"), value);
    // QTEST compares with the named column of the current table row, so "expected" needs no
    // QFETCH.
    QTEST(Company::fromJson(row).isActive, "expected");
}

void TestCompany::companyReadFails_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QJsonValue>("value");
    // These rows keep the key and set it to null, which a required column must refuse.
    for (const char* key : {"id", "name", "access_code", "database_schema", "created_at"})
        QTest::addRow("no %s", key) << QString::fromLatin1(key) << QJsonValue(QJsonValue::Null);
    // A number is not taken as a flag here, unlike has_emergency in the cloud row of a fixture,
    // where 1 reads as true.
    QTest::newRow("is_active as 1") << "is_active" << QJsonValue(1);
    QTest::newRow("created_at not a time") << "created_at" << QJsonValue(QStringLiteral("May"));
}

void TestCompany::companyReadFails()
{
    QFETCH(QString, column);
    QFETCH(QJsonValue, value);
    QJsonObject row = companyRow();
    // Insert replaces the value of an existing key, so exactly one column of a good row is bad and
    // the exception can be put down to it.
    row.insert(column, value);
    QVERIFY_THROWS_EXCEPTION(RowError, Company::fromJson(row));
}

void TestCompany::userRoundTrips()
{
    QJsonObject row = userRow();
    row.insert(QStringLiteral("is_company_admin"), true);
    row.insert(QStringLiteral("access_type"), QStringLiteral("limited"));
    const CompanyUser u = CompanyUser::fromJson(row);
    // The row has no is_active, so this is the reader's default.
    QCOMPARE(u.isActive, true);
    QCOMPARE(u.isCompanyAdmin, true);
    QCOMPARE(u.accessType, AccessType::limited);
    const QJsonObject written = u.toJson();
    // The row read had six columns: four from userRow and the two added above.
    QCOMPARE(written.size(), 7);
    QCOMPARE(written.value(QStringLiteral("access_type")).toString(), QStringLiteral("limited"));
    QCOMPARE(
        written.value(QStringLiteral("created_at")).toString(), QStringLiteral("2025-05-01T08:00:00.000Z"));
    QCOMPARE(CompanyUser::fromJson(written), u);
}

// Only "full" in any letter case, or no value at all, gives full access. Other text falls back to
// limited instead of failing.
void TestCompany::userAccessType_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<AccessType>("expected");
    QTest::newRow("limited") << QJsonValue(QStringLiteral("limited")) << AccessType::limited;
    // A misspelt or capitalised value must not widen access.
    QTest::newRow("capitals") << QJsonValue(QStringLiteral("LIMITED")) << AccessType::limited;
    QTest::newRow("misspelt") << QJsonValue(QStringLiteral("limted")) << AccessType::limited;
    QTest::newRow("full") << QJsonValue(QStringLiteral("full")) << AccessType::full;
    QTest::newRow("Full") << QJsonValue(QStringLiteral("Full")) << AccessType::full;
    // A JSON string with no characters, which is a separate case from null and from a missing key.
    QTest::newRow("empty") << QJsonValue(QString()) << AccessType::full;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << AccessType::full;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << AccessType::full;
}

void TestCompany::userAccessType()
{
    QFETCH(QJsonValue, value);
    QJsonObject row = userRow();
    if (!value.isUndefined())
        row.insert(QStringLiteral("access_type"), value);
    QTEST(CompanyUser::fromJson(row).accessType, "expected");
}

void TestCompany::userReadFails_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QJsonValue>("value");
    for (const char* key : {"id", "email", "company_id", "created_at"})
        QTest::addRow("no %s", key) << QString::fromLatin1(key) << QJsonValue(QJsonValue::Null);
    QTest::newRow("admin flag as text") << "is_company_admin" << QJsonValue(QStringLiteral("true"));
    // Unknown text falls back to limited, but a value of the wrong JSON type is an error.
    QTest::newRow("access type as number") << "access_type" << QJsonValue(1);
}

void TestCompany::userReadFails()
{
    QFETCH(QString, column);
    QFETCH(QJsonValue, value);
    QJsonObject row = userRow();
    row.insert(column, value);
    QVERIFY_THROWS_EXCEPTION(RowError, CompanyUser::fromJson(row));
}

// Each expected value lists billing mode, prepaid credits and audit rate in that order. The first
// two rows show that null and absent lead to the same defaults.
void TestCompany::billing_data()
{
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<CompanyBillingInfo>("expected");
    QTest::newRow("all absent") << QJsonObject() << CompanyBillingInfo{QStringLiteral("usage"), 0, 50.0};
    QTest::newRow("nulls") << QJsonObject{{QStringLiteral("billing_mode"), QJsonValue::Null},
        {QStringLiteral("prepaid_credits"), QJsonValue::Null},
        {QStringLiteral("audit_rate"), QJsonValue::Null}}
                           << CompanyBillingInfo{QStringLiteral("usage"), 0, 50.0};
    // A rate of 75 without a fraction must be accepted and read as 75.0.
    QTest::newRow("integer rate") << QJsonObject{{QStringLiteral("billing_mode"), QStringLiteral("prepaid")},
        {QStringLiteral("prepaid_credits"), 3}, {QStringLiteral("audit_rate"), 75}}
                                  << CompanyBillingInfo{QStringLiteral("prepaid"), 3, 75.0};
    QTest::newRow("real rate") << QJsonObject{{QStringLiteral("audit_rate"), 42.5}}
                               << CompanyBillingInfo{QStringLiteral("usage"), 0, 42.5};
}

void TestCompany::billing()
{
    QFETCH(QJsonObject, row);
    QTEST(CompanyBillingInfo::fromJson(row), "expected");
}

// Credits must be a whole JSON number: 3 is accepted in billing_data, while the text "3" and the
// fraction 2.5 both throw.
void TestCompany::billingReadFails()
{
    QVERIFY_THROWS_EXCEPTION(
        RowError, CompanyBillingInfo::fromJson({{QStringLiteral("prepaid_credits"), QStringLiteral("3")}}));
    QVERIFY_THROWS_EXCEPTION(
        RowError, CompanyBillingInfo::fromJson({{QStringLiteral("prepaid_credits"), 2.5}}));
    QVERIFY_THROWS_EXCEPTION(RowError, CompanyBillingInfo::fromJson({{QStringLiteral("billing_mode"), 1}}));
}

// Starts the tests without a GUI application. The class with Q_OBJECT is declared in a .cpp file,
// so the generated .moc has to be included after it or its meta-object code would be undefined at
// link time.
QTEST_GUILESS_MAIN(TestCompany)
#include "tst_company.moc"
