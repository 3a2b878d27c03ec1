#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "core/repositories/AreaRepository.h"
#include "model/Result.h"

class AuditCloudClient;
class SyncQueue;
struct CloudAudit;
struct CloudScope;
struct CompanyBillingInfo;
struct Project;

// Writes audits into the local database, each change with its sync entry in the same transaction, and
// reaches the company's cloud projects table for the team list and collaboration sessions.
class ProjectRepository
{
public:
    // cloud may be null before the backend client exists; cloud calls then answer as failed.
    ProjectRepository(SyncQueue& queue, AuditCloudClient* cloud);

    // Throws the owner guard's std::logic_error for an audit without owner, DatabaseError for an
    // existing id; nothing is written then.
    void createProject(const Project& project);
    void insertProjectRow(const Project& project);
    // Stores the audit of a record saved into a cloud audit; an existing row is updated in place so
    // its areas and everything under them stay.
    void insertOrReplaceProjectRow(const Project& project);
    // Keeps the stored owner fields, writes every column with updatedAt now, enqueues.
    void updateProject(const Project& project);
    void updateProjectRow(const Project& project);
    void markComplete(const QString& projectId);
    // Removes the audit with everything in it; enqueues floods, poles, fixtures, areas, then the audit.
    void deleteProject(const QString& projectId);
    void deleteProjectRow(const QString& projectId);

    // The company's billing settings; none on any failure.
    QCoro::Task<std::optional<CompanyBillingInfo>> fetchCompanyBillingInfo(QString companyId);
    // At most 20 of the company's most recently updated audits, without this user's own; empty on failure.
    QCoro::Task<QList<CloudAudit>> fetchTeamAudits(
        CloudScope scope, QString deviceTag, std::optional<QString> companyUserId);
    // Copies the cloud audit, its areas, fixtures and poles into the local tables, skipping every record
    // with a pending sync entry; makes no entries. A failed read writes nothing and is the answer; none
    // once pulled, or when the cloud holds no such audit. A failed local write throws.
    QCoro::Task<std::optional<Error>> pullAuditFromCloud(CloudScope scope, QString projectId);
    // The new session id, or none when the cloud refused. Does not touch the local database.
    QCoro::Task<std::optional<QString>> startCollaboration(CloudScope scope, QString projectId);
    // Failures are ignored.
    QCoro::Task<void> endCollaboration(CloudScope scope, QString projectId);

private:
    SyncQueue& m_queue;
    AuditCloudClient* m_cloud;
    AreaRepository m_areas;
};
