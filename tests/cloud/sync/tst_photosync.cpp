#include <QCoroTask>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include "cloud/sync/PhotoSync.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "model/Area.h"
#include "model/Pole.h"
#include "support/BackendTestClient.h"
#include "support/sync/SyncWorld.h"

namespace {

QString writePhoto(const QString& folder, const QString& name, const QByteArray& data = "jpegdata")
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return path;
}

} // namespace

// The photo pass against the stand-in: upload, the photos row, the link into the owning cloud row.
class TestPhotoSync : public QObject
{
    Q_OBJECT

private:
    struct Pass
    {
        SyncWorld world;
        std::shared_ptr<PhotoUploadQueue> queue;
        std::unique_ptr<PhotoSync> photos;
        QString areaId;
        Pole pole;

        Pass()
            : queue(std::make_shared<PhotoUploadQueue>(world.local.database))
        {
            std::shared_ptr<SupabaseClient> client = world.client;
            photos = std::make_unique<PhotoSync>(queue, &world.local.settings, &world.local.company,
                world.network, [client] { return client; });
            world.local.seedAudit();
            areaId = world.local.exteriorId;
            pole = world.local.database.polesOfArea(areaId).first();
        }
        int run() { return QCoro::waitFor(photos->processQueue()); }
        QJsonObject cloudPole() { return *world.standIn.row("acme_poles", pole.id); }
    };

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The whole road: a pole's photos uploaded, recorded and linked; the engine's next upsert keeps them.
    void photoPassWithLinks()
    {
        Pass pass;
        const QString single = writePhoto(pass.world.local.dir.path(), "p1.jpg");
        const QString listed = writePhoto(pass.world.local.dir.path(), "p2.jpg");
        Pole pole = pass.pole;
        pole.polePhotoUrl = single;
        pole.photoUrls = {listed};
        pass.world.local.poles.updatePole(pole);
        pass.queue->enqueue(pass.areaId, pole.id, "pole_photo", single, "audit-1");
        pass.queue->enqueue(pass.areaId, pole.id, "pole", listed, "audit-1");

        // Not in the cloud yet: uploaded, but the link waits for the row.
        QCOMPARE(pass.run(), 0);
        const QString base = QStringLiteral("acme/audit-1/%1/").arg(pass.areaId);
        QCOMPARE(pass.world.standIn.object("audit-photos/" + base + "pole_photo/" + pole.id + "/p1.jpg"),
            QByteArray("jpegdata"));
        QCOMPARE(pass.world.standIn.rows("acme_photos").size(), 2);
        QCOMPARE(pass.queue->pendingCount(), 2);

        QVERIFY(pass.world.sync());
        QCOMPARE(pass.run(), 2);
        QCOMPARE(pass.queue->pendingCount(), 0);
        QCOMPARE(
            pass.cloudPole().value("pole_photo_url").toString(), base + "pole_photo/" + pole.id + "/p1.jpg");
        QCOMPARE(pass.cloudPole().value("photo_urls").toString(), base + "pole/" + pole.id + "/p2.jpg");

        pole.notes = QStringLiteral("edited");
        pass.world.local.poles.updatePole(pole);
        QVERIFY(pass.world.sync());
        QCOMPARE(pass.cloudPole().value("photo_urls").toString(), base + "pole/" + pole.id + "/p2.jpg");
        QCOMPARE(pass.cloudPole().value("notes").toString(), QStringLiteral("edited"));
    }

    // The photo folders name every photo .jpg, a PNG from the gallery too: the upload is labelled by
    // what the file holds, by its name only when its bytes say nothing.
    void uploadIsLabelledByTheFilesBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("JPEG") << "p1.jpg" << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)
                              << QByteArray("image/jpeg");
        QTest::newRow("PNG named .jpg")
            << "p1.jpg" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << QByteArray("image/png");
        QTest::newRow("WebP named .jpg")
            << "p1.jpg" << QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16) << QByteArray("image/webp");
        QTest::newRow("HEIC named .jpg") << "p1.jpg"
                                         << QByteArray("\0\0\0\x18"
                                                       "ftypheic\0\0\0\0",
                                                16)
                                         << QByteArray("image/heic");
        QTest::newRow("unknown bytes named .png")
            << "p1.png" << QByteArray("not an image") << QByteArray("image/png");
    }

    void uploadIsLabelledByTheFilesBytes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, type);
        Pass pass;
        const QString path = writePhoto(pass.world.local.dir.path(), name, data);
        pass.queue->enqueue(pass.areaId, pass.pole.id, "pole", path, "audit-1");
        pass.run();
        QByteArray sent;
        for (const BackendStandIn::RecordedRequest& request : pass.world.standIn.requests()) {
            if (request.method == "POST" && request.path.contains(u"/storage/v1/object/audit-photos/"))
                sent = request.headers.value("content-type");
        }
        QCOMPARE(sent, type);
        QCOMPARE(pass.world.standIn.object(
                     "audit-photos/acme/audit-1/" + pass.areaId + "/pole/" + pass.pole.id + u'/' + name),
            data);
    }

    // A file whose upload answer was lost is there already: that counts as uploaded, not as a failed try.
    void alreadyUploadedCountsAsUploaded()
    {
        Pass pass;
        QVERIFY(pass.world.sync());
        const QString path = writePhoto(pass.world.local.dir.path(), "p1.jpg");
        pass.queue->enqueue(pass.areaId, pass.pole.id, "pole", path, "audit-1");
        pass.world.standIn.faultRequestAt(0, BackendStandIn::Fault::dropAfterWrite, "/storage/");
        int linked = pass.run();
        if (linked == 0)
            linked = pass.run();
        QCOMPARE(linked, 1);
        QCOMPARE(pass.world.standIn.requestCount("/storage/"), 2); // the second one met the stored object
        QVERIFY(pass.cloudPole().value("photo_urls").toString().endsWith("/p1.jpg"));
    }

    // Files missing or refused cost a try each and stop after three; an unreachable service costs none.
    void triesCountOnlyTheFilesOwnFailures()
    {
        Pass pass;
        pass.queue->enqueue(
            pass.areaId, pass.pole.id, "pole", pass.world.local.dir.path() + "/gone.jpg", "audit-1");
        for (int i = 0; i < 3; ++i)
            pass.run();
        QCOMPARE(pass.queue->pendingCount(), 0);

        const QString path = writePhoto(pass.world.local.dir.path(), "p1.jpg");
        pass.queue->enqueue(pass.areaId, pass.pole.id, "pole", path, "audit-1");
        auto closed = std::make_unique<BackendStandIn>();
        QVERIFY(closed->start());
        std::shared_ptr<SupabaseClient> unreachable = makeStandInClient(*closed);
        closed.reset();
        PhotoSync cutOff(pass.queue, &pass.world.local.settings, &pass.world.local.company,
            pass.world.network, [unreachable] { return unreachable; });
        for (int i = 0; i < 4; ++i)
            QCoro::waitFor(cutOff.processQueue());
        QCOMPARE(pass.queue->pendingCount(), 1);

        for (int i = 0; i < 3; ++i) {
            pass.world.standIn.failNextRequests(1, 500, {}, "/storage/");
            pass.run();
        }
        QCOMPARE(pass.queue->pendingCount(), 0);
        QCOMPARE(pass.world.standIn.rows("acme_photos").size(), 0);
    }

    void demoAndOfflineUploadNothing()
    {
        Pass pass;
        const QString path = writePhoto(pass.world.local.dir.path(), "p1.jpg");
        pass.queue->enqueue(pass.areaId, pass.pole.id, "pole", path, "audit-1");
        pass.world.network->online = false;
        QCOMPARE(pass.run(), 0);
        pass.world.network->online = true;
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        AppSettings settings = pass.world.local.settings.load();
        settings.companyId = QStringLiteral("demo-1");
        pass.world.local.settings.save(settings);
        QCOMPARE(pass.run(), 0);
        setDemoCompanyPrefix(std::nullopt);
        QCOMPARE(pass.world.standIn.requestCount("/storage/"), 0);
        QCOMPARE(pass.queue->pendingCount(), 1);
    }

    // A panel photo removed while its upload is on its way: the area's upsert without it may reach the
    // cloud first, and a link made after that would put the removed photo back for good.
    void photoRemovedDuringItsUploadIsNotLinked()
    {
        Pass pass;
        QVERIFY(pass.world.sync());
        const QString areaId = pass.world.local.panelId;
        const QString path = writePhoto(pass.world.local.dir.path(), "panel1.jpg");
        Area area = *pass.world.local.database.areaById(areaId);
        area.panelPhotoUrls = {path};
        pass.world.local.areas->saveArea(area);
        pass.queue->enqueue(areaId, areaId, "panel", path, "audit-1");
        QVERIFY(pass.world.sync());

        // Writes land as they arrive, answers come later: the push made at the removal is stored long
        // before the photo pass could link.
        pass.world.standIn.setResponseDelay(200);
        std::optional<QCoro::Task<bool>> push;
        QObject context;
        QObject::connect(
            &pass.world.standIn, &BackendStandIn::requestReceived, &context, [&](const QString& at) {
                if (push || !at.contains(u"/storage/v1/object/audit-photos/"))
                    return;
                area.panelPhotoUrls.clear();
                pass.world.local.areas->saveArea(area);
                pass.queue->removePaths({path});
                push.emplace(pass.world.engine->syncNow());
            });
        QCOMPARE(pass.run(), 0);
        QVERIFY(push);
        QVERIFY(QCoro::waitFor(*push));
        QCOMPARE(
            pass.world.standIn.row("acme_areas", areaId)->value("panel_photo_urls").toString(), QString());
        QCOMPARE(pass.queue->pendingCount(), 0);
    }

    // A save of three photos starts three passes at once, and the engine's run one more: each photo still
    // goes up once, and the pole's photo list ends with all three.
    void passesStartedTogetherSendEachPhotoOnce()
    {
        Pass pass;
        QVERIFY(pass.world.sync());
        Pole pole = pass.pole;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            pole.photoUrls << writePhoto(pass.world.local.dir.path(), name, QByteArray(200000, 'j'));
        pass.world.local.poles.updatePole(pole);
        for (const QString& path : pole.photoUrls)
            pass.queue->enqueue(pass.areaId, pole.id, "pole", path, "audit-1");

        std::vector<QCoro::Task<int>> passes;
        for (int i = 0; i < 4; ++i)
            passes.push_back(pass.photos->processQueue());
        int linked = 0;
        for (QCoro::Task<int>& started : passes)
            linked += QCoro::waitFor(started);
        QCOMPARE(linked, 3);
        QCOMPARE(pass.world.standIn.requestCount("/storage/"), 3);
        QCOMPARE(pass.cloudPole().value("photo_urls").toString().split(u'|').size(), 3);
        QCOMPARE(pass.queue->pendingCount(), 0);
    }

    // A pass that waits for the running one is woken once however often the end is said in one turn:
    // woken twice it would run beside the pass still sending, and send the photo again.
    void aWaitingPassWakesOnceForTwoEndsInOneTurn()
    {
        Pass pass;
        QVERIFY(pass.world.sync());
        Pole pole = pass.pole;
        pole.photoUrls << writePhoto(pass.world.local.dir.path(), "a.jpg");
        pass.world.local.poles.updatePole(pole);
        pass.queue->enqueue(pass.areaId, pole.id, "pole", pole.photoUrls.first(), "audit-1");

        pass.world.standIn.setResponseDelay(300);
        QCoro::Task<int> running = pass.photos->processQueue();
        QCoro::Task<int> waiting = pass.photos->processQueue();
        Q_EMIT pass.photos->passEnded();
        Q_EMIT pass.photos->passEnded();
        QTest::qWait(100);
        pass.world.standIn.setResponseDelay(0);
        QCOMPARE(QCoro::waitFor(std::move(running)) + QCoro::waitFor(std::move(waiting)), 1);
        QCOMPARE(pass.world.standIn.requestCount("/storage/"), 1);
        QCOMPARE(pass.queue->pendingCount(), 0);
    }

    // An earlier version could leave pieces of a local path in a cloud list; the link rewrites the list
    // with the bucket paths and web addresses alone.
    void linkCleansTheCloudList()
    {
        Pass pass;
        QVERIFY(pass.world.sync());
        const QString kept = QStringLiteral("acme/audit-1/a/pole/p/old.jpg");
        QVERIFY(QCoro::waitFor(
            pass.world.client->table("acme_poles")
                .eq(QStringLiteral("id"), pass.pole.id)
                .update({{QStringLiteral("photo_urls"),
                    kept + QStringLiteral("| Inc\\Documents/VORDA Audits/pole_1.jpg|C:/Users/ana/p.jpg")}}))
                    .ok());
        Pole pole = pass.pole;
        pole.photoUrls = {writePhoto(pass.world.local.dir.path(), "p2.jpg")};
        pass.world.local.poles.updatePole(pole);
        pass.queue->enqueue(pass.areaId, pole.id, "pole", pole.photoUrls.first(), "audit-1");
        QCOMPARE(pass.run(), 1);
        const QString linked = QStringLiteral("acme/audit-1/%1/pole/%2/p2.jpg").arg(pass.areaId, pole.id);
        QCOMPARE(pass.cloudPole().value("photo_urls").toString(), kept + u'|' + linked);
    }

    void rowIdIsStable()
    {
        QCOMPARE(
            PhotoSync::photoRowId("acme/a/b/pole/c/p1.jpg"), PhotoSync::photoRowId("acme/a/b/pole/c/p1.jpg"));
        QVERIFY(PhotoSync::photoRowId("acme/a/b/pole/c/p1.jpg")
            != PhotoSync::photoRowId("acme/a/b/pole/c/p2.jpg"));
        QVERIFY(PhotoSync::photoRowId("x").toLongLong() >= 0);
    }
};

QTEST_GUILESS_MAIN(TestPhotoSync)
#include "tst_photosync.moc"
