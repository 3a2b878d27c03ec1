#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A photo reference is a local file path, an http(s) URL or a storage path in the photo bucket. Cloud
// rows may carry only the last two, so every reference crossing to or from the cloud is cleaned here.

// Starts with "http://" or "https://", letter case included.
bool isHttpUrl(const QString& text);

// Starts with "/" or "file://", or with a drive letter, ":" and a slash or backslash.
bool isLocalFilePath(const QString& text);

// An object path in the photo bucket: neither a URL nor a local path, and it contains "/". A bare name
// without "/" counts as a local file.
bool isStoragePath(const QString& text);

// Trimmed; kept when it is a URL, or when it is no local path and contains "/"; otherwise none.
std::optional<QString> sanitizePhotoReference(const std::optional<QString>& text);

// Each entry cleaned as above; absent results and repeats dropped, first occurrences kept in order.
QStringList sanitizePhotoReferences(const QStringList& references);

// The photo list of a cloud row: split on "|" and cleaned.
QStringList parseCloudPhotoList(const std::optional<QString>& text);

// The separator of a cloud photo list and of most local ones (a local area row uses ",").
inline constexpr QChar photoListSeparator = QLatin1Char('|');
