#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class DatabaseService;
struct Area;
struct Fixture;
struct Pole;

// The storage path the local file was uploaded to, when it was.
std::optional<QString> uploadedStoragePath(DatabaseService& service, const QString& localPath);

// A record's local photo paths replaced by the storage paths they were uploaded to. The local rows keep
// the file paths; without this, an upsert after the upload would drop the link from the cloud row,
// since a cloud row carries no local paths.
class UploadedPhotoPaths
{
public:
    explicit UploadedPhotoPaths(DatabaseService& service);

    // The storage path of an uploaded local file; any other reference as it is.
    QString map(const QString& reference);
    std::optional<QString> map(const std::optional<QString>& reference);
    QStringList map(const QStringList& references);

    Area applied(Area area);
    Pole applied(Pole pole);
    Fixture applied(Fixture fixture);

private:
    DatabaseService& m_service;
};
