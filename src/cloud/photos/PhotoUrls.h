#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

#include "cloud/backend/BackendResult.h"
#include "model/PhotoOrigin.h"

class SupabaseClient;

// The bucket that holds every audit photo; a storage path is the object's path inside it.
inline constexpr const char* kPhotoBucket = "audit-photos";
// Signed addresses are made for one hour: long enough for the vision model to fetch the photo.
inline constexpr int kSignedPhotoUrlSeconds = 3600;

// The public address of a storage path in the photo bucket, without a request. Fails before the backend
// client exists ("Supabase not initialized. Call init() first.") and for a path that is not an object path.
BackendResult<QString> publicPhotoUrl(const QString& storagePath);

// A signed address of the storage path, valid for an hour; none on any failure.
QCoro::Task<std::optional<QString>> createSignedPhotoUrl(const QString& storagePath);

// The photos a device of the company may fetch: its schema's folder of the photo bucket, at the client's
// backend. The second form uses the process-wide client; none before it exists.
PhotoOrigin companyPhotoOrigin(const SupabaseClient& client, const QString& companyPrefix);
std::optional<PhotoOrigin> processPhotoOrigin(const QString& companyPrefix);
