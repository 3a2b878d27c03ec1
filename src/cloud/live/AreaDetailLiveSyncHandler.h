#pragma once

#include <QCoroTask>

#include "cloud/backend/BackendResult.h"
#include "cloud/live/LiveCloudReads.h"
#include "core/services/LiveSyncService.h"

struct LiveSyncContext;

// Keeps the open area in step with the cloud: fetches it with its fixtures and poles, writes them into
// the local database (never over a row with a pending sync entry), removes local rows the cloud no
// longer has, and publishes what changed unless the screens are paused. Each refresh logs its failure
// and answers it: the first cloud read that failed, or the local write that did.
class AreaDetailLiveSyncHandler : public AreaDetailLiveSync
{
    Q_OBJECT

public:
    explicit AreaDetailLiveSyncHandler(LiveSyncContext& context, QObject* parent = nullptr);

    std::optional<Area> area() const override { return m_area; }
    QList<Fixture> fixtures() const override { return m_fixtures; }
    QList<Pole> poles() const override { return m_poles; }

    QCoro::Task<BackendStatus> refresh();
    QCoro::Task<BackendStatus> refreshPoles();
    QCoro::Task<BackendStatus> refreshFixtures();
    // Only the named rows, read one by one and applied in their places; the rest of the list stays.
    QCoro::Task<BackendStatus> refreshPoleRows(QSet<QString> ids);
    QCoro::Task<BackendStatus> refreshFixtureRows(QSet<QString> ids);
    void reset();
    void dispose() { m_disposed = true; }

Q_SIGNALS:
    // A read left out rows it could not read (`count` of them), and not the same ones as before.
    void rowsUnreadable(int count);

private:
    template <class Record> struct ListOps;
    static const ListOps<Pole> poleOps;
    static const ListOps<Fixture> fixtureOps;

    void applyArea(const std::optional<Area>& area);
    QCoro::Task<BackendStatus> refreshFloodsOf(QList<Pole> poles);
    // The whole list, or only the named rows of it.
    template <class Record>
    QCoro::Task<BackendStatus> refreshList(const ListOps<Record>& ops, std::optional<QSet<QString>> rows);
    template <class Record> void applyList(const ListOps<Record>& ops, const CloudList<Record>& read);
    template <class Record>
    void applyRows(const ListOps<Record>& ops, const QList<Record>& fetched, const QStringList& gone);

    // Refreshes overlap: an answer older than one already applied is dropped, not laid over it.
    struct Answers
    {
        quint64 asked = 0;
        quint64 applied = 0;
        quint64 ask() { return ++asked; }
        bool isNewest(quint64 ticket)
        {
            if (ticket < applied)
                return false;
            applied = ticket;
            return true;
        }
    };

    LiveSyncContext& m_context;
    Answers m_areaAnswers;
    Answers m_fixtureAnswers;
    Answers m_poleAnswers;
    bool m_disposed = false;
    std::optional<Area> m_area;
    QList<Fixture> m_fixtures;
    QList<Pole> m_poles;
    QSet<QString> m_unreadableFixtures;
    QSet<QString> m_unreadablePoles;
};
