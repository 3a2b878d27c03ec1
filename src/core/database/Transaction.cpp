/*
 * Ties SQL transaction control to object lifetime. The constructor opens a transaction or, inside
 * one, a savepoint, and the destructor undoes it unless commit() succeeded. Only the outermost
 * level, whose m_name is empty, reports its outcome through transactionEnded().
 */
#include "core/database/Transaction.h"

#include "core/database/Database.h"
#include "core/database/DatabaseError.h"
#include "core/database/DatabaseLog.h"

Transaction::Transaction(Database& db)
    : m_db(db)
{
    if (!m_db.inTransaction()) {
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    m_name = "sp" + QByteArray::number(db.nextSavepoint());
    m_db.exec(QStringLiteral("SAVEPOINT ") + QString::fromLatin1(m_name));
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (m_name.isEmpty()) {
            m_db.transactionEnded(false);
            // A failed statement may already have ended it.
            if (m_db.inTransaction())
                m_db.exec(QStringLiteral("ROLLBACK"));
            return;
        }
        const QString name = QString::fromLatin1(m_name);
        // ROLLBACK TO undoes the work but keeps the savepoint open, so RELEASE must follow to
        // remove it.
        m_db.exec(QStringLiteral("ROLLBACK TO ") + name);
        m_db.exec(QStringLiteral("RELEASE ") + name);
    } catch (const DatabaseError& error) {
        qCWarning(lcDatabase) << "[DatabaseService] Rollback failed:" << error.what();
    }
}

void Transaction::commit()
{
    m_db.exec(m_name.isEmpty() ? QStringLiteral("COMMIT")
                               : QStringLiteral("RELEASE ") + QString::fromLatin1(m_name));
    // Set after exec() returns, so a COMMIT that throws still leaves the destructor to roll back.
    m_done = true;
    if (m_name.isEmpty())
        m_db.transactionEnded(true);
}
