#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "model/SessionEnums.h"

// One online user of the company as presence reports it.
struct Collaborator
{
    QString userName; // "Unknown" when presence gave none
    std::optional<QString> deviceId; // the reporting device's own id
    std::optional<QString> projectId; // the audit being viewed

    bool operator==(const Collaborator&) const = default;
};

// One live event: its type, the audit and the changed row.
struct CollaborationEvent
{
    CollaborationEventType type = CollaborationEventType::userJoined;
    QString projectId;
    QJsonObject data;

    bool operator==(const CollaborationEvent&) const = default;
};

// What presence publishes with each change (collaborationStream).
struct CollaborationState
{
    QList<Collaborator> onlineUsers;
    QList<CollaborationEvent> recentEvents;
    std::optional<CollaborationEvent> lastEvent;
    std::optional<QString> currentProjectId; // the audit this device reports viewing
    bool isConnected = false;

    bool operator==(const CollaborationState&) const = default;
};
