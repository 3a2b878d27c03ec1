/*
 * Talks to the storage service over HTTP: uploading, downloading, and making signed or public
 * addresses of objects. The methods that take a bucket and a path first pass them through
 * objectPath, and a refused path ends the call before any request is sent. The requests go through
 * the client's sendAuthorized, and an unsuccessful answer is turned into an Error by
 * storageErrorFromAnswer. A success status alone is not enough for upload and createSignedUrl,
 * which also check that the body holds what they need.
 */
#include "cloud/backend/StorageClient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "cloud/backend/SupabaseClient.h"

Error storageErrorFromAnswer(int status, const QByteArray& body, const QString& networkText)
{
    // The lambda fills in the fields that are particular to storage from the JSON body;
    // errorFromAnswer is given the status, the raw body and the network text.
    return errorFromAnswer(
        Error::Kind::Storage, status, body, networkText, [](Error& error, const QJsonObject& json) {
            // The service sends most errors as 400 with the real status as text in `statusCode`.
            error.detail = json.value(QLatin1String("statusCode")).toVariant().toString();
            error.code = json.value(QLatin1String("code")).toString();
            // `code` wins when both are present; `error` is only the fallback.
            if (error.code.isEmpty())
                error.code = json.value(QLatin1String("error")).toString();
            error.message = json.value(QLatin1String("message")).toString();
        });
}

namespace {

// The signed path comes back as stored: each segment is encoded here, the token is kept as sent.
QUrl signedObjectUrl(QUrl storageBase, const QString& relative)
{
    // Without a question mark this is -1, and left(-1) then returns the whole string, so the path
    // is still complete.
    const qsizetype queryStart = relative.indexOf(QLatin1Char('?'));
    QStringList segments;
    for (const QString& segment : relative.left(queryStart).split(QLatin1Char('/')))
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    // The segments are already encoded, and StrictMode keeps them so: "/object/sign/a/b c.jpg" on
    // a base path of "/storage/v1" gives "/storage/v1/object/sign/a/b%20c.jpg". Decoded mode would
    // encode the percent signs a second time.
    storageBase.setPath(
        storageBase.path(QUrl::FullyEncoded) + segments.join(QLatin1Char('/')), QUrl::StrictMode);
    if (queryStart >= 0)
        storageBase.setQuery(relative.mid(queryStart + 1), QUrl::TolerantMode);
    return storageBase;
}

} // namespace

StorageClient::StorageClient(SupabaseClient* client)
    : m_client(client)
{ }

// Bucket "photos" with path "trips/a b.jpg" gives "photos/trips/a%20b.jpg". An empty bucket or
// path is refused, and so is a path with a leading, trailing or doubled slash, since each of these
// yields an empty segment.
BackendResult<QString> StorageClient::objectPath(const QString& bucket, const QString& path) const
{
    // Each segment is encoded on its own, and none may climb out of the bucket.
    QStringList segments{bucket};
    // Only the path is split. A slash inside the bucket name is encoded as %2F and so cannot add a
    // level.
    segments.append(path.split(QLatin1Char('/')));
    QStringList encoded;
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return Error::usage(QString::fromUtf8("Invalid storage path"));
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    }
    return encoded.join(QLatin1Char('/'));
}

QCoro::Task<BackendResult<QString>> StorageClient::upload(
    const QString& bucket, const QString& path, const QByteArray& data, const QString& contentType)
{
    auto object = objectPath(bucket, path);
    if (!object)
        co_return object.error();
    SupabaseClient::HttpCall call;
    call.verb = "POST";
    call.url = m_client->serviceUrl(QString::fromUtf8("/storage/v1/object/") + object.value());
    call.hasBody = true;
    call.body = data;
    // With x-upsert false the service refuses to overwrite an object that already exists at this
    // path, so a repeated upload comes back as an error.
    call.headers
        = {{"Content-Type", contentType.toUtf8()}, {"x-upsert", "false"}, {"cache-control", "max-age=3600"}};
    QCoro::Task<HttpAnswer> sending = m_client->sendAuthorized(call);
    const HttpAnswer answer = co_await sending;
    if (!answer.isSuccess())
        co_return storageErrorFromAnswer(answer.status, answer.body, answer.networkErrorText);
    // Only the service names the stored object; any other 2xx answer leaves the photo unstored.
    const QString key = QJsonDocument::fromJson(answer.body).object().value(QLatin1String("Key")).toString();
    // A body that is not JSON also ends here, because parsing it gives an empty object and
    // therefore an empty key.
    if (key.isEmpty()) {
        Error error;
        error.kind = Error::Kind::Storage;
        error.httpStatus = answer.status;
        error.message = QString::fromUtf8("The storage service answered the upload without the object's key");
        co_return error;
    }
    co_return key;
}

// The service does the signing; this asks for it with a lifetime in seconds, which is passed on
// unchecked, and then builds the full address from the relative one in the answer.
QCoro::Task<BackendResult<QUrl>> StorageClient::createSignedUrl(
    const QString& bucket, const QString& path, int expiresInSeconds)
{
    auto object = objectPath(bucket, path);
    if (!object)
        co_return object.error();
    SupabaseClient::HttpCall call;
    call.verb = "POST";
    call.url = m_client->serviceUrl(QString::fromUtf8("/storage/v1/object/sign/") + object.value());
    call.hasBody = true;
    call.body = QJsonDocument(QJsonObject{{QString::fromUtf8("expiresIn"), expiresInSeconds}})
                    .toJson(QJsonDocument::Compact);
    call.headers = {{"Content-Type", "application/json"}};
    QCoro::Task<HttpAnswer> sending = m_client->sendAuthorized(call);
    const HttpAnswer answer = co_await sending;
    if (!answer.isSuccess())
        co_return storageErrorFromAnswer(answer.status, answer.body, answer.networkErrorText);
    const QString relative
        = QJsonDocument::fromJson(answer.body).object().value(QLatin1String("signedURL")).toString();
    // The answer is relative to the storage service; anything else is not followed.
    if (!relative.startsWith(QLatin1String("/object/sign/"))) {
        Error error;
        error.kind = Error::Kind::Storage;
        error.httpStatus = answer.status;
        error.message = QString::fromUtf8("The storage service answered without a signed address");
        co_return error;
    }
    // The base stops at "/storage/v1" because the relative part brings its own "/object/sign/".
    co_return signedObjectUrl(m_client->serviceUrl(QString::fromUtf8("/storage/v1")), relative);
}

// Only puts the address together, without asking the service, so a result does not tell whether
// the object exists or may be read publicly.
BackendResult<QUrl> StorageClient::publicUrl(const QString& bucket, const QString& path) const
{
    auto object = objectPath(bucket, path);
    if (!object)
        return object.error();
    return m_client->serviceUrl(QString::fromUtf8("/storage/v1/object/public/") + object.value());
}

// Takes a complete address, not a bucket and path. The request goes out through sendAuthorized, so
// the address must first match this backend in scheme, host, port and path prefix.
QCoro::Task<BackendResult<QByteArray>> StorageClient::download(const QUrl& url)
{
    const QUrl base = m_client->baseUrl();
    // Ports are compared as written: QUrl gives -1 when none is stated, so an address with an
    // explicit :443 does not match an https base without one.
    if (url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port()
        || !url.path().startsWith(base.path() + QString::fromUtf8("/storage/v1/object/")))
        co_return Error::usage(QString::fromUtf8("Not an object address of this backend"));
    SupabaseClient::HttpCall call;
    call.verb = "GET";
    call.url = url;
    QCoro::Task<HttpAnswer> sending = m_client->sendAuthorized(call);
    const HttpAnswer answer = co_await sending;
    if (!answer.isSuccess())
        co_return storageErrorFromAnswer(answer.status, answer.body, answer.networkErrorText);
    co_return answer.body;
}
