#include <QtTest>

#include "app/StartUp.h"
#include "core/settings/SettingsStore.h"
#include "support/accounts/AccountRig.h"

// A start with the review login asked for: a device signed in nowhere opens in the demo company; a
// connected device and work the cloud has not received are left alone.
class TestReviewLoginAtStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<AccountRig> m_rig;

    void start() { QCoro::waitFor(reviewLoginAtStart(*m_rig->providers)); }

private Q_SLOTS:
    void init() { m_rig = std::make_unique<AccountRig>(); }
    void cleanup() { m_rig.reset(); }

    void aSignedOutDeviceOpensInTheDemoCompany()
    {
        start();
        const AppSettings s = m_rig->fx.settings.load();
        QVERIFY(s.isDemoCompany());
        QCOMPARE(s.companyName, "Demo Company");
        QCOMPARE(m_rig->count("projects"), 5);
        QVERIFY(m_rig->auth->logins.isEmpty());
    }

    // A second start keeps what was done in demo mode instead of seeding again.
    void theDemoCompanyIsNotSeededAgain()
    {
        start();
        m_rig->fx.seedAudit();
        start();
        QCOMPARE(m_rig->count("projects"), 6);
    }

    void aRealCompanyStaysConnected()
    {
        m_rig->fx.signIn();
        const AppSettings before = m_rig->fx.settings.load();
        m_rig->fx.seedAudit();
        start();
        QCOMPARE(m_rig->fx.settings.load(), before);
        QCOMPARE(m_rig->count("projects"), 1);
    }

    void unsyncedWorkIsNotCleared()
    {
        m_rig->fx.seedAudit();
        start();
        QVERIFY(!m_rig->fx.settings.load().isConnected);
        QCOMPARE(m_rig->count("projects"), 1);
    }
};

QTEST_GUILESS_MAIN(TestReviewLoginAtStart)
#include "tst_reviewloginatstart.moc"
