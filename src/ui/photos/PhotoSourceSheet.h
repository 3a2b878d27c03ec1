#pragma once

#include <QCoroTask>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "model/Result.h"

class QWidget;

// The one "Take Photo" / "Choose from Gallery" sheet of every screen that takes photos.
//
//   PhotoSources sources = PhotoSources::system();        // tests put fakes in its two functions
//   auto choosing = choosePhotoSource(this, sources);
//   std::optional<PhotoSource> source = co_await choosing;  // none: closed without a choice
//   auto taking = takePhotos(this, sources, *source);
//   QStringList files = co_await taking;                   // in the order given; empty when cancelled
//
// The sheet is closed before choosePhotoSource returns, so the camera screen or the file dialog opens on
// the page, not over the sheet. Where the files are kept afterwards is the caller's business.

enum class PhotoSource { camera, gallery };

enum class GalleryPick { several, single };

struct PhotoSources
{
    // One picture from the camera screen; none when it was closed.
    std::function<QCoro::Task<std::optional<QString>>(QWidget*)> capture;
    // Pictures from the gallery, in the order picked; empty when cancelled, an Error when the gallery
    // could not be shown.
    std::function<Result<QStringList>(QWidget*)> pick;

    // The camera screen and the system file dialog (several files, or one).
    static PhotoSources system(GalleryPick gallery = GalleryPick::several);
    // An empty function leaves its entry out of the sheet; with neither there is nothing to offer.
    bool isEmpty() const { return !capture && !pick; }
};

struct PhotoSourceSheetOptions
{
    // The sheet's width in a window of this size; empty: the window's width. The editors' sheets are
    // narrower in wide windows (photoSheetEditorWidth).
    std::function<int(QSize window)> width;
    // Prefix of the object names: PREFIX_photo_sources, PREFIX_take_photo, PREFIX_choose_photos.
    QString objectNamePrefix = QStringLiteral("photo");
};

// At most 520 px in a landscape window wider than 1200 px, else 0.65 of it; 400 px in a portrait
// window wider than 600 px, else the whole width.
int photoSheetEditorWidth(QSize window);

// Shows the sheet over `from`; the chosen source, or none when it was closed without a choice.
QCoro::Task<std::optional<PhotoSource>> choosePhotoSource(
    QWidget* from, PhotoSources sources, PhotoSourceSheetOptions options = {});

// The files the chosen source gave. A source that fails gives none; the failure is logged.
QCoro::Task<QStringList> takePhotos(QWidget* from, PhotoSources sources, PhotoSource source);
