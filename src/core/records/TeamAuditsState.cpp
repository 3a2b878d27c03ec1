/*
 * Builds each new home-screen state from an old one and leaves the old one untouched. A full load
 * starts afresh with all groups folded, a live update keeps the user's folding and folds only
 * creators it has not seen, and a toggle flips one group.
 */
#include "core/records/TeamAuditsState.h"

namespace {
QSet<QString> creatorNames(const QList<CloudAudit>& audits)
{
    QSet<QString> names;
    for (const CloudAudit& audit : audits) {
        names.insert(audit.creatorName);
    }
    return names;
}
} // namespace

bool TeamAuditsState::sameAudits(const QList<CloudAudit>& current, const QList<CloudAudit>& incoming)
{
    // Compared first so that at(i) below stays inside both lists.
    if (current.size() != incoming.size()) {
        return false;
    }
    for (qsizetype i = 0; i < current.size(); ++i) {
        const CloudAudit& a = current.at(i);
        const CloudAudit& b = incoming.at(i);
        if (a.id != b.id || a.updatedAt != b.updatedAt
            || a.isCollaborationActive != b.isCollaborationActive) {
            return false;
        }
    }
    return true;
}

TeamAuditsState TeamAuditsState::loaded(const QList<CloudAudit>& audits)
{
    return {audits, false, std::nullopt, creatorNames(audits)};
}

TeamAuditsState TeamAuditsState::withLiveAudits(const QList<CloudAudit>& incoming) const
{
    // Returning early also keeps a stored error, which copyWith would clear.
    if (sameAudits(audits, incoming)) {
        return *this;
    }
    const QSet<QString> known = creatorNames(audits);
    QSet<QString> collapsed = collapsedCreators;
    // With A known and A and B incoming, only B is added, so A stays open if the user opened it.
    for (const QString& name : creatorNames(incoming)) {
        if (!known.contains(name)) {
            collapsed.insert(name);
        }
    }
    return copyWith(incoming, std::nullopt, collapsed);
}

TeamAuditsState TeamAuditsState::withGroupToggled(const QString& creatorName) const
{
    QSet<QString> collapsed = collapsedCreators;
    // remove() tells whether the name was there, so one call both tests and unfolds.
    if (!collapsed.remove(creatorName)) {
        collapsed.insert(creatorName);
    }
    return copyWith(std::nullopt, std::nullopt, collapsed);
}
