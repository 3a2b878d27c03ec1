/*
 * Copies photos into the application's folders and decides whether a path found in a record points
 * into them. Saving checks the source, creates the folder, then lets copyInto find a free name and
 * copy. Reading goes the other way: ownedLocalPath reduces a reference to a clean absolute path
 * and tests it against the same folders. The only state is the options, so the Documents folder is
 * worked out anew on each call.
 */
#include "core/photos/PhotoFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include "core/photos/PhotoFileNames.h"
#include "core/photos/PhotoSourceCheck.h"
#include "core/settings/AppLocations.h"
#include "model/PhotoReferences.h"

namespace {

// Must equal the root name in PhotoFileNames.cpp, which builds the audit and area folders;
// otherwise ownedLocalPath would refuse photos saved there.
const QString kRootName = QStringLiteral("VORDA Audits");

// Two photos taken within one millisecond would get the same name; the next free millisecond keeps the
// name's form and never overwrites an earlier photo.
constexpr int kNameAttempts = 1000;

#ifdef Q_OS_WIN
// Windows treats "C:/Users" and "c:/users" as one folder, so a reference written in other letter
// case still matches.
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// The part of a clean path below folder, or none when it is not below it.
std::optional<QString> below(const QString& path, const QString& folder)
{
    // The closing slash keeps a sibling such as "/docs/Audits2" from counting as below
    // "/docs/Audits". A folder that already ends in one, such as a drive root, does not get a
    // second.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!path.startsWith(prefix, kPathCase) || path.size() == prefix.size())
        return std::nullopt;
    return path.mid(prefix.size());
}

// Both the path as written and, when something is there, where it really leads must pass: a link inside
// the photo folders that points elsewhere is refused.
bool passes(const QString& cleanPath, const QString& folder, const std::function<bool(const QString&)>& test)
{
    const std::optional<QString> written = below(cleanPath, folder);
    if (!written || !test(*written))
        return false;
    const QFileInfo info(cleanPath);
    // exists() follows links, so a link whose target is gone looks missing. isSymLink() catches
    // it, and its empty canonical path below then refuses it.
    if (!info.exists() && !info.isSymLink())
        return true;
    const QString real = info.canonicalFilePath();
    // The folder is resolved as well, because Documents may itself be reached through a link;
    // comparing a real path with an unresolved folder would refuse genuine photos.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || realFolder.isEmpty())
        return false;
    const std::optional<QString> led = below(real, realFolder);
    // The test runs again on the resolved name: a link called "pole_1.jpg" that leads to
    // "notes.txt" in the same folder fails here.
    return led && test(*led);
}

} // namespace

PhotoFiles::PhotoFiles()
    : PhotoFiles(Options{})
{ }

PhotoFiles::PhotoFiles(Options options)
    : m_options(std::move(options))
{ }

QString PhotoFiles::documentsFolder() const
{
    // Both branches give a cleaned path, which the prefix comparison in below() depends on.
    if (!m_options.documentsFolder.isEmpty())
        return QDir::cleanPath(QDir(m_options.documentsFolder).absolutePath());
    return QDir::cleanPath(appLocation(QStandardPaths::DocumentsLocation));
}

Result<QString> PhotoFiles::ensureFolder(const QString& path) const
{
    // mkpath also succeeds for a folder that already exists, so calling this before each save is
    // harmless.
    if (QDir().mkpath(path) && QFileInfo(path).isDir())
        return path;
    return Error{QStringLiteral("folder"), QStringLiteral("The photo folder could not be created."), path};
}

Result<QString> PhotoFiles::rootFolder() const
{
    return ensureFolder(documentsFolder() + QLatin1Char('/') + kRootName);
}

Result<QString> PhotoFiles::projectFolder(const QString& auditName) const
{
    const std::optional<QString> folder = photoAuditFolderPath(documentsFolder(), auditName);
    // No folder path means that even the shortest names did not fit, so the Error carries the
    // Documents path, the part that took the room.
    return folder ? ensureFolder(*folder) : pathTooLong(documentsFolder());
}

Result<QString> PhotoFiles::areaFolder(const QString& auditName, const QString& areaName) const
{
    const std::optional<QString> folder = photoAreaFolderPath(documentsFolder(), auditName, areaName);
    return folder ? ensureFolder(*folder) : pathTooLong(documentsFolder());
}

Error PhotoFiles::pathTooLong(const QString& path)
{
    return Error{QStringLiteral("path_too_long"),
        QStringLiteral("The photo could not be stored: the path of the Documents folder is too long."), path};
}

Result<QString> PhotoFiles::copyInto(
    const QString& folder, const NameAt& nameAt, const QString& sourceFile) const
{
    // The clock is read once and the attempt number added to it, so each try has a new name even
    // when several fall within one millisecond.
    const qint64 now = m_options.epochMillis();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // The name may use what the folder leaves of 259 after one separator: for a folder of 213
        // characters that is 45.
        const std::optional<QString> name = nameAt(now + attempt, kMaxPhotoPathLength - folder.size() - 1);
        if (!name)
            return pathTooLong(folder);
        const QString target = folder + QLatin1Char('/') + *name;
        if (QFileInfo::exists(target))
            continue;
        if (QFile::copy(sourceFile, target))
            return target;
        // QFile::copy does not overwrite. If a target is there after a failed copy, the name is
        // treated as taken since the check and the next millisecond is tried; if none is there,
        // the copy itself failed and retrying stops.
        if (!QFileInfo::exists(target)) {
            return Error{QStringLiteral("copy"),
                QStringLiteral("The photo could not be copied into the photo folder."), target};
        }
    }
    // Reached when every attempt found its name taken, so the detail is the folder and not one
    // target.
    return Error{QStringLiteral("copy"),
        QStringLiteral("The photo could not be copied into the photo folder."), folder};
}

Result<QString> PhotoFiles::saveAuditPhoto(const QString& areaName, const QString& kind, int index,
    const QString& auditName, const QString& roomName, const QString& sourceFile) const
{
    // Comes before areaFolder, which creates directories, so a refused source leaves no empty
    // folders behind.
    if (std::optional<Error> refused = checkPhotoSource(sourceFile))
        return *refused;
    Result<QString> folder = areaFolder(auditName, areaName);
    if (!folder)
        return folder.error();
    // The captures by reference are fine because copyInto calls the function only before it
    // returns.
    return copyInto(
        *folder,
        [&](qint64 millis, qsizetype maxLength) {
            return auditPhotoFileName(auditName, areaName, roomName, kind, index, millis, maxLength);
        },
        sourceFile);
}

Result<QString> PhotoFiles::savePolePhoto(const QString& sourceFile) const
{
    if (std::optional<Error> refused = checkPhotoSource(sourceFile))
        return *refused;
    Result<QString> folder = ensureFolder(documentsFolder());
    if (!folder)
        return folder.error();
    return copyInto(
        *folder,
        [](qint64 millis, qsizetype maxLength) -> std::optional<QString> {
            QString name = polePhotoFileName(millis);
            // A pole name has no text to shorten, so one that is too long gives none, which
            // copyInto reports as "path_too_long".
            return name.size() <= maxLength ? std::optional<QString>(std::move(name)) : std::nullopt;
        },
        sourceFile);
}

std::optional<QString> PhotoFiles::ownedLocalPath(const QString& reference) const
{
    const QString trimmed = reference.trimmed();
    if (trimmed.isEmpty() || isHttpUrl(trimmed))
        return std::nullopt;
    QString path = trimmed;
    if (trimmed.startsWith(QLatin1String("file://"))) {
        const QUrl url(trimmed);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        path = url.toLocalFile();
    }
    // A relative reference would be read from wherever the process happens to run.
    if (!isLocalFilePath(path))
        return std::nullopt;
    // Separators are unified before cleaning so that ".." is resolved in either style. A path that
    // climbs from an audit folder to "x.jpg" in Documents is then seen as just that and fails both
    // tests below.
    path = QDir::cleanPath(QDir::fromNativeSeparators(path));

    const QString documents = documentsFolder();
    if (passes(path, documents + QLatin1Char('/') + kRootName, [](const QString&) { return true; }))
        return path;
    // The anchored pattern has no slash, so only files directly in Documents match, not those in
    // its subfolders.
    static const QRegularExpression poleName(QStringLiteral("^pole_\\d+\\.jpg$"));
    if (passes(path, documents, [](const QString& rest) { return poleName.match(rest).hasMatch(); }))
        return path;
    return std::nullopt;
}

// Uses the default options: the user's Documents folder and the system clock.
const Provider<std::shared_ptr<PhotoFiles>> photoFilesProvider(QStringLiteral("photoFilesProvider"),
    ProviderLifetime::Kept, [](Ref&) { return std::make_shared<PhotoFiles>(); });
