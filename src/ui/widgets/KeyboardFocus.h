#pragma once

#include <Qt>

class QCoreApplication;

// Focus reached by keyboard: the only focus that shows a ring (a click needs none).
constexpr bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

// Whether the user's latest key or button press in the application was a key. Focus that the program
// moves for the user (a dialog's first button as it opens, the button it was opened from as it closes)
// takes a keyboard reason then, so that a keyboard user sees the ring at once and a mouse user gets none.
bool lastInputWasKeyboard();

// Follows the user's presses from now on; installed once on the application with the theme.
void followKeyboardUse(QCoreApplication& app);
