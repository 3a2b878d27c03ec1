#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

#include "app/AppLogFile.h"

Q_LOGGING_CATEGORY(lcLogProbe, "vorda.logprobe")

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The log file support asks for: every message in it, its size bounded, the messages still going on.
class TestAppLogFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messagesLandInTheFileAndGoOn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logs/vorda.log"));
        {
            AppLogFile log({path, 64 * 1024});
            // The handler before it (here the test's) still sees the message.
            QTest::ignoreMessage(QtWarningMsg, "[PhotoSync] 2 photos waiting");
            qCWarning(lcLogProbe) << "[PhotoSync] 2 photos waiting";
        }
        qCWarning(lcLogProbe) << "after the log file is gone";
        const QByteArray written = contents(path);
        QVERIFY2(
            written.contains(" warning vorda.logprobe: [PhotoSync] 2 photos waiting\n"), written.constData());
        QVERIFY(!written.contains("after the log file is gone"));
    }

    void theFileNeverPassesItsSize()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vorda.log"));
        constexpr qint64 cap = 2000;
        // Four hundred lines that the test's own output need not show.
        const QtMessageHandler test
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        {
            AppLogFile log({path, cap});
            // From several threads at once, as the database reads and the sync engine log.
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t) {
                threads.emplace_back([t] {
                    for (int i = 0; i < 100; ++i)
                        qCInfo(lcLogProbe).noquote()
                            << QStringLiteral("thread %1 message %2").arg(t).arg(i, 3, 10, QLatin1Char('0'));
                });
            }
            for (std::thread& running : threads)
                running.join();
            qCInfo(lcLogProbe) << "the last one";
        }
        qInstallMessageHandler(test);
        const QByteArray current = contents(path);
        const QByteArray older = contents(path + QStringLiteral(".1"));
        QVERIFY(current.size() <= cap);
        QVERIFY(older.size() <= cap && older.size() > cap / 2);
        QVERIFY(current.endsWith("vorda.logprobe: the last one\n"));
        // Every line whole: none cut or interleaved with another thread's.
        for (const QByteArray& line : (older + current).split('\n')) {
            if (!line.isEmpty())
                QVERIFY2(line.contains(" info vorda.logprobe: "), line.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestAppLogFile)
#include "tst_applogfile.moc"
