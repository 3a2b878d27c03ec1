/*
 * Sets up a fresh database for a repository test and offers short helpers to read back what was
 * stored and queued. The temporary folder comes first, the service opens its paths inside it, and
 * the queue takes that service and the clock, so the members build on each other in the order they
 * are declared. Tests write through the queue or the database and then check with the readers. The
 * static builders only return records in memory; nothing is stored until a test inserts them.
 */
#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/repositories/SyncQueue.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"

// A real database file in a temporary folder with a sync queue whose clock moves one millisecond per
// reading, so entries and times are distinct and predictable.
class RepositoryFixture
{
public:
    // Declared first so that it is destroyed last: the queue and the service are gone before the
    // folder is deleted.
    QTemporaryDir dir;
    DatabaseService service{
        {dir.filePath(QStringLiteral("databases")), dir.filePath(QStringLiteral("legacy"))}};
    // Stepped before it is returned, so the first reading is 09:00:00.001 and not 09:00:00.000.
    QDateTime clock{QDate(2026, 12, 16), QTime(9, 0)};
    SyncQueue queue{service, [this]() { return clock = clock.addMSecs(1); }};

    Database& db() { return service.database(); }

    // The queue as "table operation recordId projectId" lines, oldest first.
    QStringList entries()
    {
        QStringList lines;
        for (const SyncQueueEntry& e : queue.pending())
            lines << QStringList{e.tableName, e.operation, e.recordId,
                e.projectId.value_or(QStringLiteral("-"))}
                         .join(u' ');
        return lines;
    }

    // A table name can't be a bound parameter, so it goes into the SQL text. COUNT(*) yields one
    // row even for an empty table, hence the unchecked step.
    qint64 count(const QString& table)
    {
        Statement stmt = db().prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        stmt.step();
        return stmt.integer(0);
    }

    // Expects SQL with one placeholder, filled with the id, and reads the first column of the
    // first row. No matching row gives an invalid QVariant.
    QVariant value(const QString& sql, const QString& id)
    {
        Statement stmt = db().prepare(sql);
        stmt.bind(1, id);
        return stmt.step() ? stmt.value(0) : QVariant();
    }

    static Project project(const QString& id)
    {
        return Project{.id = id,
            .name = QStringLiteral("Mall ") + id,
            .deviceId = QStringLiteral("Ann_dev1"),
            .creatorName = QStringLiteral("Ann"),
            .creatorUserId = QStringLiteral("u-1")};
    }
    static Area area(const QString& id, const QString& projectId, AreaType type = AreaType::exterior)
    {
        return Area{.id = id, .projectId = projectId, .name = QStringLiteral("Area ") + id, .areaType = type};
    }
    static Pole pole(const QString& id, const QString& areaId, int quantity = 1)
    {
        return Pole{.id = id, .areaId = areaId, .spaceName = QStringLiteral("P-") + id, .quantity = quantity};
    }
    static PoleFlood flood(const QString& id, const QString& poleId)
    {
        return PoleFlood{.id = id, .poleId = poleId};
    }
    static Fixture fixture(
        const QString& id, const QString& areaId, std::optional<QString> poleId = std::nullopt)
    {
        return Fixture{
            .id = id, .areaId = areaId, .poleId = poleId, .roomName = QStringLiteral("Room ") + id};
    }
};
