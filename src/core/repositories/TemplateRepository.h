#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "core/services/AuditCloudClient.h"

class CurrentCompany;
class DatabaseService;
struct CloudScope;

// Pole and fixture templates: local ones belong to one audit and never leave the device, global ones
// live in the company's cloud tables. Also keeps each audit's smart defaults. Makes no sync entries.
class TemplateRepository
{
public:
    // The company's template rows as last read, by full table name. Shared by every repository of the
    // application, since each screen may hold its own: what the library read, a picker still has.
    using LastRead = QHash<QString, QList<QJsonObject>>;

    // The signed-in company's schema names the tables of the global reads. Keeps a reference to company.
    TemplateRepository(DatabaseService& service, AuditCloudClient* cloud, const CurrentCompany& company,
        std::shared_ptr<LastRead> lastRead = std::make_shared<LastRead>());

    void insertLocalPoleTemplate(const QString& projectId, const QString& name, const QString& poleData);
    void insertLocalFixtureTemplate(
        const QString& projectId, const QString& name, const QString& fixtureData);
    void deleteLocalPoleTemplate(const QString& id);
    void deleteLocalFixtureTemplate(const QString& id);

    // The global rows, newest first; empty on any failure.
    QCoro::Task<QList<QJsonObject>> fetchCloudPoleTemplates();
    QCoro::Task<QList<QJsonObject>> fetchCloudFixtureTemplates();
    // The same read of one company's table ("pole_templates" or "fixture_templates"); empty on any failure.
    QCoro::Task<QList<QJsonObject>> fetchCloudTemplates(CloudScope scope, QString table);
    // The current company's global rows of one table, newest first; none when the cloud failed or did
    // not answer, so that a failure is not taken for a company without templates. Empty without a company.
    QCoro::Task<std::optional<QList<QJsonObject>>> readCompanyTemplates(QString table);
    // The same read of one company's table, none on any failure.
    QCoro::Task<std::optional<QList<QJsonObject>>> readCloudTemplates(CloudScope scope, QString table);
    // What the last read of the current company's table that succeeded gave (empty before any), so that
    // a read that fails does not take the company's templates off the screen.
    QList<QJsonObject> lastCompanyTemplates(const QString& table) const;
    QList<QJsonObject> lastCloudTemplates(const CloudScope& scope, const QString& table) const;

    // A refusal naming created_by_id is retried once without it; any other failure is the answer.
    QCoro::Task<CloudReply> uploadPoleTemplate(CloudScope scope, std::optional<QString> createdById,
        QString createdByName, QString createdByDevice, QString id, QString name, QString poleData);
    QCoro::Task<CloudReply> uploadFixtureTemplate(CloudScope scope, std::optional<QString> createdById,
        QString createdByName, QString createdByDevice, QString id, QString name, QString fixtureData);
    QCoro::Task<CloudReply> deleteCloudPoleTemplate(CloudScope scope, QString id);
    QCoro::Task<CloudReply> deleteCloudFixtureTemplate(CloudScope scope, QString id);

    // Replaces the audit's smart defaults. Only voltage, mountingHeight, mountingSurface, controlType
    // and colorTemperature are taken from values; other keys are ignored.
    void saveSmartDefaults(const QString& projectId, const QVariantMap& values);

private:
    void insertLocal(const QString& table, const QString& dataColumn, const QString& projectId,
        const QString& name, const QString& data);
    QCoro::Task<QList<QJsonObject>> fetchCloud(QString table);
    QCoro::Task<CloudReply> upload(CloudScope scope, QString table, QString dataKey,
        std::optional<QString> createdById, QString createdByName, QString createdByDevice, QString id,
        QString name, QString data);
    QCoro::Task<CloudReply> deleteCloud(CloudScope scope, QString table, QString id);

    DatabaseService& m_service;
    AuditCloudClient* m_cloud;
    const CurrentCompany& m_company;
    std::shared_ptr<LastRead> m_lastRead;
};
