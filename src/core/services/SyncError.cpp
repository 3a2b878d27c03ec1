/*
 * Builds a listed failure from a cause and the entry it concerns.
 */
#include "core/services/SyncError.h"

#include <utility>

SyncError SyncError::of(const QString& message, const Error& cause, std::optional<QString> tableName,
    std::optional<QString> recordId, QDateTime timestamp)
{
    SyncError listed;
    // Copies the whole Error part first; message and detail are then overwritten, so this must
    // stay ahead of them.
    static_cast<Error&>(listed) = cause;
    listed.message = message;
    listed.detail = cause.toString();
    listed.tableName = std::move(tableName);
    listed.recordId = std::move(recordId);
    listed.timestamp = std::move(timestamp);
    return listed;
}
