#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The three ways a photo enters the application. Where the file is kept afterwards is the caller's
// business (PhotoFiles for audit photos).
namespace PhotoCapture {

// Larger picks are scaled to this width and stored as JPEG at this quality before they are copied, so
// that a phone's full-size picture does not travel to the cloud.
inline constexpr int kMaxPickWidth = 1920;
inline constexpr int kPickQuality = 85;

// The file dialog's filter: the photo types the application takes in (jpg, jpeg, png, heic, heif, webp)
// that one of the given readers decodes, so that nothing is offered that could not be shown. The pickers
// pass QImageReader::supportedImageFormats(): HEIC needs a reader Qt does not bring on Windows.
QString pickerFilter(const QList<QByteArray>& readableFormats);

// Several images from the file system; empty when cancelled.
QStringList pickFromGallery(QWidget* parent);
// One image; none when cancelled.
std::optional<QString> pickSingleImage(QWidget* parent);
// Opens the camera screen over the page holding `context` and waits for it; the picture's file, or none
// when the screen was closed or the file is not there.
QCoro::Task<std::optional<QString>> captureWithCameraScreen(QWidget* context);

// The picked file as it should be stored: a copy scaled to kMaxPickWidth in the cache folder when it is
// wider, otherwise the file itself. A file that cannot be decoded is handed on unchanged, so that the
// intake check gives the auditor its reason.
QString preparePickedImage(const QString& path);

} // namespace PhotoCapture
