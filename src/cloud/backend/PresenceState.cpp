/*
 * Keeps a channel's presence entries in step with the server's full states and diffs, and reports
 * the differences through callbacks. A full state is compared with the held entries and then
 * replaces them; diffs held back until then follow in order of arrival. Connections are compared
 * by their ref, not by content.
 */
#include "cloud/backend/PresenceState.h"

#include <QSet>

namespace {

PresenceState::Metas metasOf(const QJsonValue& entry)
{
    PresenceState::Metas metas;
    for (const QJsonValue& meta : entry.toObject().value(QLatin1String("metas")).toArray())
        metas.append(meta.toObject());
    return metas;
}

QString refOf(const QJsonObject& meta)
{
    return meta.value(QLatin1String("phx_ref")).toString();
}

} // namespace

void PresenceState::reset()
{
    m_entries.clear();
    m_pendingDiffs.clear();
    m_synced = false;
}

void PresenceState::syncState(const QJsonObject& state, const Callback& onJoin, const Callback& onLeave)
{
    QMap<QString, Metas> next;
    for (auto it = state.begin(); it != state.end(); ++it)
        next.insert(it.key(), metasOf(it.value()));

    // Leaves are worked out first, against the old entries: a key with refs 1 and 2 whose new
    // state has 2 and 3 reports 1 as left and, in the next loop, 3 as joined.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        QSet<QString> kept;
        for (const QJsonObject& meta : next.value(it.key()))
            kept.insert(refOf(meta));
        Metas left;
        for (const QJsonObject& meta : it.value())
            if (!kept.contains(refOf(meta)))
                left.append(meta);
        if (!left.isEmpty() && onLeave)
            onLeave(it.key(), left);
    }
    for (auto it = next.cbegin(); it != next.cend(); ++it) {
        QSet<QString> known;
        for (const QJsonObject& meta : m_entries.value(it.key()))
            known.insert(refOf(meta));
        Metas joined;
        for (const QJsonObject& meta : it.value())
            if (!known.contains(refOf(meta)))
                joined.append(meta);
        if (!joined.isEmpty() && onJoin)
            onJoin(it.key(), joined);
    }
    // Replaced after both loops, which need the old entries; a callback run from them still sees
    // the old state through entries().
    m_entries = next;
    m_synced = true;
    // Emptied while being taken, so that the next full state does not apply the same diffs again.
    const QList<QJsonObject> pending = std::exchange(m_pendingDiffs, {});
    for (const QJsonObject& diff : pending)
        applyDiff(diff, onJoin, onLeave);
}

bool PresenceState::syncDiff(const QJsonObject& diff, const Callback& onJoin, const Callback& onLeave)
{
    if (!m_synced) {
        m_pendingDiffs.append(diff);
        return false;
    }
    applyDiff(diff, onJoin, onLeave);
    return true;
}

void PresenceState::applyDiff(const QJsonObject& diff, const Callback& onJoin, const Callback& onLeave)
{
    const QJsonObject joins = diff.value(QLatin1String("joins")).toObject();
    const QJsonObject leaves = diff.value(QLatin1String("leaves")).toObject();
    // Joins go before leaves: when ref 1 is exchanged for ref 2 under one key, the entry passes
    // through both and keeps 2, instead of being erased in between.
    for (auto it = joins.begin(); it != joins.end(); ++it) {
        const Metas added = metasOf(it.value());
        QSet<QString> addedRefs;
        for (const QJsonObject& meta : added)
            addedRefs.insert(refOf(meta));
        Metas& current = m_entries[it.key()];
        // A ref already held is replaced, not doubled, as when the full state already contained a
        // held diff's join.
        current.removeIf([&](const QJsonObject& meta) { return addedRefs.contains(refOf(meta)); });
        current.append(added);
        if (onJoin)
            onJoin(it.key(), added);
    }
    for (auto it = leaves.begin(); it != leaves.end(); ++it) {
        const Metas removed = metasOf(it.value());
        QSet<QString> removedRefs;
        for (const QJsonObject& meta : removed)
            removedRefs.insert(refOf(meta));
        auto found = m_entries.find(it.key());
        // A leave for an unknown key is dropped without a callback.
        if (found == m_entries.end())
            continue;
        found->removeIf([&](const QJsonObject& meta) { return removedRefs.contains(refOf(meta)); });
        if (found->isEmpty())
            m_entries.erase(found);
        // Gets the metas the diff names, whether or not each was still held.
        if (onLeave)
            onLeave(it.key(), removed);
    }
}
