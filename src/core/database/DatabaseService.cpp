/*
 * Opens the application's SQLite file on first use and gives callers checked ways to write rows.
 * The first database() call moves an older file into place, restricts permissions, and creates or
 * upgrades the layout before the connection is kept. The row helpers take the caller's connection,
 * check names against the schema, build the SQL text and bind the values. They rely on a
 * QVariantMap being walked in key order, so names and placeholders line up. None of them opens a
 * transaction, so a caller that needs several writes to stand or fall together must open one.
 */
#include "core/database/DatabaseService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <stdexcept>

#include "core/database/Database.h"
#include "core/database/DatabaseError.h"
#include "core/database/DatabaseLog.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/ProjectsAhead.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/settings/AppLocations.h"

Q_LOGGING_CATEGORY(lcDatabase, "vorda.database")

namespace {

const QString kFileName = QStringLiteral("vorda.db");

// SQL cannot bind an identifier, so column names end up in the statement text itself. Throwing
// here, before anything is prepared, keeps a key outside the schema from getting that far.
void checkColumns(const QString& table, const QVariantMap& row)
{
    for (auto it = row.keyBegin(); it != row.keyEnd(); ++it) {
        if (!DatabaseSchema::hasColumn(table, *it))
            throw std::invalid_argument("no column " + it->toStdString() + " in " + table.toStdString());
    }
}

void checkTable(const QString& table)
{
    if (!DatabaseSchema::tableNames().contains(table))
        throw std::invalid_argument("unknown table " + table.toStdString());
}

// Numbers placeholders in key order, the order in which the SQL builders list the columns. A row
// with the keys name and id binds id at 1 and name at 2, whatever order they were inserted in.
void bindAll(Statement& stmt, const QVariantMap& row, int first = 1)
{
    int index = first;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        stmt.bindValue(index++, it.value());
}

QString insertSql(const QString& table, const QVariantMap& row)
{
    QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (");
    for (auto it = row.keyBegin(); it != row.keyEnd(); ++it) {
        if (it != row.keyBegin())
            sql += QStringLiteral(", ");
        sql += *it;
    }
    sql += QStringLiteral(") VALUES (");
    // One "?" per column: three columns give "?" and then ", ?" twice. The test keeps an empty row
    // from getting a placeholder that has no column.
    if (!row.isEmpty())
        sql += QStringLiteral("?") + QStringLiteral(", ?").repeated(row.size() - 1);
    sql += QLatin1Char(')');
    return sql;
}

// QFile::copy refuses to overwrite, so a leftover from an earlier attempt is removed first. After
// a failed copy nothing stays at the destination, and the reason is in error.
bool copyFile(const QString& from, const QString& to, QString* error)
{
    QFile::remove(to);
    QFile source(from);
    if (!source.copy(to)) {
        *error = source.errorString();
        QFile::remove(to);
        return false;
    }
    return true;
}

} // namespace

DatabaseService::Options DatabaseService::defaultOptions()
{
    const QString appData = appLocation(QStandardPaths::AppDataLocation);
    return {QDir(appData).filePath(QStringLiteral("databases")), appData, Database::defaultBusyTimeoutMs};
}

DatabaseService::DatabaseService(Options options)
    : m_options(std::move(options))
{ }

// The read ahead's destruction waits for its thread to finish.
DatabaseService::~DatabaseService() = default;

QString DatabaseService::databasePath() const
{
    return QDir(m_options.directory).filePath(kFileName);
}

Database& DatabaseService::database()
{
    // m_db is assigned only once openDatabaseFile has returned, so an open that throws leaves it
    // null and no half-prepared connection is handed out.
    if (!m_db)
        m_db = openDatabaseFile();
    return *m_db;
}

std::unique_ptr<Database> DatabaseService::openDatabaseFile()
{
    QDir dir(m_options.directory);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        throw DatabaseError(14, 14, QStringLiteral("cannot create ") + m_options.directory);
    // The audits of a company stay readable by this user only.
    QFile::setPermissions(m_options.directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString target = databasePath();
    // Must come before the empty file is made below, because the move gives up as soon as target
    // exists.
    moveDatabaseToPrivateFolder(target);

    // Creating the file empty lets its permissions be narrowed before any data is in it. SQLite
    // takes a zero-length file as a new database, whose user version reads 0.
    if (!QFileInfo::exists(target)) {
        QFile file(target);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    std::unique_ptr<Database> db = Database::open(target, m_options.busyTimeoutMs);
    db->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    {
        // The layout and its version number are committed together, so a stored version never runs
        // ahead of the steps it stands for.
        Transaction transaction(*db);
        const int version = db->userVersion();
        if (version == 0)
            DatabaseSchema::create(*db);
        else if (version < DatabaseSchema::kVersion)
            DatabaseSchema::runMigrations(*db, version, DatabaseSchema::kVersion);
        // Covers new files as well, since 0 is below kVersion. A file at 30 runs steps 31, 32 and
        // 33 and is then marked 33; one already at 33 is left alone.
        if (version < DatabaseSchema::kVersion)
            db->setUserVersion(DatabaseSchema::kVersion);
        else if (version > DatabaseSchema::kVersion)
            // A newer program wrote this file: keep its version so that program still recognises it,
            // and work with the columns this one knows.
            qCWarning(lcDatabase).noquote()
                << QStringLiteral("[DatabaseService] Database version %1 is newer "
                                  "than %2; opened as it is")
                       .arg(version)
                       .arg(DatabaseSchema::kVersion);
        transaction.commit();
    }
    // These stand outside the version branches, so files that are already current or newer get
    // them too. If one throws, the layout committed above stays, and the next open finds it at the
    // current version and goes straight to these calls.
    DatabaseSchema::ensureSyncQueueTable(*db);
    DatabaseSchema::ensureIndexes(*db);
    DatabaseSchema::ensureProjectChangeLog(*db);
    DatabaseSchema::ensureAreaTotals(*db);
    return db;
}

// Does nothing when both paths are the same, when there is no old file, or when target already
// exists, so an existing database is never overwritten. Failures are logged rather than thrown,
// and the open carries on.
void DatabaseService::moveDatabaseToPrivateFolder(const QString& target)
{
    const QString old = QDir(m_options.legacyDirectory).filePath(kFileName);
    if (QDir::cleanPath(old) == QDir::cleanPath(target) || !QFileInfo::exists(old)
        || QFileInfo::exists(target))
        return;

    // Copy beside the target and rename into place only when complete, so a partial copy never
    // becomes the database. An unfinished transaction's journal travels with its file.
    const QString journal = QStringLiteral("-journal");
    const bool hasJournal = QFileInfo::exists(old + journal);
    const QString partial = target + QStringLiteral(".partial");
    QString error;
    // The journal is copied only after the database copy has succeeded, and under the partial name
    // too, so neither copy can yet be taken for the real file.
    bool ok = copyFile(old, partial, &error)
        && (!hasJournal || copyFile(old + journal, partial + journal, &error));
    // The journal goes into place before the database. SQLite looks for it by the database's name
    // when it opens the file, so the database must not appear under its final name without the
    // journal needed to roll it back.
    if (ok && hasJournal) {
        // QFile::rename fails when the destination exists, so a journal already lying there has to
        // go first.
        QFile::remove(target + journal);
        ok = QFile::rename(partial + journal, target + journal);
        if (!ok)
            error = QStringLiteral("cannot rename the journal into place");
    }
    if (ok) {
        ok = QFile::rename(partial, target);
        if (!ok)
            error = QStringLiteral("cannot rename the copy into place");
    }
    if (!ok) {
        QFile::remove(partial);
        QFile::remove(partial + journal);
        qCWarning(lcDatabase).noquote() << QStringLiteral("[DatabaseService] Migration failed: ") + error;
        return;
    }
    // The old files are deleted only once the copy is in place. If that fails, the copy is used
    // all the same, and later opens return early because target exists.
    if (!QFile::remove(old) || (hasJournal && !QFile::remove(old + journal))) {
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("[DatabaseService] Migration failed: cannot delete ") + old;
        return;
    }
    qCInfo(lcDatabase).noquote() << QStringLiteral("[DatabaseService] Migrated database to private location");
}

void DatabaseService::insertRow(Database& db, const QString& table, const QVariantMap& row)
{
    checkTable(table);
    checkColumns(table, row);
    Statement stmt = db.prepare(insertSql(table, row));
    bindAll(stmt, row);
    stmt.run();
}

// The values are bound once, for the insert; on a conflict, excluded refers back to them. A row
// with id and name gives "UPDATE SET name = excluded.name", and columns missing from the row keep
// their stored values.
void DatabaseService::upsertRow(Database& db, const QString& table, const QVariantMap& row)
{
    checkTable(table);
    checkColumns(table, row);
    QStringList sets;
    for (auto it = row.keyBegin(); it != row.keyEnd(); ++it) {
        if (*it != QLatin1String("id"))
            sets << QStringLiteral("%1 = excluded.%1").arg(*it);
    }
    QString sql = insertSql(table, row) + QStringLiteral(" ON CONFLICT(id) DO ");
    // SET needs at least one assignment, so a row holding just an id leaves an existing record
    // untouched.
    sql += sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets.join(u", ");
    Statement stmt = db.prepare(sql);
    bindAll(stmt, row);
    stmt.run();
}

// Returns the number of rows matched, so 0 means that no row has this id or that there was nothing
// to set. The empty case returns early because an UPDATE without assignments is not valid SQL.
int DatabaseService::updateRowById(
    Database& db, const QString& table, const QVariantMap& values, const QString& id)
{
    checkTable(table);
    checkColumns(table, values);
    if (values.isEmpty())
        return 0;
    QStringList sets;
    for (auto it = values.keyBegin(); it != values.keyEnd(); ++it)
        sets << *it + QStringLiteral(" = ?");
    Statement stmt = db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, sets.join(u", ")));
    bindAll(stmt, values);
    // The id's placeholder follows those of the values: with two values bound at 1 and 2, it is
    // number 3.
    stmt.bind(int(values.size()) + 1, id);
    return stmt.run();
}

// Rows removed through cascading foreign keys are not part of the returned count, which covers
// just the row named by id.
int DatabaseService::deleteRowById(Database& db, const QString& table, const QString& id)
{
    checkTable(table);
    Statement stmt = db.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table));
    stmt.bind(1, id);
    return stmt.run();
}

// Works as updateRowById does, but matches on poleId, so one call can change many rows and the
// result is how many. The table is fixed, which leaves only the column names to check.
int DatabaseService::updateFixturesOfPole(Database& db, const QVariantMap& values, const QString& poleId)
{
    checkColumns(QStringLiteral("fixtures"), values);
    if (values.isEmpty())
        return 0;
    QStringList sets;
    for (auto it = values.keyBegin(); it != values.keyEnd(); ++it)
        sets << *it + QStringLiteral(" = ?");
    Statement stmt
        = db.prepare(QStringLiteral("UPDATE fixtures SET %1 WHERE poleId = ?").arg(sets.join(u", ")));
    bindAll(stmt, values);
    stmt.bind(int(values.size()) + 1, poleId);
    return stmt.run();
}

// With no ORDER BY, which id comes back is unspecified if several entries match; callers can rely
// only on whether there is one.
std::optional<QString> DatabaseService::pendingSyncEntryQuery(
    Database& db, const QString& tableName, const QString& recordId)
{
    Statement stmt = db.prepare(
        QStringLiteral("SELECT id FROM sync_queue WHERE tableName = ? AND recordId = ? LIMIT 1"));
    stmt.bind(1, tableName).bind(2, recordId);
    if (stmt.step())
        return stmt.text(0);
    return std::nullopt;
}
