#pragma once

#include <QCoroTask>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

#include "core/controllers/LiveDetailController.h"
#include "core/models/KeyedListModel.h"
#include "core/providers/ProviderFamily.h"
#include "core/records/ProjectDetailState.h"
#include "core/services/LivePause.h"

class AreaRepository;
class DatabaseService;
class LiveSessionService;
class LiveSyncService;
class PhotoUploadQueue;
class PresenceService;
class ProjectRepository;
class SettingsStore;
class SyncEngine;

// One audit for the audit screen, and every flow that changes it: adding and deleting areas, completing
// and editing the audit, starting and ending a live session. It holds the current ProjectDetailState
// and says `changed` whenever that is replaced (a load, a refresh, a live update). What the device holds
// is shown at once, for a team audit too; live sync reads the cloud behind it and its values replace the
// stored ones as they come. Only a team audit never stored here waits for the cloud, and not for longer
// than `cloudWait`. Writes go local first with their queue entries and are shown at once; a shared
// audit's push is started behind them. Failures of the writes reach the caller; a cloud read that fails
// or does not answer is told in the state (`cloudRead`).
class ProjectDetailController : public LiveDetailControllerOf<ProjectDetailState>
{
    Q_OBJECT

public:
    struct Dependencies
    {
        DatabaseService* database = nullptr;
        std::shared_ptr<AreaRepository> areas;
        std::shared_ptr<ProjectRepository> projects;
        SettingsStore* settings = nullptr;
        std::shared_ptr<LiveSyncService> liveSync; // required
        std::shared_ptr<PresenceService> presence;
        std::shared_ptr<SyncEngine> syncEngine;
        std::shared_ptr<PhotoUploadQueue> photos;
        std::shared_ptr<LiveSessionService> sessions;
        // How long a cloud read may go unanswered before the screen says so.
        std::chrono::milliseconds cloudWait{10000};
    };

    ProjectDetailController(QString projectId, bool isCloud, Dependencies dependencies);
    ~ProjectDetailController() override;

    // Shows the audit as the device holds it, then, for a shared audit, reads the cloud again; a failed
    // read is told in the state, never thrown.
    QCoro::Task<> refresh() override;

    // The area with its queue entries, then its panel photos queued for upload.
    QCoro::Task<Result<std::monostate>> addArea(Area area);
    // addArea without the push and the reload; fails (code "write"), having written nothing, when the
    // database refuses it.
    Result<std::monostate> writeNewArea(const Area& area);
    QCoro::Task<> deleteArea(QString areaId);
    QCoro::Task<> complete();
    QCoro::Task<Result<std::monostate>> saveProject(Project edited);
    // The edited audit with its queue entry, nothing more; fails (code "write") when the database
    // refuses it.
    Result<std::monostate> writeProject(const Project& edited);
    // True when the cloud opened a session and the audit now holds it; false without a company or
    // when the cloud refused.
    QCoro::Task<bool> startLiveSession();
    // Takes over the cloud row, closes the session and stores the audit without it; the notice to show
    // when the team's rows could not be taken over and the session stays open (also kept in the state's
    // `sessionStillOpen` until the session ends).
    QCoro::Task<std::optional<QString>> endLiveSession();

    // The audit's areas as the screen lists them, following the state.
    KeyedListModel<AreaRow>* areaRows() { return &m_areaRows; }
    const AreaRow* areaRow(const QString& areaId) const { return m_areaRows.find(areaId); }

    // Held while a sheet or dialog is open: live sync publishes nothing to the screens meanwhile.
    LivePause pauseLive() const { return LivePause(m_deps.liveSync); }

private:
    QCoro::Task<ProjectDetailState> build() override;
    void afterFirstShown() override;
    void stateReplaced() override;
    void showStored() override;
    ProjectDetailState storedState(ProjectDetailState state) const;
    bool liveHoldsThisAudit() const;
    // Enters live sync (or pulls again once entered) and tells in the state how the cloud answered.
    QCoro::Task<> readCloud(bool entering);
    void onCloudWaitOver();
    void listenLiveSync(QObject* context) override;
    void leaveLiveSync() override;
    ProjectDetailState loadFromDatabase(ProjectDetailState state) const;
    ProjectDetailState withLiveValues(ProjectDetailState state) const;
    // What live sync fetched, with this device's unsent changes in place of the cloud's rows.
    Project shownProject(const Project& fetched) const;
    QList<Area> shownAreas(QList<Area> fetched) const;
    // The cloud's totals per area, but the device's for an area whose poles or fixtures changed here and
    // were not sent yet: the cloud does not hold those changes.
    QHash<QString, qint64> shownCounts(const QHash<QString, int>& fetched, const QString& table) const;
    void setViewedProject(std::optional<QString> projectId);

    Dependencies m_deps;
    KeyedListModel<AreaRow> m_areaRows{[](const AreaRow& row) { return row.area.id; }};
    QTimer m_cloudWait;
    bool m_cloudReading = false;
    // Live sync took this audit: later reads pull again instead of entering again.
    bool m_enteredLive = false;
    // A newer read replaces the answer of an older one still under way.
    int m_cloudReads = 0;
};

// The family argument: one controller per audit and cloud flag.
struct ProjectDetailArgs
{
    bool isCloud = false;
    QString projectId;

    bool operator==(const ProjectDetailArgs&) const = default;
    QString toString() const;
};

extern const ProviderFamily<std::shared_ptr<ProjectDetailController>, ProjectDetailArgs>
    projectDetailControllerProvider;
