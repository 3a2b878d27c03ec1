#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "model/Project.h"
#include "model/Result.h"

class AreaRepository;
class DatabaseService;
class FixtureRepository;
class ImageAnalysisService;
class LiveSyncService;
class PhotoFiles;
class PhotoUploadQueue;
class ProjectRepository;
class SettingsStore;
class SyncEngine;
class TemplateRepository;

// What the pole and fixture editors share around their own form: the services they read and write
// through, who this device is and whether it may save into the audit, the save's steps (the refusal, the
// saving flag, one transaction, its failure notice, the push of a shared audit), the template flags and
// the further photos. Each editor brings its checks, its writes and where its photo files go.
class EditorController : public QObject
{
    Q_OBJECT

public:
    // What both editors read and write through; the pole editor adds its own repositories.
    struct Dependencies
    {
        DatabaseService* database = nullptr;
        SettingsStore* settings = nullptr;
        std::shared_ptr<ProjectRepository> projects{};
        std::shared_ptr<AreaRepository> areas{};
        std::shared_ptr<FixtureRepository> fixtures{};
        std::shared_ptr<TemplateRepository> templates{};
        std::shared_ptr<PhotoUploadQueue> photos{};
        std::shared_ptr<PhotoFiles> files{};
        std::shared_ptr<SyncEngine> syncEngine{};
        std::shared_ptr<LiveSyncService> liveSync{};
        std::shared_ptr<ImageAnalysisService> analysis{};
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    };

    const QString& projectId() const { return m_projectId; }
    const QString& areaId() const { return m_areaId; }
    bool isCloud() const { return m_isCloud; }
    const std::optional<Project>& project() const { return m_project; }
    bool isReadOnly() const;
    // "Collaboration must be active to save changes. Ask ... to start a live session."
    QString readOnlyRefusal() const;

    bool isSaving() const { return m_saving; }
    // The save's rows are stored; what follows (the push of a shared audit) can no longer lose them.
    bool isCommitted() const { return m_committed; }
    bool savedAsTemplate() const { return m_savedAsTemplate; }
    bool hasTemplate() const { return m_hasTemplate; }

    // Copies the files in order, one photo each; the first refused one is reported and ends the intake,
    // the photos before it stay.
    void takePhotos(const QStringList& sourceFiles);
    void addPhotos(const QStringList& paths);
    void removePhoto(int index);

    // The screen is gone: late results are dropped.
    virtual void dispose() { m_disposed = true; }

Q_SIGNALS:
    void changed();
    // A 4-second snack bar: a refusal or a failure.
    void notice(const QString& text, bool isError);
    void finished(bool saved);
    // The save's checks refused it; the form marks the fields (the screen shows the first one).
    void saveRefused();

protected:
    // The noun names the record in the failure notice ("Failed to save fixture: ...") and the log tag.
    EditorController(QString noun, QString projectId, QString areaId, bool isCloud,
        const Dependencies& dependencies, QObject* parent);

    // Reads the device's identity and the audit (for a team audit, what live sync holds when this device
    // has no row). When either cannot be read, a shared audit counts as read-only.
    void loadAccess();
    // validate() false stops the save (its marks are shown). A read-only editor refuses. write() runs in one
    // transaction, after the rows of the audit and area a team audit may lack; a failure rolls it all back
    // and is told. committed() runs once the rows are stored; a shared audit is then pushed before
    // finished(true).
    QCoro::Task<> runSave(
        std::function<bool()> validate, std::function<void()> write, std::function<void()> committed);
    // insert() stores the template; a failure is told and the flags stay.
    void runSaveAsTemplate(const std::function<void()>& insert);
    // An edit: the form is no longer the template just saved.
    void clearTemplateFlag() { m_savedAsTemplate = false; }
    bool isDisposed() const { return m_disposed; }
    QString logTag() const;
    QDateTime now() const { return m_services.clock(); }

    // The form's further photos.
    virtual QStringList& formPhotos() = 0;
    // The copy of `sourceFile` in the photo folder as the form's `number`-th photo, or none when nothing
    // may be stored or the file was refused (and the auditor told why).
    virtual std::optional<QString> storePhoto(const QString& sourceFile, int number) = 0;
    // Runs `save` on the photo folder: the copy it made, or none, logged and told, when it refused the
    // file or there is no photo folder.
    std::optional<QString> keptPhoto(const std::function<Result<QString>(PhotoFiles&)>& save);

private:
    // What the save needs besides the editor's own repositories. Not owned.
    struct Services
    {
        DatabaseService* database = nullptr;
        SettingsStore* settings = nullptr;
        ProjectRepository* projects = nullptr;
        AreaRepository* areas = nullptr;
        PhotoFiles* files = nullptr;
        SyncEngine* syncEngine = nullptr;
        LiveSyncService* liveSync = nullptr;
        std::function<QDateTime()> clock;
    };

    void followPermission();

    QString m_noun;
    QString m_projectId;
    QString m_areaId;
    bool m_isCloud;
    Services m_services;
    std::optional<Project> m_project;
    std::optional<QString> m_deviceTag;
    bool m_permissionUnknown = false; // the settings or the audit could not be read
    bool m_saving = false;
    bool m_committed = false;
    bool m_savedAsTemplate = false;
    bool m_hasTemplate = false;
    bool m_disposed = false;
    bool m_followingPermission = false;
};
