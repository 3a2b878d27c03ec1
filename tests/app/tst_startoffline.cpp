#include <QTcpServer>
#include <QtTest>

#include "support/home/PrivateHome.h"

// The application itself, started as a signed-in auditor whose backend refuses connections or takes
// them and never answers: its home, with the auditor's audits, is painted within 2 s of the process
// start. The bound is generous for a loaded machine; the figure itself is the start-up benchmark's.
class TestStartOffline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void homeIsPaintedWithoutTheBackend_data()
    {
        QTest::addColumn<bool>("hung");
        QTest::newRow("refusing connections") << false;
        QTest::newRow("hung") << true;
    }
    void homeIsPaintedWithoutTheBackend()
    {
        QFETCH(bool, hung);
        // A listening socket that nobody answers: the kernel takes the connections and the requests.
        QTcpServer backend;
        QVERIFY(backend.listen(QHostAddress::LocalHost));
        const quint16 port = backend.serverPort();
        if (!hung)
            backend.close();
        PrivateHome home;
        home.env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vorda.*=false"));
        home.pointAtBackend(port);
        home.seedAudits(20, true);
        const double seconds
            = secondsToFirstFrame(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/vorda"),
                home.env, QStringLiteral("my_audit_card"));
        QVERIFY2(seconds > 0, "the home was never painted");
        QVERIFY2(seconds < 2.0, qPrintable(QStringLiteral("%1 s").arg(seconds)));
    }
};

QTEST_GUILESS_MAIN(TestStartOffline)
#include "tst_startoffline.moc"
