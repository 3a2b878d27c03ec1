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
QList<Logged> logged;

void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    logged.append({QString::fromUtf8(context.category), message});
}

QCoro::Task<> afterATick(bool fail)
{
    QTimer timer;
    timer.start(1);
    co_await timer;
    if (fail) {
        throw std::runtime_error("disk full");
    }
}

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
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("expected");
        QTest::newRow("succeeds") << false << QString();
        QTest::newRow("fails") << true << QStringLiteral("[Caller] Save failed: disk full");
    }

    void endsAndLogsInTheCallersCategory()
    {
        QFETCH(bool, fail);
        QFETCH(QString, expected);
        const auto previous = qInstallMessageHandler(capture);
        int ended = 0;
        runDetached(afterATick(fail), lcCaller, "[Caller] Save failed:", [&ended] { ++ended; });
        QCOMPARE(ended, 0); // still running: it waits for the timer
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
        QVERIFY(ended);
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().message.contains(QStringLiteral("unknown failure")));
    }
};

QTEST_GUILESS_MAIN(TestDetached)
#include "tst_detached.moc"
