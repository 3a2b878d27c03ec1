#include "core/controllers/EditorController.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

#include "core/database/DatabaseService.h"
#include "core/database/Transaction.h"
#include "core/photos/PhotoFiles.h"
#include "core/records/EditorRules.h"
#include "core/records/SharedAudit.h"
#include "core/services/LiveSyncService.h"
#include "core/services/ParentRecords.h"
#include "core/services/SyncEngine.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcEditor, "vorda.editor")

EditorController::EditorController(QString noun, QString projectId, QString areaId, bool isCloud,
    const Dependencies& dependencies, QObject* parent)
    : QObject(parent)
    , m_noun(std::move(noun))
    , m_projectId(std::move(projectId))
    , m_areaId(std::move(areaId))
    , m_isCloud(isCloud)
    , m_services{.database = dependencies.database,
          .settings = dependencies.settings,
          .projects = dependencies.projects.get(),
          .areas = dependencies.areas.get(),
          .files = dependencies.files.get(),
          .syncEngine = dependencies.syncEngine.get(),
          .liveSync = dependencies.liveSync.get(),
          .clock = dependencies.clock}
{ }

QString EditorController::logTag() const
{
    return QStringLiteral("[") + m_noun.left(1).toUpper() + m_noun.mid(1) + QStringLiteral("Editor]");
}

void EditorController::loadAccess()
{
    try {
        m_deviceTag = m_services.settings->load().deviceTag();
    } catch (const std::exception& error) {
        // No stand-in identity: without the settings, who may edit cannot be told.
        m_permissionUnknown = true;
        qCWarning(lcEditor).noquote() << logTag() << "Settings unreadable:" << error.what();
    }
    try {
        m_project = m_services.database->projectById(m_projectId);
        if (!m_project && m_isCloud && m_services.liveSync) {
            // A team audit may exist on this device only as what live sync holds.
            const std::optional<Project> live = m_services.liveSync->projectSync().project();
            if (live && live->id == m_projectId) {
                m_project = live;
            }
        }
    } catch (const std::exception& error) {
        m_permissionUnknown = true;
        qCWarning(lcEditor).noquote() << logTag() << "Audit unreadable:" << error.what();
    }
    followPermission();
}

void EditorController::followPermission()
{
    if (m_followingPermission || !m_services.liveSync)
        return;
    m_followingPermission = true;
    // A session started or ended on the owner's device while the editor is open: who may save follows
    // at once, not at the next opening. Typed input stays either way; only the save's answer changes.
    connect(&m_services.liveSync->projectSync(), &ProjectLiveSync::projectStream, this,
        [this](const std::optional<Project>& project) {
            if (m_disposed || !project || project->id != m_projectId)
                return;
            // The cloud's row, even while a change of this device waits: the session and team editing
            // are the owner's to set, and the cloud is where they are set.
            const bool wasReadOnly = isReadOnly();
            m_project = *project;
            if (isReadOnly() != wasReadOnly)
                Q_EMIT changed();
        });
}

bool EditorController::isReadOnly() const
{
    return editorIsReadOnly(m_isCloud, m_permissionUnknown, m_project, m_deviceTag);
}

QString EditorController::readOnlyRefusal() const
{
    return saveRefusalText(m_project);
}

QCoro::Task<> EditorController::runSave(
    std::function<bool()> validate, std::function<void()> write, std::function<void()> committed)
{
    if (m_saving) {
        co_return;
    }
    const bool valid = validate();
    Q_EMIT changed();
    if (!valid) {
        Q_EMIT saveRefused();
        co_return;
    }
    if (isReadOnly()) {
        Q_EMIT notice(readOnlyRefusal(), false);
        co_return;
    }
    m_saving = true;
    Q_EMIT changed();
    try {
        Transaction transaction(m_services.database->database());
        if (m_isCloud) {
            ensureParentRecords(
                {m_services.database, m_services.projects, m_services.areas, m_services.liveSync},
                m_projectId, m_areaId);
        }
        write();
        transaction.commit();
    } catch (const std::exception& error) {
        qCWarning(lcEditor).noquote() << logTag() << "Save failed:" << error.what();
        m_saving = false;
        Q_EMIT changed();
        Q_EMIT notice(QStringLiteral("Failed to save ") + m_noun + QStringLiteral(": ")
                + QString::fromUtf8(error.what()),
            true);
        co_return;
    }
    // Nothing is lost from here on: the rows and their queue entries are committed.
    m_committed = true;
    committed();
    Q_EMIT changed();
    // The editor closes on the stored record; the push of a shared audit runs behind it, from the queue.
    if (m_services.syncEngine && isSharedAudit(m_isCloud, m_project))
        runDetached(m_services.syncEngine->syncNow(), lcEditor, "[Editor] Push failed:");
    if (!m_disposed) {
        Q_EMIT finished(true);
    }
    co_return;
}

void EditorController::runSaveAsTemplate(const std::function<void()>& insert)
{
    if (m_savedAsTemplate) {
        return;
    }
    try {
        insert();
    } catch (const std::exception& error) {
        qCWarning(lcEditor).noquote() << logTag() << "Save as template failed:" << error.what();
        Q_EMIT notice(QStringLiteral("Failed to save template: ") + QString::fromUtf8(error.what()), true);
        return;
    }
    m_savedAsTemplate = true;
    m_hasTemplate = true;
    Q_EMIT changed();
}

std::optional<QString> EditorController::keptPhoto(const std::function<Result<QString>(PhotoFiles&)>& save)
{
    if (!m_services.files) {
        qCWarning(lcEditor).noquote() << logTag() << "No photo folder: the photo is not kept";
        return std::nullopt;
    }
    const Result<QString> stored = save(*m_services.files);
    if (!stored) {
        // The tag as plain text, the code and detail quoted as values.
        qCWarning(lcEditor) << logTag().toUtf8().constData() << "Photo refused:" << stored.error().code
                            << stored.error().detail;
        Q_EMIT notice(stored.error().message, true);
        return std::nullopt;
    }
    return *stored;
}

void EditorController::takePhotos(const QStringList& sourceFiles)
{
    for (const QString& source : sourceFiles) {
        const std::optional<QString> stored = storePhoto(source, int(formPhotos().size()) + 1);
        if (!stored) {
            return;
        }
        addPhotos({*stored});
    }
}

void EditorController::addPhotos(const QStringList& paths)
{
    formPhotos().append(paths);
    Q_EMIT changed();
}

void EditorController::removePhoto(int index)
{
    if (index >= 0 && index < formPhotos().size()) {
        formPhotos().removeAt(index);
        Q_EMIT changed();
    }
}
