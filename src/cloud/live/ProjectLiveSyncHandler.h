#pragma once

#include <QCoroTask>

#include "cloud/backend/BackendResult.h"
#include "core/services/LiveSyncService.h"

struct LiveSyncContext;

// Keeps the open audit's record in step with the cloud and notices its deletion there. A refresh answers
// how its read went, or the failure of the local write that followed it (logged either way).
class ProjectLiveSyncHandler : public ProjectLiveSync
{
    Q_OBJECT

public:
    explicit ProjectLiveSyncHandler(LiveSyncContext& context, QObject* parent = nullptr);

    std::optional<Project> project() const override { return m_project; }

    QCoro::Task<BackendStatus> refresh();
    void reset() { m_project.reset(); }
    void dispose() { m_disposed = true; }

private:
    LiveSyncContext& m_context;
    bool m_disposed = false;
    std::optional<Project> m_project;
};
