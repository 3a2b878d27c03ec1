/*
 * Asks where photos should come from and then gets them, in two separate coroutine steps.
 * choosePhotoSource builds a sheet with one row per function that is set, and the tapped row
 * travels back through dismissRoute as an int in a QVariant. takePhotos then calls the matching
 * function and turns its outcome into a plain list, empty after a cancel or a failure.
 */
#include "ui/photos/PhotoSourceSheet.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/overlays/Overlays.h"
#include "ui/photos/PhotoCapture.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

Q_LOGGING_CATEGORY(lcPhotoSources, "vorda.photos.sources")

namespace {

QWidget* buildSheet(const PhotoSources& sources, const QString& prefix)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(prefix + QStringLiteral("_photo_sources"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 20, 16, 20);
    column->setSpacing(4);
    // Captures by reference, which works only because it is called before buildSheet returns; the
    // tap handler outlives it and so copies the sheet pointer and the source.
    const auto entry = [&](char32_t icon, const QString& label, const QString& name, PhotoSource source) {
        auto* row = new TintedBox(Qt::transparent, Qt::transparent, 10, sheet);
        row->setObjectName(name);
        row->setTappable(true);
        row->setAccessibleName(label);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(14);
        layout->addWidget(makeIconTile(icon, AppColors::gold, AppColors::withAlpha(AppColors::gold, 0.12),
            Qt::transparent, 40, 10, row));
        layout->addWidget(new PlainLabel(label, AppTextStyles::sectionTitle().withSize(15), row), 1);
        QObject::connect(row, &TintedBox::tapped, sheet,
            [sheet, source] { dismissRoute(sheet, QVariant::fromValue(int(source))); });
        column->addWidget(row);
    };
    if (sources.capture)
        entry(AppIcons::camera, QStringLiteral("Take Photo"), prefix + QStringLiteral("_take_photo"),
            PhotoSource::camera);
    if (sources.pick)
        entry(AppIcons::images, QStringLiteral("Choose from Gallery"),
            prefix + QStringLiteral("_choose_photos"), PhotoSource::gallery);
    return sheet;
}

} // namespace

PhotoSources PhotoSources::system(GalleryPick gallery)
{
    PhotoSources sources;
    sources.capture = [](QWidget* context) { return PhotoCapture::captureWithCameraScreen(context); };
    if (gallery == GalleryPick::single) {
        // No file becomes an empty list, which counts as a successful pick, so takePhotos logs
        // nothing for it.
        sources.pick = [](QWidget* parent) {
            const std::optional<QString> one = PhotoCapture::pickSingleImage(parent);
            return one ? QStringList{*one} : QStringList{};
        };
    } else {
        sources.pick = [](QWidget* parent) { return PhotoCapture::pickFromGallery(parent); };
    }
    return sources;
}

// A square window counts as portrait. In landscape the width does not grow steadily: 1000 px gives
// 650, 1200 gives 780 and 1201 drops to 520.
int photoSheetEditorWidth(QSize window)
{
    if (window.width() > window.height())
        return window.width() > 1200 ? 520 : qRound(window.width() * 0.65);
    return window.width() > 600 ? 400 : window.width();
}

QCoro::Task<std::optional<PhotoSource>> choosePhotoSource(
    QWidget* from, PhotoSources sources, PhotoSourceSheetOptions options)
{
    if (sources.isEmpty())
        co_return std::nullopt;
    QWidget* sheet = buildSheet(sources, options.objectNamePrefix);
    // Measured once, before the sheet opens; a later resize of the window does not run it again.
    if (options.width)
        sheet->setFixedWidth(options.width(from->window()->size()));
    QCoro::Task<QVariant> choosing = showBottomSheet(from, sheet, BottomSheetOptions{});
    const QVariant choice = co_await choosing;
    // Validity has to be tested before the conversion: an invalid QVariant converts to 0, which is
    // PhotoSource::camera, so a closed sheet would read as a choice of the camera.
    if (!choice.isValid())
        co_return std::nullopt;
    co_return PhotoSource(choice.toInt());
}

// The functions are held by value in the coroutine frame, so they outlive the wait for the camera
// screen. A source whose function is empty gives an empty list.
QCoro::Task<QStringList> takePhotos(QWidget* from, PhotoSources sources, PhotoSource source)
{
    QStringList files;
    if (source == PhotoSource::camera && sources.capture) {
        QCoro::Task<std::optional<QString>> capturing = sources.capture(from);
        const std::optional<QString> file = co_await capturing;
        if (file)
            files << *file;
    } else if (source == PhotoSource::gallery && sources.pick) {
        const Result<QStringList> picked = sources.pick(from);
        if (picked)
            files = picked.value();
        else
            qCWarning(lcPhotoSources)
                << "[Photos] Taking a photo failed:" << qUtf8Printable(picked.error().message);
    }
    co_return files;
}
