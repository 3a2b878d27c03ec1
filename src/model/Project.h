#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "model/Field.h"
#include "model/ProjectEnums.h"
#include "model/RecordId.h"

class LocalRow;

struct ProjectChanges;

// One audit as this device knows it; the local table `projects`, mirrored to the company's cloud
// `projects` table. A value: build it with designated initializers, change it through copyWith.
// Readers throw RowError (model/RowError.h) for a row they cannot read.
struct Project
{
    QString id = newRecordId();
    QString name{};
    std::optional<QString> address{};
    std::optional<QString> city{};
    std::optional<QString> state{};
    std::optional<QString> postalCode{};
    std::optional<QString> clientName{};
    BuildingType buildingType = BuildingType::retail;
    std::optional<qint64> buildingSqFt{};
    std::optional<QString> utilityCompany{};
    std::optional<QString> summaryNotes{};
    AuditStatus status = AuditStatus::draft;
    std::optional<QDateTime> completedAt{};
    // The device tag of the device that created the audit.
    std::optional<QString> deviceId{};
    std::optional<QString> creatorName{};
    std::optional<QString> creatorUserId{};
    bool allowTeamEditing = false;
    bool isCollaborationActive = false;
    std::optional<QString> activeCollaborationId{};
    QDateTime createdAt = QDateTime::currentDateTime();
    QDateTime updatedAt = QDateTime::currentDateTime();

    // The 21 local columns, in row order.
    static const QStringList& localColumns();

    static Project fromMap(const QVariantMap& row);
    // The same reader over a row read by position (see LocalRow).
    static Project fromRow(const LocalRow& row);
    QVariantMap toMap() const;

    static Project fromJson(const QJsonObject& row);
    // The cloud row; the owner fields are supplied by the caller, and `creator_user_id` is left out
    // when there is none so that a stored value is kept by the upsert.
    QJsonObject toCloudRow(const QString& ownerDeviceId, const QString& ownerCreatorName,
        const std::optional<QString>& ownerCreatorUserId,
        const QDateTime& syncedAt = QDateTime::currentDateTime()) const;

    // Every field but `id` and `createdAt` can be replaced, and every optional one cleared;
    // `updatedAt` becomes now unless given.
    Project copyWith(const ProjectChanges& changes) const;

    bool operator==(const Project& other) const;
};

struct ProjectChanges
{
    std::optional<QString> name{};
    Field<QString> address{};
    Field<QString> city{};
    Field<QString> state{};
    Field<QString> postalCode{};
    Field<QString> clientName{};
    std::optional<BuildingType> buildingType{};
    Field<qint64> buildingSqFt{};
    Field<QString> utilityCompany{};
    Field<QString> summaryNotes{};
    std::optional<AuditStatus> status{};
    Field<QDateTime> completedAt{};
    Field<QString> deviceId{};
    Field<QString> creatorName{};
    Field<QString> creatorUserId{};
    std::optional<bool> allowTeamEditing{};
    std::optional<bool> isCollaborationActive{};
    Field<QString> activeCollaborationId{};
    std::optional<QDateTime> updatedAt{};
};
