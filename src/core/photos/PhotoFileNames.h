#pragma once

#include <QString>

// The file-name rules of the photo folders. Names are built from what auditors type, so every part goes
// through sanitizeFileNamePart before it reaches the file system.

#include <optional>

// Keeps letters, digits, "_", white space and "-", turns each run of white space into one "_", cuts to 30
// characters and answers "Unnamed" for nothing left. A name Windows keeps for a device ("CON", "com1")
// gets a "_" after it.
QString sanitizeFileNamePart(const QString& text);

// True when Windows opens a device instead of a file of this name: CON, PRN, AUX, NUL, COM0-9 and LPT0-9
// (also with a superscript 1-3), in any letter case and with any extension ("nul.jpg").
bool isReservedWindowsName(const QString& fileName);

// The longest path Windows opens without long-path support (MAX_PATH less its terminating NUL), and the
// longest area folder, which leaves a file name 45 characters, a few letters of each part. The photo tree
// keeps to both on every system, so that a tree copied or synced to Windows still opens there.
inline constexpr qsizetype kMaxPhotoPathLength = 259;
inline constexpr qsizetype kMaxPhotoFolderLength = kMaxPhotoPathLength - 1 - 45;

// documents/VORDA Audits/audit/area with both names sanitised, shortened when the whole would pass
// kMaxPhotoFolderLength. The audit part depends only on the Documents path and the audit name, so every
// area of an audit lands in one audit folder. None when even one-letter names would not fit.
std::optional<QString> photoAuditFolderPath(const QString& documents, const QString& auditName);
std::optional<QString> photoAreaFolderPath(
    const QString& documents, const QString& auditName, const QString& areaName);

// audit_area_room_kind_index_millis.jpg, every text part sanitised, the index at least three digits.
QString auditPhotoFileName(const QString& auditName, const QString& areaName, const QString& roomName,
    const QString& kind, int index, qint64 epochMillis);
// The same name with its text parts shortened, longest first, so that it is at most maxLength long; none
// when even one letter a part would not fit.
std::optional<QString> auditPhotoFileName(const QString& auditName, const QString& areaName,
    const QString& roomName, const QString& kind, int index, qint64 epochMillis, qsizetype maxLength);

// "pole_" + millis + ".jpg": the pole editor's photos, kept in the Documents folder itself.
QString polePhotoFileName(qint64 epochMillis);

// True for the names made above: "_" followed by 13 digits and "." somewhere in the file name. Such a name
// is never reused for other contents, which is what lets a cached existence answer go stale safely.
bool hasTimestampedPhotoName(const QString& path);

// The extension is one the photo pass uploads (jpg, jpeg, png, heic, heif, webp, any letter case) and the
// file is not empty.
bool isValidPhotoFile(const QString& path);
