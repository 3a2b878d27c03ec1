#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A photo reference is a local file path, an http(s) URL or a storage path in the photo bucket. Cloud
// rows may carry only the last two, so every reference crossing to or from the cloud is cleaned here.

// Starts with "http://" or "https://", letter case included.
bool isHttpUrl(const QString& text);

// Starts with "/", "\\" (a network share) or "file://", or with a drive letter, ":" and a slash or
// backslash.
bool isLocalFilePath(const QString& text);

// An object path in the photo bucket: neither a URL nor a local path, and it contains "/". A bare name
// without "/" counts as a local file. A text holding a backslash or "|" is never one: bucket paths hold
// neither, so such a text is a piece of a local path or of a joined list.
bool isStoragePath(const QString& text);

// Trimmed; kept when it is a URL or a storage path; otherwise none, and a text that was dropped is logged.
std::optional<QString> sanitizePhotoReference(const std::optional<QString>& text);

// Each entry cleaned as above; absent results and repeats dropped, first occurrences kept in order.
QStringList sanitizePhotoReferences(const QStringList& references);

// The photo list of a cloud row: split on "|" and cleaned.
QStringList parseCloudPhotoList(const std::optional<QString>& text);

// The separator of a cloud photo list, and of the local pole and fixture lists of earlier versions (their
// local area lists used ",").
inline constexpr QChar photoListSeparator = QLatin1Char('|');

// A photo list of a local row: a JSON array of texts, so that a path comes back with every character it
// holds (a Documents folder such as "OneDrive - Acme, Inc"); the empty list is the empty text.
QString encodeLocalPhotoList(const QStringList& references);

// What encodeLocalPhotoList wrote, or a list joined with legacySeparator by an earlier version. In such
// a list a local path cut at a separator it held is put together again.
QStringList decodeLocalPhotoList(const QString& text, QChar legacySeparator);
