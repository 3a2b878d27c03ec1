#include "cloud/live/AreasLiveSyncHandler.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

#include "cloud/live/LiveCloudReads.h"
#include "cloud/live/LiveSyncContext.h"
#include "core/database/DatabaseService.h"
#include "core/records/UnsentChanges.h"

Q_LOGGING_CATEGORY(lcAreasLiveSync, "vorda.live.areas")

namespace {

bool areasChanged(const QList<Area>& stored, const QList<Area>& fetched)
{
    if (stored.size() != fetched.size())
        return true;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const Area& a = stored.at(i);
        const Area& b = fetched.at(i);
        if (a.id != b.id || a.updatedAt != b.updatedAt || a.name != b.name)
            return true;
    }
    return false;
}

bool countsChanged(const QHash<QString, int>& stored, const QHash<QString, int>& fetched)
{
    if (stored.size() != fetched.size())
        return true;
    for (auto it = fetched.cbegin(); it != fetched.cend(); ++it)
        if (!stored.contains(it.key()) || stored.value(it.key()) != it.value())
            return true;
    return false;
}

} // namespace

AreasLiveSyncHandler::AreasLiveSyncHandler(LiveSyncContext& context, QObject* parent)
    : m_context(context)
{
    setParent(parent);
}

void AreasLiveSyncHandler::reset()
{
    m_areas.clear();
    m_fetched.reset();
    m_listUnwritten = false;
    m_keptAreas.clear();
    m_unreadableAreas.clear();
    m_fixtureCounts.clear();
    m_poleCounts.clear();
    m_fixturesSetBy.clear();
    m_polesSetBy.clear();
}

QCoro::Task<BackendStatus> AreasLiveSyncHandler::refresh()
{
    if (m_disposed || !m_context.projectId || !m_context.scope)
        co_return BackendStatus::success();
    const QString projectId = *m_context.projectId;
    const std::shared_ptr<AuditCloudClient> cloud = m_context.cloud;
    QPointer<AreasLiveSyncHandler> self(this);
    const auto failed
        = [](const QString& why) { qCWarning(lcAreasLiveSync).noquote() << "[AreasLiveSync] Error:" << why; };
    try {
        auto fetching = LiveCloudReads::fetchAreasOfProject(*cloud, *m_context.scope, projectId);
        const Result<CloudList<Area>> answer = co_await fetching;
        // The areas shown and stored stay as they are.
        if (!answer) {
            failed(answer.error().message);
            co_return answer.error();
        }
        const CloudList<Area>& read = *answer;
        if (!self || m_disposed || m_context.projectId != projectId)
            co_return BackendStatus::success();
        const QList<Area>& areas = read.records;
        if (newlyUnreadable(m_unreadableAreas, read))
            Q_EMIT rowsUnreadable(read.unreadable);
        if (!m_fetched || areasChanged(*m_fetched, areas)) {
            QSet<QString> ids;
            for (const Area& area : areas)
                ids.insert(area.id);
            // Routed from the moment they are read: a message about the rows of an area whose local write
            // fails below reaches this handler, which writes the list again before it counts them.
            m_context.areaIds = ids | m_keptAreas;
            m_listUnwritten = true;
            // An area the writer keeps (the user's own, or one with changes to send) is still on this
            // device, so it stays in the list shown: it would otherwise be missing until the audit is
            // opened again.
            QList<Area> shown = areas;
            QSet<QString> kept;
            for (const Area& local : m_context.database().areasOfProject(projectId)) {
                if (ids.contains(local.id) || read.unreadableIds.contains(local.id))
                    continue;
                if (m_context.writer.deleteAreaIfNotPending(local.id)) {
                    qCInfo(lcAreasLiveSync) << "[AreasLiveSync] Reconciled deleted area:" << local.id;
                } else {
                    insertInOrder(shown, local, ListOrder::oldestFirst);
                    kept.insert(local.id);
                }
            }
            for (const Area& area : areas)
                m_context.writer.upsertArea(area);
            // The list counts as read only once all of it is stored: after a write that failed, the next
            // read finds it changed and writes it again.
            m_fetched = areas;
            m_areas = shown;
            m_keptAreas = kept;
            m_listUnwritten = false;
            // A kept area is listed, and its rows are this audit's: a teammate's change to them lands on
            // this device as it would with the next read of the open area (the pending-entry rule keeps
            // only what is pending here).
            m_context.areaIds = ids | kept;
            if (m_context.mayPublish())
                Q_EMIT areasStream(shown);
            qCDebug(lcAreasLiveSync) << "[AreasLiveSync] Updated:" << shown.size() << "areas";
        }
        auto counting = refreshCounts();
        co_await counting;
    } catch (const std::exception& error) {
        failed(QString::fromUtf8(error.what()));
        co_return Error::fromException(error);
    }
    co_return BackendStatus::success();
}

QCoro::Task<> AreasLiveSyncHandler::refreshCounts()
{
    auto fixtures = refreshFixtureCounts();
    auto poles = refreshPoleCounts();
    co_await fixtures;
    co_await poles;
}

QCoro::Task<> AreasLiveSyncHandler::refreshFixtureCounts()
{
    auto counting = recount(Kind::fixtures, std::nullopt);
    co_await counting;
}

QCoro::Task<> AreasLiveSyncHandler::refreshPoleCounts()
{
    auto counting = recount(Kind::poles, std::nullopt);
    co_await counting;
}

QCoro::Task<> AreasLiveSyncHandler::refreshCountsOf(Kind kind, QSet<QString> areaIds)
{
    // An area read but not yet written here is not listed, so it has no total to read: the list is
    // written again first, and its pass reads every total.
    if (m_listUnwritten) {
        const bool unlisted = std::any_of(
            areaIds.cbegin(), areaIds.cend(), [this](const QString& id) { return !isListed(id); });
        if (unlisted) {
            auto writing = refresh();
            co_await writing;
            co_return;
        }
    }
    auto counting = recount(kind, std::optional<QSet<QString>>(std::move(areaIds)));
    co_await counting;
}

bool AreasLiveSyncHandler::isListed(const QString& areaId) const
{
    return std::any_of(m_areas.cbegin(), m_areas.cend(), [&](const Area& area) { return area.id == areaId; });
}

int AreasLiveSyncHandler::keptTotal(Kind kind, const QString& areaId)
{
    DatabaseService& database = m_context.database();
    return static_cast<int>(
        kind == Kind::poles ? database.poleQuantityOfArea(areaId) : database.fixtureQuantityOfArea(areaId));
}

void AreasLiveSyncHandler::takeCount(Kind kind, const QString& areaId, int count)
{
    QHash<QString, int>& stored = kind == Kind::poles ? m_poleCounts : m_fixtureCounts;
    if (!isListed(areaId))
        return;
    // The cloud holds no rows of a kept area, whatever its open list says: its total is what this device
    // holds, as a recount finds it.
    if (m_keptAreas.contains(areaId)) {
        try {
            count = keptTotal(kind, areaId);
        } catch (const std::exception& error) {
            qCWarning(lcAreasLiveSync).noquote()
                << "[AreasLiveSync] Error reading a kept area's total:" << error.what();
            return;
        }
    }
    // Even an unchanged total is newer than any read still under way.
    (kind == Kind::poles ? m_polesSetBy : m_fixturesSetBy).insert(areaId, ++m_starts);
    if (stored.contains(areaId) && stored.value(areaId) == count)
        return;
    stored.insert(areaId, count);
    publishCounts(kind);
}

void AreasLiveSyncHandler::publishCounts(Kind kind)
{
    if (!m_context.mayPublish())
        return;
    if (kind == Kind::poles)
        Q_EMIT poleCountsStream(m_poleCounts);
    else
        Q_EMIT fixtureCountsStream(m_fixtureCounts);
}

QCoro::Task<> AreasLiveSyncHandler::recount(Kind kind, std::optional<QSet<QString>> areaIds)
{
    if (m_disposed || m_areas.isEmpty() || !m_context.scope)
        co_return;
    const std::optional<QString> projectId = m_context.projectId;
    const QList<Area> areas = m_areas;
    const QSet<QString> kept = m_keptAreas;
    const CloudScope scope = *m_context.scope;
    const std::shared_ptr<AuditCloudClient> cloud = m_context.cloud;
    const quint64 started = ++m_starts;
    QPointer<AreasLiveSyncHandler> self(this);
    const char* failedText = kind == Kind::poles ? "[AreasLiveSync] Error syncing pole counts:"
                                                 : "[AreasLiveSync] Error syncing fixture counts:";
    try {
        QHash<QString, int> counts;
        // An area whose total could not be read keeps the one it has: a failed read tells nothing of its
        // rows.
        QSet<QString> unread;
        for (const Area& area : areas) {
            if (areaIds && !areaIds->contains(area.id))
                continue;
            // The cloud holds no rows of a kept area: its total is what this device holds.
            if (kept.contains(area.id)) {
                counts.insert(area.id, keptTotal(kind, area.id));
                continue;
            }
            auto summing = kind == Kind::poles ? LiveCloudReads::sumPoleQuantity(*cloud, scope, area.id)
                                               : LiveCloudReads::sumFixtureQuantity(*cloud, scope, area.id);
            const Result<int> count = co_await summing;
            if (!self || m_disposed)
                co_return;
            if (!count) {
                qCWarning(lcAreasLiveSync).noquote() << failedText << count.error().message;
                unread.insert(area.id);
                continue;
            }
            counts.insert(area.id, *count);
        }
        if (m_context.projectId != projectId)
            co_return;
        QHash<QString, int>& stored = kind == Kind::poles ? m_poleCounts : m_fixtureCounts;
        QHash<QString, quint64>& setBy = kind == Kind::poles ? m_polesSetBy : m_fixturesSetBy;
        const auto setSince = [&](const QString& areaId) {
            return setBy.value(areaId, 0) > started && stored.contains(areaId);
        };
        // Areas not read again keep the totals they have now, and so do those a newer read or take set:
        // a read that began before the area was kept sums the cloud's rows, which it no longer has.
        QHash<QString, int> next = areaIds ? stored : QHash<QString, int>();
        if (!areaIds)
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                if (setSince(it.key()))
                    next.insert(it.key(), it.value());
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (setSince(it.key()))
                continue;
            next.insert(it.key(), it.value());
            // Even an unchanged total is newer than the reads that began before this one.
            setBy.insert(it.key(), started);
        }
        for (const QString& areaId : std::as_const(unread))
            if (stored.contains(areaId))
                next.insert(areaId, stored.value(areaId));
        if (!countsChanged(stored, next))
            co_return;
        stored = next;
        publishCounts(kind);
    } catch (const std::exception& error) {
        qCWarning(lcAreasLiveSync).noquote() << failedText << error.what();
    }
}
