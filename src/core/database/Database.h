#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "core/database/Statement.h"

class FaultInjector;
struct sqlite3;
struct sqlite3_stmt;

// The one thin owner of a sqlite3 connection. Values always travel through binds, never through SQL text.
// One thread only: the statement cache has no lock, so the connection is opened without SQLite's own.
class Database
{
public:
    // How long a statement waits for another connection's lock before it fails, unless told otherwise.
    static constexpr int defaultBusyTimeoutMs = 5000;

    enum class Access { readWrite, readOnly };

    // Opens the file at path, creating it when missing unless read only; throws DatabaseError.
    static std::unique_ptr<Database> open(
        const QString& path, int busyTimeoutMs = defaultBusyTimeoutMs, Access access = Access::readWrite);

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Runs one or more statements without parameters.
    void exec(const QString& sql);
    Statement prepare(const QString& sql);

    int userVersion();
    void setUserVersion(int version);
    bool inTransaction() const;
    // Rows this connection has inserted, updated or deleted since it was opened.
    qint64 totalChanges() const;
    // Runs the action now outside a transaction; inside one, after the outermost commit, and never when it
    // rolls back. A savepoint rolled back keeps its actions, so an action reads what is there when it runs.
    void afterCommit(std::function<void()> action);
    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // Throws a DatabaseError built from the connection's last error.
    [[noreturn]] void raise(int rc) const;

    // Tests only: every exec and step asks the injector first. Not owned; null to stop.
    void setFaultInjector(FaultInjector* faults) { m_faults = faults; }

private:
    friend class Statement;
    friend class Transaction;
    Database(sqlite3* db, QString path);
    void giveBack(const QString& sql, sqlite3_stmt* stmt);
    int nextSavepoint() { return ++m_savepoints; }
    // The outermost transaction ended: run the actions or drop them.
    void transactionEnded(bool committed);
    // Throws the error a failing disk gives when the injector says this call fails.
    void failIfInjected();

    sqlite3* m_db;
    QString m_path;
    QHash<QString, std::vector<sqlite3_stmt*>> m_cache;
    int m_savepoints = 0;
    FaultInjector* m_faults = nullptr;
    std::vector<std::function<void()>> m_afterCommit;
};
