#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "model/ProjectEnums.h"

// Read-only summary of an audit of the company for the team list, read from a cloud `projects` row
// and never written back. fromJson throws RowError for a row it cannot read.
struct CloudAudit
{
    QString id{};
    QString deviceId{};
    QString creatorName{};
    std::optional<QString> creatorUserId{};
    QString name{};
    std::optional<QString> address{};
    std::optional<QString> city{};
    std::optional<QString> state{};
    std::optional<QString> clientName{};
    BuildingType buildingType = BuildingType::retail;
    AuditStatus status = AuditStatus::draft;
    bool allowTeamEditing = false;
    bool isCollaborationActive = false;
    QDateTime updatedAt{};

    static CloudAudit fromJson(const QJsonObject& row);

    // "City, State" from the non-empty ones of the two; the address when both are missing or empty.
    std::optional<QString> locationText() const;

    bool operator==(const CloudAudit& other) const;
};
