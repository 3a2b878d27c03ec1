#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "ui/photos/PhotoSourceSheet.h"
#include "ui/photos/PhotoTile.h"

class AddPhotoTile;
class InlineSpinner;
class PhosphorIcon;
class PhotoThumbnail;
class PlainLabel;
class PoleEditorController;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class TintedBox;

// The pole editor's photos: the "Pole ID#" card with the label photo and the part number read from it,
// and the row of additional photos. It renders the controller's photos and hands it the files taken or
// picked; what is kept, copied and read is the controller's business.
class PolePhotosSection : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        PhotoTile::Services tiles;
        // The label card picks one image, the row any number.
        PhotoSources labelSources = PhotoSources::system(GalleryPick::single);
        PhotoSources photoSources = PhotoSources::system(GalleryPick::several);
    };

    PolePhotosSection(PoleEditorController* controller, Services services, QWidget* parent);

    void setPhotoSources(PhotoSources label, PhotoSources photos);
    void render();

    QCoro::Task<> addLabelPhoto();
    QCoro::Task<> addPhotos();
    QCoro::Task<> editPartNumber();
    QCoro::Task<> preview(QString reference);

private:
    QWidget* buildLabelCard();
    QWidget* buildPhotoRow();
    void renderLabel();
    void renderPhotos();
    // The files of the source the auditor chose (empty when cancelled); none when this section closed or
    // another intake is still running.
    QCoro::Task<std::optional<QStringList>> choosePhotos(PhotoSources sources, QString prefix);

    PoleEditorController* m_controller;
    Services m_services;

    AddPhotoTile* m_addLabel = nullptr;
    QPointer<PhotoThumbnail> m_labelThumb;
    QHBoxLayout* m_labelSlot = nullptr;
    TintedBox* m_strip = nullptr;
    InlineSpinner* m_spinner = nullptr;
    PhosphorIcon* m_stripIcon = nullptr;
    PlainLabel* m_stripText = nullptr;
    PhosphorIcon* m_stripEditIcon = nullptr;
    QPushButton* m_editPart = nullptr;
    QPushButton* m_clearPart = nullptr;
    PlainLabel* m_count = nullptr;
    QScrollArea* m_scroll = nullptr;
    QHBoxLayout* m_row = nullptr;
    AddPhotoTile* m_addPhoto = nullptr;
    QStringList m_shown{QStringLiteral("-")};
    bool m_busy = false;
};
