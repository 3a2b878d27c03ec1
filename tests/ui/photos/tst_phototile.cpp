#include <QApplication>
#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/StorageClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/photos/PhotoUrlCache.h"
#include "cloud/photos/PhotoUrlResolver.h"
#include "core/database/DatabaseService.h"
#include "core/photos/PhotoFiles.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/ConnectivityMonitor.h"
#include "support/BackendStandIn.h"
#include "support/photos/PhotoBackend.h"
#include "support/services/FakeConnectivityMonitor.h"
#include "ui/photos/PhotoImageCache.h"
#include "ui/photos/PhotoTile.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"

namespace {

// Encodes a plain 400 by 300 picture in memory, so its bytes can serve as a local file or as an
// uploaded object.
QByteArray pictureBytes(QColor color, const char* format)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QColor centreOf(QWidget* widget)
{
    // The middle is taken from the grabbed image and not from the widget's size, since a grab on a
    // scaled display has more pixels than the widget has units.
    const QImage drawn = widget->grab().toImage();
    return drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
}

// JPG is lossy, so colours are compared with a margin: a red of 232 still passes for 255 (a
// difference of 23), while 230 does not (25). All three channels must be within it.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

const QString kStoragePath
    = QStringLiteral("acme/audit-1/area-1/panel/area-1/Site_Area_Panel_PANEL_001_1765877415250.jpg");

} // namespace

// What a photo tile shows for each kind of reference, online and offline, and how it recovers.
class TestPhotoTile : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhotoBackend> m_backend;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<DatabaseService> m_database;
    std::shared_ptr<PhotoUploadQueue> m_queue;
    std::shared_ptr<FakeConnectivityMonitor> m_connectivity;
    std::shared_ptr<PhotoFiles> m_files;
    // Handed to each tile the case creates; replacing a member affects the tiles made afterwards.
    PhotoTile::Services m_services;
    std::unique_ptr<QWidget> m_window;

    // Writes a photo into the folder of one fixed site and area and returns its full path. A
    // failure ends the run through qFatal because QVERIFY contains a bare return, which does not
    // compile in a function that returns a value. The data is flushed and the file closed when it
    // goes out of scope, before any tile reads it.
    QString areaPhoto(const QString& name, const QByteArray& bytes)
    {
        const QString folder = *m_files->areaFolder(QStringLiteral("Site"), QStringLiteral("Area"));
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write a photo");
        file.write(bytes);
        return file.fileName();
    }

    // QVERIFY leaves only this helper: a failed upload marks the test as failed, but the calling
    // test carries on.
    void upload(const QString& path, const QByteArray& bytes) { QVERIFY(m_backend->upload(path, bytes)); }

    // The window owns the tile, so tests never delete one; cleanup does it by dropping the window.
    // The path is set last, when the tile is already in the layout.
    PhotoTile* tile(const QString& path, int side = 100)
    {
        auto* made = new PhotoTile(m_services, side, side, m_window.get());
        m_window->layout()->addWidget(made);
        made->setPath(path);
        return made;
    }

    // Waits until the tile has made its decision, network image and retries included.
    static bool settles(PhotoTile* made, PhotoTile::Shows expected)
    {
        // Returns as soon as the state matches, even if a later step would change it. Where a
        // state can appear too early, the caller must first wait for something else, such as the
        // retry count.
        return QTest::qWaitFor([&] { return made->shows() == expected; }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends the standard locations to test folders, so a run does not touch the user's own
        // data.
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    void init()
    {
        m_backend = std::make_unique<PhotoBackend>();
        QVERIFY(m_backend->start());
        // The assignment deletes the previous case's directory, after cleanup has let go of the
        // database inside it.
        m_dir = std::make_unique<QTemporaryDir>();
        m_database = std::make_shared<DatabaseService>(DatabaseService::Options{
            m_dir->filePath(QStringLiteral("db")), m_dir->filePath(QStringLiteral("old"))});
        m_queue = std::make_shared<PhotoUploadQueue>(*m_database);
        m_connectivity = std::make_shared<FakeConnectivityMonitor>();
        m_files
            = std::make_shared<PhotoFiles>(PhotoFiles::Options{m_dir->filePath(QStringLiteral("Documents"))});
        // Each case starts from empty caches, as a new run would.
        m_services = PhotoTile::Services{std::make_shared<PhotoUrlResolver>(std::make_shared<PhotoUrlCache>(),
                                             m_queue, m_connectivity, m_files),
            std::make_shared<PhotoImageCache>()};
        m_window = std::make_unique<QWidget>();
        // The window paints the page colour itself, which gives the rounded corners in rendering()
        // a known colour to be compared with.
        m_window->setAutoFillBackground(true);
        m_window->setPalette(QPalette(QColor(AppColors::background)));
        // tile() adds to this layout, so it has to exist before the first tile is made.
        auto* row = new QHBoxLayout(m_window.get());
        row->setSpacing(12);
        m_window->show();
    }

    // Goes from the users to what they use: first the window with its tiles, then the services.
    // The resolver was given the queue, so the services are dropped before it, and the queue goes
    // before the database it was built on. The backend is last, when no tile is left to ask it.
    void cleanup()
    {
        m_window.reset();
        m_services = {};
        m_queue.reset();
        m_database.reset();
        m_backend.reset();
    }

    void aLocalFileIsShownAtOnceOffline()
    {
        m_connectivity->setOnline(false);
        const QString path = areaPhoto(
            QStringLiteral("Site_Area_Panel_PANEL_001_1765877415250.jpg"), pictureBytes(Qt::red, "JPG"));
        PhotoTile* made = tile(path);
        // The first two checks run before the test has waited for anything: the tile knows at once
        // that the file exists, while the decoded picture may come later.
        QVERIFY(made->localFileExists());
        QVERIFY(!made->isLoading());
        QVERIFY(settles(made, PhotoTile::Shows::localImage));
        QCOMPARE(made->url(), std::nullopt);
        QVERIFY(near(centreOf(made), Qt::red));
        // Once decoded, another tile of the same photo shows it at once, without a placeholder.
        QCOMPARE(tile(path)->shows(), PhotoTile::Shows::localImage);
    }

    void aLocalFileTurnsIntoItsUploadedCopy()
    {
        const QString path = areaPhoto(
            QStringLiteral("Site_Area_Panel_PANEL_001_1765877415250.jpg"), pictureBytes(Qt::red, "JPG"));
        // Puts the file in the upload queue without a cloud address, so the tile still has only
        // the local copy to show.
        m_queue->enqueue(QStringLiteral("area-1"), QStringLiteral("area-1"), QStringLiteral("panel"), path,
            QStringLiteral("audit-1"));
        PhotoTile* before = tile(path);
        QVERIFY(settles(before, PhotoTile::Shows::localImage));
        QCOMPARE(before->url(), std::nullopt); // not uploaded yet

        // The stored copy is blue and the local one red, so the pixel check at the end proves
        // which was drawn. The object is uploaded before the queue learns its address; otherwise
        // the tile would ask for something that is not there.
        upload(kStoragePath, pictureBytes(Qt::blue, "PNG"));
        m_queue->setCloudUrl(m_queue->pending().first().id, kStoragePath);
        PhotoTile* rebuilt = tile(path);
        QVERIFY(settles(rebuilt, PhotoTile::Shows::networkImage));
        // The queue holds a bare storage path; the tile must have it as a full public address.
        QVERIFY(rebuilt->url()->endsWith(QStringLiteral("/object/public/audit-photos/") + kStoragePath));
        QVERIFY(near(centreOf(rebuilt), Qt::blue));
    }

    void aStoragePathOnlineAndOffline()
    {
        upload(kStoragePath, pictureBytes(Qt::green, "PNG"));
        m_connectivity->setOnline(false);
        PhotoTile* offline = tile(kStoragePath);
        // A storage path has no file behind it on this device, so offline there is nothing to
        // show.
        QVERIFY(settles(offline, PhotoTile::Shows::brokenImage));
        QVERIFY(!offline->localFileExists());

        m_connectivity->setOnline(true);
        // The new resolver also gets an empty address cache, so nothing remembered from the
        // offline tile can decide this one. The image cache stays the same.
        m_services.resolver = std::make_shared<PhotoUrlResolver>(
            std::make_shared<PhotoUrlCache>(), m_queue, m_connectivity, m_files); // a fresh online answer
        PhotoTile* online = tile(kStoragePath);
        QVERIFY(settles(online, PhotoTile::Shows::networkImage));
        QVERIFY(near(centreOf(online), Qt::green));
    }

    void tilesOfOnePhotoShareOneDownloadAndOneDecode()
    {
        upload(kStoragePath, pictureBytes(Qt::green, "PNG"));
        const QString local = areaPhoto(
            QStringLiteral("Site_Area_Panel_PANEL_003_1765877415250.jpg"), pictureBytes(Qt::red, "JPG"));
        // All six tiles are created before the test waits for any of them, so the three that want
        // the stored photo are loading at the same time. One request must serve them all.
        QList<PhotoTile*> tiles;
        for (int i = 0; i < 3; ++i)
            tiles << tile(kStoragePath) << tile(local);
        for (PhotoTile* made : tiles)
            QVERIFY(settles(
                made, made->path() == local ? PhotoTile::Shows::localImage : PhotoTile::Shows::networkImage));
        QCOMPARE(m_backend->standIn().requestCount(
                     QStringLiteral("/storage/v1/object/public/audit-photos/") + kStoragePath),
            1);
    }

    void aFailingImageRetriesThreeTimesThenShowsTheIcon()
    {
        const QString missing = QStringLiteral("acme/audit-1/area-1/panel/area-1/gone.jpg");
        QList<PhotoTile::Shows> seen;
        // Built by hand because tile() sets the path at once, and the listener has to be connected
        // before that to see the first state.
        auto* made = new PhotoTile(m_services, 100, 100, m_window.get());
        // Signals that leave the state as it was are folded together: skeleton, skeleton, broken
        // is recorded as skeleton, broken.
        connect(made, &PhotoTile::stateChanged, this, [&seen, made] {
            if (seen.isEmpty() || seen.last() != made->shows())
                seen << made->shows();
        });
        made->setPath(missing);
        QVERIFY(settles(made, PhotoTile::Shows::brokenImage));
        // Leaves time for a stray extra request to arrive before the requests are counted.
        QTest::qWait(100);
        QCOMPARE(made->retryCount(), 3);
        // The retries find the failed address paused: it is asked once, not in a loop.
        QCOMPARE(m_backend->standIn().requestCount(
                     QStringLiteral("/storage/v1/object/public/audit-photos/") + missing),
            1);
        // The icon may appear only after the last retry. If it flashed up between tries, the list
        // would read skeleton, broken, skeleton, broken.
        QCOMPARE(seen, (QList<PhotoTile::Shows>{PhotoTile::Shows::skeleton, PhotoTile::Shows::brokenImage}));
    }

    void aFailingImageOverALocalFileKeepsTheLocalFile()
    {
        const QString path = areaPhoto(
            QStringLiteral("Site_Area_Panel_PANEL_001_1765877415250.jpg"), pictureBytes(Qt::red, "JPG"));
        m_queue->enqueue(QStringLiteral("area-1"), QStringLiteral("area-1"), QStringLiteral("panel"), path,
            QStringLiteral("audit-1"));
        // Nothing is uploaded under this address, so the network copy must fail while the local
        // file is good.
        m_queue->setCloudUrl(m_queue->pending().first().id, QStringLiteral("acme/not/uploaded.jpg"));
        PhotoTile* made = tile(path);
        // The retries are waited for first, because the local picture may already be showing
        // before the network copy has failed and the next check would then pass too soon.
        QTRY_COMPARE_WITH_TIMEOUT(made->retryCount(), 3, 5000);
        QVERIFY(settles(made, PhotoTile::Shows::localImage));
        QVERIFY(near(centreOf(made), Qt::red));
    }

    void filesThatCannotBeShown_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PhotoTile::Shows>("shows");
        // A file with content that cannot be decoded gives its own icon, different from the one
        // for a file that is empty or missing.
        QTest::newRow("not an image") << "area" << QByteArray("not a picture") << PhotoTile::Shows::imageOff;
        QTest::newRow("empty") << "area" << QByteArray() << PhotoTile::Shows::brokenImage;
        QTest::newRow("missing") << "nowhere" << QByteArray() << PhotoTile::Shows::brokenImage;
        // A record may name any path; only the photo folders are read.
        QTest::newRow("outside the photo folders")
            << "outside" << pictureBytes(Qt::red, "JPG") << PhotoTile::Shows::brokenImage;
    }
    void filesThatCannotBeShown()
    {
        QFETCH(QString, where);
        QFETCH(QByteArray, bytes);
        QFETCH(PhotoTile::Shows, shows);
        // Offline, so that only the file itself can decide the outcome.
        m_connectivity->setOnline(false);
        QString path;
        if (where == QLatin1String("area")) {
            path = areaPhoto(QStringLiteral("x.jpg"), bytes);
        } else if (where == QLatin1String("outside")) {
            // Lies beside the Documents folder, not inside it. The picture is a valid JPG, so its
            // place alone is the reason it is not shown.
            path = m_dir->filePath(QStringLiteral("secret.jpg"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        } else {
            // Inside the photo folders but never created, so this row tests the missing file and
            // not the place. The row's bytes are not used.
            path = m_dir->filePath(QStringLiteral("Documents/VORDA Audits/Site/Area/gone.jpg"));
        }
        PhotoTile* made = tile(path);
        QVERIFY(settles(made, shows));
    }

    // A picture decoded smaller for a tile keeps what it shows, whatever the file's pixel format: a 1-bit
    // palette PNG came out as noise while its preview was right.
    void aThumbnailShowsThePicture_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("1-bit palette PNG") << int(QImage::Format_Mono);
        QTest::newRow("8-bit palette PNG") << int(QImage::Format_Indexed8);
        QTest::newRow("true colour PNG") << int(QImage::Format_RGB32);
    }
    void aThumbnailShowsThePicture()
    {
        QFETCH(int, format);
        // Black on the left half, white on the right.
        QImage drawn(400, 300, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is converted.
            QPainter p(&drawn);
            p.fillRect(0, 0, 200, 300, Qt::black);
        }
        // A plain threshold keeps both halves pure black and white; a dither pattern could look
        // like the very noise this test looks for.
        const QImage stored = drawn.convertToFormat(QImage::Format(format), Qt::ThresholdDither);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(stored.save(&buffer, "PNG"));
        buffer.close();
        // Opened again for reading, so that decoding starts at the first byte and not at the end
        // of what was written.
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const std::optional<QImage> thumbnail = decodePhoto(&buffer, QSize(80, 80));
        QVERIFY(thumbnail);
        // Shows that the picture really was made smaller; at full size the test would say nothing
        // about scaling.
        QVERIFY(thumbnail->width() < 400);
        const int y = thumbnail->height() / 2;
        // The samples stay clear of the border between the halves, where scaling mixes the two. In
        // a thumbnail 80 wide they are at 10 and 30 on the black side and 50 and 70 on the white
        // side, with the border at 40.
        for (const int x : {thumbnail->width() / 8, thumbnail->width() * 3 / 8})
            QVERIFY2(qGray(thumbnail->pixel(x, y)) < 40, qPrintable(QStringLiteral("left at %1").arg(x)));
        for (const int x : {thumbnail->width() * 5 / 8, thumbnail->width() * 7 / 8})
            QVERIFY2(qGray(thumbnail->pixel(x, y)) > 215, qPrintable(QStringLiteral("right at %1").arg(x)));
    }

    void aNewPathStartsOver()
    {
        m_connectivity->setOnline(false);
        const QString red = areaPhoto(QStringLiteral("red.jpg"), pictureBytes(Qt::red, "JPG"));
        const QString blue = areaPhoto(QStringLiteral("blue.jpg"), pictureBytes(Qt::blue, "JPG"));
        PhotoTile* made = tile(red);
        QVERIFY(settles(made, PhotoTile::Shows::localImage));
        made->setPath(blue);
        QVERIFY(settles(made, PhotoTile::Shows::localImage));
        // Both pictures give the same state, so only the colour shows that the second one replaced
        // the first.
        QVERIFY(near(centreOf(made), Qt::blue));

        // The old name's file is replaced: without the timestamp its answer is asked again.
        QFile::remove(red);
        made->setPath(red);
        QVERIFY(settles(made, PhotoTile::Shows::brokenImage));
    }

    void addressesOutsideTheStorageAreNeverFetched()
    {
        // One listener stands for any other host; the other answers with a redirect to it.
        QTcpServer canary;
        QVERIFY(canary.listen(QHostAddress::LocalHost));
        int reached = 0;
        // Counts each connection, whatever is asked on it; the test needs the count to stay at
        // zero.
        connect(&canary, &QTcpServer::newConnection, this, [&canary, &reached] {
            ++reached;
            canary.nextPendingConnection()->close();
        });
        QTcpServer redirecting;
        QVERIFY(redirecting.listen(QHostAddress::LocalHost));
        const QByteArray target
            = QStringLiteral("http://127.0.0.1:%1/x.jpg").arg(canary.serverPort()).toUtf8();
        connect(&redirecting, &QTcpServer::newConnection, this, [&redirecting, target] {
            QTcpSocket* socket = redirecting.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, target] {
                socket->readAll();
                // The zero length tells the client that the answer is complete, so it does not
                // wait for a body.
                socket->write("HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n");
                socket->flush();
            });
        });

        PhotoTile* web = tile(QString::fromUtf8(target));
        QVERIFY(settles(web, PhotoTile::Shows::brokenImage));
        // A cache told to trust the redirecting host still does not follow it elsewhere.
        const quint16 trusted = redirecting.serverPort();
        // Both listeners are open at once and so have different ports; this rule accepts the
        // redirecting one and rejects the target.
        PhotoImageCache images([trusted](const QUrl& url) { return url.port() == trusted; });
        const QString redirect = QStringLiteral("http://127.0.0.1:%1/p.jpg").arg(trusted);
        QCOMPARE(QCoro::waitFor(images.loadNetwork(redirect, QSize(10, 10))), std::nullopt);
        // New connections are reported through the event loop, so a late one gets time to be
        // counted. The count covers both the tile and the redirect.
        QTest::qWait(100);
        QCOMPARE(reached, 0);
    }

    void aWebUrlIsShownAsItIs()
    {
        upload(kStoragePath, pictureBytes(Qt::yellow, "PNG"));
        const QString web = m_backend->publicPrefix() + kStoragePath;
        PhotoTile* made = tile(web);
        // The address is known before anything has loaded, and the cache stores it under itself,
        // unchanged.
        QCOMPARE(made->url(), std::optional<QString>(web));
        QCOMPARE(m_services.resolver->cache().get(web), std::optional<QString>(web));
        QVERIFY(settles(made, PhotoTile::Shows::networkImage));
    }

    void rendering()
    {
        upload(kStoragePath, pictureBytes(QColor(0x3b, 0x82, 0xc4), "PNG"));
        m_connectivity->setOnline(true);
        QImage local(400, 300, QImage::Format_RGB32);
        local.fill(QColor(0xd4, 0xa4, 0x5a));
        QPainter painter(&local);
        // One quarter has another colour, so cropping and fitting can be told apart in the saved
        // picture.
        painter.fillRect(0, 0, 200, 150, QColor(0x2e, 0x7d, 0x32));
        // Painting has to end before the image is saved.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        local.save(&buffer, "JPG");
        const QString localPath
            = areaPhoto(QStringLiteral("Site_Area_Panel_PANEL_002_1765877415250.jpg"), bytes);

        PhotoTile* localTile = tile(localPath);
        PhotoTile* network = tile(kStoragePath);
        PhotoTile* broken = tile(QStringLiteral("acme/audit-1/none.jpg"));
        PhotoTile* off = tile(areaPhoto(QStringLiteral("off.jpg"), "nope"));
        PhotoTile* small = tile(localPath, 56);
        small->setFit(PhotoTile::Fit::contain);
        // All five tiles must have settled before the grab, or the saved picture could show
        // placeholders.
        QVERIFY(settles(localTile, PhotoTile::Shows::localImage));
        QVERIFY(settles(network, PhotoTile::Shows::networkImage));
        QVERIFY(settles(broken, PhotoTile::Shows::brokenImage));
        QVERIFY(settles(off, PhotoTile::Shows::imageOff));
        QVERIFY(settles(small, PhotoTile::Shows::localImage));
        // Fits the window to its row of tiles before it is drawn.
        m_window->adjustSize();
        QTest::qWait(50);
        const QImage drawn = m_window->grab().toImage();
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        QVERIFY(drawn.save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/photo_tiles.png")));

        // The corners are rounded: the page shows through at a tile's corner, the photo at its middle.
        const QImage one = localTile->grab().toImage();
        QVERIFY(near(one.pixelColor(0, 0), QColor(AppColors::background)));
        QVERIFY(!near(one.pixelColor(50, 50), QColor(AppColors::background)));
    }
};

QTEST_MAIN(TestPhotoTile)
#include "tst_phototile.moc"
