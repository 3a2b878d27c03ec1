#pragma once

#include <QString>

// The file-name rules of the photo folders. Names are built from what auditors type, so every part goes
// through sanitizeFileNamePart before it reaches the file system.

// Keeps letters, digits, "_", white space and "-", turns each run of white space into one "_", cuts to 30
// characters and answers "Unnamed" for nothing left.
QString sanitizeFileNamePart(const QString& text);

// audit_area_room_kind_index_millis.jpg, every text part sanitised, the index at least three digits.
QString auditPhotoFileName(const QString& auditName, const QString& areaName, const QString& roomName,
    const QString& kind, int index, qint64 epochMillis);

// "pole_" + millis + ".jpg": the pole editor's photos, kept in the Documents folder itself.
QString polePhotoFileName(qint64 epochMillis);

// True for the names made above: "_" followed by 13 digits and "." somewhere in the file name. Such a name
// is never reused for other contents, which is what lets a cached existence answer go stale safely.
bool hasTimestampedPhotoName(const QString& path);

// The extension is one the photo pass uploads (jpg, jpeg, png, heic, heif, webp, any letter case) and the
// file is not empty.
bool isValidPhotoFile(const QString& path);
