#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

#include "core/providers/Provider.h"
#include "model/Result.h"

// The application's photo folders: "VORDA Audits" under the Documents folder, one folder per audit and
// area, and the pole editor's photos in the Documents folder itself. Every photo enters through here, and
// every local path read from a record is checked here before anything opens it.
class PhotoFiles
{
public:
    struct Options
    {
        // Empty: the user's Documents folder.
        QString documentsFolder;
        std::function<qint64()> epochMillis = [] { return QDateTime::currentMSecsSinceEpoch(); };
    };

    PhotoFiles();
    explicit PhotoFiles(Options options);

    // Each folder is created with its missing parents; a failure is an Error with code "folder", a path
    // that would pass what Windows opens one with code "path_too_long".
    Result<QString> rootFolder() const;
    Result<QString> projectFolder(const QString& auditName) const;
    Result<QString> areaFolder(const QString& auditName, const QString& areaName) const;

    // Copies a picked or captured file into the area folder and answers the copy's path; the source stays
    // where it is. A source that fails checkPhotoSource is refused with that Error and nothing is written.
    Result<QString> saveAuditPhoto(const QString& areaName, const QString& kind, int index,
        const QString& auditName, const QString& roomName, const QString& sourceFile) const;

    // The pole editor's copy: "pole_<millis>.jpg" in the Documents folder.
    Result<QString> savePolePhoto(const QString& sourceFile) const;

    // The file a photo reference names, when it is a local path inside the application's own photo
    // places (the "VORDA Audits" tree, or a pole photo directly in the Documents folder); otherwise none.
    // A reference that climbs out with "..", or a link that points elsewhere, is refused, so text from a
    // record or a cloud row can never make the application read an arbitrary file.
    std::optional<QString> ownedLocalPath(const QString& reference) const;

private:
    QString documentsFolder() const;
    Result<QString> ensureFolder(const QString& path) const;
    // The file name for a moment, at most the given length; none when no name fits.
    using NameAt = std::function<std::optional<QString>(qint64 epochMillis, qsizetype maxLength)>;
    Result<QString> copyInto(const QString& folder, const NameAt& nameAt, const QString& sourceFile) const;
    static Error pathTooLong(const QString& path);

    Options m_options;
};

extern const Provider<std::shared_ptr<PhotoFiles>> photoFilesProvider;
