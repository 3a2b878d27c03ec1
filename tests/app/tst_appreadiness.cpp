/*
 * Checks that a readiness object computes its answer once, reports it through a single state
 * change, and can be destroyed while the computation is still running. The computation is a
 * coroutine that counts its runs and waits on a short timer, so the tests can look at the object
 * before and after the answer.
 */
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/AppReadiness.h"

namespace {

// The start-up's answer a millisecond after it is asked: a value, or a failure of the computation.
AppReadiness::Compute answerSoon(QString answer, std::shared_ptr<int> runs)
{
    return [answer, runs]() -> QCoro::Task<bool> {
        // Counted before the first wait, so a run shows even if its answer is never used.
        ++*runs;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1);
        co_await timer;
        if (answer == QLatin1String("throw"))
            throw std::runtime_error("config missing");
        co_return answer == QLatin1String("true");
    };
}

} // namespace

class TestAppReadiness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void goesOnceFromLoadingToItsAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<AppReadiness::State>("state");
        QTest::addColumn<QString>("failure");
        QTest::newRow("started") << "true" << AppReadiness::State::ready << "";
        // An answer of false is still ready; failed is kept for a computation that throws.
        QTest::newRow("start failed") << "false" << AppReadiness::State::ready << "";
        QTest::newRow("could not be computed") << "throw" << AppReadiness::State::failed << "config missing";
    }
    void goesOnceFromLoadingToItsAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(AppReadiness::State, state);
        QFETCH(QString, failure);
        auto runs = std::make_shared<int>(0);
        AppReadiness readiness(answerSoon(answer, runs));
        QSignalSpy changes(&readiness, &AppReadiness::stateChanged);
        // Constructing the object does not start the computation.
        QCOMPARE(*runs, 0);
        readiness.start();
        // A second start must be ignored: the count below stays at 1.
        readiness.start();
        // Still loading, as the timer cannot fire before the event loop runs.
        QCOMPARE(readiness.state(), AppReadiness::State::loading);
        QVERIFY(!readiness.result());

        QTRY_COMPARE(readiness.state(), state);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().value<AppReadiness::State>(), state);
        QCOMPARE(*runs, 1);
        QCOMPARE(readiness.result()->error().message, failure);
        if (state == AppReadiness::State::ready)
            QCOMPARE(readiness.result()->value(), answer == QLatin1String("true"));
    }

    // The container that held it went first: the computation ends on its own, and its answer goes nowhere.
    void anAnswerAfterTheReadinessWentIsDropped()
    {
        auto runs = std::make_shared<int>(0);
        auto readiness = std::make_unique<AppReadiness>(answerSoon(QStringLiteral("true"), runs));
        readiness->start();
        // Nothing has run the event loop yet, so the computation is still waiting on its timer.
        readiness.reset();
        QTest::qWait(20);
        QCOMPARE(*runs, 1);
        // Only the test's own pointer is left, so the computation and its captured copies have
        // been released.
        QCOMPARE(runs.use_count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAppReadiness)
#include "tst_appreadiness.moc"
