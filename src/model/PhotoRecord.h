#pragma once

#include <QString>

#include <optional>

#include "model/RecordId.h"

// What a pole and a fixture share at the end of their rows: the notes, the record's own photo and part
// number, the lamp's, the further photos and the two times (their conversions are rows of the field
// tables in RecordFields.cpp).
namespace PhotoRecord {

// A duplicate, in `newAreaId` or else the same area: new id and times, and none of the photos and part
// numbers, which belong to the light photographed. `photo` and `partNumber` are the record's own pair
// (polePhotoUrl and polePartNumber, and so on).
template <class Record>
Record copyAsNew(const Record& r, const std::optional<QString>& newAreaId,
    std::optional<QString> Record::*photo, std::optional<QString> Record::*partNumber)
{
    Record copy = r;
    renewIdentity(copy);
    if (newAreaId)
        copy.areaId = *newAreaId;
    copy.photoUrls.clear();
    (copy.*photo).reset();
    copy.lampPhotoUrl.reset();
    (copy.*partNumber).reset();
    copy.lampPartNumber.reset();
    return copy;
}

} // namespace PhotoRecord
