#pragma once

#include <QByteArray>

class Database;

// Rolls back unless commit() was called. Nests through savepoints, so a write and the sync entry that
// records it can share the caller's transaction without knowing whether there is one. The outermost
// one takes the write lock as it begins, so that it waits for another process's lock (the busy
// timeout) instead of failing at its first write when a read lock cannot be raised.
class Transaction
{
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

private:
    Database& m_db;
    QByteArray m_name; // empty for the outermost
    bool m_done = false;
};
