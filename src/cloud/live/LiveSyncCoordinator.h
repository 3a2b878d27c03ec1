#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QSet>

#include <memory>

#include "cloud/live/AreasLiveSyncHandler.h"
#include "cloud/live/LiveSyncContext.h"
#include "core/services/LiveSyncService.h"

class AreaDetailLiveSyncHandler;
class CoalescedRefreshes;
class CurrentCompany;
class LiveChannels;
class ProjectLiveSyncHandler;
class SettingsStore;
class TeamAuditsLiveSync;
struct CollaborationEvent;

// Keeps the open audit, its areas, the open area and the team-audit list current while other devices
// change them: routes each event of the channels to the handler that must read fresh rows, and lets the
// screens pause what is published while a sheet or dialog is open. Initialised by the first enter call
// that finds a signed-in company; a disconnect, a login to another company or as another user resets it,
// so the next enter call starts from the company and user of then.
class LiveSyncCoordinator : public LiveSyncService
{
    Q_OBJECT

public:
    LiveSyncCoordinator(std::shared_ptr<LiveChannels> channels, std::shared_ptr<AuditCloudClient> cloud,
        LiveSyncContext::DatabaseSource database, SettingsStore& settings, const CurrentCompany& company,
        QObject* parent = nullptr);
    ~LiveSyncCoordinator() override;

    void pause() override;
    void resume() override;
    bool isPaused() const override { return m_context.paused; }
    QCoro::Task<Result<std::monostate>> enterProject(QString projectId) override;
    QCoro::Task<Result<std::monostate>> enterArea(QString projectId, QString areaId) override;
    void leaveArea() override;
    void leaveProject() override;
    QCoro::Task<Result<std::monostate>> syncAll() override;
    QCoro::Task<Result<std::monostate>> startTeamAudits() override;
    QList<CloudAudit> teamAudits() const override;

    const ProjectLiveSync& projectSync() const override;
    const AreasLiveSync& areasSync() const override;
    const AreaDetailLiveSync& areaDetailSync() const override;

    void dispose();
    const LiveSyncContext& context() const { return m_context; }

private:
    // Whether a company is signed in to follow; an error when the settings cannot be read.
    Result<bool> initialise();
    void onEvent(const CollaborationEvent& event);
    std::optional<QString> localAreaOf(const CollaborationEvent& event);
    // A flood's change, named by its pole as the other changes of the pole are.
    CollaborationEvent withFloodsPole(const CollaborationEvent& event);
    // The company or the user changed: what was read for the one before goes.
    void followSignedIn();
    void requestReadsOf(
        AreasLiveSyncHandler::Kind kind, const CollaborationEvent& event, const QString& areaId);
    QCoro::Task<BackendStatus> readRowsOfOpenArea(AreasLiveSyncHandler::Kind kind, QSet<QString> ids);
    void resetHandlers();
    // One read of what is open: the status is syncing from the first begun to the last ended.
    class StatusPass;
    // The company's generation of passes the pass belongs to.
    int beginPass();
    void endPass(int generation, bool succeeded);

    std::shared_ptr<LiveChannels> m_channels;
    SettingsStore& m_settings;
    const CurrentCompany& m_company;
    LiveSyncContext m_context;
    // Children of this object, created once in this order.
    ProjectLiveSyncHandler* m_projectSync;
    AreasLiveSyncHandler* m_areasSync;
    AreaDetailLiveSyncHandler* m_areaDetailSync;
    TeamAuditsLiveSync* m_teamAuditsSync;
    // The reads that change messages ask for, coalesced a list at a time.
    std::unique_ptr<CoalescedRefreshes> m_refreshes;
    // The open area's rows that messages named: a read of those rows alone, at once while the lane is idle.
    std::unique_ptr<CoalescedRefreshes> m_rowReads;
    // Per kind, what the next reads take: the open area's named rows (an empty id stands for a message
    // that named none) and the other areas whose totals are read again.
    struct WaitingReads
    {
        QSet<QString> rows;
        QSet<QString> countedAreas;
    };
    WaitingReads m_waitingPoles;
    WaitingReads m_waitingFixtures;
    bool m_initialised = false;
    bool m_disposed = false;
    int m_runningPasses = 0;
    // A company change starts a new generation: passes of the old company say nothing when they end.
    int m_passGeneration = 0;
    bool m_passFailed = false;
    // Records kept since the last notice: the reads of one pass that keep several say so once.
    static constexpr int kKeptNoticeDelayMs = 1000;
    int m_keptSinceNotice = 0;
};
