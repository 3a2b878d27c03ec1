#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "model/CloudRow.h"
#include "model/LocalRow.h"
#include "model/PhotoReferences.h"
#include "model/RecordId.h"
#include "model/RowValues.h"

// What a pole and a fixture share at the end of their rows: the notes, the record's own photo and part
// number, the lamp's, the further photos and the two times, in this order (a row read by position is
// cheapest in column order). `Columns` names the record's own pair, "polePhotoUrl" / "pole_photo_url"
// and so on.
namespace PhotoRecord {

template <class Record> struct Columns
{
    std::optional<QString> Record::*photo;
    std::optional<QString> Record::*partNumber;
    QString localPhoto;
    QString localPartNumber;
    QString cloudPhoto;
    QString cloudPartNumber;
};

template <class Record> void readLocal(Record& r, const LocalRow& row, const Columns<Record>& own)
{
    r.notes = row.optText(QStringLiteral("notes"));
    r.*own.photo = row.optText(own.localPhoto);
    r.lampPhotoUrl = row.optText(QStringLiteral("lampPhotoUrl"));
    r.*own.partNumber = row.optText(own.localPartNumber);
    r.lampPartNumber = row.optText(QStringLiteral("lampPartNumber"));
    r.photoUrls = row.photoList(QStringLiteral("photoUrls"), photoListSeparator);
    r.createdAt = row.time(QStringLiteral("createdAt"));
    r.updatedAt = row.time(QStringLiteral("updatedAt"));
}

template <class Record> void writeLocal(QVariantMap& map, const Record& r, const Columns<Record>& own)
{
    map.insert(QStringLiteral("notes"), localValue(r.notes));
    map.insert(own.localPhoto, localValue(r.*own.photo));
    map.insert(QStringLiteral("lampPhotoUrl"), localValue(r.lampPhotoUrl));
    map.insert(own.localPartNumber, localValue(r.*own.partNumber));
    map.insert(QStringLiteral("lampPartNumber"), localValue(r.lampPartNumber));
    map.insert(QStringLiteral("photoUrls"), encodeLocalPhotoList(r.photoUrls));
    map.insert(QStringLiteral("createdAt"), localTime(r.createdAt));
    map.insert(QStringLiteral("updatedAt"), localTime(r.updatedAt));
}

// Photo references come in cleaned: one of another device's local paths reads as none.
template <class Record> void readCloud(Record& r, const CloudRow& row, const Columns<Record>& own)
{
    r.notes = row.optText(QStringLiteral("notes"));
    r.*own.photo = row.photo(own.cloudPhoto);
    r.lampPhotoUrl = row.photo(QStringLiteral("lamp_photo_url"));
    r.*own.partNumber = row.optText(own.cloudPartNumber);
    r.lampPartNumber = row.optText(QStringLiteral("lamp_part_number"));
    r.photoUrls = row.photoList(QStringLiteral("photo_urls"));
    r.createdAt = row.time(QStringLiteral("created_at"));
    r.updatedAt = row.time(QStringLiteral("updated_at"));
}

// Photo references go out cleaned, with the device's tag and the time of the sync.
template <class Record>
void writeCloud(QJsonObject& row, const Record& r, const Columns<Record>& own, const QString& deviceTag,
    const QDateTime& syncedAt)
{
    row.insert(QStringLiteral("notes"), cloudValue(r.notes));
    row.insert(own.cloudPhoto, cloudValue(sanitizePhotoReference(r.*own.photo)));
    row.insert(QStringLiteral("lamp_photo_url"), cloudValue(sanitizePhotoReference(r.lampPhotoUrl)));
    row.insert(own.cloudPartNumber, cloudValue(r.*own.partNumber));
    row.insert(QStringLiteral("lamp_part_number"), cloudValue(r.lampPartNumber));
    row.insert(QStringLiteral("photo_urls"), sanitizePhotoReferences(r.photoUrls).join(photoListSeparator));
    row.insert(QStringLiteral("created_at"), cloudTime(r.createdAt));
    row.insert(QStringLiteral("updated_at"), cloudTime(r.updatedAt));
    row.insert(QStringLiteral("device_id"), deviceTag);
    row.insert(QStringLiteral("synced_at"), cloudTime(syncedAt));
}

// A duplicate, in `newAreaId` or else the same area: new id and times, and none of the photos and part
// numbers, which belong to the light photographed.
template <class Record>
Record copyAsNew(const Record& r, const std::optional<QString>& newAreaId, const Columns<Record>& own)
{
    Record copy = r;
    renewIdentity(copy);
    if (newAreaId)
        copy.areaId = *newAreaId;
    copy.photoUrls.clear();
    (copy.*own.photo).reset();
    copy.lampPhotoUrl.reset();
    (copy.*own.partNumber).reset();
    copy.lampPartNumber.reset();
    return copy;
}

} // namespace PhotoRecord
