#include "screens/pole/PolePhotosSection.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/state/PoleEditorController.h"
#include "core/tasks/Detached.h"
#include "screens/pole/PoleFormFields.h"
#include "ui/overlays/Overlays.h"
#include "ui/photos/AddPhotoTile.h"
#include "ui/photos/PhotoPreview.h"
#include "ui/photos/PhotoThumbnail.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/InlineSpinner.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

Q_LOGGING_CATEGORY(lcPolePhotos, "vorda.screens.pole.photos")

namespace {

using Reading = PoleEditorController::LabelReading;

constexpr int kLabelTile = 64;
constexpr int kRowTile = 100;

QPushButton* stripButton(char32_t icon, QRgb color, const QString& name, const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setProperty("variant", "text");
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setIcon(phosphorGlyphIcon(icon, 18, 16, color, parent->devicePixelRatioF()));
    button->setFixedSize(32, 32);
    return button;
}

PhotoSourceSheetOptions sheetOptions(const QString& prefix)
{
    PhotoSourceSheetOptions options;
    options.width = photoSheetEditorWidth;
    options.objectNamePrefix = prefix;
    return options;
}

} // namespace

PolePhotosSection::PolePhotosSection(PoleEditorController* controller, Services services, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("pole_photos"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildLabelCard());
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new PlainLabel(QStringLiteral("Additional Photos"),
        AppTextStyles::bodySecondary().withSize(15).withWeight(600).withColor(AppColors::textPrimary), this));
    m_count = new PlainLabel(QStringLiteral("0"), AppTextStyles::bodySecondary(), this);
    m_count->setObjectName(QStringLiteral("pole_photo_count"));
    header->addWidget(m_count);
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(buildPhotoRow());
}

void PolePhotosSection::setPhotoSources(PhotoSources label, PhotoSources photos)
{
    m_services.labelSources = std::move(label);
    m_services.photoSources = std::move(photos);
}

QWidget* PolePhotosSection::buildLabelCard()
{
    auto* card = new TintedBox(QColor(AppColors::card), QColor(AppColors::border), 12, this);
    card->setObjectName(QStringLiteral("pole_label_card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new PhosphorIcon(AppIcons::tag, 22, AppColors::gold, card));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new PlainLabel(QStringLiteral("Pole ID#"),
        AppTextStyles::bodySecondary().withSize(15).withWeight(600).withColor(AppColors::textPrimary), card));
    auto* hint = new PlainLabel(QStringLiteral("Photo of pole label/sticker to extract part number"),
        AppTextStyles::bodySecondary().withSize(13), card);
    hint->setWordWrap(true);
    titles->addWidget(hint);
    top->addLayout(titles, 1);
    m_labelSlot = new QHBoxLayout;
    m_labelSlot->setContentsMargins(0, 0, 0, 0);
    m_addLabel = new AddPhotoTile(kLabelTile, QStringLiteral("Add pole label photo"), card);
    m_addLabel->setObjectName(QStringLiteral("pole_label_add"));
    connect(m_addLabel, &TintedBox::tapped, this,
        [this] { runDetached(addLabelPhoto(), lcPolePhotos, "[PoleEditor] Taking the label photo failed:"); });
    m_labelSlot->addWidget(m_addLabel);
    top->addLayout(m_labelSlot);
    column->addLayout(top);

    m_strip = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 8, card);
    m_strip->setObjectName(QStringLiteral("pole_part_number"));
    auto* strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(12, 6, 6, 6);
    strip->setSpacing(8);
    m_spinner = new InlineSpinner(14, 2, m_strip);
    strip->addWidget(m_spinner);
    m_stripIcon = new PhosphorIcon(AppIcons::tag, 16, AppColors::textSecondary, m_strip);
    strip->addWidget(m_stripIcon);
    m_stripText = new PlainLabel(QString(), AppTextStyles::bodySecondary().withSize(14), m_strip);
    m_stripText->setObjectName(QStringLiteral("pole_part_number_text"));
    m_stripText->setWordWrap(true);
    m_stripText->setMinimumHeight(32);
    strip->addWidget(m_stripText, 1);
    m_stripEditIcon = new PhosphorIcon(AppIcons::edit, 16, AppColors::textSecondary, m_strip);
    strip->addWidget(m_stripEditIcon);
    strip->addSpacing(6);
    m_editPart = stripButton(AppIcons::edit, AppColors::live, QStringLiteral("pole_part_number_edit_button"),
        QStringLiteral("Edit part number"), m_strip);
    strip->addWidget(m_editPart);
    m_clearPart = stripButton(AppIcons::close, AppColors::error, QStringLiteral("pole_part_number_clear"),
        QStringLiteral("Clear part number"), m_strip);
    strip->addWidget(m_clearPart);
    const auto edit = [this] {
        if (!m_controller->isAnalyzingLabel()) {
            runDetached(editPartNumber(), lcPolePhotos, "[PoleEditor] Part number dialog failed:");
        }
    };
    connect(m_strip, &TintedBox::tapped, this, edit);
    connect(m_editPart, &QPushButton::clicked, this, edit);
    connect(m_clearPart, &QPushButton::clicked, this, [this] { m_controller->setPolePartNumber(QString()); });
    column->addWidget(m_strip);
    return card;
}

QWidget* PolePhotosSection::buildPhotoRow()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pole_photo_row"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Room for a slim bar under the tiles, so a long row scrolls without cutting them.
    m_scroll->setFixedHeight(kRowTile + 10);
    m_scroll->horizontalScrollBar()->setFixedHeight(8);
    auto* strip = new QWidget(m_scroll);
    strip->setObjectName(QStringLiteral("pole_photo_strip"));
    m_row = new QHBoxLayout(strip);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    m_addPhoto = new AddPhotoTile(kRowTile, QStringLiteral("Add photos"), strip);
    m_addPhoto->setObjectName(QStringLiteral("pole_add_photo"));
    connect(m_addPhoto, &TintedBox::tapped, this,
        [this] { runDetached(addPhotos(), lcPolePhotos, "[PoleEditor] Adding photos failed:"); });
    m_row->addWidget(m_addPhoto);
    m_scroll->setWidget(strip);
    return m_scroll;
}

void PolePhotosSection::render()
{
    renderLabel();
    renderPhotos();
}

void PolePhotosSection::renderLabel()
{
    const Pole& form = m_controller->form();
    const std::optional<QString>& photo = form.polePhotoUrl;
    if (!photo || (m_labelThumb && m_labelThumb->reference() != *photo)) {
        delete m_labelThumb;
    }
    if (photo && !m_labelThumb) {
        m_labelThumb = new PhotoThumbnail(m_services.tiles, *photo, kLabelTile, QStringLiteral("Pole label photo"),
            m_addLabel->parentWidget());
        m_labelThumb->setObjectName(QStringLiteral("pole_label_photo"));
        const QString reference = *photo;
        connect(m_labelThumb, &PhotoThumbnail::tapped, this,
            [this, reference] { runDetached(preview(reference), lcPolePhotos, "[PoleEditor] Preview failed:"); });
        connect(m_labelThumb, &PhotoThumbnail::removeRequested, this, [this] {
            m_controller->removePoleLabelPhoto();
            m_addLabel->setFocus(Qt::OtherFocusReason);
        });
        m_labelSlot->addWidget(m_labelThumb);
        m_labelThumb->show();
    }
    m_addLabel->setVisible(!photo);

    m_strip->setVisible(photo.has_value());
    if (!photo) {
        return;
    }
    const bool analyzing = m_controller->isAnalyzingLabel();
    const std::optional<QString>& part = form.polePartNumber;
    const bool found = part && !analyzing;
    m_strip->setTappable(!analyzing);
    m_strip->setAccessibleName(found ? QStringLiteral("Edit part number") : QStringLiteral("Add part number"));
    m_strip->setColors(found ? AppColors::withAlpha(AppColors::live, 0.10) : QColor(AppColors::surface),
        found ? AppColors::withAlpha(AppColors::live, 0.30) : QColor(AppColors::border));
    m_spinner->setVisible(analyzing);
    m_stripIcon->setVisible(!analyzing);
    m_stripIcon->setColor(found ? AppColors::live : AppColors::textSecondary);
    m_stripEditIcon->setVisible(!analyzing && !found);
    m_editPart->setVisible(found);
    m_clearPart->setVisible(found);
    QString text;
    TextStyle style = AppTextStyles::bodySecondary().withSize(14).withColor(AppColors::textSecondary);
    if (analyzing) {
        text = QStringLiteral("Analyzing image...");
    } else if (found) {
        text = *part;
        style = AppTextStyles::bodySecondary().withSize(14).withWeight(600).withColor(AppColors::live);
    } else if (m_controller->labelReading() == Reading::foundNothing) {
        text = QStringLiteral("No part number found. Tap to add part number");
    } else if (m_controller->labelReading() == Reading::failed) {
        text = QStringLiteral("The label could not be read. Tap to add part number");
    } else {
        text = QStringLiteral("Tap to add part number");
    }
    m_stripText->setText(text);
    style.applyTo(m_stripText);
    QFont font = m_stripText->font();
    font.setItalic(analyzing);
    m_stripText->setFont(font);
}

void PolePhotosSection::renderPhotos()
{
    const QStringList& photos = m_controller->form().photoUrls;
    m_count->setText(QString::number(photos.size()));
    if (photos == m_shown) {
        return;
    }
    m_shown = photos;
    // Keep the keyboard where it was: on the same position in the row, else on the Add tile.
    QWidget* focused = focusWidget();
    int focusedIndex = -1;
    for (int i = 1; i < m_row->count(); ++i) {
        QWidget* tile = m_row->itemAt(i)->widget();
        if (focused && tile->isAncestorOf(focused)) {
            focusedIndex = i - 1;
        }
    }
    while (m_row->count() > 1) {
        QLayoutItem* item = m_row->takeAt(1);
        delete item->widget();
        delete item;
    }
    QWidget* strip = m_addPhoto->parentWidget();
    for (int i = 0; i < photos.size(); ++i) {
        auto* tile = new PhotoThumbnail(m_services.tiles, photos[i], kRowTile, QStringLiteral("Photo %1").arg(i + 1), strip);
        tile->setObjectName(QStringLiteral("pole_photo_%1").arg(i));
        const QString reference = photos[i];
        connect(tile, &PhotoThumbnail::tapped, this,
            [this, reference] { runDetached(preview(reference), lcPolePhotos, "[PoleEditor] Preview failed:"); });
        connect(tile, &PhotoThumbnail::removeRequested, this, [this, i] { m_controller->removePhoto(i); });
        m_row->addWidget(tile);
        tile->show();
    }
    if (focusedIndex >= 0) {
        const int keep = std::min<int>(focusedIndex, int(photos.size()) - 1);
        QWidget* target = keep >= 0 ? static_cast<QWidget*>(m_row->itemAt(keep + 1)->widget()->findChild<TintedBox*>(
                                          QStringLiteral("photo_remove")))
                                    : m_addPhoto;
        target->setFocus(Qt::OtherFocusReason);
    }
}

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
    if (m_controller->form().polePhotoUrl) {
        co_return;
    }
    auto choosing = choosePhotos(m_services.labelSources, QStringLiteral("pole_label"));
    const std::optional<QStringList> files = co_await choosing;
    if (files && !files->isEmpty()) {
        auto reading = m_controller->takePoleLabelPhoto(files->first());
        co_await reading;
    }
}

QCoro::Task<> PolePhotosSection::addPhotos()
{
    auto choosing = choosePhotos(m_services.photoSources, QStringLiteral("pole"));
    const std::optional<QStringList> files = co_await choosing;
    if (files) {
        m_controller->takePhotos(*files);
    }
}

QCoro::Task<> PolePhotosSection::editPartNumber()
{
    QPointer<PolePhotosSection> self(this);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pole_part_number_dialog"));
    QVBoxLayout* column = makeDialogPanel(content);
    QWidget* panel = column->parentWidget();
    column->addWidget(new PlainLabel(QStringLiteral("Edit Part Number"), AppTextStyles::sectionTitle(), panel));
    column->addSpacing(16);
    auto* edit = new QLineEdit(m_controller->form().polePartNumber.value_or(QString()), panel);
    edit->setObjectName(QStringLiteral("pole_part_number_edit"));
    edit->setPlaceholderText(QStringLiteral("Enter part/serial number"));
    edit->setAccessibleName(QStringLiteral("Part number"));
    column->addWidget(edit);
    column->addSpacing(20);
    auto [cancel, save] = addConfirmActions(column, {QStringLiteral("Cancel"), QStringLiteral("pole_part_number_cancel")},
        {QStringLiteral("Save"), QStringLiteral("pole_part_number_save")}, QColor(AppColors::gold), panel);
    connect(cancel, &TintedBox::tapped, content, [content] { dismissRoute(content); });
    connect(save, &TintedBox::tapped, content, [content, edit] { dismissRoute(content, edit->text()); });
    connect(edit, &QLineEdit::returnPressed, content, [content, edit] { dismissRoute(content, edit->text()); });
    auto task = showDialog(this, content, PoleFormFields::editorDialog());
    const QVariant result = co_await task;
    if (self && result.isValid()) {
        m_controller->setPolePartNumber(result.toString());
    }
}

QCoro::Task<> PolePhotosSection::preview(QString reference)
{
    auto showing = showPhotoPreview(this, m_services.tiles, reference);
    co_await showing;
}
