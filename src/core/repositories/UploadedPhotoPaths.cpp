/*
 * Swaps local file paths in a record for the storage paths noted in photo_upload_queue. The
 * applied overloads take the record by value, pass its photo fields through map and return the
 * changed copy, so neither the caller's record nor the database changes.
 */
#include "core/repositories/UploadedPhotoPaths.h"

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/PhotoReferences.h"
#include "model/Pole.h"

UploadedPhotoPaths::UploadedPhotoPaths(DatabaseService& service)
    : m_service(service)
{ }

// Looks up by path alone, whichever record the queue row belongs to and whether or not it is
// linked yet.
std::optional<QString> uploadedStoragePath(DatabaseService& service, const QString& localPath)
{
    Statement stmt = service.database().prepare(QStringLiteral(
        "SELECT cloudUrl FROM photo_upload_queue WHERE localPath = ? AND cloudUrl IS NOT NULL"));
    stmt.bind(1, localPath);
    if (!stmt.step())
        return std::nullopt;
    // A cloudUrl of nothing but spaces counts as not uploaded.
    const QString storagePath = stmt.text(0).trimmed();
    return storagePath.isEmpty() ? std::nullopt : std::optional<QString>(storagePath);
}

QString UploadedPhotoPaths::map(const QString& reference)
{
    // Only what the cloud row would drop needs looking up.
    if (reference.trimmed().isEmpty() || sanitizePhotoReference(reference))
        return reference;
    // A file not uploaded yet keeps its local path.
    return uploadedStoragePath(m_service, reference).value_or(reference);
}

std::optional<QString> UploadedPhotoPaths::map(const std::optional<QString>& reference)
{
    return reference ? std::optional<QString>(map(*reference)) : std::nullopt;
}

// Keeps length and order: with only b uploaded, to s, the list a, b, c becomes a, s, c.
QStringList UploadedPhotoPaths::map(const QStringList& references)
{
    QStringList mapped;
    mapped.reserve(references.size());
    for (const QString& reference : references)
        mapped << map(reference);
    return mapped;
}

Area UploadedPhotoPaths::applied(Area area)
{
    area.panelPhotoUrls = map(area.panelPhotoUrls);
    area.photoUrls = map(area.photoUrls);
    return area;
}

Pole UploadedPhotoPaths::applied(Pole pole)
{
    pole.headFixturePhotoUrl = map(pole.headFixturePhotoUrl);
    pole.polePhotoUrl = map(pole.polePhotoUrl);
    pole.lampPhotoUrl = map(pole.lampPhotoUrl);
    pole.photoUrls = map(pole.photoUrls);
    return pole;
}

Fixture UploadedPhotoPaths::applied(Fixture fixture)
{
    fixture.fixturePhotoUrl = map(fixture.fixturePhotoUrl);
    fixture.lampPhotoUrl = map(fixture.lampPhotoUrl);
    fixture.photoUrls = map(fixture.photoUrls);
    return fixture;
}
