/*
 * Puts photo paths into the upload queue and checks what ends up in the table, what the queue
 * counts as pending and how often it asks for a background upload. A real database in a temporary
 * directory lies underneath, while the clock and the upload start are lambdas over members of the
 * test class. Stored rows are read with the tests' own SQL, so they are checked apart from what
 * the queue reports about itself. init() builds directory, service and queue in that order, and
 * cleanup() takes them down in reverse.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/photos/PhotoFiles.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "model/TimeText.h"

// Entering photo files for upload: one row per file, whatever calls it how often.
class TestPhotoUploadQueue : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The queue is given a reference to this service, so the service has to be declared before it
    // and outlive it.
    std::unique_ptr<DatabaseService> m_service;
    std::unique_ptr<PhotoUploadQueue> m_queue;
    // The time the queue sees. The clock lambda reads this member on each call, so a test moves
    // time simply by assigning to it.
    QDateTime m_clock;
    // Counts the requests for a background upload; nothing is really uploaded.
    int m_starts = 0;

    // Reads the whole table in id order, past the queue's own methods. Linked and retired rows are
    // therefore included, which pending() would leave out.
    QList<QVariantMap> rows()
    {
        Statement stmt = m_service->database().prepare(QStringLiteral(
            "SELECT id, localPath, projectId, areaId, assetId, assetType, createdAt, retryCount, cloudUrl, "
            "isLinked FROM photo_upload_queue ORDER BY id"));
        QList<QVariantMap> result;
        while (stmt.step())
            result.append(stmt.row());
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<DatabaseService>(DatabaseService::Options{
            m_dir->filePath(QStringLiteral("databases")), m_dir->filePath(QStringLiteral("legacy"))});
        // The 250 milliseconds matter: createdAt is later compared with this exact value, so a
        // time text cut to whole seconds would fail the test.
        m_clock = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 15, 250));
        m_starts = 0;
        PhotoUploadQueue::Options options;
        options.clock = [this] { return m_clock; };
        options.startBackgroundUpload = [this] { ++m_starts; };
        m_queue = std::make_unique<PhotoUploadQueue>(*m_service, options);
    }

    void cleanup()
    {
        // Reverse order of construction: the queue still refers to the service, and the service's
        // database files lie in the directory that goes last.
        m_queue.reset();
        m_service.reset();
        m_dir.reset();
    }

    void aNewPathGetsOneRowWithItsOwner()
    {
        QList<int> published;
        // Sender and receiver live in the same thread, so the slot runs during the emit and the
        // list is complete without spinning an event loop.
        connect(m_queue.get(), &PhotoUploadQueue::pendingCountStream, this,
            [&published](int n) { published << n; });
        m_queue->enqueue(QStringLiteral("area-1"), QStringLiteral("fx-1"), QStringLiteral("fixture_photo"),
            QStringLiteral("/photos/Site/Lobby/a.jpg"), QStringLiteral("audit-1"));

        const QList<QVariantMap> stored = rows();
        QCOMPARE(stored.size(), 1);
        const QVariantMap& row = stored.first();
        QCOMPARE(row.value("localPath").toString(), QStringLiteral("/photos/Site/Lobby/a.jpg"));
        QCOMPARE(row.value("projectId").toString(), QStringLiteral("audit-1"));
        QCOMPARE(row.value("areaId").toString(), QStringLiteral("area-1"));
        QCOMPARE(row.value("assetId").toString(), QStringLiteral("fx-1"));
        QCOMPARE(row.value("assetType").toString(), QStringLiteral("fixture_photo"));
        QCOMPARE(parseTime(row.value("createdAt").toString()), std::optional<QDateTime>(m_clock));
        QCOMPARE(row.value("retryCount").toInt(), 0);
        // A new row has NULL here. Whether a URL is stored decides which rule makes a row pending,
        // as pendingRows_data() lays out.
        QVERIFY(row.value("cloudUrl").isNull());
        QCOMPARE(row.value("isLinked").toInt(), 0);

        QCOMPARE(m_starts, 1);
        QCOMPARE(m_queue->lastPendingCount(), 1);
        QCOMPARE(published, QList<int>{1});
    }

    // The path alone identifies a photo. A second enqueue with another area, asset and project
    // must leave the first row as it is, including its upload state, and must not ask for another
    // upload.
    void aQueuedPathIsLeftAlone()
    {
        const QString path = QStringLiteral("/photos/Site/Panel_A/p.jpg");
        m_queue->enqueue(QStringLiteral("area-1"), QStringLiteral("area-1"), QStringLiteral("panel"), path,
            QStringLiteral("audit-1"));
        const QList<QVariantMap> before = rows();
        // The photo pass has uploaded it meanwhile; a second save must not reset that.
        m_service->database()
            .prepare(
                QStringLiteral("UPDATE photo_upload_queue SET cloudUrl = 'audit-1/p.jpg', retryCount = 2"))
            .run();
        // One minute later, so that a createdAt written anew would differ from the stored one.
        m_clock = m_clock.addSecs(60);
        m_queue->enqueue(QStringLiteral("area-2"), QStringLiteral("pole-9"), QStringLiteral("pole"), path,
            QStringLiteral("audit-2"));

        const QList<QVariantMap> after = rows();
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().value("id"), before.first().value("id"));
        QCOMPARE(after.first().value("areaId").toString(), QStringLiteral("area-1"));
        QCOMPARE(after.first().value("assetType").toString(), QStringLiteral("panel"));
        QCOMPARE(after.first().value("createdAt"), before.first().value("createdAt"));
        QCOMPARE(after.first().value("cloudUrl").toString(), QStringLiteral("audit-1/p.jpg"));
        QCOMPARE(after.first().value("retryCount").toInt(), 2);
        QCOMPARE(m_starts, 1);
    }

    // The row is entered inside the record's save: its count and its upload wait for the commit, and a
    // save rolled back publishes nothing and starts nothing.
    void aSaveInATransactionPublishesOnlyWhenCommitted_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("rolled back") << false;
    }

    void aSaveInATransactionPublishesOnlyWhenCommitted()
    {
        QFETCH(bool, commit);
        QList<int> published;
        connect(m_queue.get(), &PhotoUploadQueue::pendingCountStream, this,
            [&published](int n) { published << n; });
        {
            // Leaving the scope without commit() rolls the save back, which is how the second data
            // row gets its empty table.
            Transaction save(m_service->database());
            m_queue->enqueue(QStringLiteral("area-1"), QStringLiteral("fx-1"),
                QStringLiteral("fixture_photo"), QStringLiteral("/photos/a.jpg"), QStringLiteral("audit-1"));
            {
                // A nested write of the same save, such as a second photo field.
                Transaction nested(m_service->database());
                m_queue->enqueue(QStringLiteral("area-1"), QStringLiteral("fx-1"),
                    QStringLiteral("fixture_lamp"), QStringLiteral("/photos/b.jpg"),
                    QStringLiteral("audit-1"));
                // Committing the inner transaction settles nothing yet: the checks that follow
                // still expect no count and no start, because the outer save can be undone.
                nested.commit();
            }
            QVERIFY(published.isEmpty());
            QCOMPARE(m_starts, 0);
            if (commit)
                save.commit();
        }
        const int expected = commit ? 2 : 0;
        QCOMPARE(rows().size(), expected);
        QCOMPARE(m_queue->lastPendingCount(), expected);
        // Each of the two enqueues publishes once, but only after the outer commit, when both rows
        // are there. Hence 2 and 2, not 1 and 2. The upload start is likewise requested once per
        // enqueue.
        QCOMPARE(published, commit ? (QList<int>{2, 2}) : QList<int>());
        QCOMPARE(m_starts, expected);
    }

    // Two rules, depending on the URL. Without one, a row is pending while its retry count is
    // below three: 2 still counts, 3 does not. With one, only the link matters: seven failures
    // leave the row pending, and isLinked = 1 ends it.
    void pendingRows_data()
    {
        QTest::addColumn<QVariant>("cloudUrl");
        QTest::addColumn<int>("retryCount");
        QTest::addColumn<int>("isLinked");
        QTest::addColumn<bool>("pending");
        QTest::newRow("new") << QVariant() << 0 << 0 << true;
        QTest::newRow("failed twice") << QVariant() << 2 << 0 << true;
        QTest::newRow("failed three times") << QVariant() << 3 << 0 << false;
        QTest::newRow("empty url, failed three times") << QVariant(QStringLiteral("")) << 3 << 0 << false;
        QTest::newRow("uploaded, not linked") << QVariant(QStringLiteral("a/p.jpg")) << 7 << 0 << true;
        QTest::newRow("uploaded and linked") << QVariant(QStringLiteral("a/p.jpg")) << 0 << 1 << false;
    }
    void pendingRows()
    {
        QFETCH(QVariant, cloudUrl);
        QFETCH(int, retryCount);
        QFETCH(int, isLinked);
        QFETCH(bool, pending);
        m_queue->enqueue(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("panel"),
            QStringLiteral("/p/one.jpg"), QStringLiteral("audit-1"));
        // No WHERE clause is needed, since the table holds just the row entered above. The URL is
        // bound as a variant so that the cases without an upload can store NULL.
        Statement update = m_service->database().prepare(
            QStringLiteral("UPDATE photo_upload_queue SET cloudUrl = ?, retryCount = ?, isLinked = ?"));
        update.bindValue(1, cloudUrl).bind(2, retryCount).bind(3, isLinked).run();
        QCOMPARE(m_queue->pendingCount(), pending ? 1 : 0);
    }

    // The clock goes to +20, back to +10 and on to +40 seconds for b, a and c. Ids rise in the
    // order b, a, c, while the expected order by time is a, b, c, so sorting by id would fail.
    void pendingRowsComeOldestFirstWithTheirFields()
    {
        const QStringList paths{
            QStringLiteral("/p/b.jpg"), QStringLiteral("/p/a.jpg"), QStringLiteral("/p/c.jpg")};
        // Entered out of id order on purpose: the time decides.
        m_clock = m_clock.addSecs(20);
        m_queue->enqueue(QStringLiteral("area-1"), QStringLiteral("fx-1"), QStringLiteral("fixture"),
            paths[0], QStringLiteral("audit-1"));
        m_clock = m_clock.addSecs(-10);
        m_queue->enqueue(QStringLiteral("area-2"), QStringLiteral("pole-1"), QStringLiteral("pole_lamp"),
            paths[1], QStringLiteral("audit-2"));
        m_clock = m_clock.addSecs(30);
        m_queue->enqueue(QStringLiteral("area-1"), QStringLiteral("area-1"), QStringLiteral("panel"),
            paths[2], QStringLiteral("audit-1"));

        const QList<PhotoUploadEntry> entries = m_queue->pending();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].localPath, paths[1]);
        QCOMPARE(entries[1].localPath, paths[0]);
        QCOMPARE(entries[2].localPath, paths[2]);
        const PhotoUploadEntry& first = entries[0];
        QCOMPARE(first.areaId, QStringLiteral("area-2"));
        QCOMPARE(first.assetId, QStringLiteral("pole-1"));
        QCOMPARE(first.assetType, QStringLiteral("pole_lamp"));
        QCOMPARE(first.projectId, QStringLiteral("audit-2"));
        QCOMPARE(first.cloudUrl, std::nullopt);
        QVERIFY(first.id != entries[1].id);
    }

    // A row goes new -> uploaded -> linked through the pass's steps; three failed uploads retire it.
    void theStepsOfThePhotoPass()
    {
        // Both rows get the same createdAt because the clock stands still. The steps below take
        // the first pending entry for one.jpg, so equal times have to come out in the order of
        // entry.
        m_queue->enqueue(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("panel"),
            QStringLiteral("/p/one.jpg"), QStringLiteral("audit-1"));
        m_queue->enqueue(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("panel"),
            QStringLiteral("/p/two.jpg"), QStringLiteral("audit-1"));
        // Connected only after both enqueues, so their counts are not in the list.
        QList<int> published;
        connect(m_queue.get(), &PhotoUploadQueue::pendingCountStream, this,
            [&published](int n) { published << n; });
        const QList<PhotoUploadEntry> entries = m_queue->pending();
        const qint64 one = entries[0].id;
        const qint64 two = entries[1].id;

        // The first two failures leave the row pending, the third takes it out. The row itself
        // stays, with a retry count of 3.
        for (int i = 0; i < 3; ++i)
            m_queue->incrementRetry(one);
        QCOMPARE(m_queue->pending().size(), 1);
        QCOMPARE(rows().first().value("retryCount").toInt(), 3);

        m_queue->setCloudUrl(two, QStringLiteral("acme/audit-1/a/panel/a/two.jpg"));
        m_queue->incrementRetry(two); // a second upload of an uploaded file fails; the link still waits
        QCOMPARE(m_queue->pending().size(), 1);
        QCOMPARE(m_queue->pending().first().cloudUrl,
            std::optional<QString>(QStringLiteral("acme/audit-1/a/panel/a/two.jpg")));
        QCOMPARE(m_queue->cloudUrlOf(QStringLiteral("/p/two.jpg")),
            std::optional<QString>(QStringLiteral("acme/audit-1/a/panel/a/two.jpg")));
        // A queued photo without an upload and a path that was never queued give the same answer,
        // so a caller cannot tell them apart by it.
        QCOMPARE(m_queue->cloudUrlOf(QStringLiteral("/p/one.jpg")), std::nullopt);
        QCOMPARE(m_queue->cloudUrlOf(QStringLiteral("/p/none.jpg")), std::nullopt);

        m_queue->markLinked(two);
        QCOMPARE(m_queue->pending().size(), 0);
        QCOMPARE(m_queue->lastPendingCount(), 0);
        QCOMPARE(rows().size(), 2); // linked and retired rows stay
        // One count per step, even when it did not change: 2, 2, 1 for the three failures of
        // one.jpg, 1 for the URL of two.jpg, 1 for its failed retry and 0 once it is linked.
        QCOMPARE(published, (QList<int>{2, 2, 1, 1, 1, 0}));

        // A new storage path makes a linked row wait for its link again.
        m_queue->setCloudUrl(two, QStringLiteral("acme/other.jpg"));
        // The one pending row must be two.jpg, as one.jpg remains retired. Storing a URL therefore
        // also has to clear the earlier link mark.
        QCOMPARE(m_queue->pendingCount(), 1);
    }

    void stepsOnAnUnknownRowChangeNothing()
    {
        m_queue->enqueue(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("panel"),
            QStringLiteral("/p/one.jpg"), QStringLiteral("audit-1"));
        const QList<QVariantMap> before = rows();
        // Only one row exists, so its id plus 100 belongs to none.
        const qint64 missing = before.first().value("id").toLongLong() + 100;
        m_queue->incrementRetry(missing);
        m_queue->setCloudUrl(missing, QStringLiteral("x/y.jpg"));
        m_queue->markLinked(missing);
        // Compares whole rows, so a step that fell on the wrong row would show in whichever column
        // it touched.
        QCOMPARE(rows(), before);
    }

    void removedPhotosLeaveTheQueue()
    {
        for (const char* name : {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"})
            m_queue->enqueue(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("panel"),
                QString::fromLatin1(name), QStringLiteral("audit-1"));
        // The last path was never queued. It must be passed over without keeping the other two
        // from being removed.
        m_queue->removePaths(
            {QStringLiteral("/p/1.jpg"), QStringLiteral("/p/3.jpg"), QStringLiteral("/p/never.jpg")});
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().first().value("localPath").toString(), QStringLiteral("/p/2.jpg"));
        QCOMPARE(m_queue->lastPendingCount(), 1);
    }

    void aPickOfTwentyFilesQueuesTwentyRows()
    {
        QTemporaryDir documents;
        // The time source returns the same value for each save, so twenty distinct paths cannot
        // come from the time. Equal paths would fold into one row, and the row count at the end
        // would fall short.
        PhotoFiles files(PhotoFiles::Options{documents.path(), [] { return qint64(1765877415250); }});
        const QString source = documents.filePath(QStringLiteral("pick.jpg"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xFF\xD8\xFF\xE0 a picture"));
        // Closing flushes the bytes to disk before saveAuditPhoto() is handed the path.
        file.close();
        for (int i = 1; i <= 20; ++i) {
            const Result<QString> saved = files.saveAuditPhoto(QStringLiteral("Panel A"),
                QStringLiteral("PANEL"), i, QStringLiteral("Site 1"), QStringLiteral("Panel"), source);
            // The result may be dereferenced only when it holds a value, so a failed save has to
            // end the test here.
            QVERIFY(saved.ok());
            m_queue->enqueue(QStringLiteral("area-1"), QStringLiteral("area-1"), QStringLiteral("panel"),
                *saved, QStringLiteral("audit-1"));
        }
        QCOMPARE(rows().size(), 20);
        QCOMPARE(m_queue->pendingCount(), 20);
        QCOMPARE(m_starts, 20);
    }
};

// Runs with a core application and needs no display. The moc output is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPhotoUploadQueue)
#include "tst_photouploadqueue.moc"
