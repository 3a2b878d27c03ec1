/*
 * Checks what becomes of a picked image file: a too wide one is replaced by a scaled JPEG copy,
 * others keep their path, and the file dialog's filter follows the readable formats. Pictures are
 * written to a temporary directory that goes away with the test object.
 */
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/photos/PhotoCapture.h"

// What a gallery pick hands on to the photo folders.
class TestPhotoCapture : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString picture(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(name);
        if (!image.save(path))
            qFatal("cannot write a picture");
        return path;
    }

private Q_SLOTS:
    // Moves Qt's standard locations to test folders before anything is prepared, away from the
    // user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aWidePickIsScaledToFullHdWidth()
    {
        const QString wide = picture(QStringLiteral("wide.png"), QSize(4000, 3000));
        const QString prepared = PhotoCapture::preparePickedImage(wide);
        QVERIFY(prepared != wide);
        QImageReader reader(prepared);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The factor is 1920 / 4000 = 0.48, and 3000 * 0.48 = 1440 keeps the proportions.
        QCOMPARE(reader.size(), QSize(1920, 1440));
        QVERIFY(QFileInfo::exists(wide)); // the pick itself is left alone
    }

    void otherPicksPassAsTheyAre_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // Exactly at the width limit, and taller than wide: the height does not cause scaling.
        QTest::newRow("small enough") << "small.jpg" << QSize(1920, 2560);
        QTest::newRow("missing") << "missing.jpg" << QSize();
    }
    void otherPicksPassAsTheyAre()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        // An invalid size means no file is written, so the path leads nowhere and must come back
        // unchanged.
        const QString path = size.isValid() ? picture(name, size) : m_dir.filePath(name);
        QCOMPARE(PhotoCapture::preparePickedImage(path), path);
    }

    // The readers Qt has on each system: Windows has no HEIC reader, and WebP only with Qt's image formats.
    void thePickerOffersWhatCanBeRead_data()
    {
        QTest::addColumn<QList<QByteArray>>("readable");
        QTest::addColumn<QString>("filter");
        // Formats outside the offered set, such as bmp and gif, are dropped. The patterns keep a
        // fixed order and are repeated in capitals for case-sensitive matching.
        QTest::newRow("all of them") << QList<QByteArray>{"bmp", "gif", "heic", "heif", "jpeg", "jpg", "png",
            "webp"}
                                     << "Images (*.jpg *.jpeg *.png *.heic *.heif *.webp "
                                        "*.JPG *.JPEG *.PNG *.HEIC *.HEIF *.WEBP)";
        QTest::newRow("Windows, deployed") << QList<QByteArray>{"gif", "ico", "jpeg", "jpg", "png", "svg",
            "webp"} << "Images (*.jpg *.jpeg *.png *.webp *.JPG *.JPEG *.PNG *.WEBP)";
        QTest::newRow("Qt's built-in only")
            << QList<QByteArray>{"bmp", "png", "ppm"} << "Images (*.png *.PNG)";
    }
    void thePickerOffersWhatCanBeRead()
    {
        QFETCH(QList<QByteArray>, readable);
        QFETCH(QString, filter);
        QCOMPARE(PhotoCapture::pickerFilter(readable), filter);
    }
};

QTEST_MAIN(TestPhotoCapture)
#include "tst_photocapture.moc"
