#pragma once

#include <QMargins>
#include <QSize>

class QScreen;
class QWidget;

// The title bar and borders a window gets around its contents: Windows 11's at 150 % and more is
// within this. The frame is known only once the window is shown, so the first size leaves it room.
inline constexpr QMargins kWindowFrameAllowance{8, 40, 8, 8};

// Gives a window that is about to be shown for the first time the preferred size, or less where the
// screen's available area (without the taskbar) is smaller, with its frame inside that area, centred.
void placeFirstWindow(QWidget* window, QSize preferred, const QScreen* screen);
