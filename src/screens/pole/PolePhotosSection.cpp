/*
 * Connects the label card and the photo row to the pole editor's controller. Their signals either
 * call the controller directly or start a coroutine that waits for a sheet or dialog and then
 * hands over the result. Both ways of adding photos go through choosePhotos and share its busy
 * flag, so one runs at a time. The section can close during a wait, so code that touches it
 * afterwards checks a QPointer first. Pictures and part number flow back through render().
 */
#include "screens/pole/PolePhotosSection.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include "core/controllers/PoleEditorController.h"
#include "core/tasks/Detached.h"
#include "ui/editor/EditorPhotoRow.h"
#include "ui/editor/LabelPhotoCard.h"
#include "ui/photos/PhotoPreview.h"

Q_LOGGING_CATEGORY(lcPolePhotos, "vorda.screens.pole.photos")

namespace {

constexpr int kRowTile = 100;

// The prefix keeps the object names of the label's sheet ("pole_label") apart from those of the
// row's sheet ("pole").
PhotoSourceSheetOptions sheetOptions(const QString& prefix)
{
    PhotoSourceSheetOptions options;
    options.width = photoSheetEditorWidth;
    options.objectNamePrefix = prefix;
    return options;
}

} // namespace

// The base class gets the controller by reference, so the pointer must not be null. The services
// are moved into the member first; the widgets below must take them from m_services, not from the
// parameter.
PolePhotosSection::PolePhotosSection(PoleEditorController* controller, Services services, QWidget* parent)
    : PoleFormSection(
        *controller, QStringLiteral("Documentation Photos"), QStringLiteral("pole_section_photos"), parent)
    , m_editor(controller)
    , m_services(std::move(services))
{
    m_label = new LabelPhotoCard(m_services.tiles, QStringLiteral("Pole ID#"),
        QStringLiteral("Photo of pole label/sticker to extract part number"), QStringLiteral("pole"), this);
    // A slot cannot wait for a coroutine, so the task runs detached, with a log category and a
    // message for its failure.
    connect(m_label, &LabelPhotoCard::addRequested, this, [this] {
        runDetached(addLabelPhoto(), lcPolePhotos, "[PoleEditor] Taking the label photo failed:");
    });
    connect(m_label, &LabelPhotoCard::previewRequested, this, [this](const QString& reference) {
        runDetached(preview(reference), lcPolePhotos, "[PoleEditor] Preview failed:");
    });
    connect(m_label, &LabelPhotoCard::removeRequested, this, [this] { m_editor->removePoleLabelPhoto(); });
    connect(m_label, &LabelPhotoCard::editRequested, this,
        [this] { runDetached(editPartNumber(), lcPolePhotos, "[PoleEditor] Part number dialog failed:"); });
    connect(
        m_label, &LabelPhotoCard::clearRequested, this, [this] { m_editor->setPolePartNumber(QString()); });
    column()->addWidget(m_label);

    m_row = new EditorPhotoRow(m_services.tiles, kRowTile, QStringLiteral("pole"), this);
    connect(m_row, &EditorPhotoRow::addRequested, this,
        [this] { runDetached(addPhotos(), lcPolePhotos, "[PoleEditor] Adding photos failed:"); });
    connect(m_row, &EditorPhotoRow::previewRequested, this, [this](const QString& reference) {
        runDetached(preview(reference), lcPolePhotos, "[PoleEditor] Preview failed:");
    });
    connect(
        m_row, &EditorPhotoRow::removeRequested, this, [this](int index) { m_editor->removePhoto(index); });
    column()->addWidget(m_row);
}

// Takes effect at the next intake: a choosePhotos already running works on its own copies of the
// sources.
void PolePhotosSection::setPhotoSources(PhotoSources label, PhotoSources photos)
{
    m_services.labelSources = std::move(label);
    m_services.photoSources = std::move(photos);
}

void PolePhotosSection::render()
{
    PoleFormSection::render();
    const Pole& form = m_editor->form();
    // The label is read once: a reading that found nothing or failed leaves the way to type the number,
    // and no retry.
    m_label->render({.photo = form.polePhotoUrl,
        .partNumber = form.polePartNumber,
        .analyzing = m_editor->isAnalyzingLabel(),
        .failed = false,
        .retry = false,
        .readingSetUp = m_editor->canReadLabels()});
    m_row->render(form.photoUrls);
}

// Has three outcomes: files, an empty list when no source was chosen, and nullopt when busy or
// closed. A second tap while the sheet is open gets nullopt and changes nothing.
QCoro::Task<std::optional<QStringList>> PolePhotosSection::choosePhotos(PhotoSources sources, QString prefix)
{
    if (m_busy) {
        co_return std::nullopt;
    }
    QPointer<PolePhotosSection> self(this);
    m_busy = true;
    auto choosing = choosePhotoSource(this, sources, sheetOptions(prefix));
    const std::optional<PhotoSource> source = co_await choosing;
    QStringList files;
    // The section may have closed while the sheet was open, so it is checked before it serves as
    // the parent again, and once more before m_busy is written.
    if (self && source) {
        auto taking = takePhotos(this, sources, *source);
        files = co_await taking;
    }
    if (!self) {
        co_return std::nullopt;
    }
    m_busy = false;
    co_return files;
}

QCoro::Task<> PolePhotosSection::addLabelPhoto()
{
    // The pole holds one label photo: while there is one, no sheet opens, and a new photo needs
    // the old one removed first.
    if (m_editor->form().polePhotoUrl) {
        co_return;
    }
    auto choosing = choosePhotos(m_services.labelSources, QStringLiteral("pole_label"));
    const std::optional<QStringList> files = co_await choosing;
    // Having files means that choosePhotos found the section still open, so m_editor can be used
    // here without another check. Just the first file is taken.
    if (files && !files->isEmpty()) {
        auto reading = m_editor->takePoleLabelPhoto(files->first());
        co_await reading;
    }
}

QCoro::Task<> PolePhotosSection::addPhotos()
{
    auto choosing = choosePhotos(m_services.photoSources, QStringLiteral("pole"));
    const std::optional<QStringList> files = co_await choosing;
    if (files) {
        m_editor->takePhotos(*files);
    }
}

QCoro::Task<> PolePhotosSection::editPartNumber()
{
    QPointer<PolePhotosSection> self(this);
    auto editing = editPartNumberDialog(
        this, m_editor->form().polePartNumber.value_or(QString()), QStringLiteral("pole"));
    const std::optional<QString> text = co_await editing;
    // A dialog that ends without a text leaves the part number as it was.
    if (self && text) {
        m_editor->setPolePartNumber(*text);
    }
}

// The reference is taken by value because the coroutine may outlive the signal argument it came
// from.
QCoro::Task<> PolePhotosSection::preview(QString reference)
{
    auto showing = showPhotoPreview(this, m_services.tiles, reference);
    co_await showing;
}
