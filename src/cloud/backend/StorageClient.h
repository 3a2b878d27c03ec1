#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include "cloud/backend/BackendResult.h"

class SupabaseClient;

// The storage service: uploads that never overwrite, signed and public addresses of objects.
class StorageClient : public QObject
{
    Q_OBJECT

public:
    explicit StorageClient(SupabaseClient* client);

    // Uploads `data` to `bucket`/`path`; an object already there is an error ("KeyAlreadyExists").
    QCoro::Task<BackendResult<QString>> upload(const QString& bucket, const QString& path,
        const QByteArray& data, const QString& contentType = QStringLiteral("application/octet-stream"));
    // A time-limited address anyone can fetch.
    QCoro::Task<BackendResult<QUrl>> createSignedUrl(
        const QString& bucket, const QString& path, int expiresInSeconds = 3600);
    // The address of an object in a public bucket; no request is made.
    BackendResult<QUrl> publicUrl(const QString& bucket, const QString& path) const;
    // Fetches an object address given by this client (signed or public).
    QCoro::Task<BackendResult<QByteArray>> download(const QUrl& url);

private:
    BackendResult<QString> objectPath(const QString& bucket, const QString& path) const;

    SupabaseClient* m_client;
};

Error storageErrorFromAnswer(int status, const QByteArray& body, const QString& networkText);
