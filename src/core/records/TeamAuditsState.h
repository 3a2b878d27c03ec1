#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "model/CloudAudit.h"

// The team audits of the home screen and which creator groups are folded.
struct TeamAuditsState
{
    QList<CloudAudit> audits;
    bool isLoading = false;
    std::optional<QString> error;
    QSet<QString> collapsedCreators;

    // Unlike the other fields, the error is always the one given: a copy made without one clears it.
    TeamAuditsState copyWith(std::optional<QList<CloudAudit>> newAudits = std::nullopt,
        std::optional<bool> loading = std::nullopt, std::optional<QSet<QString>> collapsed = std::nullopt,
        std::optional<QString> newError = std::nullopt) const
    {
        return {newAudits.value_or(audits), loading.value_or(isLoading), std::move(newError),
            collapsed.value_or(collapsedCreators)};
    }

    // Same length and, position by position, the same id, updatedAt instant and session flag.
    static bool sameAudits(const QList<CloudAudit>& current, const QList<CloudAudit>& incoming);

    // After a successful load: every creator group starts collapsed.
    static TeamAuditsState loaded(const QList<CloudAudit>& audits);
    // A newer live list; creators new to the list start collapsed, none is ever expanded here.
    // Returns the state unchanged when the list is the same.
    TeamAuditsState withLiveAudits(const QList<CloudAudit>& incoming) const;
    TeamAuditsState withGroupToggled(const QString& creatorName) const;

    bool operator==(const TeamAuditsState&) const = default;
};
