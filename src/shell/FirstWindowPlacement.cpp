#include "shell/FirstWindowPlacement.h"

#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

void placeFirstWindow(QWidget* window, QSize preferred, const QScreen* screen)
{
    if (!screen) {
        window->resize(preferred);
        return;
    }
    // On a 1366x768 laptop, or 1920x1080 at 150 %, the preferred height would put the bottom of every
    // page (New Audit, Add Area) behind the taskbar.
    const QRect available = screen->availableGeometry();
    const QRect room = available.marginsRemoved(kWindowFrameAllowance);
    const QSize minimum = window->minimumSize();
    const QSize size(std::max(std::min(preferred.width(), room.width()), minimum.width()),
        std::max(std::min(preferred.height(), room.height()), minimum.height()));
    window->resize(size);
    const QRect framed = QStyle::alignedRect(
        Qt::LeftToRight, Qt::AlignCenter, size.grownBy(kWindowFrameAllowance), available);
    // A window's position is that of its frame.
    window->move(framed.topLeft());
}
