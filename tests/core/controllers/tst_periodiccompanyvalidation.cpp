#include <QCoroSignal>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "core/controllers/PeriodicCompanyValidation.h"
#include "core/settings/ConnectionSaves.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"

namespace {

// The answers of the companies table, held until the test lets them go.
class Gate : public QObject
{
    Q_OBJECT

public:
    int asked = 0;
    QStringList askedFor;
    bool active = true;
    bool fail = false;
    bool hold = false;

    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

QCoro::Task<Result<bool>> answer(Gate* gate, QString companyId)
{
    ++gate->asked;
    gate->askedFor << companyId;
    // The answer as it was when asked: the company may change while the answer travels.
    const bool active = gate->active;
    if (gate->hold)
        co_await qCoro(gate, &Gate::released);
    if (gate->fail)
        co_return Error{{}, QStringLiteral("no network"), {}, Error::Kind::Network};
    co_return active;
}

AppSettings connected(const QString& deviceId, const QString& companyId)
{
    AppSettings s;
    s.deviceId = deviceId;
    s.companyCode = QStringLiteral("ACME");
    s.companyId = companyId;
    s.companySchema = QStringLiteral("acme");
    s.userEmail = QStringLiteral("ann@acme.test");
    s.isConnected = true;
    return s;
}

} // namespace

class TestPeriodicCompanyValidation : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<CurrentCompany> m_company;
    std::unique_ptr<Gate> m_gate;
    std::unique_ptr<PeriodicCompanyValidation> m_validation;

    void make(std::chrono::milliseconds interval = std::chrono::milliseconds(40))
    {
        Gate* gate = m_gate.get();
        m_validation = std::make_unique<PeriodicCompanyValidation>(
            m_store.get(), m_company.get(), [gate](QString id) { return answer(gate, id); }, interval);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<SettingsStore>(
            std::make_unique<QSettings>(m_dir->filePath("prefs.ini"), QSettings::IniFormat));
        m_store->save(connected(m_store->deviceId(), "c-1"));
        m_company = std::make_unique<CurrentCompany>();
        m_company->follow(*m_store);
        m_gate = std::make_unique<Gate>();
        make();
    }

    void cleanup()
    {
        m_validation.reset();
        setDemoCompanyPrefix(std::nullopt);
    }

    void activeCompanyIsCheckedAgainAndAgain()
    {
        m_validation->start();
        m_validation->start(); // a second start while running adds nothing
        QTRY_VERIFY(m_gate->asked >= 3);
        QVERIFY(m_validation->isScheduled());
        QVERIFY(!m_store->load().companyInvalid);
    }

    // Switched off or gone: marked invalid at once, and the check after that, which sees the mark, ends
    // the loop.
    void inactiveCompanyIsMarkedAndTheLoopEnds()
    {
        m_gate->active = false;
        QSignalSpy checks(m_validation.get(), &PeriodicCompanyValidation::checked);
        m_validation->start();
        QTRY_COMPARE(checks.size(), 2);
        QVERIFY(m_store->load().companyInvalid);
        QCOMPARE(m_gate->asked, 1);
        QVERIFY(!m_validation->isScheduled());
        QVERIFY(m_validation->isRunning());
        // Ended, not stopped: only a stop lets a start begin again.
        m_validation->start();
        QTest::qWait(100);
        QCOMPARE(m_gate->asked, 1);
    }

    void nothingToCheckEndsWithoutAsking_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("disconnected");
        QTest::newRow("demo company") << true << false;
        QTest::newRow("disconnected") << false << true;
    }

    void nothingToCheckEndsWithoutAsking()
    {
        QFETCH(bool, demo);
        QFETCH(bool, disconnected);
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        AppSettings s = connected(m_store->deviceId(), demo ? "demo-1" : "c-1");
        s.isConnected = !disconnected;
        m_store->save(s);
        QSignalSpy checks(m_validation.get(), &PeriodicCompanyValidation::checked);
        m_validation->start();
        QTRY_COMPARE(checks.size(), 1);
        QCOMPARE(m_gate->asked, 0);
        QVERIFY(!m_validation->isScheduled());
    }

    void failedCheckChangesNothingAndTriesAgain()
    {
        m_gate->fail = true;
        m_validation->start();
        QTRY_VERIFY(m_gate->asked >= 2);
        QVERIFY(!m_store->load().companyInvalid);
        QVERIFY(m_validation->isScheduled());
    }

    // A stop and a start while a check still waits for its answer: the old check ends without marking
    // the company it asked about and without scheduling, so one loop runs, for the new company.
    void stopThenStartLeavesOneLoop()
    {
        make(std::chrono::milliseconds(400));
        m_gate->hold = true;
        m_gate->active = false;
        m_validation->start();
        QCOMPARE(m_gate->asked, 1);
        m_validation->stop();
        m_store->save(connected(m_store->deviceId(), "c-2"));
        m_gate->active = true;
        m_validation->start();
        QCOMPARE(m_gate->asked, 2);

        QSignalSpy checks(m_validation.get(), &PeriodicCompanyValidation::checked);
        m_gate->hold = false;
        m_gate->release();
        QTRY_COMPARE(checks.size(), 2);
        QVERIFY(!m_store->load().companyInvalid);
        QVERIFY(m_validation->isScheduled());

        // One loop: one question per interval from here on.
        const int before = m_gate->asked;
        QTRY_COMPARE_WITH_TIMEOUT(m_gate->asked, before + 1, 2000);
        QTest::qWait(100);
        QCOMPARE(m_gate->asked, before + 1);
        QCOMPARE(m_gate->askedFor.last(), "c-2");
    }

    // The device leaves the company while the check waits for its answer, with no stop in between (a
    // login to another company runs none): the old company's answer marks nothing of what follows.
    void answerForALeftCompanyMarksNothing_data()
    {
        QTest::addColumn<QString>("next"); // the company id saved next; empty for a sign-out
        QTest::newRow("another company") << "c-2";
        QTest::newRow("demo mode") << "demo-1";
        QTest::newRow("signed out") << "";
    }

    void answerForALeftCompanyMarksNothing()
    {
        QFETCH(QString, next);
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        m_gate->hold = true;
        m_gate->active = false;
        m_validation->start();
        QCOMPARE(m_gate->askedFor, QStringList{"c-1"});
        if (next.isEmpty())
            saveDisconnected(*m_store, std::nullopt);
        else
            m_store->save(connected(m_store->deviceId(), next));

        QSignalSpy checks(m_validation.get(), &PeriodicCompanyValidation::checked);
        m_gate->hold = false;
        m_gate->active = true;
        m_gate->release();
        QTRY_COMPARE(checks.size(), 1);
        QVERIFY(!m_store->load().companyInvalid);
    }

    void stopEndsTheLoop()
    {
        m_validation->start();
        QTRY_COMPARE(m_gate->asked, 1);
        m_validation->stop();
        QVERIFY(!m_validation->isScheduled());
        QTest::qWait(120);
        QCOMPARE(m_gate->asked, 1);
    }
};

QTEST_GUILESS_MAIN(TestPeriodicCompanyValidation)
#include "tst_periodiccompanyvalidation.moc"
