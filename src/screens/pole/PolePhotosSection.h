#pragma once

#include <QCoroTask>
#include <QStringList>

#include "screens/pole/PoleFormSection.h"
#include "ui/photos/PhotoSourceSheet.h"
#include "ui/photos/PhotoTile.h"

class EditorPhotoRow;
class LabelPhotoCard;

// "Documentation Photos", the first section of the pole editor: the "Pole ID#" card with the label photo
// and the part number read from it, and the row of additional photos. It renders the controller's photos
// and hands it the files taken or picked; what is kept, copied and read is the controller's business.
class PolePhotosSection : public PoleFormSection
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
    void render() override;

    QCoro::Task<> addLabelPhoto();
    QCoro::Task<> addPhotos();
    QCoro::Task<> editPartNumber();
    QCoro::Task<> preview(QString reference);

private:
    // The files of the source the auditor chose (empty when cancelled); none when this section closed or
    // another intake is still running.
    QCoro::Task<std::optional<QStringList>> choosePhotos(PhotoSources sources, QString prefix);

    // The photos' intake and removal change the form here, not through the section's signals.
    PoleEditorController* m_editor;
    Services m_services;
    LabelPhotoCard* m_label = nullptr;
    EditorPhotoRow* m_row = nullptr;
    bool m_busy = false;
};
