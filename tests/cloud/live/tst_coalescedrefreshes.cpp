#include <QCoroTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QtTest>

#include <chrono>

#include "cloud/live/CoalescedRefreshes.h"

Q_LOGGING_CATEGORY(lcCoalescedTest, "vorda.test.coalesced")

namespace {

struct Started
{
    QString label;
    qint64 at;
};

// A read that takes `ms`, noting when it began.
QCoro::Task<BackendStatus> readFor(QList<Started>* started, QElapsedTimer* clock, QString label, int ms)
{
    started->append({label, clock->elapsed()});
    auto reading = QCoro::sleepFor(std::chrono::milliseconds(ms));
    co_await reading;
    co_return BackendStatus::success();
}

} // namespace

class TestCoalescedRefreshes : public QObject
{
    Q_OBJECT

private:
    QList<Started> m_started;
    QElapsedTimer m_clock;

    CoalescedRefreshes::Start read(const QString& label, int ms)
    {
        return [this, label, ms] { return readFor(&m_started, &m_clock, label, ms); };
    }

private Q_SLOTS:
    void init()
    {
        m_started.clear();
        m_clock.start();
    }

    // A second request comes while the first read is in flight; when the second read starts, counted
    // from the first's start. The timers may fire a little early, so the lower bounds leave a tenth.
    void requestDuringARead_data()
    {
        QTest::addColumn<CoalescedRefreshes::Pace>("pace");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("readMs");
        QTest::addColumn<int>("earliest");
        QTest::addColumn<int>("latest");
        QTest::newRow("rows: a change in the tail of a quick read follows it")
            << CoalescedRefreshes::Pace::idleAtOnce << 2000 << 40 << 36 << 500;
        QTest::newRow("rows: after a slow read, a rest as long as it took")
            << CoalescedRefreshes::Pace::idleAtOnce << 2000 << 300 << 540 << 1300;
        QTest::newRow("rows: the rest is at most the gap")
            << CoalescedRefreshes::Pace::idleAtOnce << 100 << 600 << 630 << 1300;
        QTest::newRow("lists: the gap from the read before")
            << CoalescedRefreshes::Pace::spaced << 600 << 40 << 540 << 1300;
    }

    void requestDuringARead()
    {
        QFETCH(CoalescedRefreshes::Pace, pace);
        QFETCH(int, gapMs);
        QFETCH(int, readMs);
        QFETCH(int, earliest);
        QFETCH(int, latest);
        CoalescedRefreshes refreshes(lcCoalescedTest, "failed:", gapMs, pace);
        refreshes.request(QStringLiteral("poles"), read(QStringLiteral("first"), readMs));
        // A quiet lane reads at once.
        QCOMPARE(m_started.size(), 1);
        QTest::qWait(10);
        refreshes.request(QStringLiteral("poles"), read(QStringLiteral("second"), readMs));
        QCOMPARE(m_started.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_started.size(), 2, 5000);
        const qint64 after = m_started.at(1).at - m_started.at(0).at;
        QVERIFY2(after >= earliest && after <= latest, qPrintable(QStringLiteral("%1 ms").arg(after)));
    }

    // However many requests come while one read is in flight, one read follows, the newest; another
    // lane is not held up by this one.
    void requestsDuringAReadMakeOneRead_data()
    {
        QTest::addColumn<CoalescedRefreshes::Pace>("pace");
        QTest::newRow("rows") << CoalescedRefreshes::Pace::idleAtOnce;
        QTest::newRow("lists") << CoalescedRefreshes::Pace::spaced;
    }

    void requestsDuringAReadMakeOneRead()
    {
        QFETCH(CoalescedRefreshes::Pace, pace);
        CoalescedRefreshes refreshes(lcCoalescedTest, "failed:", 50, pace);
        refreshes.request(QStringLiteral("poles"), read(QStringLiteral("first"), 100));
        for (int i = 0; i < 5; ++i)
            refreshes.request(QStringLiteral("poles"), read(QStringLiteral("burst %1").arg(i), 100));
        refreshes.request(QStringLiteral("fixtures"), read(QStringLiteral("fixtures"), 100));
        QCOMPARE(m_started.size(), 2);
        QCOMPARE(m_started.at(1).label, QStringLiteral("fixtures"));
        QTRY_COMPARE_WITH_TIMEOUT(m_started.size(), 3, 5000);
        QCOMPARE(m_started.at(2).label, QStringLiteral("burst 4"));
        QTest::qWait(400);
        QCOMPARE(m_started.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestCoalescedRefreshes)
#include "tst_coalescedrefreshes.moc"
