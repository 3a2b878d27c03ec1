/*
 * Keeps audits in the local database and exchanges them with the cloud. Local edits write the row
 * and queue a sync entry in one transaction, while the plain row writers leave both to their
 * caller. The cloud calls are coroutines that give up early without a client; pulling an audit
 * reads all its rows from the cloud before it opens a transaction and queues nothing. Starting or
 * ending a collaboration changes the cloud row alone. The coroutines use members after they
 * resume, so the repository, its queue and the client must outlive a running task.
 */
#include "core/repositories/ProjectRepository.h"

#include <QJsonValue>
#include <QLoggingCategory>
#include <QStringList>

#include "core/database/Database.h"
#include "core/database/DatabaseError.h"
#include "core/database/DatabaseService.h"
#include "core/database/Transaction.h"
#include "core/records/AuditOwnership.h"
#include "core/repositories/RecordWrites.h"
#include "core/repositories/SyncQueue.h"
#include "core/repositories/WaitingPhotos.h"
#include "core/services/AuditCloudClient.h"
#include "core/services/OwnerGuard.h"
#include "core/settings/AppSettings.h"
#include "core/settings/CloudScope.h"
#include "model/Area.h"
#include "model/CloudAudit.h"
#include "model/CompanyBillingInfo.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"
#include "model/RowError.h"

Q_LOGGING_CATEGORY(lcRepositories, "vorda.repositories")

namespace {

const QString kProjects = QStringLiteral("projects");

// Queries and bodies are built outside the coroutines: GCC 12 can end the life of a braced list's
// array too early inside one.
CloudQuery equalQuery(const QString& table, const QString& column, const QString& value)
{
    CloudQuery query;
    query.table = table;
    query.filters = {{column, value}};
    return query;
}

QList<CloudFilter> idIs(const QString& id)
{
    return {{QStringLiteral("id"), id}};
}

QJsonObject collaborationValues(bool active, const std::optional<QString>& sessionId, const QString& now)
{
    // An absent session is sent as an explicit JSON null, which clears the column; leaving the key
    // out would keep the old session id in the cloud row.
    return {{QStringLiteral("is_collaboration_active"), active},
        {QStringLiteral("active_collaboration_id"), sessionId ? QJsonValue(*sessionId) : QJsonValue()},
        {QStringLiteral("updated_at"), now}};
}

// The pull asks for each of these per area and files everything that is not fixtures under poles,
// so a third table here needs its own list there.
const QStringList kChildTables{CloudTable::fixtures, CloudTable::poles};

// Writes a record taken over from the cloud unless it has a local change still waiting, with the photos
// of it that still wait for their upload. A row whose parent is not stored locally is skipped.
template <class Record> void takeOver(DatabaseService& service, const QString& table, const Record& record)
{
    Database& db = service.database();
    // A waiting remove counts as well, so a record deleted on this device does not come back
    // before its removal was sent.
    if (hasPendingSyncEntry(db, table, record.id))
        return;
    try {
        DatabaseService::upsertRow(db, table, WaitingPhotos(service).keptIn(record).toMap());
    } catch (const DatabaseError& error) {
        // Just the missing parent is tolerated. Any other database error is thrown on and leaves
        // the pull before its commit.
        if (error.extendedCode() != SQLITE_CONSTRAINT_FOREIGNKEY_CODE)
            throw;
    }
}

// A cloud row as its record; none, logged, for one that cannot be read, so that the rows around it
// are still taken over.
template <class Record> std::optional<Record> readableRow(const QJsonObject& row)
{
    try {
        // A RowError is the one failure turned into a skipped row; other exceptions pass through.
        return Record::fromJson(row);
    } catch (const RowError& error) {
        qCWarning(lcRepositories).noquote() << "Unreadable cloud row of the audit:" << error.what();
        return std::nullopt;
    }
}

} // namespace

// The area repository is built on the same queue, so the area rows it writes during a pull go to
// the same database and fall within the pull's transaction.
ProjectRepository::ProjectRepository(SyncQueue& queue, AuditCloudClient* cloud)
    : m_queue(queue)
    , m_cloud(cloud)
    , m_areas(queue)
{ }

void ProjectRepository::createProject(const Project& project)
{
    // Checked before the transaction opens, so a refused audit touches nothing.
    OwnerGuard::requireOwner(project);
    Transaction transaction(m_queue.databaseService().database());
    insertProjectRow(project);
    // An audit is its own project, so its id fills both the record and the project of the entry.
    m_queue.enqueue(SyncTable::projects, project.id, SyncOperation::upsert, project.id);
    transaction.commit();
}

// Opens no transaction and queues nothing; createProject adds both around it.
void ProjectRepository::insertProjectRow(const Project& project)
{
    DatabaseService::insertRow(m_queue.databaseService().database(), kProjects, project.toMap());
}

void ProjectRepository::insertOrReplaceProjectRow(const Project& project)
{
    DatabaseService::upsertRow(m_queue.databaseService().database(), kProjects, project.toMap());
}

void ProjectRepository::updateProject(const Project& project)
{
    DatabaseService& service = m_queue.databaseService();
    // The merge needs the stored row, so it is read before the update overwrites it.
    const Project merged = OwnerGuard::mergeOwnerFields(project, service.projectById(project.id));
    Transaction transaction(service.database());
    updateProjectRow(merged);
    m_queue.enqueue(SyncTable::projects, project.id, SyncOperation::upsert, project.id);
    transaction.commit();
}

void ProjectRepository::updateProjectRow(const Project& project)
{
    Project updated = project;
    // Every call stamps the row with the queue's clock. This holds for pullAuditFromCloud too: the
    // pulled audit carries the time of the pull locally, not the updated_at of its cloud row.
    updated.updatedAt = m_queue.now();
    DatabaseService::updateRowById(
        m_queue.databaseService().database(), kProjects, updated.toMap(), project.id);
}

void ProjectRepository::markComplete(const QString& projectId)
{
    // One reading of the clock serves both columns, so updatedAt and completedAt are equal.
    const QString now = RecordWrites::timeText(m_queue.now());
    Database& db = m_queue.databaseService().database();
    Transaction transaction(db);
    // Names three columns and no others, so the audit need not be loaded and a stale copy of it
    // cannot overwrite the rest of the row.
    DatabaseService::updateRowById(db, kProjects,
        {{QStringLiteral("status"), 2}, {QStringLiteral("updatedAt"), now},
            {QStringLiteral("completedAt"), now}},
        projectId);
    m_queue.enqueue(SyncTable::projects, projectId, SyncOperation::upsert, projectId);
    transaction.commit();
}

void ProjectRepository::deleteProject(const QString& projectId)
{
    DatabaseService& service = m_queue.databaseService();
    // The ids are gathered while the rows exist. Deleting the project cascades through areas,
    // poles, floods and fixtures, after which these joins would find nothing and the cloud would
    // not be told of the children.
    const QStringList areaIds = RecordWrites::idsOf(service,
        QStringLiteral("SELECT id FROM areas WHERE projectId = ? ORDER BY createdAt ASC"), projectId);
    const QStringList poleIds = RecordWrites::idsOf(service,
        QStringLiteral("SELECT poles.id FROM poles JOIN areas ON areas.id = poles.areaId "
                       "WHERE areas.projectId = ? ORDER BY areas.createdAt ASC, poles.createdAt DESC"),
        projectId);
    const QStringList floodIds = RecordWrites::idsOf(service,
        QStringLiteral("SELECT pole_floods.id FROM pole_floods JOIN poles ON poles.id = pole_floods.poleId "
                       "JOIN areas ON areas.id = poles.areaId WHERE areas.projectId = ? "
                       "ORDER BY areas.createdAt ASC, poles.createdAt DESC, pole_floods.createdAt ASC"),
        projectId);
    const QStringList fixtureIds = RecordWrites::idsOf(service,
        QStringLiteral("SELECT fixtures.id FROM fixtures JOIN areas ON areas.id = fixtures.areaId "
                       "WHERE areas.projectId = ? ORDER BY areas.createdAt ASC, fixtures.createdAt DESC"),
        projectId);

    Transaction transaction(service.database());
    deleteProjectRow(projectId);
    RecordWrites::dropQueuedPhotos(service.database(), RecordWrites::QueuedPhotosOf::project, projectId);
    // Entries go in with children before their parents. An audit with one area, two poles, three
    // floods and four fixtures queues eleven: 3 floods, 2 poles, 4 fixtures, 1 area and last the
    // audit. A failure in between leaves the transaction uncommitted, so the rows are not lost
    // without their entries.
    m_queue.enqueueEach(SyncTable::poleFloods, floodIds, SyncOperation::remove, projectId);
    m_queue.enqueueEach(SyncTable::poles, poleIds, SyncOperation::remove, projectId);
    m_queue.enqueueEach(SyncTable::fixtures, fixtureIds, SyncOperation::remove, projectId);
    m_queue.enqueueEach(SyncTable::areas, areaIds, SyncOperation::remove, projectId);
    m_queue.enqueue(SyncTable::projects, projectId, SyncOperation::remove, projectId);
    transaction.commit();
}

void ProjectRepository::deleteProjectRow(const QString& projectId)
{
    // The foreign keys remove the audit's areas, their poles, floods and fixtures, its templates and
    // its smart defaults.
    DatabaseService::deleteRowById(m_queue.databaseService().database(), kProjects, projectId);
}

// Parameters of these coroutines are taken by value: they then live in the coroutine's frame,
// whereas a reference could dangle once the caller moves on during a co_await.
QCoro::Task<std::optional<CompanyBillingInfo>> ProjectRepository::fetchCompanyBillingInfo(QString companyId)
{
    if (!m_cloud)
        co_return std::nullopt;
    CloudQuery query = equalQuery(QStringLiteral("companies"), QStringLiteral("id"), companyId);
    query.columns = QStringLiteral("billing_mode, prepaid_credits, audit_rate");
    query.limit = 1;
    QCoro::Task<CloudReply> replyTask = m_cloud->select(query);
    const CloudReply reply = co_await replyTask;
    // A company that is not found is answered just like a failed request.
    if (!reply.ok() || reply->isEmpty())
        co_return std::nullopt;
    try {
        co_return CompanyBillingInfo::fromJson(reply->first());
    } catch (const RowError& error) {
        qCWarning(lcRepositories).noquote() << "Unreadable billing row:" << error.what();
        co_return std::nullopt;
    }
}

QCoro::Task<QList<CloudAudit>> ProjectRepository::fetchTeamAudits(
    CloudScope scope, QString deviceTag, std::optional<QString> companyUserId)
{
    if (!m_cloud)
        co_return QList<CloudAudit>();
    CloudQuery query;
    query.table = scope.tableName(CloudTable::projects);
    query.orderBy = QStringLiteral("updated_at");
    query.ascending = false;
    query.limit = 20;
    QCoro::Task<CloudReply> replyTask = m_cloud->select(query);
    const CloudReply reply = co_await replyTask;
    if (!reply.ok())
        co_return QList<CloudAudit>();
    QList<CloudAudit> audits;
    for (const QJsonObject& row : *reply) {
        // One unreadable row leaves the others of the list.
        try {
            CloudAudit audit = CloudAudit::fromJson(row);
            // Own audits are dropped after the cloud has applied its limit, so 20 rows with 5 own
            // ones among them give a list of 15.
            if (!AuditOwnership::isOwnCloudAudit(audit, deviceTag, companyUserId))
                audits << audit;
        } catch (const RowError& error) {
            qCWarning(lcRepositories).noquote() << "Unreadable team audit row:" << error.what();
        }
    }
    // Holds the promised maximum even if the reply had more rows than were asked for.
    co_return audits.mid(0, 20);
}

QCoro::Task<std::optional<Error>> ProjectRepository::pullAuditFromCloud(CloudScope scope, QString projectId)
{
    if (!m_cloud)
        co_return Error::usage(QStringLiteral("Supabase not initialized. Call init() first."));
    CloudQuery projectQuery
        = equalQuery(scope.tableName(CloudTable::projects), QStringLiteral("id"), projectId);
    projectQuery.limit = 1;
    QCoro::Task<CloudReply> projectReplyTask = m_cloud->select(projectQuery);
    const CloudReply projectReply = co_await projectReplyTask;
    if (!projectReply.ok())
        co_return projectReply.error();
    // An audit the cloud does not hold counts as done, not as an error: the answer is none and the
    // local rows stay.
    if (projectReply->isEmpty())
        co_return std::nullopt;

    CloudQuery areaQuery
        = equalQuery(scope.tableName(CloudTable::areas), QStringLiteral("project_id"), projectId);
    areaQuery.orderBy = QStringLiteral("created_at");
    areaQuery.nullsLast = true;
    QCoro::Task<CloudReply> areaReplyTask = m_cloud->select(areaQuery);
    const CloudReply areaReply = co_await areaReplyTask;
    if (!areaReply.ok())
        co_return areaReply.error();

    // Read everything first, so a failed read leaves the local audit as it was.
    struct AreaRows
    {
        Area area;
        QList<QJsonObject> fixtures;
        QList<QJsonObject> poles;
    };
    // Filled by requests that run one after another, two for each readable area. Five such areas
    // make 12 selects for the whole pull: the project, the area list and 5 x 2 for the children.
    QList<AreaRows> areas;
    for (const QJsonObject& row : *areaReply) {
        // An unreadable area is left out; the audit and its other areas still open.
        const std::optional<Area> area = readableRow<Area>(row);
        if (!area)
            continue;
        AreaRows rows;
        rows.area = *area;
        for (const QString& table : kChildTables) {
            CloudQuery query = equalQuery(scope.tableName(table), QStringLiteral("area_id"), rows.area.id);
            query.orderBy = QStringLiteral("created_at");
            query.ascending = false;
            query.nullsLast = true;
            QCoro::Task<CloudReply> replyTask = m_cloud->select(query);
            const CloudReply reply = co_await replyTask;
            if (!reply.ok())
                co_return reply.error();
            (table == CloudTable::fixtures ? rows.fixtures : rows.poles) = *reply;
        }
        areas << rows;
    }

    DatabaseService& service = m_queue.databaseService();
    Database& db = service.database();
    // From here to the commit there is no co_await. A suspension in between would let other code
    // on this thread write into the open transaction.
    Transaction transaction(db);
    // The audit's own row is not skipped when unreadable, unlike its children: what fromJson
    // throws ends the pull before the first write and reaches whoever awaits the task.
    const Project project = Project::fromJson(projectReply->first());
    if (!hasPendingSyncEntry(db, SyncTable::projects, project.id))
        updateProjectRow(project);
    for (const AreaRows& rows : areas) {
        // The area is written before its children because their rows refer to it. One with a
        // waiting change is left alone, yet its fixtures and poles are still looked at one by one.
        // If the area was deleted here, a child new to this device fails the foreign key in
        // takeOver and is skipped.
        if (!hasPendingSyncEntry(db, SyncTable::areas, rows.area.id))
            m_areas.writeAreaRow(WaitingPhotos(service).keptIn(rows.area));
        for (const QJsonObject& row : rows.fixtures)
            if (const std::optional<Fixture> fixture = readableRow<Fixture>(row))
                takeOver(service, SyncTable::fixtures, *fixture);
        for (const QJsonObject& row : rows.poles)
            if (const std::optional<Pole> pole = readableRow<Pole>(row))
                takeOver(service, SyncTable::poles, *pole);
    }
    transaction.commit();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ProjectRepository::startCollaboration(CloudScope scope, QString projectId)
{
    if (!m_cloud)
        co_return std::nullopt;
    const QDateTime now = m_queue.now();
    // The session id is the start time in milliseconds since the epoch, as decimal text: 1.5
    // seconds after the epoch gives 1500. The same instant becomes the row's updated_at.
    const QString sessionId = QString::number(now.toMSecsSinceEpoch());
    const QString table = scope.tableName(CloudTable::projects);
    const QJsonObject values = collaborationValues(true, sessionId, RecordWrites::timeText(now));
    AuditCloudClient* cloud = m_cloud;
    // The request may run more than once, so it holds copies of all it needs, and each attempt
    // sends the same session id and time. It captures the client pointer and not this repository.
    const AuditCloudClient::Request request
        = [cloud, table, projectId, values]() { return cloud->update(table, idIs(projectId), values); };
    QCoro::Task<CloudReply> task = cloud->runWithRlsRetry(request);
    const CloudReply reply = co_await task;
    if (!reply.ok())
        co_return std::nullopt;
    // The id is handed out only after the cloud accepted it, so a caller does not join a session
    // that others cannot see.
    co_return sessionId;
}

QCoro::Task<void> ProjectRepository::endCollaboration(CloudScope scope, QString projectId)
{
    if (!m_cloud)
        co_return;
    const QString table = scope.tableName(CloudTable::projects);
    const QJsonObject values
        = collaborationValues(false, std::nullopt, RecordWrites::timeText(m_queue.now()));
    AuditCloudClient* cloud = m_cloud;
    // Built like the request in startCollaboration: copies only, so that a repeated attempt sends
    // identical values.
    const AuditCloudClient::Request request
        = [cloud, table, projectId, values]() { return cloud->update(table, idIs(projectId), values); };
    QCoro::Task<CloudReply> task = cloud->runWithRlsRetry(request);
    co_await task;
}
