/*
 * Renders the bundled SVG into one transparent pixmap per size and gathers them in a single icon.
 */
#include "shell/AppWindowIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon appWindowIcon()
{
    QSvgRenderer renderer(QStringLiteral(":/assets/images/VORDA Icon.svg"));
    QIcon icon;
    // An unreadable SVG yields a null icon.
    if (!renderer.isValid())
        return icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Painting must end before the icon takes the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
