/*
 * Checks that pinning the local time zone names the system's zone file in TZ without moving local
 * times, and that a TZ already set is kept.
 */
#include <QDateTime>
#include <QFileInfo>
#include <QtTest>

#include "model/TimeText.h"

class TestTimeZonePin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // TZ belongs to the whole process, so a value left by one test would decide the next one.
    void init() { qunsetenv("TZ"); }

    void pinsTheSystemZoneWithoutChangingIt()
    {
        if (!QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
            QSKIP("this system does not name its zone by /etc/localtime");
        }
        const QList<QDateTime> local{
            QDateTime(QDate(2026, 1, 15), QTime(9, 30)),
            QDateTime(QDate(2026, 7, 15), QTime(9, 30)),
        };
        // Taken before the pin. January and July cover both offsets of a zone with summer time.
        QList<qint64> before;
        for (const QDateTime& time : local) {
            before.append(time.toMSecsSinceEpoch());
        }

        pinLocalTimeZone();

        QCOMPARE(qgetenv("TZ"), QByteArrayLiteral(":/etc/localtime"));
        for (qsizetype i = 0; i < local.size(); ++i) {
            // Built anew, so that its offset is worked out under the pinned zone.
            const QDateTime again(local[i].date(), local[i].time());
            QCOMPARE(again.toMSecsSinceEpoch(), before[i]);
        }
    }

    void keepsAZoneThatIsSet()
    {
        qputenv("TZ", QByteArrayLiteral("America/New_York"));
        pinLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArrayLiteral("America/New_York"));
    }
};

QTEST_GUILESS_MAIN(TestTimeZonePin)
#include "tst_timezonepin.moc"
