#include "core/database/Transaction.h"

#include "core/database/Database.h"
#include "core/database/DatabaseError.h"
#include "core/database/DatabaseLog.h"

Transaction::Transaction(Database& db)
    : m_db(db)
    , m_name("sp" + QByteArray::number(db.nextSavepoint()))
{
    m_db.exec(QStringLiteral("SAVEPOINT ") + QString::fromLatin1(m_name));
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        const QString name = QString::fromLatin1(m_name);
        m_db.exec(QStringLiteral("ROLLBACK TO ") + name);
        m_db.exec(QStringLiteral("RELEASE ") + name);
    } catch (const DatabaseError& error) {
        qCWarning(lcDatabase) << "[DatabaseService] Rollback failed:" << error.what();
    }
}

void Transaction::commit()
{
    m_db.exec(QStringLiteral("RELEASE ") + QString::fromLatin1(m_name));
    m_done = true;
}
