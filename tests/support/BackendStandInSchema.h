#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tables the stand-in serves, with the cloud columns the application reads and writes.
namespace standin {

enum class ColumnType { Text, Integer, Real, Boolean };

struct ColumnDef
{
    QString name;
    ColumnType type = ColumnType::Text;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey{QStringLiteral("id")};
    QList<QStringList> uniques; // further unique column sets (possible on_conflict targets)
    bool generatedId = false; // a missing id gets a new UUID, as a column default would
    QString companySchema; // set for a company table: only users of that company reach it

    const ColumnDef* column(const QString& columnName) const;
    QString baseName() const; // "projects" for "acme_projects"
};

QList<TableDef> sharedTables();
QList<TableDef> companyTables(const QString& schema);

} // namespace standin
