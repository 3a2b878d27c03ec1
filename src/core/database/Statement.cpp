/*
 * Wraps one prepared SQLite statement: values are bound, step() moves from row to row, and the
 * column readers copy data out of the current row. Placeholders count from 1, columns from 0.
 * SQLite failures while binding or stepping leave as exceptions, so callers need not check return
 * codes. The handle is borrowed from the Database, which must outlive the statement because the
 * destructor hands the handle back to it.
 */
#include "core/database/Statement.h"

#include <algorithm>
#include <sqlite3.h>

#include "core/database/Database.h"
#include "core/database/DatabaseError.h"
#include "model/LocalRow.h"

Statement::Statement(Database* db, QString sql, sqlite3_stmt* stmt)
    : m_db(db)
    , m_sql(std::move(sql))
    , m_stmt(stmt)
{ }

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_sql(std::move(other.m_sql))
    , m_stmt(other.m_stmt)
    , m_names(std::move(other.m_names))
    , m_sortedColumns(std::move(other.m_sortedColumns))
{
    // Leaves a single owner, so the handle is given back once; the destructor skips a moved-from
    // statement, whose SQL text is gone as well.
    other.m_stmt = nullptr;
}

Statement::~Statement()
{
    if (m_stmt)
        m_db->giveBack(m_sql, m_stmt);
}

Statement& Statement::bind(int index, const QString& value)
{
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because text is
    // destroyed when this method returns, before the statement is stepped.
    const int rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db->raise(rc);
    return *this;
}

Statement& Statement::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_db->raise(rc);
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    const int rc = sqlite3_bind_double(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_db->raise(rc);
    return *this;
}

// Keeps a missing value apart from an empty one: nullopt is stored as NULL, an empty string as
// text of length zero.
Statement& Statement::bind(int index, const std::optional<QString>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK)
        m_db->raise(rc);
    return *this;
}

// Chooses the storage class from the variant's type. Types not listed, such as dates and byte
// arrays, are stored in the text form that QVariant::toString gives them.
Statement& Statement::bindValue(int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        // The qint64 type picks the integer overload; a plain int would be ambiguous between
        // qint64 and double.
        return bind(index, qint64{value.toBool() ? 1 : 0});
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return bind(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    default:
        return bind(index, value.toString());
    }
}

// True means a row is ready and the column readers may be used; false means the statement has
// finished. Pointers SQLite gave for the previous row end with this call, which is why the readers
// return copies.
bool Statement::step()
{
    try {
        m_db->failIfInjected();
    } catch (const DatabaseError&) {
        // As after a real failure, the statement goes back to the cache clean.
        sqlite3_reset(m_stmt);
        throw;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset first so the statement goes back to the cache clean; the error stays on the connection.
    const int code = sqlite3_extended_errcode(m_db->handle());
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db->handle()));
    sqlite3_reset(m_stmt);
    // The low byte of an extended code is its primary code: 2067, a unique constraint failure, is
    // 8 * 256 + 19 and gives 19.
    throw DatabaseError(code & 0xff, code, message);
}

// Steps to the end and discards any rows. The count covers rows changed directly, not those
// changed by triggers or foreign key actions. It means something only after an INSERT, UPDATE or
// DELETE, since other statements leave the connection's previous count standing.
int Statement::run()
{
    while (step()) { }
    return sqlite3_changes(m_db->handle());
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// A NULL column reads as an empty string here; optionalText tells the two apart.
QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The length is asked for after the text, because fetching the text may convert the cell to
    // UTF-8 and change its size.
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

std::optional<QString> Statement::optionalText(int column) const
{
    // The type is checked before the text is fetched, as SQLite no longer defines a column's type
    // after a conversion.
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

// NULL reads as 0, so a caller to whom the difference matters must ask isNull first.
qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

// Keeps the cell's own storage class, so a bool written by bindValue comes back as the integer 0
// or 1. NULL gives an invalid QVariant, which bindValue would store as NULL again.
QVariant Statement::value(int column) const
{
    // One column call, then the value's own accessors: each sqlite3_column_* call looks the column up
    // again, and rows are read by the thousand. The value is only read on this thread (see Database).
    sqlite3_value* cell = sqlite3_column_value(m_stmt, column);
    switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER:
        return QVariant(qint64{sqlite3_value_int64(cell)});
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(cell));
    case SQLITE_TEXT: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        return QVariant(QString::fromUtf8(data, sqlite3_value_bytes(cell)));
    }
    case SQLITE_BLOB: {
        const void* data = sqlite3_value_blob(cell);
        return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_value_bytes(cell)));
    }
    default:
        return QVariant();
    }
}

QVariantMap Statement::row() const
{
    const int count = columnCount();
    // Names and their sorted order are worked out on the first row and kept for the rest. Columns
    // name, id, areaId give the order 2, 1, 0.
    if (m_names.size() != count) {
        m_names.clear();
        m_sortedColumns.clear();
        for (int i = 0; i < count; ++i) {
            m_names << columnName(i);
            m_sortedColumns << i;
        }
        std::sort(m_sortedColumns.begin(), m_sortedColumns.end(),
            [this](int a, int b) { return m_names[a] < m_names[b]; });
    }
    QVariantMap map;
    // Keys arrive in ascending order, so the end is always the right hint and no insert has to
    // search the map. Columns sharing a name collapse into one entry, so a query that needs both
    // must alias them.
    for (int i : std::as_const(m_sortedColumns))
        map.insert(map.cend(), m_names[i], value(i));
    return map;
}

// Refills the caller's list, so one list can serve every row without new storage. Just the field
// that matches kind is written; the others may still hold an earlier row's data, so readers must
// look at kind first.
void Statement::readValues(QList<LocalValue>& values) const
{
    using Kind = LocalValue::Kind;
    const int count = columnCount();
    values.resize(count);
    // Taking the pointer once detaches the list here instead of checking for it at each element.
    LocalValue* out = values.data();
    for (int i = 0; i < count; ++i) {
        sqlite3_value* cell = sqlite3_column_value(m_stmt, i);
        LocalValue& value = out[i];
        switch (sqlite3_value_type(cell)) {
        case SQLITE_INTEGER:
            value.kind = Kind::integer;
            value.integer = sqlite3_value_int64(cell);
            break;
        case SQLITE_FLOAT:
            value.kind = Kind::real;
            value.real = sqlite3_value_double(cell);
            break;
        case SQLITE_TEXT: {
            value.kind = Kind::text;
            const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(cell));
            value.text = QString::fromUtf8(data, sqlite3_value_bytes(cell));
            break;
        }
        case SQLITE_NULL:
            value.kind = Kind::null;
            break;
        default:
            // A blob: no record column holds one, and every reader refuses it.
            value.kind = Kind::other;
            break;
        }
    }
}
