/*
 * Runs the SQLite connection wrapper on a real file: binding and reading values, using a cached
 * statement again after an error, nesting transactions, and waiting for a lock held by a second
 * connection. The file stays the same for all tests, and init() reopens it and builds table t
 * anew, so each test starts with an empty table. Tests write through bound statements or plain SQL
 * and then compare what is read back or counted.
 */
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <sqlite3.h>
#include <thread>

#include "core/database/Database.h"
#include "core/database/DatabaseError.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"

// The thin connection wrapper: binds, reads, the statement cache and nested transactions.
class TestDatabase : public QObject
{
    Q_OBJECT

private:
    // Declared before the connection, so it is destroyed after it: the file is closed by the time
    // its folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;

    qint64 count()
    {
        Statement stmt = m_db->prepare(QStringLiteral("SELECT COUNT(*) FROM t"));
        stmt.step();
        return stmt.integer(0);
    }

private Q_SLOTS:
    void init()
    {
        m_db = Database::open(m_dir.filePath(QStringLiteral("t.db")));
        // The file outlives each test, so the table of the test before has to go first.
        m_db->exec(QStringLiteral(
            "DROP TABLE IF EXISTS t; CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER, r REAL)"));
    }

    void bindsAndReadsEachType()
    {
        // The text holds a quote and a whole SQL command, and has to come back as plain data.
        // Parameters are numbered from 1, columns from 0.
        m_db->prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"))
            .bind(1, QStringLiteral("ä'; DROP TABLE t; --"))
            .bindValue(2, QVariant(true))
            .bindNull(3)
            .run();
        Statement stmt = m_db->prepare(QStringLiteral("SELECT id, n, r FROM t"));
        QVERIFY(stmt.step());
        QCOMPARE(stmt.text(0), QStringLiteral("ä'; DROP TABLE t; --"));
        QCOMPARE(stmt.integer(1), 1);
        QVERIFY(stmt.isNull(2));
        QCOMPARE(stmt.optionalText(2), std::nullopt);
        const QVariantMap row = stmt.row();
        QCOMPARE(row.value(QStringLiteral("n")).toLongLong(), 1);
        QVERIFY(row.value(QStringLiteral("r")).isNull());
        QVERIFY(!stmt.step());
    }

    void failedStepKeepsTheCachedStatementUsable()
    {
        // One text for all three calls, so they share a cached statement. The failed step must
        // leave it ready for another value.
        const QString sql = QStringLiteral("INSERT INTO t (id) VALUES (?)");
        m_db->prepare(sql).bind(1, QStringLiteral("a")).run();
        try {
            m_db->prepare(sql).bind(1, QStringLiteral("a")).run();
            QFAIL("duplicate id accepted");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.extendedCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
        }
        m_db->prepare(sql).bind(1, QStringLiteral("b")).run();
        QCOMPARE(count(), 2);
    }

    void nestedTransactions()
    {
        {
            Transaction outer(*m_db);
            m_db->exec(QStringLiteral("INSERT INTO t (id) VALUES ('kept')"));
            {
                // The inner transaction ends without a commit and takes back its own row only; the
                // outer one stays open and keeps 'kept'.
                Transaction inner(*m_db);
                m_db->exec(QStringLiteral("INSERT INTO t (id) VALUES ('dropped')"));
            }
            QVERIFY(m_db->inTransaction());
            outer.commit();
        }
        QVERIFY(!m_db->inTransaction());
        QCOMPARE(count(), 1);

        {
            Transaction outer(*m_db);
            // Here the inner one commits but the outer does not, so the inner row goes too and the
            // count stays 1.
            Transaction inner(*m_db);
            m_db->exec(QStringLiteral("INSERT INTO t (id) VALUES ('inner')"));
            inner.commit();
        }
        QCOMPARE(count(), 1);
    }

    // Another process holding the file (a backup tool, a second instance) is waited for: the write
    // goes through once the other lock is gone, in a transaction and outside one.
    void writesWaitForAnotherConnectionsLock_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("transaction") << true;
        QTest::newRow("single statement") << false;
    }

    void writesWaitForAnotherConnectionsLock()
    {
        QFETCH(bool, inTransaction);
        const QString path = m_dir.filePath(QStringLiteral("t.db"));
        std::promise<void> locked;
        std::thread other([&] {
            auto db = Database::open(path);
            db->exec(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO t (id) VALUES ('other')"));
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            db->exec(QStringLiteral("COMMIT"));
        });
        // Without this wait the write below could come before the other thread has its lock.
        locked.get_future().wait();
        QElapsedTimer waited;
        waited.start();
        try {
            if (inTransaction) {
                Transaction transaction(*m_db);
                m_db->exec(QStringLiteral("INSERT INTO t (id) VALUES ('mine')"));
                transaction.commit();
            } else {
                m_db->exec(QStringLiteral("INSERT INTO t (id) VALUES ('mine')"));
            }
        } catch (const DatabaseError& error) {
            // The thread is joined before QFAIL returns, because destroying a std::thread that is
            // still joinable ends the program.
            other.join();
            QFAIL(error.what());
        }
        other.join();
        // The lock is held for 300 ms, but the clock starts a little after it was taken, so the
        // bound is lower.
        QVERIFY(waited.elapsed() >= 200);
        QCOMPARE(count(), 2);
    }

    void badSqlIsAnError()
    {
        // Wrong SQL is reported when it is prepared, before a first step.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->prepare(QStringLiteral("SELEC nothing")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->exec(QStringLiteral("INSERT INTO missing VALUES (1)")));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
