/*
 * Brings photos in from the file dialog or the camera screen and hands back file paths. Picked
 * files pass through preparePickedImage, which replaces a wide image with a smaller JPEG in the
 * cache folder and falls back to the original path whenever a step fails. The camera path is a
 * coroutine: it moves open modals aside, awaits the camera page, puts the modals back and then
 * checks the file.
 */
#include "ui/photos/PhotoCapture.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

#include "core/photos/PhotoSourceCheck.h"
#include "core/settings/AppLocations.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"

Q_LOGGING_CATEGORY(lcPhotoCapture, "vorda.photos.capture")

namespace PhotoCapture {

namespace {

QString imageFilter()
{
    return pickerFilter(QImageReader::supportedImageFormats());
}

QString picturesFolder()
{
    return appLocation(QStandardPaths::PicturesLocation);
}

} // namespace

// The comparison is exact, so formats are expected in lower case, as Qt lists them. With jpg and
// png readable the pattern list is "*.jpg *.png *.JPG *.PNG".
QString pickerFilter(const QList<QByteArray>& readableFormats)
{
    static const QList<QByteArray> taken{"jpg", "jpeg", "png", "heic", "heif", "webp"};
    QStringList lower;
    QStringList upper;
    for (const QByteArray& format : taken) {
        if (!readableFormats.contains(format))
            continue;
        // Both cases, for the dialogs that match names case-sensitively.
        lower << QStringLiteral("*.") + QString::fromLatin1(format);
        upper << QStringLiteral("*.") + QString::fromLatin1(format).toUpper();
    }
    return QObject::tr("Images (%1)").arg((lower + upper).join(QLatin1Char(' ')));
}

QString preparePickedImage(const QString& path)
{
    if (checkPhotoSource(path))
        return path;
    QImageReader reader(path);
    // The rotation is applied to the pixels on reading, so the copy is upright by itself.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // This is the stored width, before rotation. A 4032x3024 file is scaled to 1920x1440; if it is
    // marked for a quarter turn, the copy comes out 1440 wide and 1920 high.
    if (!size.isValid() || size.width() <= kMaxPickWidth)
        return path;
    // Passing the image's own height as the bound leaves the width as the limit that decides.
    reader.setScaledSize(size.scaled(kMaxPickWidth, size.height(), Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return path;
    const QString folder = appLocation(QStandardPaths::CacheLocation) + QStringLiteral("/picks");
    if (!QDir().mkpath(folder))
        return path;
    // The time in milliseconds keeps picks of files with the same name apart, and the base name is
    // cut to 40 characters to bound the length.
    const QString target = QStringLiteral("%1/pick_%2_%3.jpg")
                               .arg(folder)
                               .arg(QDateTime::currentMSecsSinceEpoch())
                               .arg(QFileInfo(path).completeBaseName().left(40));
    QImageWriter writer(target, "jpg");
    writer.setQuality(kPickQuality);
    return writer.write(image) ? target : path;
}

QStringList pickFromGallery(QWidget* parent)
{
    const QStringList picked = QFileDialog::getOpenFileNames(
        parent, QObject::tr("Choose Photos"), picturesFolder(), imageFilter());
    QStringList prepared;
    for (const QString& path : picked)
        prepared.append(preparePickedImage(path));
    return prepared;
}

std::optional<QString> pickSingleImage(QWidget* parent)
{
    const QString picked
        = QFileDialog::getOpenFileName(parent, QObject::tr("Choose Photo"), picturesFolder(), imageFilter());
    // The dialog returns an empty string when it is cancelled.
    if (picked.isEmpty())
        return std::nullopt;
    return preparePickedImage(picked);
}

QCoro::Task<std::optional<QString>> captureWithCameraScreen(QWidget* context)
{
    // A sheet or dialog lies in the window, above the pages, not in one: its navigator is the window's.
    QPointer<QWidget> window = context->window();
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        navigator = window->findChild<Navigator*>();
    if (!navigator) {
        qCWarning(lcPhotoCapture) << "[Photos] No page to open the camera over";
        co_return std::nullopt;
    }
    // The camera page would open under the sheets and dialogs open above the pages: they step aside
    // until it closes, and the photo lands in the one it was taken for.
    QList<QPointer<ModalRoute>> aside;
    for (ModalRoute* route : ModalRoute::openRoutes(window)) {
        // Routes already aside are left out, so this call later brings back just the ones it moved
        // itself.
        if (!route->isSteppedAside()) {
            route->setSteppedAside(true);
            aside.append(route);
        }
    }
    auto task = navigator->push(AppRoutes::camera);
    const QVariant result = co_await task;
    // Done before the result is looked at, so the modals also return when no photo was taken. A
    // route may have been destroyed during the wait, hence the QPointer test.
    for (const QPointer<ModalRoute>& route : std::as_const(aside)) {
        if (route)
            route->setSteppedAside(false);
    }
    const QString path = result.toString();
    // A camera page closed without a picture gives an empty path.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        co_return std::nullopt;
    co_return path;
}

} // namespace PhotoCapture
