#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One failure of a sync run: an entry that did not reach the cloud ("Failed to sync upsert"), the whole
// run ("Sync failed", no table or record) or the photo pass ("Failed to sync photos").
struct SyncError
{
    QString message;
    QString detail;
    std::optional<QString> tableName;
    std::optional<QString> recordId;
    QDateTime timestamp;

    friend bool operator==(const SyncError&, const SyncError&) = default;
};
