#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "model/Result.h"

// One failure of a sync run as the list of recent failures shows it: an entry that did not reach the
// cloud ("Failed to sync upsert"), the whole run ("Sync failed", no table or record) or the photo pass
// ("Failed to sync photos"). The message says what failed and the detail is its cause as a person reads
// it; the cause's code, kind and status stay, so that a refusal can be told from an unreachable cloud.
struct SyncError : Error
{
    std::optional<QString> tableName;
    std::optional<QString> recordId;
    QDateTime timestamp;

    static SyncError of(const QString& message, const Error& cause,
        std::optional<QString> tableName = std::nullopt, std::optional<QString> recordId = std::nullopt,
        QDateTime timestamp = {});

    friend bool operator==(const SyncError&, const SyncError&) = default;
};
