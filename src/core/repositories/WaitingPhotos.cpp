/*
 * Merges the stored record's waiting photos into a fetched copy before it replaces that record.
 * Each keptIn loads the stored record by the fetched id and compares the photo fields one by one,
 * asking the upload queue about the stored references. The fetched copy is changed and returned;
 * nothing is written here.
 */
#include "core/repositories/WaitingPhotos.h"

#include <QStringList>

#include <optional>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/PhotoReferences.h"
#include "model/Pole.h"

struct WaitingPhotos::Waiting
{
    bool waits = false;
    // Where it went up to, when the upload is done and only the link is missing.
    std::optional<QString> storagePath;
};

WaitingPhotos::WaitingPhotos(DatabaseService& service)
    : m_service(service)
{ }

// The queue row must match both the file and the record, so a file queued for another record does
// not count as waiting here.
WaitingPhotos::Waiting WaitingPhotos::waiting(const QString& assetId, const QString& reference)
{
    // A reference the cloud row keeps is no waiting file.
    if (reference.trimmed().isEmpty() || sanitizePhotoReference(reference))
        return {};
    // A null isLinked is read as 0, so such a row still waits.
    Statement stmt = m_service.database().prepare(
        QStringLiteral("SELECT cloudUrl FROM photo_upload_queue "
                       "WHERE localPath = ? AND assetId = ? AND COALESCE(isLinked, 0) = 0"));
    stmt.bind(1, reference);
    stmt.bind(2, assetId);
    if (!stmt.step())
        return {};
    // A null or blank cloudUrl means the upload is not done: the photo waits, without a storage
    // path.
    const QString uploadedTo = stmt.optionalText(0).value_or(QString()).trimmed();
    return {true, uploadedTo.isEmpty() ? std::nullopt : std::optional<QString>(uploadedTo)};
}

namespace {

template <typename WaitingOf>
void keepSingle(std::optional<QString>& fetched, const std::optional<QString>& stored, WaitingOf waitingOf)
{
    // The waiting local file wins even over a photo the cloud row has in this field.
    if (stored && waitingOf(*stored).waits)
        fetched = stored;
}

template <typename WaitingOf>
void keepListed(QStringList& fetched, const QStringList& stored, WaitingOf waitingOf)
{
    for (const QString& reference : stored) {
        // Avoids a double entry and a query. Example: fetched holds x, stored holds x, f1 and f2,
        // both files wait and f2 went up to x. Then x is skipped here, f1 is added, f2 is left
        // out, and the result is x, f1.
        if (fetched.contains(reference))
            continue;
        const auto waiting = waitingOf(reference);
        // Linked by a pass whose end was not recorded: the cloud's entry is this photo already.
        if (waiting.waits && !(waiting.storagePath && fetched.contains(*waiting.storagePath)))
            fetched << reference;
    }
}

} // namespace

Area WaitingPhotos::keptIn(Area fetched)
{
    const std::optional<Area> stored = m_service.areaById(fetched.id);
    // A record new to this device has no photos to keep.
    if (!stored)
        return fetched;
    auto waitingOf = [&](const QString& reference) { return waiting(fetched.id, reference); };
    keepListed(fetched.panelPhotoUrls, stored->panelPhotoUrls, waitingOf);
    keepListed(fetched.photoUrls, stored->photoUrls, waitingOf);
    return fetched;
}

Pole WaitingPhotos::keptIn(Pole fetched)
{
    const std::optional<Pole> stored = m_service.poleById(fetched.id);
    if (!stored)
        return fetched;
    auto waitingOf = [&](const QString& reference) { return waiting(fetched.id, reference); };
    keepSingle(fetched.headFixturePhotoUrl, stored->headFixturePhotoUrl, waitingOf);
    keepSingle(fetched.polePhotoUrl, stored->polePhotoUrl, waitingOf);
    keepSingle(fetched.lampPhotoUrl, stored->lampPhotoUrl, waitingOf);
    keepListed(fetched.photoUrls, stored->photoUrls, waitingOf);
    return fetched;
}

Fixture WaitingPhotos::keptIn(Fixture fetched)
{
    const std::optional<Fixture> stored = m_service.fixtureById(fetched.id);
    if (!stored)
        return fetched;
    auto waitingOf = [&](const QString& reference) { return waiting(fetched.id, reference); };
    keepSingle(fetched.fixturePhotoUrl, stored->fixturePhotoUrl, waitingOf);
    keepSingle(fetched.lampPhotoUrl, stored->lampPhotoUrl, waitingOf);
    keepListed(fetched.photoUrls, stored->photoUrls, waitingOf);
    return fetched;
}
