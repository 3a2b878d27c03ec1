/*
 * Counts commits and written rows by hooking one SQLite connection from construction to
 * destruction, with `this` as the hooks' context.
 */
#include "support/DatabaseWrites.h"

#include <sqlite3.h>

#include "core/database/Database.h"

DatabaseWrites::DatabaseWrites(Database& db)
    : m_handle(db.handle())
{
    // SQLite keeps one hook of each kind per connection, so these replace whatever was set before.
    sqlite3_commit_hook(m_handle, &DatabaseWrites::onCommit, this);
    sqlite3_update_hook(m_handle, &DatabaseWrites::onRow, this);
}

DatabaseWrites::~DatabaseWrites()
{
    sqlite3_commit_hook(m_handle, nullptr, nullptr);
    sqlite3_update_hook(m_handle, nullptr, nullptr);
}

void DatabaseWrites::clear()
{
    m_commits = 0;
    m_rows.clear();
}

int DatabaseWrites::onCommit(void* self)
{
    ++static_cast<DatabaseWrites*>(self)->m_commits;
    return 0; // lets the commit go on
}

void DatabaseWrites::onRow(void* self, int, const char*, const char* table, long long)
{
    ++static_cast<DatabaseWrites*>(self)->m_rows[QString::fromUtf8(table)];
}
