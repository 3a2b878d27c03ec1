#pragma once

#include <QHash>
#include <QString>

class Database;
struct sqlite3;

// What one connection commits and which tables' rows it writes, seen through SQLite's own hooks, so a
// test or a benchmark can tell a change that writes one row in one commit from one that rewrites a list.
// One at a time on a connection; the hooks go with it.
class DatabaseWrites
{
public:
    explicit DatabaseWrites(Database& db);
    ~DatabaseWrites();
    DatabaseWrites(const DatabaseWrites&) = delete;
    DatabaseWrites& operator=(const DatabaseWrites&) = delete;

    int commits() const { return m_commits; }
    // Rows inserted, updated or deleted in the table, counted as SQLite runs them (rolled back or not).
    int rowsWritten(const QString& table) const { return m_rows.value(table); }
    void clear();

private:
    static int onCommit(void* self);
    static void onRow(void* self, int operation, const char* database, const char* table, long long rowId);

    sqlite3* m_handle;
    int m_commits = 0;
    QHash<QString, int> m_rows;
};
