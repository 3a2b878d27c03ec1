/*
 * Answers table requests in the manner of PostgREST on top of a SQLite database. Tables are
 * registered first; handle() then checks the caller, turns the query string into SQL conditions
 * with bound values, reads or writes rows as JSON and returns status, headers and body. Request
 * errors travel as an exception that rolls the request back and becomes a JSON error answer. Row
 * changes are collected during the work and handed out once it has succeeded. Direct accessors let
 * a test seed and inspect rows past the access checks, and a separate key/value table in the same
 * database keeps blobs.
 */
#include "support/BackendStandInTables.h"

#include <QJsonDocument>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>
#include <stdexcept>

namespace standin {

namespace {

// Thrown for errors the client is meant to see. handle() catches it, undoes the request and sends
// these fields as the answer; insertRow() keeps the message alone. SQLite's own failures travel as
// std::runtime_error instead.
struct RestError
{
    int status;
    QString code;
    QString message;
    QString details;
};

// Quoting lets a reserved word such as "order" serve as a column name. A quote inside the name is
// not doubled, so pass names taken from a table definition or already checked against one; request
// values go in as bound parameters.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString decodeComponent(QString text)
{
    // Form encoding, as the official client sends it: "+" is a space.
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    // Comes after the plus replacement, so that an encoded plus survives: "a+b%2Bc" first becomes
    // "a b%2Bc" and then "a b+c". In the other order both would end as spaces.
    return QUrl::fromPercentEncoding(text.toLatin1());
}

// Splits before decoding, so an encoded "&" or "=" inside a value does not cut it. The result is a
// list and not a map because a key may repeat: "n=gte.1&n=lt.5" must give two conditions on n.
QList<QPair<QString, QString>> parseQuery(const QString& encoded)
{
    QList<QPair<QString, QString>> items;
    for (const QString& part : encoded.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // The first "=" ends the key; later ones belong to the value. A part with no "=" becomes a
        // key with an empty value, which filterSql() rejects for lack of an operator.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = decodeComponent(eq < 0 ? part : part.left(eq));
        const QString value = eq < 0 ? QString() : decodeComponent(part.mid(eq + 1));
        items.append({key, value});
    }
    return items;
}

// Short type names for the column list that columnsJson() attaches to row changes. Error messages
// use the long names of typeWord() instead.
const char* pgTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
        return "int8";
    case ColumnType::Real:
        return "float8";
    case ColumnType::Boolean:
        return "bool";
    case ColumnType::Text:
        break;
    }
    return "text";
}

// Long SQL names, used in the text of invalidInput(): an Integer column reports "bigint" where
// pgTypeName() says "int8".
const char* typeWord(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
        return "bigint";
    case ColumnType::Real:
        return "double precision";
    case ColumnType::Boolean:
        return "boolean";
    case ColumnType::Text:
        break;
    }
    return "text";
}

// Being noreturn lets the switch cases in textToSql() and jsonToSql() end with this call, with
// neither a return nor a break after it. 22P02 is PostgreSQL's code for text that does not fit the
// type.
[[noreturn]] void invalidInput(ColumnType type, const QString& text)
{
    throw RestError{400, QStringLiteral("22P02"),
        QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(QLatin1String(typeWord(type)), text),
        {}};
}

// Converts filter text to the type the column stores. addTable() declares no SQL types, so SQLite
// would not convert while comparing: the text "7" never equals a stored 7. With an Integer column
// "7" is bound as a number, while "7.5" and "abc" raise 22P02.
QVariant textToSql(const ColumnDef& column, const QString& text)
{
    bool ok = true;
    switch (column.type) {
    case ColumnType::Text:
        return text;
    case ColumnType::Integer: {
        const qlonglong value = text.toLongLong(&ok);
        if (!ok)
            invalidInput(column.type, text);
        return value;
    }
    case ColumnType::Real: {
        const double value = text.toDouble(&ok);
        if (!ok)
            invalidInput(column.type, text);
        return value;
    }
    // Booleans are stored as 1 and 0, so the filter value must take the same form. The case of the
    // word does not matter: "TRUE" and "t" both give 1.
    case ColumnType::Boolean: {
        const QString lower = text.toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("t"))
            return 1;
        if (lower == QLatin1String("false") || lower == QLatin1String("f"))
            return 0;
        invalidInput(column.type, text);
    }
    }
    return text;
}

// Converts a JSON value to its stored form for writes and key look-ups. Strings sent to a non-text
// column go through textToSql(), so "12" is accepted for an Integer column just as 12 is.
QVariant jsonToSql(const ColumnDef& column, const QJsonValue& value)
{
    // An explicit null and a key absent from the object end up the same here: an invalid QVariant,
    // which query() binds as NULL.
    if (value.isNull() || value.isUndefined())
        return QVariant();
    switch (column.type) {
    case ColumnType::Text:
        if (value.isString())
            return value.toString();
        if (value.isBool())
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (value.isDouble())
            return value.toVariant().toString();
        // Objects and arrays are kept as compact JSON text. Since query() reads a Text column back
        // as a plain string, such a value returns to the client as a string and not as nested
        // JSON.
        return QString::fromUtf8(value.isArray()
                ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case ColumnType::Integer:
        // Accepts whole numbers only. toInteger() returns 0 for a fraction, so 3.5 compares
        // unequal to 0 and falls through to the error, while 3.0 passes as 3.
        if (value.isDouble() && value.toDouble() == static_cast<double>(value.toInteger()))
            return value.toInteger();
        if (value.isString())
            return textToSql(column, value.toString());
        invalidInput(column.type, value.toVariant().toString());
    case ColumnType::Real:
        if (value.isDouble())
            return value.toDouble();
        if (value.isString())
            return textToSql(column, value.toString());
        invalidInput(column.type, value.toVariant().toString());
    case ColumnType::Boolean:
        if (value.isBool())
            return value.toBool() ? 1 : 0;
        if (value.isString())
            return textToSql(column, value.toString());
        invalidInput(column.type, value.toVariant().toString());
    }
    return QVariant();
}

// Splits the inside of in.(...): commas separate, double quotes protect, backslash escapes inside quotes.
QStringList parseList(const QString& inner)
{
    QStringList values;
    QString current;
    bool inQuotes = false;
    // Remembers that the current item had quotes, even after they close. A quoted item keeps its
    // outer spaces, an unquoted one is trimmed.
    bool wasQuoted = false;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        // Inside quotes a comma is ordinary text and a backslash takes the next character as it
        // is. The inner text a,"b,c" therefore gives two items, a and b,c.
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < inner.size())
                current.append(inner.at(++i));
            else if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                current.append(c);
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            values.append(wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current.append(c);
        }
    }
    // A quote still open at the end means that commas may have been swallowed as text, so the
    // whole filter is refused rather than matched against a wrong list.
    if (inQuotes)
        throw RestError{400, QStringLiteral("PGRST100"),
            QStringLiteral("\"failed to parse filter (in.(%1))\"").arg(inner), {}};
    // A comma closes the item before it, so the last item has to be added here: "a,b" has one
    // comma and two items.
    values.append(wasQuoted ? current : current.trimmed());
    return values;
}

// Finalizes the prepared statement on any way out of the scope, including a throw; finalizing a
// null pointer does nothing. Don't copy it, since both copies would finalize the same statement.
// sqlite3_close() refuses to close a connection that still has open statements.
struct Statement
{
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

// Holds the connection and the registered definitions, and builds the SQL. Methods here throw
// RestError for a request the client got wrong and std::runtime_error when SQLite itself fails.
struct BackendStandInTables::Impl
{
    sqlite3* db = nullptr;
    // Definitions by table name. Adding a table may move the entries, so a pointer obtained from
    // table() must not be kept across addTable().
    QHash<QString, TableDef> tables;

    // Runs SQL that takes no bound values and whose rows, if any, are dropped. Anything with a
    // value from a request belongs in query().
    void exec(const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is allocated by SQLite, so it is copied first and then released, before
            // the throw leaves the function.
            const QString text = QString::fromUtf8(error);
            sqlite3_free(error);
            throw std::runtime_error(text.toStdString());
        }
    }

    // Runs one statement and returns its rows as JSON objects typed by the definition. Inserts,
    // updates and deletes use it too: they step straight to SQLITE_DONE and return an empty list.
    QList<QJsonObject> query(const TableDef& def, const QString& sql, const QVariantList& binds)
    {
        Statement st;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st.stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        // SQLite numbers parameters from 1, the list from 0, hence i + 1. Booleans must arrive as
        // the integers 1 or 0, as textToSql() and jsonToSql() supply them; a bool variant would
        // reach the text branch and be stored as a word.
        for (int i = 0; i < binds.size(); ++i) {
            const QVariant& value = binds.at(i);
            if (!value.isValid() || value.isNull())
                sqlite3_bind_null(st.stmt, i + 1);
            else if (value.typeId() == QMetaType::Double)
                sqlite3_bind_double(st.stmt, i + 1, value.toDouble());
            else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
                sqlite3_bind_int64(st.stmt, i + 1, value.toLongLong());
            else {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy. The byte array is gone at the
                // end of this block, well before the statement is stepped.
                sqlite3_bind_text(
                    st.stmt, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        }
        QList<QJsonObject> result;
        int rc;
        // The last code is kept because the loop also ends on an error. SQLITE_DONE means that all
        // rows were read; any other code is thrown below instead of returning a partial result.
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
            QJsonObject row;
            for (int c = 0; c < sqlite3_column_count(st.stmt); ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(st.stmt, c));
                const ColumnDef* column = def.column(name);
                if (sqlite3_column_type(st.stmt, c) == SQLITE_NULL || !column) {
                    row.insert(name, QJsonValue::Null);
                    continue;
                }
                // The definition decides the JSON type, as SQLite stores a Boolean and an Integer
                // alike: a stored 1 becomes true in one column and 1 in the other.
                switch (column->type) {
                case ColumnType::Integer:
                    row.insert(name, static_cast<qint64>(sqlite3_column_int64(st.stmt, c)));
                    break;
                case ColumnType::Real:
                    row.insert(name, sqlite3_column_double(st.stmt, c));
                    break;
                case ColumnType::Boolean:
                    row.insert(name, sqlite3_column_int(st.stmt, c) != 0);
                    break;
                case ColumnType::Text:
                    row.insert(name,
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, c))));
                    break;
                }
            }
            result.append(row);
        }
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        return result;
    }

    // Resolves a column name, or answers 42703 as PostgreSQL does for an unknown column. It is
    // also the gate for names from a request: they pass through here before being placed in SQL.
    const ColumnDef& columnOf(const TableDef& def, const QString& name) const
    {
        const ColumnDef* column = def.column(name);
        if (!column)
            throw RestError{400, QStringLiteral("42703"),
                QStringLiteral("column %1.%2 does not exist").arg(def.name, name), {}};
        return *column;
    }

    // One "op.value" filter on a column into SQL with bound values.
    QString filterSql(
        const TableDef& def, const QString& columnName, const QString& expression, QVariantList& binds)
    {
        // Values are appended to binds in the order of their question marks. The caller must join
        // the returned conditions in the order of the calls, or values would land on the wrong
        // columns.
        const ColumnDef& column = columnOf(def, columnName);
        QString rest = expression;
        bool negate = false;
        // "not." is cut off first and applied at the end. For column n, "not.eq.5" leaves "eq.5"
        // and yields (NOT ("n" = ?) AND "n" IS NOT NULL) with 5 bound.
        if (rest.startsWith(QLatin1String("not."))) {
            negate = true;
            rest = rest.mid(4);
        }
        // The first dot separates operator and value, so further dots stay in the value: "eq.1.5"
        // compares with 1.5.
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QString op = dot < 0 ? rest : rest.left(dot);
        const QString value = dot < 0 ? QString() : rest.mid(dot + 1);
        const QString col = quoted(column.name);
        static const QHash<QString, QString> comparisons{{QStringLiteral("eq"), QStringLiteral("=")},
            {QStringLiteral("neq"), QStringLiteral("<>")}, {QStringLiteral("gt"), QStringLiteral(">")},
            {QStringLiteral("gte"), QStringLiteral(">=")}, {QStringLiteral("lt"), QStringLiteral("<")},
            {QStringLiteral("lte"), QStringLiteral("<=")}};
        QString sql;
        if (dot < 0) {
            throw RestError{400, QStringLiteral("PGRST100"),
                QStringLiteral("\"failed to parse filter (%1)\" (line 1, column 1)").arg(expression), {}};
        } else if (comparisons.contains(op)) {
            binds.append(textToSql(column, value));
            sql = col + QLatin1Char(' ') + comparisons.value(op) + QStringLiteral(" ?");
        } else if (op == QLatin1String("like")) {
            binds.append(value); // "*" is the wildcard on the wire, as in GLOB
            // GLOB respects upper and lower case. LIKE in SQLite ignores the case of ASCII
            // letters, which is why it serves ilike below, after the star has been turned into its
            // percent wildcard.
            sql = col + QStringLiteral(" GLOB ?");
        } else if (op == QLatin1String("ilike")) {
            QString pattern = value;
            pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
            binds.append(pattern);
            sql = col + QStringLiteral(" LIKE ?");
        } else if (op == QLatin1String("is")) {
            // "is" needs its own branch because "= NULL" is never true in SQL. The accepted words
            // are turned into fixed SQL, so nothing is bound.
            const QString lower = value.toLower();
            if (lower == QLatin1String("null"))
                sql = col + QStringLiteral(" IS NULL");
            else if (lower == QLatin1String("true") || lower == QLatin1String("false"))
                sql = col
                    + (lower == QLatin1String("true") ? QStringLiteral(" = 1") : QStringLiteral(" = 0"));
            else
                throw RestError{400, QStringLiteral("PGRST100"),
                    QStringLiteral("\"failed to parse filter (%1)\" (line 1, column 1)").arg(expression), {}};
        } else if (op == QLatin1String("in")) {
            if (!value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')')))
                throw RestError{400, QStringLiteral("PGRST100"),
                    QStringLiteral("\"failed to parse filter (%1)\" (line 1, column 1)").arg(expression), {}};
            // The outer parentheses are removed before splitting. "in.(1,2)" passes "1,2" on and
            // becomes IN (?,?) with two bound numbers, each converted to the column's type.
            const QStringList values = parseList(value.mid(1, value.size() - 2));
            QStringList marks;
            for (const QString& item : values) {
                binds.append(textToSql(column, item));
                marks.append(QStringLiteral("?"));
            }
            sql = col + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        } else {
            throw RestError{400, QStringLiteral("PGRST100"),
                QStringLiteral("\"failed to parse filter (%1)\" (line 1, column 1)").arg(expression), {}};
        }
        // A null never satisfies a comparison, negated or not, as in SQL.
        return negate ? QStringLiteral("(NOT (") + sql + QStringLiteral(") AND ") + col
                + QStringLiteral(" IS NOT NULL)")
                      : sql;
    }

    // Builds the text after ORDER BY, without those words. "name.desc.nullslast,id" gives "name"
    // DESC NULLS LAST, "id" ASC NULLS LAST. Words after the column name may come in any order; an
    // unknown one is an error.
    QString orderSql(const TableDef& def, const QString& orderText)
    {
        QStringList terms;
        for (const QString& item : orderText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = item.split(QLatin1Char('.'));
            const ColumnDef& column = columnOf(def, parts.value(0));
            bool desc = false;
            QString nulls;
            for (qsizetype i = 1; i < parts.size(); ++i) {
                const QString& word = parts.at(i);
                if (word == QLatin1String("asc"))
                    desc = false;
                else if (word == QLatin1String("desc"))
                    desc = true;
                else if (word == QLatin1String("nullsfirst"))
                    nulls = QStringLiteral(" NULLS FIRST");
                else if (word == QLatin1String("nullslast"))
                    nulls = QStringLiteral(" NULLS LAST");
                else
                    throw RestError{400, QStringLiteral("PGRST100"),
                        QStringLiteral("\"failed to parse order (%1)\" (line 1, column 1)").arg(item), {}};
            }
            // The database's default: nulls sort as the largest value.
            if (nulls.isEmpty())
                nulls = desc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
            // The null order is always spelled out, because SQLite on its own treats null as the
            // smallest value and would put it at the other end.
            terms.append(
                quoted(column.name) + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) + nulls);
        }
        return terms.join(QStringLiteral(", "));
    }

    // Reduces a row to its primary key. checkUnique() compares two rows by it, and row changes
    // carry it to identify the row as it was before the write.
    QJsonObject keyOf(const TableDef& def, const QJsonObject& row) const
    {
        QJsonObject key;
        for (const QString& column : def.primaryKey)
            key.insert(column, row.value(column));
        return key;
    }

    // Describes the columns for a row change. It reads the current definition, so a column removed
    // with dropColumn() no longer appears.
    QJsonArray columnsJson(const TableDef& def) const
    {
        QJsonArray columns;
        for (const ColumnDef& column : def.columns)
            columns.append(QJsonObject{{QStringLiteral("name"), column.name},
                {QStringLiteral("type"), QLatin1String(pgTypeName(column.type))}});
        return columns;
    }

    // Finds a row that agrees with the given one in all the named columns. It serves the conflict
    // look-up of an upsert, the uniqueness check and the reading back of a written row. A column
    // missing from the row counts as null and ends the search with no match.
    std::optional<QJsonObject> findBy(const TableDef& def, const QStringList& columns, const QJsonObject& row)
    {
        QStringList where;
        QVariantList binds;
        for (const QString& name : columns) {
            const QVariant value = jsonToSql(columnOf(def, name), row.value(name));
            if (value.isNull())
                return std::nullopt; // a null never conflicts
            where.append(quoted(name) + QStringLiteral(" = ?"));
            binds.append(value);
        }
        const auto found = query(def,
            QStringLiteral("SELECT * FROM %1 WHERE %2")
                .arg(quoted(def.name), where.join(QStringLiteral(" AND "))),
            binds);
        if (found.isEmpty())
            return std::nullopt;
        return found.first();
    }

    // Looks for a clash before the write, so the client gets a 409 with the constraint's name
    // instead of a raw SQLite failure. The further unique sets are not declared in the SQL table,
    // which makes this check their sole enforcement.
    void checkUnique(const TableDef& def, const QJsonObject& row, const QJsonObject* self)
    {
        QList<QStringList> sets{def.primaryKey};
        sets.append(def.uniques);
        for (const QStringList& set : sets) {
            const auto other = findBy(def, set, row);
            // An updated row will usually find itself, and that is no conflict; self is the row
            // before the update and is compared by primary key. For an insert self is null and any
            // match counts.
            if (other && (!self || keyOf(def, *other) != keyOf(def, *self))) {
                QStringList values;
                for (const QString& c : set)
                    values.append(row.value(c).toVariant().toString());
                // Constraint names follow PostgreSQL's default pattern: for table t, the primary
                // key gives "t_pkey" and a unique set of a and b gives "t_a_b_key".
                throw RestError{409, QStringLiteral("23505"),
                    QStringLiteral("duplicate key value violates unique constraint \"%1_%2\"")
                        .arg(def.name,
                            set == def.primaryKey ? QStringLiteral("pkey")
                                                  : set.join(QLatin1Char('_')) + QStringLiteral("_key")),
                    QStringLiteral("Key (%1)=(%2) already exists.")
                        .arg(set.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))};
            }
        }
    }

    // Adds one row and returns it as read back from the table, so columns that were not sent
    // appear as null. The key is completed first, then checked for nulls, then for duplicates.
    QJsonObject insert(const TableDef& def, QJsonObject row)
    {
        // A UUID is made only when the key "id" is absent. An id sent as null counts as given and
        // fails in the null check below.
        if (def.generatedId && !row.contains(QStringLiteral("id")))
            row.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        for (const QString& column : def.primaryKey)
            if (row.value(column).isNull() || row.value(column).isUndefined())
                throw RestError{400, QStringLiteral("23502"),
                    QStringLiteral(
                        "null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                        .arg(column, def.name),
                    {}};
        checkUnique(def, row, nullptr);
        QStringList names, marks;
        QVariantList binds;
        for (auto it = row.begin(); it != row.end(); ++it) {
            names.append(quoted(columnOf(def, it.key()).name));
            marks.append(QStringLiteral("?"));
            binds.append(jsonToSql(columnOf(def, it.key()), it.value()));
        }
        query(def,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(def.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            binds);
        // The dereference relies on the checks above: the key columns are not null, and the row
        // has just been inserted under them.
        return *findBy(def, def.primaryKey, row);
    }

    // Writes values over an existing row and returns the row as stored afterwards. existing must
    // be a full row, since its key selects what is updated and its other columns complete the
    // uniqueness check.
    QJsonObject update(const TableDef& def, const QJsonObject& existing, QJsonObject values)
    {
        // Stands for the backend's rule that an audit's owner, once set, is never overwritten.
        if (def.baseName() == QLatin1String("projects") && !def.companySchema.isEmpty())
            for (const char* owner : {"device_id", "creator_name", "creator_user_id"})
                if (!existing.value(QLatin1String(owner)).isNull())
                    values.remove(QLatin1String(owner));
        // Uniqueness concerns the row as it will be, not just the columns sent. If a and b are
        // unique together and only b changes, the check still needs the old a.
        QJsonObject merged = existing;
        for (auto it = values.begin(); it != values.end(); ++it)
            merged.insert(it.key(), it.value());
        checkUnique(def, merged, &existing);
        if (values.isEmpty())
            return existing;
        // The SET list stands before WHERE in the statement, so its values are bound before those
        // of the key.
        QStringList sets, where;
        QVariantList binds;
        for (auto it = values.begin(); it != values.end(); ++it) {
            sets.append(quoted(columnOf(def, it.key()).name) + QStringLiteral(" = ?"));
            binds.append(jsonToSql(columnOf(def, it.key()), it.value()));
        }
        // The old key finds the row, while the read at the end uses the merged one. That way an
        // update that changes a key column still returns the right row.
        for (const QString& column : def.primaryKey) {
            where.append(quoted(column) + QStringLiteral(" = ?"));
            binds.append(jsonToSql(columnOf(def, column), existing.value(column)));
        }
        query(def,
            QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(quoted(def.name), sets.join(QLatin1Char(',')), where.join(QStringLiteral(" AND "))),
            binds);
        return *findBy(def, def.primaryKey, merged);
    }

    // Rejects unknown names in a request body with the table service's own error, PGRST204. It
    // must run before insert() or update(), where the same name would give the database error
    // 42703.
    void checkColumns(const TableDef& def, const QJsonObject& row)
    {
        for (auto it = row.begin(); it != row.end(); ++it)
            if (!def.column(it.key()))
                throw RestError{400, QStringLiteral("PGRST204"),
                    QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                        .arg(it.key(), def.name),
                    {}};
    }
};

// Builds the error object with its four keys present in any case; empty details or an empty hint
// become JSON null, not an empty string.
QByteArray restErrorBody(
    const QString& code, const QString& message, const QString& details, const QString& hint)
{
    const QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("message"), message},
        {QStringLiteral("details"), details.isEmpty() ? QJsonValue() : QJsonValue(details)},
        {QStringLiteral("hint"), hint.isEmpty() ? QJsonValue() : QJsonValue(hint)}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Opens the database and prepares the key/value table. With no file name the database lives in
// memory and disappears with this object.
BackendStandInTables::BackendStandInTables(const QString& file)
    : d(std::make_unique<Impl>())
{
    const QByteArray name = file.isEmpty() ? QByteArray(":memory:") : file.toUtf8();
    if (sqlite3_open(name.constData(), &d->db) != SQLITE_OK) {
        // SQLite hands out a connection even when opening fails, and it holds the error text: read
        // the text first, then close. The destructor does not run after a throwing constructor, so
        // the connection must be closed here.
        const std::string problem = sqlite3_errmsg(d->db);
        sqlite3_close(d->db);
        d->db = nullptr;
        throw std::runtime_error("cannot open " + file.toStdString() + ": " + problem);
    }
    // A name no REST table can take: table names come from the schema's definitions only.
    d->exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"stand-in state\" (key TEXT PRIMARY KEY, value BLOB)"));
}

BackendStandInTables::~BackendStandInTables()
{
    sqlite3_close(d->db);
}

// Registers a table and creates it if needed. A name already registered is left alone, even if the
// new definition differs. The definition must name at least one key column, as an empty PRIMARY
// KEY list is not valid SQL.
void BackendStandInTables::addTable(const TableDef& def)
{
    if (d->tables.contains(def.name))
        return;
    QStringList columns;
    // Columns get no declared type, so SQLite keeps values as they are bound. Typing rests on the
    // conversions before binding and on query() when reading.
    for (const ColumnDef& column : def.columns)
        columns.append(quoted(column.name));
    QStringList keys;
    for (const QString& key : def.primaryKey)
        keys.append(quoted(key));
    // A file opened again already holds the table with its rows.
    d->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, PRIMARY KEY (%3))")
                .arg(quoted(def.name), columns.join(QLatin1Char(',')), keys.join(QLatin1Char(','))));
    // Registered last, so a failed CREATE leaves the table unknown to requests.
    d->tables.insert(def.name, def);
}

// Removes a column from a live table, after which requests naming it get the unknown-column
// errors. An unknown table or column is ignored. SQLite refuses to drop a primary key column, and
// that surfaces as an exception.
void BackendStandInTables::dropColumn(const QString& tableName, const QString& column)
{
    auto it = d->tables.find(tableName);
    if (it == d->tables.end() || !it->column(column))
        return;
    d->exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoted(tableName), quoted(column)));
    // The definition follows once the database has changed; if the statement throws, both still
    // have the column.
    it->columns.removeIf([&](const ColumnDef& def) { return def.name == column; });
}

// Returns null for an unknown name. The pointer leads into the stored definitions: dropColumn()
// changes what it points to, and addTable() may invalidate it.
const TableDef* BackendStandInTables::table(const QString& name) const
{
    auto it = d->tables.constFind(name);
    return it == d->tables.constEnd() ? nullptr : &it.value();
}

// Puts in a row directly, with no caller check and no reported change. It shares insert() with
// requests, so generated ids, the null check on the key and uniqueness still apply.
void BackendStandInTables::insertRow(const QString& tableName, const QJsonObject& row)
{
    const TableDef* def = table(tableName);
    if (!def)
        throw std::runtime_error("unknown table");
    try {
        d->insert(*def, row);
    } catch (const RestError& error) {
        // RestError is private to this source file, so callers outside could not catch it by type;
        // they get a standard exception with the same message.
        throw std::runtime_error(error.message.toStdString());
    }
}

// Overwrites one value directly, without the uniqueness check, the owner rule of update() or a
// reported change. The table needs an "id" column holding text, because the id is bound as text.
// An id that matches no row changes nothing and raises no error.
void BackendStandInTables::setValue(
    const QString& tableName, const QString& id, const QString& column, const QJsonValue& value)
{
    const TableDef* def = table(tableName);
    if (!def || !def->column(column))
        throw std::runtime_error("unknown table or column");
    d->query(*def,
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE \"id\" = ?").arg(quoted(def->name), quoted(column)),
        {jsonToSql(*def->column(column), value), id});
}

// Returns the rows in the order they were inserted, which is what rowid gives here. An unknown
// table yields an empty array, the same as a table without rows.
QJsonArray BackendStandInTables::rows(const QString& tableName) const
{
    QJsonArray result;
    if (const TableDef* def = table(tableName))
        for (const QJsonObject& row :
            d->query(*def, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoted(def->name)), {}))
            result.append(row);
    return result;
}

// Returns a null byte array for an unknown key and an empty but non-null one for a stored empty
// value, so isNull() tells the two apart. The bytes are copied because SQLite's pointer ends with
// the statement.
QByteArray BackendStandInTables::storedValue(const QString& key) const
{
    Statement st;
    sqlite3_prepare_v2(d->db, "SELECT value FROM \"stand-in state\" WHERE key = ?", -1, &st.stmt, nullptr);
    const QByteArray k = key.toUtf8();
    sqlite3_bind_text(st.stmt, 1, k.constData(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.stmt) != SQLITE_ROW)
        return {};
    const auto* data = static_cast<const char*>(sqlite3_column_blob(st.stmt, 0));
    // An empty blob reads as a null pointer: still a stored value.
    return data ? QByteArray(data, sqlite3_column_bytes(st.stmt, 0)) : QByteArray("");
}

// Stores a blob under a key and replaces what was there before, since the key is the table's
// primary key.
void BackendStandInTables::storeValue(const QString& key, const QByteArray& value)
{
    Statement st;
    sqlite3_prepare_v2(
        d->db, "INSERT OR REPLACE INTO \"stand-in state\" (key, value) VALUES (?, ?)", -1, &st.stmt, nullptr);
    const QByteArray k = key.toUtf8();
    sqlite3_bind_text(st.stmt, 1, k.constData(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st.stmt, 2, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.stmt) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(d->db));
}

QStringList BackendStandInTables::storedKeys(const QString& prefix) const
{
    Statement st;
    // Comparing with substr() instead of LIKE keeps "%" and "_" in the prefix literal and makes
    // the case of letters count.
    sqlite3_prepare_v2(d->db, "SELECT key FROM \"stand-in state\" WHERE substr(key, 1, ?) = ? ORDER BY key",
        -1, &st.stmt, nullptr);
    const QByteArray p = prefix.toUtf8();
    sqlite3_bind_int(st.stmt, 1, static_cast<int>(p.size()));
    sqlite3_bind_text(st.stmt, 2, p.constData(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
    QStringList keys;
    while (sqlite3_step(st.stmt) == SQLITE_ROW)
        keys << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0)));
    return keys;
}

// Looks up a single row by one column, converting the text to the column's type first. Unknown
// table, unknown column and no match all give nullopt. There is no ordering, so use a column whose
// values are unique if it matters which row comes back.
std::optional<QJsonObject> BackendStandInTables::row(
    const QString& tableName, const QString& column, const QString& value) const
{
    const TableDef* def = table(tableName);
    if (!def || !def->column(column))
        return std::nullopt;
    const auto found = d->query(*def,
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(quoted(def->name), quoted(column)),
        {textToSql(*def->column(column), value)});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Handles one request: table and access checks, then a savepoint, the query string, the action by
// method, and last the release and the reported changes. Header names are looked up in lower case,
// so the caller must supply them that way. changes may be null when nobody wants them.
RestAnswer BackendStandInTables::handle(const QByteArray& method, const QString& tableName,
    const QString& encodedQuery, const QByteArray& body, const QHash<QByteArray, QByteArray>& headers,
    const Caller& caller, QList<RowChange>* changes)
{
    RestAnswer answer;
    const TableDef* def = table(tableName);
    if (!def) {
        answer.status = 404;
        answer.body = restErrorBody(QStringLiteral("PGRST205"),
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(tableName));
        return answer;
    }
    const bool isRead = method == "GET" || method == "HEAD";
    // Row rules: company tables belong to the signed-in users of that company; of the shared tables
    // only the company look-ups at login are open to the public key.
    const bool openToPublic
        = isRead && (def->name == QLatin1String("companies") || def->name == QLatin1String("company_users"));
    if (!caller.signedIn && !openToPublic) {
        answer.status = 401;
        answer.body = restErrorBody(
            QStringLiteral("42501"), QStringLiteral("permission denied for table %1").arg(def->name));
        return answer;
    }
    // A signed-in user of another company is not refused outright. Reads, updates and deletes
    // simply match no rows, while an insert gets a 403. Shared tables have no company schema and
    // are never foreign.
    const bool foreignCompany = !def->companySchema.isEmpty() && def->companySchema != caller.schema;

    // Changes wait here until the request has succeeded, so a rolled-back write is never reported.
    QList<RowChange> local;
    // Makes the request all or nothing: if the third row of an insert violates a unique set, the
    // first two are undone as well.
    d->exec(QStringLiteral("SAVEPOINT request"));
    try {
        QStringList where;
        QVariantList binds;
        QString select = QStringLiteral("*"), order, onConflict, columnsParam;
        std::optional<int> limit, offset;
        // Keys that are not one of the reserved words are taken as column filters, and an unknown
        // column is then an error. If a reserved word repeats, its last value counts.
        for (const auto& [key, value] : parseQuery(encodedQuery)) {
            if (key == QLatin1String("select"))
                select = value;
            else if (key == QLatin1String("order"))
                order = d->orderSql(*def, value);
            else if (key == QLatin1String("limit") || key == QLatin1String("offset")) {
                bool ok = false;
                // Zero is a valid number for both; a negative one or other text is refused. The
                // two values take effect in the read branch below.
                const int number = value.toInt(&ok);
                if (!ok || number < 0)
                    throw RestError{400, QStringLiteral("PGRST100"),
                        QStringLiteral("\"failed to parse %1 (%2)\"").arg(key, value), {}};
                (key == QLatin1String("limit") ? limit : offset) = number;
            } else if (key == QLatin1String("on_conflict"))
                onConflict = value;
            else if (key == QLatin1String("columns"))
                columnsParam = value;
            else
                where.append(d->filterSql(*def, key, value, binds));
        }
        // The constant 0 is false in SQLite, so joined by AND it empties the result whatever the
        // other filters say, and no placeholder is added.
        if (foreignCompany)
            where.append(QStringLiteral("0"));
        // Global templates may be removed by a company admin or by the user who shared them.
        if (method == "DELETE" && def->baseName().endsWith(QLatin1String("_templates"))
            && !def->companySchema.isEmpty() && !caller.isAdmin) {
            where.append(QStringLiteral("\"created_by_id\" = ?"));
            // The condition was added last, so its value goes last too; the order of binds must
            // match the order of the question marks.
            binds.append(caller.companyUserId);
        }

        // Names are checked one by one before entering the SQL. An empty selection means all
        // columns, as the star does. The choice shapes reads; rows returned after a write are
        // complete.
        QStringList selectColumns;
        if (select.trimmed() != QLatin1String("*"))
            for (const QString& name : select.split(QLatin1Char(','), Qt::SkipEmptyParts))
                selectColumns.append(quoted(d->columnOf(*def, name.trimmed()).name));
        const QString selectSql
            = selectColumns.isEmpty() ? QStringLiteral("*") : selectColumns.join(QLatin1Char(','));
        const QString whereSql
            = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));

        // The header may carry several wishes separated by commas, such as
        // "return=representation,resolution=merge-duplicates". They are compared as exact text
        // after trimming.
        QStringList prefer;
        for (const QByteArray& part : headers.value("prefer").split(','))
            prefer.append(QString::fromLatin1(part.trimmed()));
        const bool representation = prefer.contains(QStringLiteral("return=representation"));
        QList<QJsonObject> written;

        if (isRead) {
            QString sql = QStringLiteral("SELECT %1 FROM %2%3").arg(selectSql, quoted(def->name), whereSql);
            if (!order.isEmpty())
                sql += QStringLiteral(" ORDER BY ") + order;
            // SQLite accepts OFFSET only after a LIMIT, and a negative LIMIT means none. So
            // offset=20 alone becomes LIMIT -1 OFFSET 20.
            sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit.value_or(-1)).arg(offset.value_or(0));
            const QList<QJsonObject> found = d->query(*def, sql, binds);
            const int first = offset.value_or(0);
            // The range is inclusive and starts at the offset: five rows found at offset 20 give
            // 20-24, as 20 + 5 - 1 = 24. A star stands in place of the total, which is not
            // counted.
            answer.headers.append({"Content-Range",
                found.isEmpty()
                    ? QByteArray("*/*")
                    : QByteArray::number(first) + '-' + QByteArray::number(first + found.size() - 1) + "/*"});
            if (headers.value("accept").contains("application/vnd.pgrst.object+json")) {
                // A client asking for a single object must get exactly one row; none or several is
                // a 406, with the number found in the details.
                if (found.size() != 1)
                    throw RestError{406, QStringLiteral("PGRST116"),
                        QStringLiteral("Cannot coerce the result to a single JSON object"),
                        QStringLiteral("The result contains %1 rows").arg(found.size())};
                answer.body = QJsonDocument(found.first()).toJson(QJsonDocument::Compact);
            } else {
                QJsonArray array;
                for (const QJsonObject& row : found)
                    array.append(row);
                answer.body = QJsonDocument(array).toJson(QJsonDocument::Compact);
            }
        } else if (method == "POST") {
            const QJsonDocument document = QJsonDocument::fromJson(body);
            // A single object is treated as an array of one, so the code below handles one form.
            // For anything else this builds a placeholder that the next check rejects before it is
            // used.
            QJsonArray rows = document.isArray() ? document.array() : QJsonArray{document.object()};
            if (!document.isArray() && !document.isObject())
                throw RestError{400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}};
            QStringList only;
            for (QString name : columnsParam.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                name = name.trimmed();
                // Names in the columns parameter may come in double quotes, which are removed
                // before the look-up in the definition.
                if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                    name = name.mid(1, name.size() - 2);
                if (!def->column(name))
                    throw RestError{400, QStringLiteral("PGRST204"),
                        QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                            .arg(name, def->name),
                        {}};
                only.append(name);
            }
            const bool merge = prefer.contains(QStringLiteral("resolution=merge-duplicates"));
            const bool ignore = prefer.contains(QStringLiteral("resolution=ignore-duplicates"));
            // Without on_conflict an upsert matches on the primary key.
            QStringList target = def->primaryKey;
            if (!onConflict.isEmpty()) {
                target = onConflict.split(QLatin1Char(','));
                for (QString& name : target)
                    name = d->columnOf(*def, name.trimmed()).name;
                QList<QStringList> sets{def->primaryKey};
                sets.append(def->uniques);
                bool known = false;
                // The target must be exactly the primary key or one of the unique sets, in any
                // order. For a unique set of a and b, "b,a" is accepted and "a" alone is not.
                for (const QStringList& set : sets)
                    known = known
                        || QSet<QString>(set.begin(), set.end())
                            == QSet<QString>(target.begin(), target.end());
                if (!known)
                    throw RestError{400, QStringLiteral("42P10"),
                        QStringLiteral(
                            "there is no unique or exclusion constraint matching the ON CONFLICT target"),
                        {}};
            }
            // The table service takes the columns of an array from its first object, or from `columns`.
            if (only.isEmpty() && rows.size() > 1) {
                // QJsonObject returns its keys sorted, so the order in which the client wrote them
                // plays no part. With a columns list the check is not needed, as each row is cut
                // to the same names below.
                const QStringList keys = rows.first().toObject().keys();
                for (const QJsonValue& value : rows)
                    if (value.toObject().keys() != keys)
                        throw RestError{400, QStringLiteral("PGRST102"),
                            QStringLiteral("All object keys must match"), {}};
            }
            for (const QJsonValue& value : rows) {
                QJsonObject row = value.toObject();
                if (!only.isEmpty()) {
                    QJsonObject picked;
                    // Keys outside the list are dropped and listed ones the row lacks become
                    // explicit nulls. A listed but missing id is thus null, and insert() makes no
                    // UUID for it.
                    for (const QString& name : only)
                        picked.insert(name, row.value(name).isUndefined() ? QJsonValue() : row.value(name));
                    row = picked;
                }
                d->checkColumns(*def, row);
                if (foreignCompany)
                    throw RestError{403, QStringLiteral("42501"),
                        QStringLiteral("new row violates row-level security policy for table \"%1\"")
                            .arg(def->name),
                        {}};
                // Without either preference no look-up is made, and a duplicate runs into the 409
                // of insert(). Earlier rows of the same request are already visible here, so a
                // repeated key finds the row just written.
                const auto existing = (merge || ignore) ? d->findBy(*def, target, row) : std::nullopt;
                // A skipped row is neither returned nor reported. If both preferences are sent,
                // this one wins over merging.
                if (existing && ignore)
                    continue;
                if (existing) {
                    // The target columns already equal those of the row found, so they are left
                    // out of the update. If nothing else was sent, update() returns the row
                    // unchanged, and it still counts as an UPDATE.
                    QJsonObject values = row;
                    for (const QString& name : target)
                        values.remove(name);
                    const QJsonObject after = d->update(*def, *existing, values);
                    written.append(after);
                    local.append(RowChange{def->name, QStringLiteral("UPDATE"), after,
                        d->keyOf(*def, *existing), d->columnsJson(*def)});
                } else {
                    const QJsonObject after = d->insert(*def, row);
                    written.append(after);
                    local.append(
                        RowChange{def->name, QStringLiteral("INSERT"), after, {}, d->columnsJson(*def)});
                }
            }
            answer.status = 201;
        } else if (method == "PATCH" || method == "DELETE") {
            // An update or delete with no condition at all would touch the whole table, so it is
            // refused.
            if (where.isEmpty())
                throw RestError{400, QStringLiteral("21000"),
                    QStringLiteral("%1 requires a WHERE clause")
                        .arg(method == "PATCH" ? QStringLiteral("UPDATE") : QStringLiteral("DELETE")),
                    {}};
            QJsonObject values;
            if (method == "PATCH") {
                values = QJsonDocument::fromJson(body).object();
                d->checkColumns(*def, values);
            }
            // The rows are read before any is changed and then written one at a time by key. An
            // update may alter the very column it filters on, and each reported change needs the
            // row as it was.
            const QList<QJsonObject> matching = d->query(
                *def, QStringLiteral("SELECT * FROM %1%2").arg(quoted(def->name), whereSql), binds);
            for (const QJsonObject& existing : matching) {
                if (method == "PATCH") {
                    const QJsonObject after = d->update(*def, existing, values);
                    written.append(after);
                    local.append(RowChange{def->name, QStringLiteral("UPDATE"), after,
                        d->keyOf(*def, existing), d->columnsJson(*def)});
                } else {
                    QStringList keyWhere;
                    QVariantList keyBinds;
                    for (const QString& column : def->primaryKey) {
                        keyWhere.append(quoted(column) + QStringLiteral(" = ?"));
                        // The row was read as JSON, so its key values are converted back to their
                        // stored form; otherwise the comparison would not match.
                        keyBinds.append(jsonToSql(d->columnOf(*def, column), existing.value(column)));
                    }
                    d->query(*def,
                        QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(quoted(def->name), keyWhere.join(QStringLiteral(" AND "))),
                        keyBinds);
                    // The row as it was before deletion is what return=representation sends back;
                    // the reported change carries just its key.
                    written.append(existing);
                    local.append(RowChange{def->name, QStringLiteral("DELETE"), {}, d->keyOf(*def, existing),
                        d->columnsJson(*def)});
                }
            }
            // 204 stands for success without a body, so it applies when the client did not ask for
            // the rows.
            answer.status = representation ? 200 : 204;
        } else {
            throw RestError{405, QStringLiteral("PGRST117"),
                QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(method)), {}};
        }
        if (!isRead && representation) {
            QJsonArray array;
            for (const QJsonObject& row : written)
                array.append(row);
            answer.body = QJsonDocument(array).toJson(QJsonDocument::Compact);
        }
        // Ends the savepoint and keeps its work; with no outer transaction open, this is also the
        // commit.
        d->exec(QStringLiteral("RELEASE request"));
    } catch (const RestError& error) {
        d->exec(QStringLiteral("ROLLBACK TO request"));
        // ROLLBACK TO undoes the work but leaves the savepoint open. Without this release the next
        // request would nest inside it and never be committed.
        d->exec(QStringLiteral("RELEASE request"));
        // Starts from a fresh answer, so that nothing set before the error remains, such as the
        // Content-Range of a read that ended in 406.
        answer = RestAnswer{};
        answer.status = error.status;
        answer.body = restErrorBody(error.code, error.message, error.details);
        return answer;
    }
    // Reached after the release only, so the caller learns of changes that are already in the
    // database, in the order they were made.
    if (changes)
        changes->append(local);
    return answer;
}

} // namespace standin
