#pragma once

#include <QString>
#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/state/LiveDetailController.h"
#include "core/state/ProjectDetailState.h"
#include "core/state/services/LivePause.h"
#include "core/providers/ProviderFamily.h"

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
// and says `changed` whenever that is replaced (a load, a refresh, a live update). The audit of this
// device comes from the local database; an audit from the team list or under a live session comes
// through live sync. Writes go local first with their queue entries; a shared audit is then pushed at
// once, and the state is read again. Failures of writes, the push and the reload reach the caller.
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
    };

    ProjectDetailController(QString projectId, bool isCloud, Dependencies dependencies);
    ~ProjectDetailController() override;

    // Reads the audit again: from the database, or through live sync for a shared audit.
    QCoro::Task<> refresh() override;

    // The area with its queue entries, then its panel photos queued for upload.
    QCoro::Task<> addArea(Area area);
    // addArea without the push and the reload; throws, having written nothing, when the database
    // refuses it.
    void writeNewArea(const Area& area);
    QCoro::Task<> deleteArea(QString areaId);
    QCoro::Task<> complete();
    QCoro::Task<> saveProject(Project edited);
    // The edited audit with its queue entry, nothing more; throws when the database refuses it.
    void writeProject(const Project& edited);
    // True when the cloud opened a session and the audit now holds it; false without a company or
    // when the cloud refused.
    QCoro::Task<bool> startLiveSession();
    // Takes over the cloud row, closes the session and stores the audit without it; the notice to show
    // when the team's rows could not be taken over and the session stays open.
    QCoro::Task<std::optional<QString>> endLiveSession();

    // Held while a sheet or dialog is open: live sync publishes nothing to the screens meanwhile.
    LivePause pauseLive() const { return LivePause(m_deps.liveSync); }

private:
    QCoro::Task<ProjectDetailState> build() override;
    void listenLiveSync(QObject* context) override;
    void leaveLiveSync() override;
    ProjectDetailState loadFromDatabase(ProjectDetailState state) const;
    ProjectDetailState withLiveValues(ProjectDetailState state) const;
    // What live sync fetched, with this device's unsent changes in place of the cloud's rows.
    Project shownProject(const Project& fetched) const;
    QList<Area> shownAreas(QList<Area> fetched) const;
    QCoro::Task<> startLiveSync();
    void setViewedProject(std::optional<QString> projectId);

    Dependencies m_deps;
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
