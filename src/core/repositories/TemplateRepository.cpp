/*
 * Stores audit-owned templates in local tables, and reads, uploads and deletes a company's shared
 * ones through the cloud client. The public pole and fixture methods pick a table, and where
 * needed a data column, then hand over to one common routine. Cloud reads all end in
 * readCloudTemplates, which keeps a successful answer in m_lastRead under the full table name; the
 * two lookups of last read rows use that map and make no request. Uploads and deletes go through
 * the client's runWithRlsRetry, so their requests must be repeatable.
 */
#include "core/repositories/TemplateRepository.h"

#include <QDateTime>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/repositories/RecordWrites.h"
#include "core/settings/CloudScope.h"
#include "core/settings/CurrentCompany.h"
#include "model/RecordId.h"
#include "model/TimeText.h"

namespace {

const QString kPoleTemplates = QStringLiteral("pole_templates");
const QString kFixtureTemplates = QStringLiteral("fixture_templates");

// The answer of uploads and deletes when there is no client. Reads give an empty list in that case
// instead.
CloudReply notInitialized()
{
    return Error::usage(QStringLiteral("Supabase not initialized. Call init() first."));
}

// Built outside the coroutines: GCC 12 can end the life of a braced list's array too early there.
QJsonObject templateRow(const QString& dataKey, const std::optional<QString>& createdById,
    const QString& createdByName, const QString& createdByDevice, const QString& id, const QString& name,
    const QString& data)
{
    QJsonObject row{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {dataKey, data}};
    // Without an uploader the key is left out of the row, not sent as null.
    if (createdById)
        row.insert(QStringLiteral("created_by_id"), *createdById);
    row.insert(QStringLiteral("created_by_device"), createdByDevice);
    row.insert(QStringLiteral("created_by_name"), createdByName);
    // The time of this upload, not of the template's first save: uploading an id again sends a new
    // created_at, the column readCloudTemplates sorts by.
    row.insert(QStringLiteral("created_at"), formatTime(QDateTime::currentDateTimeUtc()));
    row.insert(QStringLiteral("synced_at"), formatTime(QDateTime::currentDateTimeUtc()));
    return row;
}

QList<CloudFilter> idIs(const QString& id)
{
    return {{QStringLiteral("id"), id}};
}

} // namespace

TemplateRepository::TemplateRepository(DatabaseService& service, AuditCloudClient* cloud,
    const CurrentCompany& company, std::shared_ptr<LastRead> lastRead)
    : m_service(service)
    , m_cloud(cloud)
    , m_company(company)
    , m_lastRead(std::move(lastRead))
{ }

// The two template tables differ here only in dataColumn. The id is made on each call and not
// returned, so a caller that needs it has to read the row back.
void TemplateRepository::insertLocal(const QString& table, const QString& dataColumn,
    const QString& projectId, const QString& name, const QString& data)
{
    DatabaseService::insertRow(m_service.database(), table,
        {{QStringLiteral("id"), newRecordId()}, {QStringLiteral("projectId"), projectId},
            {QStringLiteral("name"), name}, {dataColumn, data},
            {QStringLiteral("createdAt"), RecordWrites::timeText(QDateTime::currentDateTime())}});
}

void TemplateRepository::insertLocalPoleTemplate(
    const QString& projectId, const QString& name, const QString& poleData)
{
    insertLocal(kPoleTemplates, QStringLiteral("poleData"), projectId, name, poleData);
}

void TemplateRepository::insertLocalFixtureTemplate(
    const QString& projectId, const QString& name, const QString& fixtureData)
{
    insertLocal(kFixtureTemplates, QStringLiteral("fixtureData"), projectId, name, fixtureData);
}

void TemplateRepository::deleteLocalPoleTemplate(const QString& id)
{
    DatabaseService::deleteRowById(m_service.database(), kPoleTemplates, id);
}

void TemplateRepository::deleteLocalFixtureTemplate(const QString& id)
{
    DatabaseService::deleteRowById(m_service.database(), kFixtureTemplates, id);
}

QCoro::Task<QList<QJsonObject>> TemplateRepository::fetchCloud(QString table)
{
    const std::optional<QString> schema = m_company.schema();
    // No company and a company with an empty schema are treated alike: no request is made.
    if (!schema || schema->isEmpty())
        co_return QList<QJsonObject>();
    CloudScope scope;
    scope.schema = *schema;
    QCoro::Task<QList<QJsonObject>> task = fetchCloudTemplates(std::move(scope), std::move(table));
    co_return co_await task;
}

QCoro::Task<std::optional<QList<QJsonObject>>> TemplateRepository::readCompanyTemplates(QString table)
{
    const std::optional<QString> schema = m_company.schema();
    // Nothing to ask is an empty list, not nullopt. A caller that falls back to the last read rows
    // on nullopt therefore does not do so without a client or a company.
    if (!m_cloud || !schema || schema->isEmpty())
        co_return QList<QJsonObject>();
    QCoro::Task<std::optional<QList<QJsonObject>>> task
        = readCloudTemplates(CloudScope{{}, *schema}, std::move(table));
    co_return co_await task;
}

QCoro::Task<std::optional<QList<QJsonObject>>> TemplateRepository::readCloudTemplates(
    CloudScope scope, QString table)
{
    // Checked here as well because callers may come with a scope of their own, without passing
    // through the company check.
    if (!m_cloud || scope.schema.isEmpty())
        co_return QList<QJsonObject>();
    CloudQuery query;
    query.table = scope.tableName(table);
    query.orderBy = QStringLiteral("created_at");
    query.ascending = false;
    // PostgreSQL puts nulls first in a descending sort unless told otherwise, which would list
    // rows without a created_at above the newest ones.
    query.nullsLast = true;
    QCoro::Task<CloudReply> task = m_cloud->select(query);
    const CloudReply reply = co_await task;
    if (!reply.ok())
        co_return std::nullopt;
    // Reached only after a successful reply, so a failed read leaves the earlier rows in place. A
    // success replaces them whole: if the table had three templates and now has none, the entry
    // becomes an empty list.
    m_lastRead->insert(query.table, *reply);
    co_return *reply;
}

QList<QJsonObject> TemplateRepository::lastCompanyTemplates(const QString& table) const
{
    // The schema is taken at the time of the call, so after a change of company the lookup uses
    // the new company's key and does not show the former one's rows.
    const std::optional<QString> schema = m_company.schema();
    if (!schema || schema->isEmpty())
        return {};
    return lastCloudTemplates(CloudScope{{}, *schema}, table);
}

QList<QJsonObject> TemplateRepository::lastCloudTemplates(const CloudScope& scope, const QString& table) const
{
    // The key must be built with tableName just as in readCloudTemplates; a table not read yet
    // gives an empty list.
    return m_lastRead->value(scope.tableName(table));
}

QCoro::Task<QList<QJsonObject>> TemplateRepository::fetchCloudTemplates(CloudScope scope, QString table)
{
    QCoro::Task<std::optional<QList<QJsonObject>>> task
        = readCloudTemplates(std::move(scope), std::move(table));
    // A failed read and an empty table look the same from here on; callers that must tell them
    // apart use readCloudTemplates.
    co_return (co_await task).value_or(QList<QJsonObject>());
}

QCoro::Task<QList<QJsonObject>> TemplateRepository::fetchCloudPoleTemplates()
{
    return fetchCloud(kPoleTemplates);
}

QCoro::Task<QList<QJsonObject>> TemplateRepository::fetchCloudFixtureTemplates()
{
    return fetchCloud(kFixtureTemplates);
}

QCoro::Task<CloudReply> TemplateRepository::upload(CloudScope scope, QString table, QString dataKey,
    std::optional<QString> createdById, QString createdByName, QString createdByDevice, QString id,
    QString name, QString data)
{
    if (!m_cloud)
        co_return notInitialized();
    QJsonObject row = templateRow(dataKey, createdById, createdByName, createdByDevice, id, name, data);

    AuditCloudClient* cloud = m_cloud;
    const QString fullName = scope.tableName(table);
    // The request may be run twice, the second time after a suspension, so it holds its own copies
    // of the name and the row. Both runs send the same id and times, and the upsert on id keeps
    // the repeat from adding a second row.
    const AuditCloudClient::Request request
        = [cloud, fullName, row]() { return cloud->upsert(fullName, row, QStringLiteral("id")); };
    QCoro::Task<CloudReply> firstTry = cloud->runWithRlsRetry(request);
    CloudReply reply = co_await firstTry;
    // Some company tables lack the uploader column; the template is still worth keeping without it.
    if (!reply.ok() && reply.error().kind == Error::Kind::Rest && createdById
        && reply.error().message.contains(QLatin1String("created_by_id"))) {
        // Changes the local row only; the copy inside request still has the column, hence the new
        // upsert call. This last try is made directly, without runWithRlsRetry, so one upload
        // makes at most three upserts: two within the first try and this one.
        row.remove(QStringLiteral("created_by_id"));
        QCoro::Task<CloudReply> withoutUploader = cloud->upsert(fullName, row, QStringLiteral("id"));
        reply = co_await withoutUploader;
    }
    co_return reply;
}

QCoro::Task<CloudReply> TemplateRepository::uploadPoleTemplate(CloudScope scope,
    std::optional<QString> createdById, QString createdByName, QString createdByDevice, QString id,
    QString name, QString poleData)
{
    return upload(std::move(scope), kPoleTemplates, QStringLiteral("pole_data"), std::move(createdById),
        std::move(createdByName), std::move(createdByDevice), std::move(id), std::move(name),
        std::move(poleData));
}

QCoro::Task<CloudReply> TemplateRepository::uploadFixtureTemplate(CloudScope scope,
    std::optional<QString> createdById, QString createdByName, QString createdByDevice, QString id,
    QString name, QString fixtureData)
{
    return upload(std::move(scope), kFixtureTemplates, QStringLiteral("fixture_data"), std::move(createdById),
        std::move(createdByName), std::move(createdByDevice), std::move(id), std::move(name),
        std::move(fixtureData));
}

// Leaves m_lastRead alone, so the last read rows still list the deleted template until the table
// is next read with success.
QCoro::Task<CloudReply> TemplateRepository::deleteCloud(CloudScope scope, QString table, QString id)
{
    if (!m_cloud)
        co_return notInitialized();
    AuditCloudClient* cloud = m_cloud;
    const QString fullName = scope.tableName(table);
    const AuditCloudClient::Request request
        = [cloud, fullName, id]() { return cloud->remove(fullName, idIs(id)); };
    QCoro::Task<CloudReply> task = cloud->runWithRlsRetry(request);
    co_return co_await task;
}

QCoro::Task<CloudReply> TemplateRepository::deleteCloudPoleTemplate(CloudScope scope, QString id)
{
    return deleteCloud(std::move(scope), kPoleTemplates, std::move(id));
}

QCoro::Task<CloudReply> TemplateRepository::deleteCloudFixtureTemplate(CloudScope scope, QString id)
{
    return deleteCloud(std::move(scope), kFixtureTemplates, std::move(id));
}

void TemplateRepository::saveSmartDefaults(const QString& projectId, const QVariantMap& values)
{
    // The order must match the column list of the statement below, since the values are bound by
    // position.
    static const QStringList kColumns{QStringLiteral("voltage"), QStringLiteral("mountingHeight"),
        QStringLiteral("mountingSurface"), QStringLiteral("controlType"), QStringLiteral("colorTemperature")};
    // Nothing references this row, so replacing it on the audit's UNIQUE projectId is safe.
    Statement stmt = m_service.database().prepare(
        QStringLiteral("INSERT OR REPLACE INTO smart_defaults (id, projectId, voltage, mountingHeight, "
                       "mountingSurface, controlType, colorTemperature) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // The replaced row is deleted, not updated, so the defaults get a new id on each save and a
    // key missing from values does not keep its earlier value.
    stmt.bind(1, newRecordId()).bind(2, projectId);
    // Parameters count from 1 and the first two are taken: voltage, at index 0, goes to 3 and
    // colorTemperature, at index 4, to 7.
    for (int i = 0; i < kColumns.size(); ++i)
        stmt.bindValue(i + 3, values.value(kColumns[i]));
    stmt.run();
}
