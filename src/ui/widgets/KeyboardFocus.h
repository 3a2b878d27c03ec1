#pragma once

#include <Qt>

class QCoreApplication;
class QWidget;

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

// The reason for focus the program hands a widget for the user (a dialog's first field, or the control a
// closed dialog or page gives back): a keyboard one after a key, so that the ring shows where the user is
// at once; never for a text field, which would select all its text on it and shows its focus anyway.
Qt::FocusReason handedFocusReason(const QWidget* to);

// Tells of a press that an event filter took before the one that follows presses saw it (a filter
// installed later runs first), so that the focus it leads to follows it too.
void notePressWas(bool keyboard);

// Follows the user's presses from now on; installed once on the application with the theme.
void followKeyboardUse(QCoreApplication& app);
