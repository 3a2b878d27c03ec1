#pragma once

#include <QString>
#include <QStringList>

class Database;

// The local database layout at the current version, how a new file is created and how an older file
// is brought up one step at a time. Table and column names here are the only identifiers that ever
// reach SQL text.
namespace DatabaseSchema {

inline constexpr int kVersion = 33;

// The eleven tables of a current database, in the order a new file creates them.
QStringList tableNames();

// Creates the eleven tables of a new file (sync_queue without projectId, which the open adds) and the
// indexes that upgrading from an older file adds.
void create(Database& db);
// Runs every step from oldVersion + 1 to newVersion, in order.
void runMigrations(Database& db, int oldVersion, int newVersion);
void migrateToVersion(Database& db, int version);

// Whether the column belongs to the table at the current version; guards every column name that a
// row map brings into SQL text.
bool hasColumn(const QString& table, const QString& column);

// Adds the column when the table lacks it. Only names and definitions of this schema are accepted.
void addColumnIfMissing(Database& db, const QString& table, const QString& column, const QString& definition);
// Makes sure sync_queue exists with its projectId column, and sync_base; run after every open.
void ensureSyncQueueTable(Database& db);
// Makes sure the log of the audits' writes and the triggers that keep it exist; run after every open, so
// that a file of any version has it (older programs keep it too, as SQLite runs the triggers for them).
void ensureProjectChangeLog(Database& db);
// Makes sure the table of each area's counts and sums exists, filled once from the rows, with the
// triggers that keep it; run after every open, as the log of the audits' writes is.
void ensureAreaTotals(Database& db);
// Makes sure the indexes exist; run after every open. Files made new at version 26 or later by builds that
// created none never run step 26, and without them an area's delete scans the sync queue per record.
void ensureIndexes(Database& db);

} // namespace DatabaseSchema
