/*
 * Brings the local database and the screens in step with the cloud's record of the open project.
 * Each refresh reads that one project and compares the answer with the copy kept from the last
 * read: an unchanged record ends there, a changed one is stored through the context's writer, kept
 * and then published. A project the cloud no longer has is handed to the writer for deletion and
 * published as an empty optional.
 */
#include "cloud/live/ProjectLiveSyncHandler.h"

#include <QLoggingCategory>
#include <QPointer>

#include "cloud/live/LiveCloudReads.h"
#include "cloud/live/LiveSyncContext.h"

Q_LOGGING_CATEGORY(lcProjectLiveSync, "vorda.live.project")

ProjectLiveSyncHandler::ProjectLiveSyncHandler(LiveSyncContext& context, QObject* parent)
    : m_context(context)
{
    setParent(parent);
}

QCoro::Task<BackendStatus> ProjectLiveSyncHandler::refresh()
{
    if (m_disposed || !m_context.projectId || !m_context.scope)
        co_return BackendStatus::success();
    const QString projectId = *m_context.projectId;
    const std::shared_ptr<AuditCloudClient> cloud = m_context.cloud;
    // This object can be destroyed, or another project opened, while the read is awaited; the
    // copied id and this pointer let the code after it notice either.
    QPointer<ProjectLiveSyncHandler> self(this);
    const auto failed = [](const QString& why) {
        qCWarning(lcProjectLiveSync).noquote() << "[ProjectLiveSync] Error:" << why;
    };
    try {
        auto fetching = LiveCloudReads::fetchProject(*cloud, *m_context.scope, projectId);
        const Result<std::optional<Project>> read = co_await fetching;
        if (!read) {
            failed(read.error().message);
            co_return read.error();
        }
        const std::optional<Project>& project = *read;
        // self is tested first because the other two conditions read members. An answer for a
        // project no longer open is dropped as a success, since no read failed.
        if (!self || m_disposed || m_context.projectId != projectId)
            co_return BackendStatus::success();
        if (!project) {
            // The writer's answer decides only whether the deletion is logged; the kept record is
            // dropped and the absence published either way.
            if (m_context.writer.deleteProjectIfNotPending(projectId))
                qCInfo(lcProjectLiveSync) << "[ProjectLiveSync] Project deleted from cloud:" << projectId;
            m_project.reset();
            if (m_context.mayPublish())
                Q_EMIT projectStream(std::nullopt);
            co_return BackendStatus::success();
        }
        // With no record kept, as after reset(), whatever arrives counts as changed. Otherwise
        // these four fields decide, so a difference elsewhere is noticed through updatedAt.
        const bool changed = !m_project || m_project->updatedAt != project->updatedAt
            || m_project->isCollaborationActive != project->isCollaborationActive
            || m_project->status != project->status || m_project->name != project->name;
        if (!changed)
            co_return BackendStatus::success();
        const bool wrote = m_context.writer.upsertProject(*project);
        // Known only once it is stored: a write that failed leaves it new to the next read, which writes it.
        m_project = project;
        if (m_context.mayPublish())
            Q_EMIT projectStream(project);
        if (wrote)
            qCDebug(lcProjectLiveSync) << "[ProjectLiveSync] Updated:" << project->name;
    } catch (const std::exception& error) {
        failed(QString::fromUtf8(error.what()));
        co_return Error::fromException(error);
    }
    co_return BackendStatus::success();
}
