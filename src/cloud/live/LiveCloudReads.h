#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

#include "core/settings/CloudScope.h"
#include "model/Area.h"
#include "model/CloudAudit.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"

class AuditCloudClient;

// A cloud read that got no answer, or an answer with a row it could not read. Never an absence: the
// live handlers take only an answer without rows for a deletion in the cloud.
class LiveFetchError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The reads of the live handlers. Each throws LiveFetchError on failure; none and an empty list are
// answers. Lists of an area are newest first, areas of an audit oldest first.
namespace LiveCloudReads {

QCoro::Task<std::optional<Project>> fetchProject(AuditCloudClient& cloud, CloudScope scope, QString projectId);
QCoro::Task<QList<Area>> fetchAreasOfProject(AuditCloudClient& cloud, CloudScope scope, QString projectId);
QCoro::Task<std::optional<Area>> fetchArea(AuditCloudClient& cloud, CloudScope scope, QString areaId);
QCoro::Task<QList<Fixture>> fetchFixturesOfArea(AuditCloudClient& cloud, CloudScope scope, QString areaId);
QCoro::Task<QList<Pole>> fetchPolesOfArea(AuditCloudClient& cloud, CloudScope scope, QString areaId);
// The summed quantities of an area's cloud rows, a row without one counting 1; 0 on any failure.
QCoro::Task<int> sumPoleQuantity(AuditCloudClient& cloud, CloudScope scope, QString areaId);
QCoro::Task<int> sumFixtureQuantity(AuditCloudClient& cloud, CloudScope scope, QString areaId);

// Of the company's `limit` most recently updated audits, those that are not this user's own.
QCoro::Task<QList<CloudAudit>> fetchTeamAudits(AuditCloudClient& cloud, CloudScope scope, QString deviceTag,
    std::optional<QString> companyUserId, int limit);

} // namespace LiveCloudReads
