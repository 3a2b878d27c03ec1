/*
 * Fills the projects table with `count` generated audits inside one transaction. Names, statuses,
 * addresses, clients and times follow from the row number, so benchmarks see the same data on each
 * run.
 */
#include "support/home/AuditSeeds.h"

#include <QStringList>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Transaction.h"
#include "model/Project.h"

void AuditSeeds::writeTo(DatabaseService& database) const
{
    static const QStringList kinds{"Depot", "Clinic", "Garage", "School", "Parking", "Warehouse", "Arena"};
    static const QDateTime start(QDate(2026, 1, 5), QTime(8, 0));
    Database& db = database.database();
    Transaction transaction(db);
    for (int i = 0; i < count; ++i) {
        Project project;
        // The ids restart at seed-0 on each call, so a second call on the same database repeats
        // them.
        project.id = QStringLiteral("seed-%1").arg(i);
        // Row 9 becomes "Garage 9" (9 % 7 = 2), completed (9 % 3 = 0), at 109 Harbor Blvd for
        // Client 9, created at 08:09.
        project.name = QStringLiteral("%1 %2").arg(kinds.at(i % kinds.size())).arg(i);
        project.status = i % 3 == 0 ? AuditStatus::completed
            : i % 3 == 1            ? AuditStatus::inProgress
                                    : AuditStatus::draft;
        project.address = QStringLiteral("%1 Harbor Blvd").arg(100 + i);
        project.city = QStringLiteral("Springfield");
        project.clientName = QStringLiteral("Client %1").arg(i % 40);
        project.deviceId = deviceTag;
        project.creatorName = creatorName;
        project.creatorUserId = creatorUserId;
        project.createdAt = start.addSecs(60 * i);
        project.updatedAt = project.createdAt;
        DatabaseService::insertRow(db, QStringLiteral("projects"), project.toMap());
    }
    transaction.commit();
}
