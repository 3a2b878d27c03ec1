/*
 * Shows an editor's additional photos as a horizontally scrolling strip with the Add tile in front
 * and a count above. The row changes nothing itself: taps go out as addRequested, previewRequested
 * and removeRequested, and the owner calls render with the new list. render compares that list
 * with m_shown and rebuilds the tiles only when it differs. The Add tile stays at layout index 0,
 * so photo i is at index i + 1.
 */
#include "ui/editor/EditorPhotoRow.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/photos/AddPhotoTile.h"
#include "ui/photos/PhotoThumbnail.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PressScaleButton.h"
#include "ui/widgets/TintedBox.h"

EditorPhotoRow::EditorPhotoRow(
    PhotoTile::Services tiles, int tileSize, const QString& prefix, QWidget* parent, bool shrinkOnPress)
    : QWidget(parent)
    , m_tiles(std::move(tiles))
    , m_tileSize(tileSize)
    , m_prefix(prefix)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new PlainLabel(QStringLiteral("Additional Photos"),
        AppTextStyles::bodySecondary().withSize(15).withWeight(600).withColor(AppColors::textPrimary), this));
    m_count = new PlainLabel(QStringLiteral("0"), AppTextStyles::bodySecondary(), this);
    m_count->setObjectName(prefix + QStringLiteral("_photo_count"));
    header->addWidget(m_count);
    header->addStretch(1);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(prefix + QStringLiteral("_photo_row"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Room for a slim bar under the tiles, so a long row scrolls without cutting them.
    scroll->setFixedHeight(tileSize + 10);
    scroll->horizontalScrollBar()->setFixedHeight(8);
    auto* strip = new QWidget(scroll);
    m_row = new QHBoxLayout(strip);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
    // The scroll area does not resize its widget by default; with this constraint the strip takes
    // the size of its content whenever tiles come or go.
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    const QString addName = prefix + QStringLiteral("_add_photo");
    // Both versions have the same object name and emit the same signal; they differ in how the
    // tile reacts to a press. Either way m_add is the tile that render leaves in place.
    if (shrinkOnPress) {
        m_add = makePressScaledAddPhotoTile(
            tileSize, QStringLiteral("Add photos"), addName, [this] { Q_EMIT addRequested(); }, strip);
    } else {
        auto* add = new AddPhotoTile(tileSize, QStringLiteral("Add photos"), strip);
        add->setObjectName(addName);
        connect(add, &TintedBox::tapped, this, &EditorPhotoRow::addRequested);
        m_add = add;
    }
    m_row->addWidget(m_add);
    scroll->setWidget(strip);
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    column->addWidget(scroll);
}

void EditorPhotoRow::render(const QStringList& photos)
{
    m_count->setText(QString::number(photos.size()));
    // An unchanged list keeps its tiles, and with them the keyboard focus and the loaded widgets.
    if (photos == m_shown)
        return;
    m_shown = photos;
    // The same place in the row keeps the keyboard, else the Add tile.
    QWidget* focused = focusWidget();
    int focusedIndex = -1;
    for (int i = 1; i < m_row->count(); ++i) {
        if (focused && m_row->itemAt(i)->widget()->isAncestorOf(focused))
            focusedIndex = i - 1;
    }
    // takeAt only removes the item from the layout, so the widget and the item are each deleted
    // here. Index 0, the Add tile, stays.
    while (m_row->count() > 1) {
        QLayoutItem* item = m_row->takeAt(1);
        delete item->widget();
        delete item;
    }
    QWidget* strip = m_add->parentWidget();
    for (int i = 0; i < photos.size(); ++i) {
        auto* tile = new PhotoThumbnail(
            m_tiles, photos[i], m_tileSize, QStringLiteral("Photo %1").arg(i + 1), strip);
        tile->setObjectName(m_prefix + QStringLiteral("_photo_%1").arg(i));
        // The handler runs after render has returned, so it holds its own copy of the reference.
        const QString reference = photos[i];
        connect(
            tile, &PhotoThumbnail::tapped, this, [this, reference] { Q_EMIT previewRequested(reference); });
        // Removal goes by index, which tells two equal references apart. The index stays right
        // because a changed list rebuilds the tiles.
        connect(tile, &PhotoThumbnail::removeRequested, this, [this, i] { Q_EMIT removeRequested(i); });
        m_row->addWidget(tile);
        // A child created while its parent is already on screen starts hidden; it is shown before
        // the focus is set below.
        tile->show();
    }
    if (focusedIndex >= 0) {
        // If the last of three photos had the focus and is removed, min(2, 1) = 1 picks the new
        // last one, at layout index 2. With no photos left keep is -1 and the Add tile takes the
        // focus.
        const int keep = std::min<int>(focusedIndex, int(photos.size()) - 1);
        QWidget* target = keep >= 0
            ? static_cast<QWidget*>(
                m_row->itemAt(keep + 1)->widget()->findChild<TintedBox*>(QStringLiteral("photo_remove")))
            : m_add;
        target->setFocus(Qt::OtherFocusReason);
    }
}
