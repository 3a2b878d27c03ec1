#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

struct sqlite3_stmt;
struct LocalValue;
class Database;

// One prepared statement, leased from the connection's cache: on destruction it is reset and handed
// back, so repeated statements are compiled once per connection. Must not outlive its Database.
class Statement
{
public:
    Statement(Database* db, QString sql, sqlite3_stmt* stmt);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binds are 1-based, as in SQLite.
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, qint64{value}); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const std::optional<QString>& value);
    Statement& bindNull(int index);
    // Values of local rows: null, text, integer, real or bool (stored as 1/0).
    Statement& bindValue(int index, const QVariant& value);

    // Runs to the next row; false when done. Throws DatabaseError on failure.
    bool step();
    // For statements that return no rows; returns the number of rows changed.
    int run();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QVariant value(int column) const;
    QVariantMap row() const;
    // Every column of the current row by position, into a list that the caller keeps across rows so
    // its storage is reused: a record reader's fast path, without a QVariant per value.
    void readValues(QList<LocalValue>& values) const;

private:
    Database* m_db;
    QString m_sql;
    sqlite3_stmt* m_stmt;
    // Column names of row(), decoded once per statement rather than once per row.
    mutable QStringList m_names;
    // Column indexes in the order of their names, so row() can append to the map instead of searching it.
    mutable QList<int> m_sortedColumns;
};
