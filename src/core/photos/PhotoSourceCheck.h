#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "model/Result.h"

// Photos larger than this are refused at intake: a camera or phone picture stays far below it, and a file
// this size is a video, a scan or a mistake that would stall every later upload.
inline constexpr qint64 kMaxPhotoBytes = 25LL * 1024 * 1024;

// The media type of a JPEG, PNG, WebP or HEIC image by its first bytes (16 are enough), whatever the
// file is named (the photo folders name every photo .jpg); none for anything else.
std::optional<QString> photoContentType(const QByteArray& head);

// Why a picked or captured file cannot become a photo, or none when it can: missing, unreadable, not a
// JPEG, PNG, HEIC or WebP image by its first bytes, or larger than maxBytes. The Error's message is the text
// shown to the auditor; its code is one of "photo_missing", "photo_unreadable", "photo_not_image",
// "photo_too_large"; its detail the path.
std::optional<Error> checkPhotoSource(const QString& path, qint64 maxBytes = kMaxPhotoBytes);
