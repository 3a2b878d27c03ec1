/*
 * Checks how a deployment's JSON is read into an optional review account and how a typed login is
 * then matched against it. Each case starts from one complete account object and changes a single
 * thing, so a refusal can be traced to that change. The session made from an accepted account is
 * checked last.
 */
#include <QJsonObject>
#include <QTest>

#include "core/services/UserSession.h"
#include "core/settings/AccountDeployment.h"

namespace {

// The default id begins with the demo- prefix used by the cases; passing c-1 gives an account that
// is complete but belongs to a company the prefix does not cover.
QJsonObject review(const QString& companyId = QStringLiteral("demo-company"))
{
    // The spaces around e-mail, password and code are deliberate input: they must vanish from the
    // first and last but stay part of the password.
    return QJsonObject{{"email", " Reviewer@Demo.Invalid "}, {"password", " secret pass "},
        {"companyCode", " demo "}, {"userId", "demo-reviewer"}, {"displayName", "Demo Reviewer"},
        {"companyId", companyId}};
}

} // namespace

// The deployment's review account: taken only whole and only for a company recognised as the demo
// company, since any other would be synced like a real one.
class TestAccountDeployment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reviewAccountIsTakenOnlyForADemoCompany_data()
    {
        QTest::addColumn<QJsonObject>("deployment");
        QTest::addColumn<bool>("taken");
        QTest::newRow("whole, demo id")
            << QJsonObject{{"demoCompanyPrefix", "demo-"}, {"reviewAccount", review()}} << true;
        QTest::newRow("no demo prefix") << QJsonObject{{"reviewAccount", review()}} << false;
        QTest::newRow("id of another company")
            << QJsonObject{{"demoCompanyPrefix", "demo-"}, {"reviewAccount", review("c-1")}} << false;
        QJsonObject noPassword = review();
        noPassword.remove("password");
        QTest::newRow("no password") << QJsonObject{{"demoCompanyPrefix", "demo-"},
            {"reviewAccount", noPassword}}
                                     << false;
        QTest::newRow("none at all") << QJsonObject{{"demoCompanyPrefix", "demo-"}} << false;
    }

    void reviewAccountIsTakenOnlyForADemoCompany()
    {
        QFETCH(QJsonObject, deployment);
        QFETCH(bool, taken);
        const AccountDeployment read = AccountDeployment::fromJson(deployment);
        QCOMPARE(read.reviewAccount.has_value(), taken);
        // Without an account no login may match, even with the right values, so both checks share
        // one expected result.
        QCOMPARE(read.isReviewLogin("DEMO", "reviewer@demo.invalid", " secret pass "), taken);
    }

    // E-mail and code are compared as typed loosely; the password exactly.
    void theTypedValuesAreComparedAsTheLoginSendsThem()
    {
        const AccountDeployment read = AccountDeployment::fromJson(
            QJsonObject{{"demoCompanyPrefix", "demo-"}, {"reviewAccount", review()}});
        QVERIFY(read.isReviewLogin(" Demo", "REVIEWER@demo.invalid  ", " secret pass "));
        QVERIFY(!read.isReviewLogin("DEMO", "reviewer@demo.invalid", "secret pass"));
        QVERIFY(!read.isReviewLogin("DEMO", "reviewer@demo.invalid", " secret pasS "));
        // Dereferencing the optional relies on the account having been taken, which the matched
        // login above has shown.
        QCOMPARE(read.reviewAccount->session().companyId, "demo-company");
        QCOMPARE(read.reviewAccount->session().companyName, "Demo Company");
    }
};

QTEST_GUILESS_MAIN(TestAccountDeployment)
#include "tst_accountdeployment.moc"
