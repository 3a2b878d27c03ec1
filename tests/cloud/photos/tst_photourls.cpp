/*
 * Checks how photo references turn into addresses that can be displayed, from telling the kinds of
 * reference apart to public and signed URLs, the address cache and the resolver on top of it. URLs
 * are fetched from a local backend to prove that they work. The cache and the resolver read the
 * time from m_now, so tests move that value instead of waiting, while the expiry of signed URLs
 * follows the backend's own clock. The resolver shares the cache, photo queue and connectivity
 * monitor with the fixture, which lets a test change them behind its back.
 */
#include <QCoroTask>
#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/StorageClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/photos/PhotoUrlCache.h"
#include "cloud/photos/PhotoUrlResolver.h"
#include "cloud/photos/PhotoUrls.h"
#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/photos/PhotoFiles.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/ConnectivityMonitor.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/PhotoReferences.h"
#include "model/Pole.h"
#include "support/BackendStandIn.h"
#include "support/photos/PhotoBackend.h"
#include "support/services/AuditServices.h"
#include "support/services/FakeConnectivityMonitor.h"

namespace {

// A storage path is relative, with folders but no scheme, drive letter or leading slash.
const QString kPath
    = QStringLiteral("acme/audit-1/area-1/panel/area-1/Site_Panel_PANEL_001_1765877415250.jpg");

// Plain GET without any credentials, as an image view would do it. When no answer comes within
// five seconds it returns an empty body and leaves the status untouched, so callers should set
// that to a known value first.
QByteArray fetch(const QString& url, int* status)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    // Connected before the event loop runs again, so the finished signal cannot be missed.
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!done.wait(5000))
        return {};
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace

// Photo references to display addresses: public and signed URLs against the stand-in, the address cache
// and its times, the resolver's choices and its shared online answer.
class TestPhotoUrls : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhotoBackend> m_backend;
    // Owns the folder and the database that the plain pointers below refer to. They are valid only
    // until cleanup resets it.
    std::unique_ptr<AuditServices> m_services;
    // The services' folder, database and photo queue under the names the tests use.
    QTemporaryDir* m_dir = nullptr;
    DatabaseService* m_database = nullptr;
    PhotoUploadQueue* m_queue = nullptr;
    // The same object the resolver uses, so an address put here is what the resolver finds.
    std::shared_ptr<PhotoUrlCache> m_cache;
    std::shared_ptr<FakeConnectivityMonitor> m_connectivity;
    std::shared_ptr<PhotoUrlResolver> m_resolver;
    // The current time for both cache and resolver. They read it through a lambda on each call, so
    // adding seconds takes effect at once.
    QDateTime m_now;

private Q_SLOTS:
    // Sends the standard folders to Qt's test locations, so the tests stay out of the user's real
    // data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_backend = std::make_unique<PhotoBackend>();
        QVERIFY(m_backend->start());
        m_services = std::make_unique<AuditServices>(false);
        m_dir = &m_services->fx->dir;
        m_database = &m_services->fx->database;
        m_queue = m_services->photos.get();
        // A fixed time in UTC keeps the time steps free of daylight saving changes and of the date
        // of the run.
        m_now = QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
        m_cache = std::make_shared<PhotoUrlCache>(PhotoUrlCache::Options{[this] { return m_now; }});
        m_connectivity = std::make_shared<FakeConnectivityMonitor>();
        // Keeps a check pending for a moment, so that several callers can arrive while it is still
        // running.
        m_connectivity->delay = std::chrono::milliseconds(20);
        PhotoUrlResolver::Options options;
        options.clock = [this] { return m_now; };
        m_resolver = std::make_shared<PhotoUrlResolver>(
            m_cache, m_services->photos, m_connectivity, m_services->files, options);
    }

    void cleanup()
    {
        // The resolver goes first because it uses the queue and files of the services, and the
        // backend goes last.
        m_resolver.reset();
        m_services.reset();
        m_backend.reset();
    }

    void referenceKinds_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("storage");
        QTest::newRow("storage path") << kPath << true;
        QTest::newRow("web URL") << "https://cdn.test/a/b.jpg" << false;
        QTest::newRow("unix path") << "/home/ann/Documents/VORDA Audits/a.jpg" << false;
        QTest::newRow("file URL") << "file:///home/a.jpg" << false;
        QTest::newRow("drive letter, backslashes") << "C:\\Users\\ann\\a.jpg" << false;
        QTest::newRow("drive letter, then slashes")
            << "C:\\Users\\ann\\Documents/VORDA Audits/Site/a.jpg" << false;
        // Without a folder a name does not count as a storage path, even though it has no leading
        // slash.
        QTest::newRow("bare file name") << "a.jpg" << false;
    }
    void referenceKinds()
    {
        QFETCH(QString, reference);
        QFETCH(bool, storage);
        QCOMPARE(isStoragePath(reference), storage);
    }

    void aPublicUrlFetchesTheObject()
    {
        const QByteArray bytes("\xFF\xD8\xFF photo bytes");
        // The object must exist before it is fetched; the public URL itself is just the prefix
        // followed by the path.
        QVERIFY(m_backend->upload(kPath, bytes));
        const BackendResult<QString> url = publicPhotoUrl(kPath);
        QVERIFY(url.ok());
        QCOMPARE(url.value(), m_backend->publicPrefix() + kPath);
        int status = 0;
        QCOMPARE(fetch(url.value(), &status), bytes);
        QCOMPARE(status, 200);
    }

    void noUrlBeforeTheBackendExists()
    {
        // Takes away the client that init has set up. The same missing backend then shows as an
        // error with a message from publicPhotoUrl, and as no value from the signed URL and the
        // resolver.
        BackendClient::resetForTests();
        const BackendResult<QString> url = publicPhotoUrl(kPath);
        QVERIFY(!url.ok());
        QCOMPARE(url.error().message, QStringLiteral("Supabase not initialized. Call init() first."));
        QCOMPARE(QCoro::waitFor(createSignedPhotoUrl(kPath)), std::nullopt);
        QCOMPARE(m_resolver->resolve(kPath), std::nullopt);
        QCOMPARE(m_cache->get(kPath), std::nullopt); // a failure is not remembered as an answer
    }

    void aSignedUrlIsValidForOneHour()
    {
        const QByteArray bytes("\x89PNG\r\n\x1A\n signed");
        QVERIFY(m_backend->upload(kPath, bytes));
        const std::optional<QString> url = QCoro::waitFor(createSignedPhotoUrl(kPath));
        QVERIFY(url);
        QVERIFY(url->startsWith(
            m_backend->standIn().url().toString() + QStringLiteral("/storage/v1/object/sign/audit-photos/")));
        int status = 0;
        QCOMPARE(fetch(*url, &status), bytes);

        // The token is a JWT, three parts joined by dots. Section 1 is the middle one, the claims,
        // encoded in the URL-safe form of Base64.
        const QString token = QUrlQuery(QUrl(*url).query()).queryItemValue(QStringLiteral("token"));
        const QByteArray claims = QByteArray::fromBase64(
            token.section(QLatin1Char('.'), 1, 1).toLatin1(), QByteArray::Base64UrlEncoding);
        const QJsonObject json = QJsonDocument::fromJson(claims).object();
        QCOMPARE(json.value("exp").toInteger() - json.value("iat").toInteger(), 3600);

        m_backend->standIn().advanceClock(3601);
        fetch(*url, &status);
        QCOMPARE(status, 400); // expired
    }

    void aSignedUrlOfAMissingObjectIsNone()
    {
        // Another object is uploaded, so the missing value comes from the path that was asked for
        // and not from empty storage.
        QVERIFY(m_backend->upload(kPath, "x"));
        QCOMPARE(QCoro::waitFor(createSignedPhotoUrl(QStringLiteral("acme/audit-1/none.jpg"))), std::nullopt);
    }

    void theCacheKeepsAnAddressFiftyFiveMinutes()
    {
        m_cache->put(QStringLiteral("r"), QStringLiteral("u"));
        // Exactly 45 minutes leave ten until the expiry, which does not yet ask for a refresh.
        m_now = m_now.addSecs(45 * 60);
        QVERIFY(!m_cache->needsRefresh(QStringLiteral("r")));
        m_now = m_now.addSecs(60);
        QVERIFY(m_cache->needsRefresh(QStringLiteral("r"))); // 46 minutes: within ten of the expiry
        // An address due for a refresh is still served; needsRefresh is only a hint until the
        // entry expires.
        QCOMPARE(m_cache->get(QStringLiteral("r")), std::optional<QString>(QStringLiteral("u")));
        // 46 minutes plus 9 minutes and 1 second make 55:01, one second past the lifetime. The
        // entry is then gone, and a missing entry also counts as needing a refresh.
        m_now = m_now.addSecs(9 * 60 + 1);
        QCOMPARE(m_cache->get(QStringLiteral("r")), std::nullopt);
        QVERIFY(m_cache->needsRefresh(QStringLiteral("r")));

        m_cache->putAll(
            {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}});
        m_cache->evict(QStringLiteral("a"));
        QCOMPARE(m_cache->get(QStringLiteral("a")), std::nullopt);
        QCOMPARE(m_cache->get(QStringLiteral("b")), std::optional<QString>(QStringLiteral("2")));
    }

    void resolvingEachKindOfReference()
    {
        const QString base = m_backend->publicPrefix();

        // A web URL as it is, not cached.
        const QString web = QStringLiteral("https://cdn.test/a.jpg");
        QCOMPARE(m_resolver->resolve(web), std::optional<QString>(web));
        QCOMPARE(m_cache->get(web), std::nullopt);

        // A storage path: its public URL, cached; after 55 minutes resolved again.
        QCOMPARE(m_resolver->resolve(kPath), std::optional<QString>(base + kPath));
        // Plants an address that the resolver would not build itself, so the next line proves that
        // it answers from the cache.
        m_cache->put(kPath, QStringLiteral("https://stale.test/x"));
        QCOMPARE(m_resolver->resolve(kPath), std::optional<QString>(QStringLiteral("https://stale.test/x")));
        // After 56 minutes the planted entry has expired, and the address is built anew from the
        // path.
        m_now = m_now.addSecs(56 * 60);
        QCOMPARE(m_resolver->resolve(kPath), std::optional<QString>(base + kPath));

        // A local photo: nothing until its queue row has a storage path, then that path's public URL.
        const QString local = m_dir->filePath(QStringLiteral("Documents/VORDA Audits/Site/Panel/p.jpg"));
        // A new row has no storage path yet, so the photo exists only on this device.
        m_queue->enqueue(QStringLiteral("area-1"), QStringLiteral("area-1"), QStringLiteral("panel"), local,
            QStringLiteral("audit-1"));
        QCOMPARE(m_resolver->resolve(local), std::nullopt);
        m_queue->setCloudUrl(m_queue->pending().first().id, kPath);
        // The earlier answer of none must not have been remembered, or the uploaded copy would
        // stay hidden.
        QCOMPARE(m_resolver->resolve(local), std::optional<QString>(base + kPath));
        // This gives the storage path as the queue holds it, whereas resolve turns it into a full
        // URL.
        QCOMPARE(m_resolver->cloudUrlOfLocalPath(local), std::optional<QString>(kPath));
    }

    void aBrokenQueueGivesNoUploadedCopy()
    {
        // Dropping the table makes the queue's query fail. The resolver must answer with no value,
        // just as for a photo that was not uploaded.
        m_database->database().exec(QStringLiteral("DROP TABLE photo_upload_queue"));
        QCOMPARE(m_resolver->cloudUrlOfLocalPath(QStringLiteral("/p/a.jpg")), std::nullopt);
    }

    void theOnlineAnswerIsSharedForFiveSeconds()
    {
        // Tiles asking at once share one check.
        std::vector<QCoro::Task<bool>> asks;
        // A QCoro task starts running when it is called, up to its first wait. All five are
        // therefore under way before waitFor below lets the first check finish.
        for (int i = 0; i < 5; ++i)
            asks.push_back(m_resolver->isOnlineCached());
        for (auto& ask : asks)
            QVERIFY(QCoro::waitFor(std::move(ask)));
        QCOMPARE(m_connectivity->checks, 1);

        // The monitor now says offline, so a true answer after this can only come from the
        // remembered one.
        m_connectivity->answer = {ConnectivityResult::none};
        m_now = m_now.addSecs(4);
        QVERIFY(QCoro::waitFor(m_resolver->isOnlineCached()));
        QCOMPARE(m_connectivity->checks, 1);
        // Five seconds exactly is already too old: at four the old answer is used, at five a
        // second check runs and finds the change.
        m_now = m_now.addSecs(1);
        QVERIFY(!QCoro::waitFor(m_resolver->isOnlineCached()));
        QCOMPARE(m_connectivity->checks, 2);
    }

    void precachingAnAreaSeenByOthers()
    {
        const QString base = m_backend->publicPrefix();
        // Mixes what should be taken with what should be skipped: a web address, a local file, and
        // a panel photo held in a separate list.
        Area area;
        area.photoUrls = {QStringLiteral("acme/a/1.jpg"), QStringLiteral("https://cdn.test/w.jpg"),
            QStringLiteral("/local/x.jpg")};
        area.panelPhotoUrls = {QStringLiteral("acme/a/panel.jpg")};
        Fixture fixture;
        // Repeats a path of the area, which must show up only once in the result.
        fixture.photoUrls = {QStringLiteral("acme/a/1.jpg"), QStringLiteral("acme/f/2.jpg")};
        fixture.fixturePhotoUrl = QStringLiteral("acme/f/single.jpg");
        QList<Pole> poles;
        // Twelve poles with one photo each bring the distinct storage paths to 14, more than the
        // ten that are returned.
        for (int i = 0; i < 12; ++i) {
            Pole pole;
            pole.photoUrls = {QStringLiteral("acme/p/%1.jpg").arg(i)};
            poles.append(pole);
        }

        // With false as the first argument nothing is returned and nothing goes into the cache.
        QCOMPARE(m_resolver->precacheAreaPhotoUrls(false, area, {fixture}, poles), QStringList{});
        QCOMPARE(m_cache->get(QStringLiteral("acme/a/1.jpg")), std::nullopt);

        const QStringList first = m_resolver->precacheAreaPhotoUrls(true, area, {fixture}, poles);
        // The list stops at ten in the order area, fixtures, poles: one area photo, one new
        // fixture photo and the poles 0 to 7.
        QCOMPARE(first.size(), 10);
        QCOMPARE(first.at(0), base + QStringLiteral("acme/a/1.jpg"));
        QCOMPARE(first.at(1), base + QStringLiteral("acme/f/2.jpg"));
        QCOMPARE(first.at(2), base + QStringLiteral("acme/p/0.jpg"));
        // The last pole is beyond the ten returned addresses but is cached all the same, so the
        // limit applies to the list and not to the cache.
        QCOMPARE(m_cache->get(QStringLiteral("acme/p/11.jpg")),
            std::optional<QString>(base + QStringLiteral("acme/p/11.jpg")));
        // The panel photos and the single fixture photo lie outside the lists that are read, so
        // they stay uncached.
        QCOMPARE(m_cache->get(QStringLiteral("acme/a/panel.jpg")), std::nullopt);
        QCOMPARE(m_cache->get(QStringLiteral("acme/f/single.jpg")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestPhotoUrls)
#include "tst_photourls.moc"
