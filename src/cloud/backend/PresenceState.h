#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// The presence list of one channel: per key the metas of its connections, each told apart by phx_ref.
// Diffs that arrive before the first full state are held and applied after it.
class PresenceState
{
public:
    using Metas = QList<QJsonObject>;
    using Callback = std::function<void(const QString& key, const Metas& metas)>;

    const QMap<QString, Metas>& entries() const { return m_entries; }
    bool isSynced() const { return m_synced; }

    // Replaces the state; `onJoin` and `onLeave` get what was added and removed.
    void syncState(const QJsonObject& state, const Callback& onJoin, const Callback& onLeave);
    // Applies a diff, or holds it until the state has arrived. Returns whether it was applied.
    bool syncDiff(const QJsonObject& diff, const Callback& onJoin, const Callback& onLeave);
    // Forgets everything, as after a rejoin that will bring a new state.
    void reset();

private:
    void applyDiff(const QJsonObject& diff, const Callback& onJoin, const Callback& onLeave);

    QMap<QString, Metas> m_entries;
    QList<QJsonObject> m_pendingDiffs;
    bool m_synced = false;
};
