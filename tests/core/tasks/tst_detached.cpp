/*
 * Starts small coroutines through runDetached and checks two things: that the end callback runs,
 * and that a failure is logged once under the caller's category. The coroutines fail by exception,
 * by an error value or by throwing something that is no exception. While one runs, capture()
 * replaces Qt's message handler and collects messages in a list that init() empties before each
 * test.
 */
#include <QCoroTimer>
#include <QLoggingCategory>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcCaller, "vorda.caller")

namespace {

struct Logged
{
    QString category;
    QString message;
};
// Global because a Qt message handler is a plain function and can carry no state of its own.
QList<Logged> logged;

void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    logged.append({QString::fromUtf8(context.category), message});
}

// Suspends once before it ends, so a failure comes after runDetached has returned to its caller.
// The timer lives in the coroutine's frame across the wait.
QCoro::Task<> afterATick(bool fail)
{
    QTimer timer;
    timer.start(1);
    co_await timer;
    if (fail) {
        throw std::runtime_error("disk full");
    }
}

// The same wait, answering a Result: a refusal comes as a value, never as an exception.
QCoro::Task<Result<int>> answerAfterATick(bool fail)
{
    QTimer timer;
    timer.start(1);
    co_await timer;
    if (fail)
        co_return Error{QStringLiteral("42501"), QStringLiteral("permission denied"), {}};
    co_return 7;
}

// Fails before any suspension, and with an int, which a handler for std::exception does not catch.
// The co_return is not reached, but it makes this function a coroutine.
QCoro::Task<int> throwsOther()
{
    throw 42;
    co_return 0;
}

} // namespace

class TestDetached : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { logged.clear(); }

    void endsAndLogsInTheCallersCategory_data()
    {
        QTest::addColumn<bool>("answersResult");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("ownLog");
        QTest::addColumn<QString>("expected");
        // An empty expected text means that nothing may be logged at all.
        QTest::newRow("succeeds") << false << false << false << QString();
        QTest::newRow("fails") << false << true << false << QStringLiteral("[Caller] Save failed: disk full");
        QTest::newRow("answers a value") << true << false << false << QString();
        QTest::newRow("answers an error")
            << true << true << false << QStringLiteral("[Caller] Save failed: permission denied (42501)");
        // loggedItself() silences an error that comes back as a value; the next row shows that an
        // exception is still logged.
        QTest::newRow("answers an error it logged itself") << true << true << true << QString();
        QTest::newRow("fails, though it logs its errors")
            << false << true << true << QStringLiteral("[Caller] Save failed: disk full");
    }

    void endsAndLogsInTheCallersCategory()
    {
        QFETCH(bool, answersResult);
        QFETCH(bool, fail);
        QFETCH(bool, ownLog);
        QFETCH(QString, expected);
        const auto previous = qInstallMessageHandler(capture);
        int ended = 0;
        const auto end = [&ended] { ++ended; };
        // Four calls, because the tasks differ in their static type and cannot share one variable.
        if (answersResult && ownLog)
            runDetached(loggedItself(answerAfterATick(fail)), lcCaller, "[Caller] Save failed:", end);
        else if (answersResult)
            runDetached(answerAfterATick(fail), lcCaller, "[Caller] Save failed:", end);
        else if (ownLog)
            runDetached(loggedItself(afterATick(fail)), lcCaller, "[Caller] Save failed:", end);
        else
            runDetached(afterATick(fail), lcCaller, "[Caller] Save failed:", end);
        QCOMPARE(ended, 0); // still running: it waits for the timer
        // Runs the event loop until the timer has fired and the callback has counted.
        QTRY_COMPARE(ended, 1);
        qInstallMessageHandler(previous);
        if (expected.isEmpty()) {
            QVERIFY(logged.isEmpty());
        } else {
            QCOMPARE(logged.size(), 1);
            QCOMPARE(logged.first().category, QStringLiteral("vorda.caller"));
            QCOMPARE(logged.first().message, expected);
        }
    }

    void aFailureThatIsNoExceptionIsLoggedToo()
    {
        const auto previous = qInstallMessageHandler(capture);
        bool ended = false;
        runDetached(throwsOther(), lcCaller, "[Caller] Count failed:", [&ended] { ended = true; });
        qInstallMessageHandler(previous);
        // True without running the event loop, since this task ends inside the runDetached call.
        QVERIFY(ended);
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().message.contains(QStringLiteral("unknown failure")));
    }
};

QTEST_GUILESS_MAIN(TestDetached)
#include "tst_detached.moc"
