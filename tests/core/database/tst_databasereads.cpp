#include <QTest>

#include "core/repositories/RepositoryFixture.h"

// The typed reads that screens and controllers use: orders, sums and the name suggestions.
class TestDatabaseReads : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RepositoryFixture> f;
    QDateTime m_time{QDate(2026, 12, 1), QTime(8, 0)};

    void add(Pole pole)
    {
        pole.createdAt = m_time = m_time.addSecs(1);
        DatabaseService::insertRow(f->db(), QStringLiteral("poles"), pole.toMap());
    }
    void add(Fixture fixture)
    {
        fixture.createdAt = m_time = m_time.addSecs(1);
        DatabaseService::insertRow(f->db(), QStringLiteral("fixtures"), fixture.toMap());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<RepositoryFixture>();
        DatabaseService::insertRow(
            f->db(), QStringLiteral("projects"), RepositoryFixture::project(QStringLiteral("p1")).toMap());
        for (const char* id : {"a1", "a2"})
            DatabaseService::insertRow(f->db(), QStringLiteral("areas"),
                RepositoryFixture::area(QLatin1String(id), QStringLiteral("p1")).toMap());
    }

    void emptyArea()
    {
        const QString a2 = QStringLiteral("a2");
        QCOMPARE(f->service.poleQuantityOfArea(a2), 0);
        QCOMPARE(f->service.fixtureQuantityOfArea(a2), 0);
        QCOMPARE(f->service.lastRoomNameOfArea(a2), std::nullopt);
        QCOMPARE(f->service.lastSpaceNameOfArea(a2), std::nullopt);
        QVERIFY(f->service.recentRoomNames(a2).isEmpty());
        QCOMPARE(f->service.poleById(QStringLiteral("nope")), std::nullopt);
        QCOMPARE(f->service.smartDefaultsOfProject(QStringLiteral("p1")), std::nullopt);
    }

    void sumsAndOrders()
    {
        add(RepositoryFixture::pole(QStringLiteral("pl1"), QStringLiteral("a1"), 2));
        add(RepositoryFixture::pole(QStringLiteral("pl2"), QStringLiteral("a1"), 3));
        add(RepositoryFixture::pole(QStringLiteral("pl3"), QStringLiteral("a2"), 7));
        QCOMPARE(f->service.poleQuantityOfArea(QStringLiteral("a1")), 5);
        const QList<Pole> list = f->service.polesOfArea(QStringLiteral("a1"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().id, QStringLiteral("pl2"));
        QCOMPARE(f->service.lastSpaceNameOfArea(QStringLiteral("a1")), QStringLiteral("P-pl2"));
        QCOMPARE(f->service.poleById(QStringLiteral("pl1"))->quantity, 2);
    }

    void recentNamesLeaveOutBlanksAndRepeats()
    {
        const auto fixture = [](const QString& id, const QString& room) {
            Fixture x = RepositoryFixture::fixture(id, QStringLiteral("a1"));
            x.roomName = room;
            return x;
        };
        add(fixture(QStringLiteral("f1"), QStringLiteral("Hall")));
        add(fixture(QStringLiteral("f2"), QString()));
        add(fixture(QStringLiteral("f3"), QStringLiteral("Office")));
        add(fixture(QStringLiteral("f4"), QStringLiteral("Hall")));
        add(fixture(QStringLiteral("f5"), QString()));
        QCOMPARE(f->service.recentRoomNames(QStringLiteral("a1")), (QStringList{"Hall", "Office"}));
        QCOMPARE(f->service.lastRoomNameOfArea(QStringLiteral("a1")), QString());
        QCOMPARE(f->service.fixtureQuantityOfArea(QStringLiteral("a1")), 5);
    }

    void newerFileColumnsAreIgnored()
    {
        add(RepositoryFixture::pole(QStringLiteral("pl1"), QStringLiteral("a1")));
        f->db().exec(QStringLiteral("ALTER TABLE poles ADD COLUMN addedLater TEXT DEFAULT 'x'"));
        QCOMPARE(f->service.polesOfArea(QStringLiteral("a1")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseReads)
#include "tst_databasereads.moc"
