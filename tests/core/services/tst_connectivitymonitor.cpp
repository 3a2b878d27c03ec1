/*
 * Checks isOnline, which turns a list of connectivity results into one flag: offline as soon as
 * none appears in the list, whatever stands beside it, and online otherwise. An empty list
 * therefore counts as online, while ethernet together with none counts as offline.
 */
#include <QTest>

#include "core/services/ConnectivityMonitor.h"

Q_DECLARE_METATYPE(QList<ConnectivityResult>)

class TestConnectivityMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlineUnlessTheResultsSayNone_data()
    {
        QTest::addColumn<QList<ConnectivityResult>>("results");
        QTest::addColumn<bool>("online");
        QTest::newRow("empty list") << QList<ConnectivityResult>() << true;
        QTest::newRow("wifi") << QList<ConnectivityResult>({ConnectivityResult::wifi}) << true;
        QTest::newRow("none beside another")
            << QList<ConnectivityResult>({ConnectivityResult::ethernet, ConnectivityResult::none}) << false;
        QTest::newRow("none") << QList<ConnectivityResult>({ConnectivityResult::none}) << false;
    }
    void onlineUnlessTheResultsSayNone()
    {
        QFETCH(QList<ConnectivityResult>, results);
        QFETCH(bool, online);
        QCOMPARE(isOnline(results), online);
    }
};

QTEST_GUILESS_MAIN(TestConnectivityMonitor)
#include "tst_connectivitymonitor.moc"
