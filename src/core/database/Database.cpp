/*
 * Wraps one sqlite3 connection: opening it, running SQL, lending out compiled statements and
 * turning failed calls into DatabaseError. prepare() takes an idle statement from a cache keyed by
 * its SQL text, or compiles a new one, and giveBack() puts it back ready for reuse. Actions passed
 * to afterCommit() inside a transaction wait in m_afterCommit until transactionEnded() runs or
 * drops them.
 */
#include "core/database/Database.h"

#include <sqlite3.h>

#include "core/database/DatabaseError.h"
#include "core/database/DatabaseLog.h"
#include "core/database/FaultInjector.h"

std::unique_ptr<Database> Database::open(const QString& path, int busyTimeoutMs, Access access)
{
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    const int flags
        = access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(file.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually sets a handle even when the open fails, so the details are copied out
        // before it is closed; without a handle only rc is left to describe the failure.
        const int extended = db ? sqlite3_extended_errcode(db) : rc;
        const QString message
            = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DatabaseError(rc, extended, message);
    }
    sqlite3_extended_result_codes(db, 1);
    // Another process holding the file for a moment (a backup, a second instance starting) is waited
    // for, instead of failing the open and every write at once.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return std::unique_ptr<Database>(new Database(db, path));
}

Database::Database(sqlite3* db, QString path)
    : m_db(db)
    , m_path(std::move(path))
{ }

Database::~Database()
{
    // SQLite refuses to close a connection that still has unfinalized statements. The cache holds
    // only idle ones, so a statement still lent out must be given back before this runs.
    for (auto& stmts : m_cache) {
        for (sqlite3_stmt* stmt : stmts)
            sqlite3_finalize(stmt);
    }
    sqlite3_close(m_db);
}

void Database::raise(int rc) const
{
    // open() turns extended codes on, so rc may carry more than the primary code: 787 & 0xff gives
    // 19, SQLITE_CONSTRAINT.
    throw DatabaseError(rc & 0xff, sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void Database::failIfInjected()
{
    if (m_faults && m_faults->nextCallFails())
        throw DatabaseError(SQLITE_IOERR, SQLITE_IOERR, QStringLiteral("disk I/O error (injected)"));
}

void Database::exec(const QString& sql)
{
    failIfInjected();
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(rc);
}

Statement Database::prepare(const QString& sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !it->empty()) {
        // Removed while in use, so two live statements with the same SQL never share a cursor or
        // bindings.
        sqlite3_stmt* stmt = it->back();
        it->pop_back();
        return Statement(this, sql, stmt);
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(
        m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        raise(rc);
    return Statement(this, sql, stmt);
}

void Database::giveBack(const QString& sql, sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    // A reset keeps the bound values, which would otherwise leak into the next use.
    sqlite3_clear_bindings(stmt);
    m_cache[sql].push_back(stmt);
}

int Database::userVersion()
{
    Statement stmt = prepare(QStringLiteral("PRAGMA user_version"));
    return stmt.step() ? int(stmt.integer(0)) : 0;
}

void Database::setUserVersion(int version)
{
    // A pragma takes no parameters; the value is our own integer, never outside text.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool Database::inTransaction() const
{
    // Autocommit is off from BEGIN until the commit or rollback.
    return sqlite3_get_autocommit(m_db) == 0;
}

qint64 Database::totalChanges() const
{
    return sqlite3_total_changes64(m_db);
}

void Database::afterCommit(std::function<void()> action)
{
    if (inTransaction())
        m_afterCommit.push_back(std::move(action));
    else
        action();
}

void Database::transactionEnded(bool committed)
{
    std::vector<std::function<void()>> actions;
    // Emptied before anything runs, so an action may itself call afterCommit() without changing
    // the list being walked.
    actions.swap(m_afterCommit);
    if (!committed)
        return;
    for (const auto& action : actions) {
        // The data is committed by now: a failing listener must not make the caller think otherwise.
        try {
            action();
        } catch (const std::exception& error) {
            qCWarning(lcDatabase) << "[DatabaseService] Action after commit failed:" << error.what();
        }
    }
}
