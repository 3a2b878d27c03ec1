#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/settings/CloudScope.h"
#include "model/Area.h"
#include "model/CloudAudit.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"
#include "model/Result.h"

class AuditCloudClient;

// A list of cloud rows read row by row: a row that cannot be read is left out (and logged), the others
// are kept. Its id, when it has one, says that the row is still in the cloud, so its local copy stays.
template <class Record> struct CloudList
{
    QList<Record> records;
    QSet<QString> unreadableIds;
    int unreadable = 0;
};

// Whether the read left out a row that the read before it did not; `known` becomes this read's.
template <class Record> bool newlyUnreadable(QSet<QString>& known, const CloudList<Record>& read)
{
    QSet<QString> now = read.unreadableIds;
    if (read.unreadable > now.size())
        now.insert(QString()); // rows without a readable id stand together
    const bool fresh = !(now - known).isEmpty();
    known = now;
    return fresh;
}

// The reads of the live handlers. A read that got no answer, or an answer with a row it could not read,
// is an Error (the cloud's own, its message led by the table); never an absence, since the handlers take
// only an answer without rows for a deletion in the cloud. None and an empty list are answers; an
// unreadable row of a list leaves the rest of it. Lists of an area are newest first, areas of an audit
// oldest first.
namespace LiveCloudReads {

QCoro::Task<Result<std::optional<Project>>> fetchProject(
    AuditCloudClient& cloud, CloudScope scope, QString projectId);
QCoro::Task<Result<CloudList<Area>>> fetchAreasOfProject(
    AuditCloudClient& cloud, CloudScope scope, QString projectId);
QCoro::Task<Result<std::optional<Area>>> fetchArea(AuditCloudClient& cloud, CloudScope scope, QString areaId);
QCoro::Task<Result<CloudList<Fixture>>> fetchFixturesOfArea(
    AuditCloudClient& cloud, CloudScope scope, QString areaId);
QCoro::Task<Result<CloudList<Pole>>> fetchPolesOfArea(
    AuditCloudClient& cloud, CloudScope scope, QString areaId);
// One row by id, whatever area it now belongs to; none when the cloud no longer has it.
QCoro::Task<Result<std::optional<Fixture>>> fetchFixture(
    AuditCloudClient& cloud, CloudScope scope, QString fixtureId);
QCoro::Task<Result<std::optional<Pole>>> fetchPole(AuditCloudClient& cloud, CloudScope scope, QString poleId);
// The floods of one pole, oldest first.
QCoro::Task<Result<CloudList<PoleFlood>>> fetchFloodsOfPole(
    AuditCloudClient& cloud, CloudScope scope, QString poleId);
// The floods of many poles, oldest first, in a few reads of a bounded number of poles each (so that
// an area's whole re-read costs a handful of requests, not one for each pole).
QCoro::Task<Result<CloudList<PoleFlood>>> fetchFloodsOfPoles(
    AuditCloudClient& cloud, CloudScope scope, QStringList poleIds);
// The summed quantities of an area's cloud rows, a row without one counting 1. A read that failed is
// an Error, never 0: the area's total it would replace is still the better one.
QCoro::Task<Result<int>> sumPoleQuantity(AuditCloudClient& cloud, CloudScope scope, QString areaId);
QCoro::Task<Result<int>> sumFixtureQuantity(AuditCloudClient& cloud, CloudScope scope, QString areaId);

// Of the company's `limit` most recently updated audits, those that are not this user's own.
QCoro::Task<Result<CloudList<CloudAudit>>> fetchTeamAudits(AuditCloudClient& cloud, CloudScope scope,
    QString deviceTag, std::optional<QString> companyUserId, int limit);

} // namespace LiveCloudReads
