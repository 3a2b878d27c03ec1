#pragma once

#include <QObject>
#include <QString>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/state/ProjectDetailState.h"
#include "core/providers/ProviderFamily.h"

class AreaRepository;
class DatabaseService;
class LiveSyncService;
class PresenceService;
class SettingsStore;

// Loads one audit for the audit screen: from the local database for an audit of this device, through
// live sync for an audit opened from the team list or under a live session. It keeps no state of its
// own; the screen holds the current ProjectDetailState and applies the updates handed to it.
class ProjectDetailController
{
public:
    struct Dependencies
    {
        DatabaseService* database = nullptr;
        std::shared_ptr<AreaRepository> areas;
        SettingsStore* settings = nullptr;
        std::shared_ptr<LiveSyncService> liveSync;
        std::shared_ptr<PresenceService> presence;
    };

    using Update = std::function<ProjectDetailState(const ProjectDetailState&)>;

    ProjectDetailController(QString projectId, bool isCloud, Dependencies dependencies);
    ~ProjectDetailController();
    ProjectDetailController(const ProjectDetailController&) = delete;
    ProjectDetailController& operator=(const ProjectDetailController&) = delete;

    const QString& projectId() const { return m_projectId; }
    bool isCloud() const { return m_isCloud; }
    bool isDisposed() const { return m_disposed; }

    QCoro::Task<ProjectDetailState> build();
    QCoro::Task<ProjectDetailState> refresh(ProjectDetailState state);
    ProjectDetailState loadFromDatabase(ProjectDetailState state);
    QCoro::Task<> startLiveSync();

    void addArea(const Area& area);
    void deleteArea(const QString& areaId);

    void listenLiveSync(std::function<void(Update)> onChange);
    void pauseLiveSync();
    void resumeLiveSync();
    void dispose();

private:
    ProjectDetailState withLiveValues(ProjectDetailState state) const;
    void setViewedProject(std::optional<QString> projectId);

    QString m_projectId;
    bool m_isCloud;
    Dependencies m_deps;
    // The context of the live-sync connections: resetting it ends them all.
    std::unique_ptr<QObject> m_liveContext;
    bool m_disposed = false;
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
