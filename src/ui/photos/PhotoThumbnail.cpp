/*
 * Stacks three children in one square: the photo tile, a clear tappable box over it and the remove
 * badge. Taps on the last two are only passed on as signals; opening a preview or removing the
 * thumbnail is left to whoever connects to them.
 */
#include "ui/photos/PhotoThumbnail.h"

#include <QHBoxLayout>

#include "ui/theme/AppIcons.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/TintedBox.h"

namespace {

constexpr int kBadge = 20;
constexpr int kBadgeInset = 4;

} // namespace

PhotoThumbnail::PhotoThumbnail(PhotoTile::Services services, const QString& reference, int size,
    const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
    , m_reference(reference)
{
    setFixedSize(size, size);
    auto* tile = new PhotoTile(std::move(services), size, size, this);
    tile->setBorderRadius(8);
    tile->setPath(reference);
    tile->setGeometry(0, 0, size, size);
    // A clear box over the photo carries the focus ring and the tap, which the photo itself does not.
    auto* face = new TintedBox(Qt::transparent, Qt::transparent, 8, this);
    face->setObjectName(QStringLiteral("photo_face"));
    face->setTappable(true);
    face->setAccessibleName(accessibleName);
    face->setGeometry(0, 0, size, size);
    connect(face, &TintedBox::tapped, this, &PhotoThumbnail::tapped);
    // Created after the face, so it lies on top and takes the taps in its corner. In an 80 px
    // thumbnail it sits at x = 56, y = 4.
    m_remove = new TintedBox(QColor(0, 0, 0, 153), Qt::transparent, kBadge / 2.0, this);
    m_remove->setObjectName(QStringLiteral("photo_remove"));
    m_remove->setTappable(true);
    // The name "Pole photo" gives "Remove pole photo".
    m_remove->setAccessibleName(QStringLiteral("Remove ") + accessibleName.toLower());
    m_remove->setGeometry(size - kBadge - kBadgeInset, kBadgeInset, kBadge, kBadge);
    auto* cross = new QHBoxLayout(m_remove);
    cross->setContentsMargins(0, 0, 0, 0);
    cross->addWidget(new PhosphorIcon(AppIcons::close, 11, 0xFFFFFFFF, m_remove), 0, Qt::AlignCenter);
    connect(m_remove, &TintedBox::tapped, this, &PhotoThumbnail::removeRequested);
}
