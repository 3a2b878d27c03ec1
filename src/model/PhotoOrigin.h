#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Where a photo of the signed-in company may come from: its own folder of the photo bucket, reached
// through the configured backend. A teammate's row may name anything; a reference outside these is
// never fetched, so a row cannot make a device ask another host or another company's folder.
struct PhotoOrigin
{
    // The company's schema: the first segment of every storage path of its photos. Empty: none allowed.
    QString companyPrefix;
    // The backend's address; a URL must have its scheme, host and port.
    QUrl backend;
    QString bucket;

    // A storage path under the company's folder: no empty, ".", "..", "~" or encoded-slash segment.
    bool allowsStoragePath(const QString& path) const;
    // An object address of the backend's storage, under the bucket and the company's folder. Without a
    // company prefix only the backend and the bucket are checked (a cache that does not know the company).
    bool allowsUrl(const QUrl& url) const;
    // A cloud photo reference, trimmed: a storage path or a URL as above.
    bool allows(const QString& reference) const;
};

// The columns of a cloud row that hold photos: "..._photo_url" one reference, "...photo_urls" a "|"-joined
// list. References the origin does not allow are taken out; a value over the row limits is left for the
// row's reader to refuse. Answers the names of the columns that lost a reference.
QStringList keepCompanyPhotos(QJsonObject& row, const PhotoOrigin& origin);
