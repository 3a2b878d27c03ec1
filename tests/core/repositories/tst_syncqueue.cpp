/*
 * Runs the sync queue against a fixture database that is rebuilt before each test function and
 * each data row. Changes go in through enqueue and are read back through pending, entries and
 * pendingCount, so a test sees what was stored and not just what was passed. The cases cover
 * replacement, batch size, removal, refused input, rollback and an entry whose time cannot be
 * read.
 */
#include <QTest>

#include "core/database/DatabaseError.h"
#include "core/database/Transaction.h"
#include "core/repositories/RepositoryFixture.h"

// The pending-change queue: one entry per record, oldest first, written inside the caller's transaction.
class TestSyncQueue : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RepositoryFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<RepositoryFixture>(); }

    void aNewChangeReplacesThePendingEntry()
    {
        f->queue.enqueue(
            SyncTable::poles, QStringLiteral("pl1"), SyncOperation::upsert, QStringLiteral("p1"));
        f->queue.enqueue(SyncTable::areas, QStringLiteral("a1"), SyncOperation::upsert, QStringLiteral("p1"));
        // Same table and record id as the first call, so the waiting upsert gives way to this
        // delete and two entries remain, not three.
        f->queue.enqueue(
            SyncTable::poles, QStringLiteral("pl1"), SyncOperation::remove, QStringLiteral("p1"));
        QCOMPARE(f->entries(), (QStringList{"areas upsert a1 p1", "poles delete pl1 p1"}));
        // The replacement takes over the project id too: without one, the entry shows "-" and the
        // earlier p1 is gone.
        f->queue.enqueue(SyncTable::poles, QStringLiteral("pl1"), SyncOperation::upsert, std::nullopt);
        QCOMPARE(f->entries(), (QStringList{"areas upsert a1 p1", "poles upsert pl1 -"}));

        const SyncQueueEntry entry = f->queue.pending().last();
        // The id joins the creation time in milliseconds and the record id, so a time of 1000 ms
        // would give "1000_pl1".
        QCOMPARE(entry.id, QString::number(entry.createdAt.toMSecsSinceEpoch()) + QStringLiteral("_pl1"));
        QCOMPARE(entry.createdAt, f->clock);
        QVERIFY(f->queue.hasPendingEntry(SyncTable::poles, QStringLiteral("pl1")));
        // The lookup needs table and record id to match together; pl1 waits under poles, not under
        // fixtures.
        QVERIFY(!f->queue.hasPendingEntry(SyncTable::fixtures, QStringLiteral("pl1")));
    }

    void pendingGivesTheOldestFifty()
    {
        // Sixty different record ids, so no entry replaces another.
        for (int i = 0; i < 60; ++i)
            f->queue.enqueue(
                SyncTable::fixtures, QStringLiteral("f%1").arg(i), SyncOperation::upsert, std::nullopt);
        const QList<SyncQueueEntry> entries = f->queue.pending();
        QCOMPARE(entries.size(), 50);
        QCOMPARE(entries.first().recordId, QStringLiteral("f0"));
        QCOMPARE(entries.last().recordId, QStringLiteral("f49"));
        // Only the batch is capped: f50 to f59 are left out of it but still counted.
        QCOMPARE(f->queue.pendingCount(), 60);
    }

    void removeAndCount()
    {
        QCOMPARE(f->queue.pendingCount(), 0);
        f->queue.enqueue(
            SyncTable::projects, QStringLiteral("p1"), SyncOperation::upsert, QStringLiteral("p1"));
        // An unknown id removes nothing and raises no error.
        f->queue.remove(QStringLiteral("unknown"));
        QCOMPARE(f->queue.pendingCount(), 1);
        // remove takes the entry's own id, not the record id p1.
        f->queue.remove(f->queue.pending().first().id);
        QCOMPARE(f->queue.pendingCount(), 0);
    }

    void onlyKnownTablesAndOperations_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("operation");
        QTest::newRow("templates are never synced") << "pole_templates"
                                                    << "upsert";
        QTest::newRow("unknown table") << "projects; DROP TABLE projects"
                                       << "upsert";
        // A new record is queued as an upsert, so "insert" is no valid operation.
        QTest::newRow("unknown operation") << "poles"
                                           << "insert";
    }

    void onlyKnownTablesAndOperations()
    {
        QFETCH(QString, table);
        QFETCH(QString, operation);
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument, f->queue.enqueue(table, QStringLiteral("x"), operation, std::nullopt));
        // The refusal must come before anything is stored.
        QCOMPARE(f->queue.pendingCount(), 0);
    }

    void entryRollsBackWithTheCallersTransaction()
    {
        {
            // The block ends without a commit, so the rollback takes the entry along. If enqueue
            // committed by itself, the count below would be 1.
            Transaction transaction(f->db());
            f->queue.enqueue(SyncTable::poles, QStringLiteral("pl1"), SyncOperation::upsert, std::nullopt);
        }
        QCOMPARE(f->queue.pendingCount(), 0);
        QVERIFY(!f->db().inTransaction());
    }

    // One bad entry must not stop every push: it comes back without a time, the others as they are.
    void unreadableTimeComesBackWithoutOne()
    {
        f->queue.enqueue(SyncTable::poles, QStringLiteral("pl1"), SyncOperation::upsert, std::nullopt);
        // Written with plain SQL to get a time into the table that cannot be parsed.
        f->db().exec(QStringLiteral("INSERT INTO sync_queue (id, tableName, recordId, operation, createdAt) "
                                    "VALUES ('1_x', 'poles', 'x', 'upsert', 'soon')"));
        const QList<SyncQueueEntry> entries = f->queue.pending();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].recordId, QStringLiteral("pl1"));
        QVERIFY(entries[0].createdAt.isValid());
        QCOMPARE(entries[1].recordId, QStringLiteral("x"));
        QVERIFY(!entries[1].createdAt.isValid());
    }
};

QTEST_GUILESS_MAIN(TestSyncQueue)
#include "tst_syncqueue.moc"
