#include <QtTest>

#include "core/database/DatabaseService.h"
#include "core/repositories/LiveSyncLocalWriter.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/PoleFloodRepository.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "support/AuditFixture.h"

// The live writer over a real database: what another device's rows may and may not do to this one's.
class TestLiveSyncLocalWriter : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AuditFixture> m_local;
    std::unique_ptr<LiveSyncLocalWriter> m_writer;
    Project m_audit;

    // Everything seeded has reached the cloud: no entry waits.
    void forgetQueue()
    {
        for (const auto& entry : m_local->queue.pending())
            m_local->queue.remove(entry.id);
        QCOMPARE(m_local->queue.pendingCount(), 0);
    }

    Pole firstPoleOf(const QString& areaId) { return m_local->database.polesOfArea(areaId).first(); }

private Q_SLOTS:
    void init()
    {
        m_local = std::make_unique<AuditFixture>();
        m_local->signIn();
        m_audit = m_local->seedAudit();
        forgetQueue();
        m_writer = std::make_unique<LiveSyncLocalWriter>([this]() -> DatabaseService& { return m_local->database; });
    }

    void upsertKeepsPendingRowsAndOverwritesOthersInPlace()
    {
        const Area exterior = *m_local->database.areaById(m_local->exteriorId);
        const int poles = m_local->database.polesOfArea(exterior.id).size();
        Area renamed = exterior.copyWith({.name = QStringLiteral("Renamed in the cloud")});
        QVERIFY(m_writer->upsertArea(renamed));
        QCOMPARE(m_local->database.areaById(exterior.id)->name, QStringLiteral("Renamed in the cloud"));
        // In place: a replace would have deleted the area's poles through the foreign key.
        QCOMPARE(m_local->database.polesOfArea(exterior.id).size(), poles);

        Pole pole = firstPoleOf(exterior.id);
        pole.spaceName = QStringLiteral("mine");
        m_local->poles.updatePole(pole);
        Pole theirs = pole;
        theirs.spaceName = QStringLiteral("theirs");
        QVERIFY(!m_writer->upsertPole(theirs));
        QVERIFY(!m_writer->removePoleIfNotPending(pole.id));
        QCOMPARE(m_local->database.poleById(pole.id)->spaceName, QStringLiteral("mine"));
    }

    void rowWithoutItsParentIsSkipped()
    {
        Pole orphan;
        orphan.areaId = QStringLiteral("no-such-area");
        QVERIFY(!m_writer->upsertPole(orphan));
        QVERIFY(!m_local->database.poleById(orphan.id));
    }

    void removedPoleTakesItsFloodsAndFreesItsFixtures()
    {
        const Pole pole = firstPoleOf(m_local->exteriorId);
        PoleFloodRepository floods(m_local->queue);
        floods.insertFlood(PoleFlood{.poleId = pole.id});
        Fixture assigned = m_local->database.fixturesOfArea(m_local->interiorId).first();
        assigned.poleId = pole.id;
        m_local->fixtures.updateFixture(assigned);
        forgetQueue();

        QVERIFY(m_writer->removePoleIfNotPending(pole.id));
        QVERIFY(!m_local->database.poleById(pole.id));
        QVERIFY(m_local->database.floodsOfPole(pole.id).isEmpty());
        const auto freed = m_local->database.fixtureById(assigned.id);
        QVERIFY(freed);
        QVERIFY(!freed->poleId);
    }

    // A delete of a parent would take along the children that wait in the queue.
    void parentWithAPendingChildIsNotDeleted()
    {
        Pole pole = firstPoleOf(m_local->exteriorId);
        m_local->poles.updatePole(pole.copyWith());
        QVERIFY(!m_writer->deleteAreaIfNotPending(m_local->exteriorId));
        QVERIFY(!m_writer->deleteProjectIfNotPending(m_audit.id));
        QVERIFY(m_local->database.poleById(pole.id));

        // The interior area has nothing waiting and goes.
        QVERIFY(m_writer->deleteAreaIfNotPending(m_local->interiorId));
        QVERIFY(!m_local->database.areaById(m_local->interiorId));
    }

    // A deleted record takes its queued photos along, deleted here or on another device: uploaded later,
    // they would go to the bucket and then be read for a cloud row to link into, on every pass for good.
    void removedRecordsTakeTheirQueuedPhotos_data()
    {
        QTest::addColumn<bool>("here");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("left");
        for (const bool here : {true, false}) {
            const char* by = here ? "here" : "on another device";
            QTest::addRow("pole %s", by) << here << "pole" << QStringList{"/photos/fixture.jpg"};
            QTest::addRow("fixture %s", by) << here << "fixture" << QStringList{"/photos/pole.jpg"};
            QTest::addRow("area of the pole %s", by) << here << "area" << QStringList{"/photos/fixture.jpg"};
            QTest::addRow("audit %s", by) << here << "audit" << QStringList{};
        }
    }

    void removedRecordsTakeTheirQueuedPhotos()
    {
        QFETCH(bool, here);
        QFETCH(QString, removed);
        QFETCH(QStringList, left);
        const Pole pole = firstPoleOf(m_local->exteriorId);
        const Fixture fixture = m_local->database.fixturesOfArea(m_local->interiorId).first();
        PhotoUploadQueue photos(m_local->database);
        photos.enqueue(m_local->exteriorId, pole.id, "pole", "/photos/pole.jpg", m_audit.id);
        photos.enqueue(m_local->interiorId, fixture.id, "fixture", "/photos/fixture.jpg", m_audit.id);
        // One still to upload, one uploaded and waiting for its cloud row.
        photos.setCloudUrl(photos.pending().last().id, QStringLiteral("acme/x/fixture.jpg"));

        bool taken = true;
        if (removed == "pole") {
            if (here)
                m_local->poles.deletePole(pole.id);
            else
                taken = m_writer->removePoleIfNotPending(pole.id);
        } else if (removed == "fixture") {
            if (here)
                m_local->fixtures.deleteFixture(fixture.id);
            else
                taken = m_writer->deleteFixtureIfNotPending(fixture.id);
        } else if (removed == "area") {
            if (here)
                m_local->areas->deleteArea(m_local->exteriorId);
            else
                taken = m_writer->deleteAreaIfNotPending(m_local->exteriorId);
        } else {
            if (here)
                m_local->projects->deleteProject(m_audit.id);
            else
                taken = m_writer->deleteProjectIfNotPending(m_audit.id);
        }
        QVERIFY(taken);
        QStringList queued;
        for (const PhotoUploadEntry& entry : photos.pending())
            queued << entry.localPath;
        QCOMPARE(queued, left);
    }
};

QTEST_MAIN(TestLiveSyncLocalWriter)
#include "tst_livesynclocalwriter.moc"
