/*
 * Builds a bare widget holding one photo tile and a close button, shows it as a dialog and
 * suspends until that dialog has gone. The button's tap only dismisses the route of the content,
 * which ends the awaited dialog.
 */
#include "ui/photos/PhotoPreview.h"

#include <QHBoxLayout>
#include <QWidget>

#include "ui/overlays/Overlays.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/TintedBox.h"

namespace {

constexpr int kClose = 32;
constexpr int kCloseInset = 8;

} // namespace

QCoro::Task<> showPhotoPreview(QWidget* from, PhotoTile::Services services, QString reference)
{
    const QSize window = from->window()->size();
    // An 800 by 600 window gives a 768 by 500 box; qMax keeps both sides at least 1 in a tiny
    // window.
    const QSize box(qMax(1, window.width() - 32), qMax(1, window.height() - 100));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("photo_preview"));
    content->setFixedSize(box);
    auto* tile = new PhotoTile(std::move(services), box.width(), box.height(), content);
    tile->setObjectName(QStringLiteral("photo_preview_tile"));
    tile->setFit(PhotoTile::Fit::contain);
    tile->setBorderRadius(12);
    tile->setPath(reference);
    tile->setGeometry(0, 0, box.width(), box.height());
    // Made after the tile, so it stacks above the photo; in a 768 px box it sits at x = 728, y =
    // 8.
    auto* close = new TintedBox(QColor(0, 0, 0, 153), Qt::transparent, kClose / 2.0, content);
    close->setObjectName(QStringLiteral("photo_preview_close"));
    close->setTappable(true);
    close->setAccessibleName(QStringLiteral("Close preview"));
    close->setGeometry(box.width() - kClose - kCloseInset, kCloseInset, kClose, kClose);
    auto* cross = new QHBoxLayout(close);
    cross->setContentsMargins(0, 0, 0, 0);
    cross->addWidget(new PhosphorIcon(AppIcons::close, 16, 0xFFFFFFFF, close), 0, Qt::AlignCenter);
    QObject::connect(close, &TintedBox::tapped, content, [content] { dismissRoute(content); });

    DialogOptions options;
    options.drawSurface = false;
    // Twice this margin is the 32 px taken off the box width above.
    options.horizontalMargin = 16;
    options.maxWidth = box.width();
    options.barrierColor = QColor(0, 0, 0, 200);
    auto showing = showDialog(from, content, options);
    co_await showing;
}
