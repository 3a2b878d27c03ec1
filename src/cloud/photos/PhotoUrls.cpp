/*
 * Builds addresses for objects in the photo bucket, and the origin that describes which photos a
 * company's devices may fetch. All but companyPhotoOrigin() fetch the process-wide backend client
 * on each call, so they start working once it exists and report an error or none until then. The
 * public address is computed locally, while the signed one needs a request.
 */
#include "cloud/photos/PhotoUrls.h"

#include <QLoggingCategory>

#include "cloud/backend/BackendClient.h"
#include "cloud/backend/StorageClient.h"
#include "cloud/backend/SupabaseClient.h"

Q_LOGGING_CATEGORY(lcPhotoUrls, "vorda.photos.urls")

BackendResult<QString> publicPhotoUrl(const QString& storagePath)
{
    const BackendResult<std::shared_ptr<SupabaseClient>> client = BackendClient::current();
    if (!client)
        return client.error();
    BackendResult<QUrl> url
        = client.value()->storage().publicUrl(QString::fromLatin1(kPhotoBucket), storagePath);
    if (!url)
        return url.error();
    // The fully encoded form keeps escapes such as "%20", so the text can be used as a request
    // address without further encoding.
    return url.value().toString(QUrl::FullyEncoded);
}

QCoro::Task<std::optional<QString>> createSignedPhotoUrl(const QString& storagePath)
{
    // Held for the whole call, so a reset of the process-wide client cannot pull it away mid-request.
    const std::shared_ptr<SupabaseClient> client = BackendClient::sharedClient();
    if (!client) {
        qCWarning(lcPhotoUrls) << "[PhotoStorage] Signed URL failed:" << kBackendNotInitializedMessage;
        co_return std::nullopt;
    }
    // The lifetime is passed in seconds, 3600 for one hour, and counts from the signing, so each
    // call gives a fresh address.
    auto task = client->storage().createSignedUrl(
        QString::fromLatin1(kPhotoBucket), storagePath, kSignedPhotoUrlSeconds);
    const BackendResult<QUrl> url = co_await task;
    if (!url) {
        // The path is the company's data, the error text carries no token: both may be logged.
        qCWarning(lcPhotoUrls) << "[PhotoStorage] Signed URL failed:" << url.error().message;
        co_return std::nullopt;
    }
    co_return url.value().toString(QUrl::FullyEncoded);
}

PhotoOrigin companyPhotoOrigin(const SupabaseClient& client, const QString& companyPrefix)
{
    return PhotoOrigin{companyPrefix, client.baseUrl(), QString::fromLatin1(kPhotoBucket)};
}

std::optional<PhotoOrigin> processPhotoOrigin(const QString& companyPrefix)
{
    // The shared pointer keeps the client alive while the origin is built from it.
    const std::shared_ptr<SupabaseClient> client = BackendClient::sharedClient();
    if (!client)
        return std::nullopt;
    return companyPhotoOrigin(*client, companyPrefix);
}
