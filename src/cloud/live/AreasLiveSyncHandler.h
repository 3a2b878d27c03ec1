#pragma once

#include <QCoroTask>
#include <QSet>

#include <optional>

#include "cloud/backend/BackendResult.h"
#include "core/services/LiveSyncService.h"

struct LiveSyncContext;

// Keeps the open audit's area list and the pole and fixture totals per area in step with the cloud;
// writes the areas locally (never over a pending change) and tells the context which areas belong to
// the audit (the cloud's and those kept here), even while paused, so that pole and fixture events of new
// areas are routed.
class AreasLiveSyncHandler : public AreasLiveSync
{
    Q_OBJECT

public:
    explicit AreasLiveSyncHandler(LiveSyncContext& context, QObject* parent = nullptr);

    QList<Area> areas() const override { return m_areas; }
    QHash<QString, int> fixtureCounts() const override { return m_fixtureCounts; }
    QHash<QString, int> poleCounts() const override { return m_poleCounts; }

    // Answers how the read of the areas went, or the failure of the local writes that followed it; the
    // totals' reads log their own failures.
    QCoro::Task<BackendStatus> refresh();
    QCoro::Task<> refreshCounts();
    QCoro::Task<> refreshFixtureCounts();
    QCoro::Task<> refreshPoleCounts();
    enum class Kind { poles, fixtures };
    // The totals of these areas alone read again; the others stay. An area of the last list read that
    // could not be stored here has the whole list read and written again instead.
    QCoro::Task<> refreshCountsOf(Kind kind, QSet<QString> areaIds);
    // A total known without a read (the open area's list is the cloud's), published when it differs; a
    // kept area takes the device's instead.
    void takeCount(Kind kind, const QString& areaId, int count);
    void reset();
    void dispose() { m_disposed = true; }

Q_SIGNALS:
    // A read left out rows it could not read (`count` of them), and not the same ones as before.
    void rowsUnreadable(int count);

private:
    QCoro::Task<> recount(Kind kind, std::optional<QSet<QString>> areaIds);
    // Whether the area is in the list shown, the one whose totals are kept.
    bool isListed(const QString& areaId) const;
    // The total of an area the cloud no longer holds, from this device's rows; throws as the database does.
    int keptTotal(Kind kind, const QString& areaId);
    void publishCounts(Kind kind);

    LiveSyncContext& m_context;
    bool m_disposed = false;
    // The areas shown: the cloud's list and the areas this device keeps that it lacks.
    QList<Area> m_areas;
    // The cloud's list as last read; none before the first read, which always compares with the device.
    std::optional<QList<Area>> m_fetched;
    QSet<QString> m_keptAreas;
    // The last list read failed to be stored here: its new areas are routed but not yet listed.
    bool m_listUnwritten = false;
    QSet<QString> m_unreadableAreas;
    QHash<QString, int> m_fixtureCounts;
    QHash<QString, int> m_poleCounts;
    // Which read or take set each area's total, by when it began (one count for both): a read that began
    // before it answers with older rows, and the newer total stays. Reads answer in any order.
    quint64 m_starts = 0;
    QHash<QString, quint64> m_fixturesSetBy;
    QHash<QString, quint64> m_polesSetBy;
};
