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

    bool operator==(const TeamAuditsState&) const = default;
};
