/*
 * Drains the queue of photos waiting for upload. A pass checks that the device is online and
 * connected to a real company, then takes the entries in turn: send the file, record it in the
 * photos table, keep its path in the queue, and write that path into the owning fixture, pole or
 * area row. The path kept in the queue divides the work, so an entry that has one skips the upload
 * and only its link is tried again. Passes take turns through m_passRunning and passEnded, because
 * linking is a read followed by a separate write.
 */
#include "cloud/sync/PhotoSync.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>

#include <stdexcept>

#include "cloud/backend/StorageClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/backend/TableQuery.h"
#include "core/photos/PhotoFileNames.h"
#include "core/photos/PhotoSourceCheck.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/ConnectivityMonitor.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/NextEmission.h"
#include "model/PhotoReferences.h"
#include "model/Result.h"

Q_LOGGING_CATEGORY(lcPhotoSync, "vorda.photosync")

namespace {

const QString kBucket = QStringLiteral("audit-photos");

// Where the photos of one asset type are written in the cloud. With list false the column holds a
// single path and is overwritten; with list true it holds paths joined by '|' and is merged. The
// table name lacks the schema prefix, which linkToAsset() puts in front.
struct LinkTarget
{
    QString table;
    QString column;
    bool list;
};

// Empty for an asset type that is not in the table. For example, fixture_lamp gives lamp_photo_url
// of fixtures, a single path, while panel gives panel_photo_urls of areas, a list.
std::optional<LinkTarget> linkTarget(const QString& assetType)
{
    static const QHash<QString, LinkTarget> targets{
        {QStringLiteral("fixture_photo"),
            {QStringLiteral("fixtures"), QStringLiteral("fixture_photo_url"), false}},
        {QStringLiteral("fixture_lamp"),
            {QStringLiteral("fixtures"), QStringLiteral("lamp_photo_url"), false}},
        {QStringLiteral("pole_photo"), {QStringLiteral("poles"), QStringLiteral("pole_photo_url"), false}},
        {QStringLiteral("pole_lamp"), {QStringLiteral("poles"), QStringLiteral("lamp_photo_url"), false}},
        {QStringLiteral("fixture"), {QStringLiteral("fixtures"), QStringLiteral("photo_urls"), true}},
        {QStringLiteral("pole"), {QStringLiteral("poles"), QStringLiteral("photo_urls"), true}},
        {QStringLiteral("panel"), {QStringLiteral("areas"), QStringLiteral("panel_photo_urls"), true}},
    };
    const auto it = targets.constFind(assetType);
    return it == targets.constEnd() ? std::nullopt : std::optional<LinkTarget>(*it);
}

// The object was there already: the path is deterministic, so it is this file from an earlier pass
// whose answer was lost.
bool alreadyExists(const Error& error)
{
    return error.code == QLatin1String("KeyAlreadyExists") || error.code == QLatin1String("409")
        || error.message.contains(QLatin1String("already exists"), Qt::CaseInsensitive);
}

// By the bytes first: a PNG picked from the gallery is stored under a .jpg name.
QString contentTypeOf(const QString& path, const QByteArray& data)
{
    if (std::optional<QString> sniffed = photoContentType(data))
        return *sniffed;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (suffix == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (suffix == QLatin1String("heic") || suffix == QLatin1String("heif"))
        return QStringLiteral("image/heic");
    // What neither the bytes nor the suffix identify is sent as JPEG, such as a file without a
    // suffix.
    return QStringLiteral("image/jpeg");
}

} // namespace

PhotoSync::PhotoSync(std::shared_ptr<PhotoUploadQueue> queue, SettingsStore* settings,
    CurrentCompany* company, std::shared_ptr<ConnectivityMonitor> connectivity, ClientSource client,
    Clock clock)
    : m_queue(std::move(queue))
    , m_settings(settings)
    , m_company(company)
    , m_connectivity(std::move(connectivity))
    , m_client(std::move(client))
    , m_clock(std::move(clock))
{ }

// Built from the schema and the entry alone, so a repeated upload lands on the same object. Schema
// s, project p1, area a1, type pole_lamp, asset x9 and file /tmp/1.jpg give
// s/p1/a1/pole_lamp/x9/1.jpg. The local directory plays no part, so file names have to differ
// within one asset and type.
QString PhotoSync::storagePath(const QString& schema, const PhotoUploadEntry& entry)
{
    return QStringList{schema, entry.projectId, entry.areaId, entry.assetType, entry.assetId,
        QFileInfo(entry.localPath).fileName()}
        .join(u'/');
}

QString PhotoSync::photoRowId(const QString& storagePath)
{
    // FNV-1a over the UTF-8 text, kept within the integers a JSON number holds exactly.
    quint64 hash = 14695981039346656037ull;
    for (const char byte : storagePath.toUtf8()) {
        // The cast keeps the byte within 0 to 255. Where char is signed, a byte of a non-ASCII
        // letter would otherwise widen to a negative number and change the upper bits of the hash.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    // The mask keeps the low 53 bits, so the id lies between 0 and 9007199254740991. Another hash
    // or mask would give paths already recorded a different id.
    return QString::number(hash & ((quint64(1) << 53) - 1));
}

QCoro::Task<int> PhotoSync::processQueue()
{
    // One pass at a time. Passes started together (one for each photo of a save, the engine's after its
    // push) each sent every file still waiting, so a photo went up once a pass, and two passes linking
    // into one photo list could each write it without the other's photo.
    QPointer<PhotoSync> self(this);
    // A loop and not a single wait: several callers can wake on the same passEnded, and once the
    // first has set the flag again the others must wait for that pass too.
    while (self && m_passRunning) {
        NextEmission ended(this, &PhotoSync::passEnded);
        co_await ended;
    }
    if (!self)
        co_return 0;
    // No co_await lies between the last test of the flag and this line, so on one thread no other
    // pass can slip in.
    m_passRunning = true;
    int linked = 0;
    try {
        QCoro::Task<int> pass = runPass();
        linked = co_await pass;
    } catch (...) {
        if (self) {
            // Cleared before the signal: a waiter resumed from inside the emission would otherwise
            // find the flag still set and wait again. The throwing way out needs both steps as
            // much as the normal one, or later callers would never get their turn.
            m_passRunning = false;
            Q_EMIT passEnded();
        }
        throw;
    }
    if (self) {
        m_passRunning = false;
        Q_EMIT passEnded();
    }
    co_return linked;
}

// Walks once over the queue and counts the entries linked. A condition that bars uploading ends it
// with 0 and leaves the retry counts alone.
QCoro::Task<int> PhotoSync::runPass()
{
    if (m_connectivity) {
        QCoro::Task<QList<ConnectivityResult>> check = m_connectivity->checkConnectivity();
        if (!isOnline(co_await check)) {
            qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Offline, skipping uploads";
            co_return 0;
        }
    }
    // Tested after the connectivity check because the settings store and the company are held by
    // QPointer and may have been destroyed during that wait.
    if (!m_settings || !m_company || !m_queue)
        co_return 0;
    const AppSettings settings = m_settings->load();
    if (!m_company->isConfigured()) {
        qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Not configured, skipping uploads";
        co_return 0;
    }
    if (m_company->isDemo()) {
        qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Demo mode, skipping uploads";
        co_return 0;
    }
    const std::optional<QString> companySchema = m_company->schema();
    if (!companySchema || companySchema->isEmpty())
        throw std::runtime_error("the settings name no company schema");
    const QString schema = *companySchema;
    qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Schema set to:" << schema;
    // The loop suspends many times, so it works on its own hold of the queue and on a list read
    // once. Photos queued meanwhile wait for the next pass.
    const std::shared_ptr<PhotoUploadQueue> queue = m_queue;
    const QList<PhotoUploadEntry> entries = queue->pending();
    qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Found" << entries.size() << "pending uploads";
    int linked = 0;
    for (const PhotoUploadEntry& entry : entries) {
        // A path here means that the file has been uploaded before. A blank one counts as none:
        // two spaces trim to an empty text, the path is reset and the file is sent.
        std::optional<QString> path
            = entry.cloudUrl ? std::optional<QString>(entry.cloudUrl->trimmed()) : std::nullopt;
        if (path && path->isEmpty())
            path.reset();
        if (!path) {
            // The file checks belong to the upload branch only: a photo already in the bucket can
            // still be linked after its local file is gone.
            if (!QFileInfo::exists(entry.localPath)) {
                qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Missing local photo:" << entry.localPath;
                queue->incrementRetry(entry.id);
                continue;
            }
            if (!isValidPhotoFile(entry.localPath)) {
                qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Invalid photo file:" << entry.localPath;
                queue->incrementRetry(entry.id);
                continue;
            }
            qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Uploading:" << entry.localPath;
            QCoro::Task<Upload> uploading = upload(entry, schema, settings.deviceId);
            const Upload outcome = co_await uploading;
            if (outcome != Upload::done) {
                qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Upload failed, incrementing retry count";
                // An unreachable service says nothing about the file: it keeps its tries.
                if (outcome == Upload::failed)
                    queue->incrementRetry(entry.id);
                continue;
            }
            path = storagePath(schema, entry);
            qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Upload success:" << *path;
            // Stored before the link is tried, so that a failed link or an app closed at this
            // point does not cost a second upload.
            queue->setCloudUrl(entry.id, *path);
        } else {
            qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Retrying cloud link for:" << entry.localPath;
        }
        // The auditor may have removed the photo since the pass read the queue, or during its upload;
        // the record's push without it can be in the cloud already, and a link now would bring it back.
        if (!queue->contains(entry.id)) {
            qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Removed meanwhile, not linked:" << entry.localPath;
            continue;
        }
        QCoro::Task<bool> linking = linkToAsset(schema + u'_', entry, *path);
        if (co_await linking) {
            queue->markLinked(entry.id);
            ++linked;
        } else {
            // No retry is counted here: the owning row may not have reached the cloud yet, and the
            // entry keeps its path for the next pass.
            qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Link step failed for:" << entry.localPath;
        }
    }
    qCInfo(lcPhotoSync).noquote()
        << QStringLiteral("[PhotoSync] Completed: %1/%2 uploads").arg(linked).arg(entries.size());
    co_return linked;
}

// Sends one file, then records it. The parameters are copies because a reference could dangle
// while the coroutine is suspended. The caller counts a retry for failed but not for unreachable,
// so a missing client is reported as unreachable.
QCoro::Task<PhotoSync::Upload> PhotoSync::upload(PhotoUploadEntry entry, QString schema, QString deviceId)
{
    const std::shared_ptr<SupabaseClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return Upload::unreachable;
    QFile file(entry.localPath);
    if (!file.open(QIODevice::ReadOnly))
        co_return Upload::failed;
    const QByteArray data = file.readAll();
    const QString path = storagePath(schema, entry);
    QCoro::Task<BackendResult<QString>> sending
        = client->storage().upload(kBucket, path, data, contentTypeOf(entry.localPath, data));
    const BackendResult<QString> sent = co_await sending;
    // An object that exists already falls through to the photos row, which the earlier attempt may
    // not have reached. Of the other errors only a network one spares the retry count.
    if (!sent.ok() && !alreadyExists(sent.error()))
        co_return sent.error().kind == Error::Kind::Network ? Upload::unreachable : Upload::failed;
    const QJsonObject row{{QStringLiteral("id"), photoRowId(path)}, {QStringLiteral("storage_path"), path},
        {QStringLiteral("project_id"), entry.projectId}, {QStringLiteral("area_id"), entry.areaId},
        {QStringLiteral("asset_id"), entry.assetId}, {QStringLiteral("asset_type"), entry.assetType},
        {QStringLiteral("device_id"), deviceId},
        {QStringLiteral("file_name"), QFileInfo(entry.localPath).fileName()},
        {QStringLiteral("uploaded_at"), m_clock().toString(Qt::ISODateWithMs)}};
    QCoro::Task<BackendStatus> recording = client->table(schema + QStringLiteral("_photos")).upsert(row);
    const BackendStatus recorded = co_await recording;
    // Only logged, since the file is in the bucket and linking it to its asset does not depend on
    // this row.
    if (!recorded.ok())
        qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Photo row not recorded:" << recorded.error().message;
    co_return Upload::done;
}

// Reads one column of the owning row, works out its new value and writes it back only if it
// differs. True means that the row needs nothing more, even when no write was made; false leaves
// the entry for a later pass.
QCoro::Task<bool> PhotoSync::linkToAsset(QString prefix, PhotoUploadEntry entry, QString storagePath)
{
    const std::optional<LinkTarget> target = linkTarget(entry.assetType);
    if (!target) {
        qCInfo(lcPhotoSync).noquote() << "[PhotoSync] Unknown asset type:" << entry.assetType;
        co_return false;
    }
    const std::shared_ptr<SupabaseClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return false;
    const QString table = prefix + target->table;
    TableQuery read = client->table(table);
    read.eq(QStringLiteral("id"), entry.assetId).select(target->column).limit(1);
    QCoro::Task<BackendResult<std::optional<QJsonObject>>> reading = read.fetchFirst();
    const BackendResult<std::optional<QJsonObject>> row = co_await reading;
    if (!row.ok()) {
        qCInfo(lcPhotoSync).noquote()
            << "[PhotoSync] Error updating asset photoUrls in cloud:" << row.error().message;
        co_return false;
    }
    if (!row.value()) {
        qCInfo(lcPhotoSync).noquote()
            << (target->list ? "[PhotoSync] Asset not found in cloud:"
                             : "[PhotoSync] Asset not found for single photo update:")
            << entry.assetId;
        co_return false;
    }
    const QJsonValue current = row.value()->value(target->column);
    QString value;
    if (target->list) {
        // A null or missing column reads as an empty text and gives an empty list, as empty parts
        // are skipped.
        QStringList existing = current.toString().split(u'|', Qt::SkipEmptyParts);
        QStringList next = existing;
        bool replaced = false;
        // A local path is swapped for the storage path in its own place, which keeps the order of
        // the photos. In a|/tmp/1.jpg|b the middle item changes and nothing is appended below.
        for (QString& item : next) {
            if (item == entry.localPath) {
                item = storagePath;
                replaced = true;
            }
        }
        if (!replaced && !next.contains(storagePath))
            next << storagePath;
        // Cleaned as every cloud list is written: a piece of a local path that an earlier version left
        // in the row goes now.
        const QStringList normalised = sanitizePhotoReferences(next);
        // Compared after the cleaning with the list as it was read: a row that names the photo
        // already is still written if the cleaning changed it.
        if (normalised == existing)
            co_return true;
        value = normalised.join(u'|');
    } else {
        // Any other value, be it a local path or a former photo, is overwritten.
        if (current.toString().trimmed() == storagePath)
            co_return true;
        value = storagePath;
    }
    TableQuery write = client->table(table);
    write.eq(QStringLiteral("id"), entry.assetId);
    QCoro::Task<BackendStatus> writing = write.update(
        {{target->column, value}, {QStringLiteral("updated_at"), m_clock().toString(Qt::ISODateWithMs)}});
    const BackendStatus written = co_await writing;
    if (!written.ok()) {
        qCInfo(lcPhotoSync).noquote()
            << "[PhotoSync] Error updating asset photoUrls in cloud:" << written.error().message;
        co_return false;
    }
    if (target->list)
        qCInfo(lcPhotoSync).noquote()
            << "[PhotoSync] Updated cloud photoUrls for" << entry.assetType << entry.assetId;
    co_return true;
}
