#pragma once

#include <QString>

class DatabaseService;
struct Area;
struct Fixture;
struct Pole;

// A cloud copy that replaces a local record lacks the photos of it that still wait in the upload queue:
// a cloud row carries no local paths, and the photo pass links an upload into the cloud row only. Taken
// as it comes, the copy drops them from the local record, and the record's next push drops them from the
// cloud row as well. These give the copy back the stored record's waiting photos: a single photo keeps
// its waiting file, a photo list gets its waiting files after the cloud's entries. A photo waits while
// its queue row for this record is there and not linked.
class WaitingPhotos
{
public:
    explicit WaitingPhotos(DatabaseService& service);

    Area keptIn(Area fetched);
    Pole keptIn(Pole fetched);
    Fixture keptIn(Fixture fetched);

private:
    struct Waiting;
    Waiting waiting(const QString& assetId, const QString& reference);

    DatabaseService& m_service;
};
