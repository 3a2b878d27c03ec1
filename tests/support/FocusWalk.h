#pragma once

#include <QStringList>

#include <functional>

class QImage;
class QScrollArea;
class QWidget;

// How many pixels changed between two pictures of one size by at least 3:1 in contrast: what a focus
// ring needs to be seen.
int visiblyChanged(const QImage& before, const QImage& after);

// Presses Tab in the window until the focus comes back to the first stop it reached (at most
// `maxStops` times) and names each stop whose focus a person could not see: fewer pixels around it
// changed by 3:1 than its width and height together, so a caret or nothing at all. A widget whose painted
// parts take the focus in turn gives the focused part's box in its property "focusedPartRect".
QStringList tabStopsWithoutVisibleFocus(QWidget* window, int maxStops = 60);

// What a keyboard user meets pressing Tab from the current focus until it comes back to the first stop
// (at most `maxStops` times): the stops' names in order, those whose focus could not be seen (as above),
// the buttons among them that Enter or Space leaves unpressed, and the controls Tab never reached (shown,
// enabled and taking Tab, in the topmost dialog or sheet while one is open; "(not round)" when the walk
// did not come back to its first stop). Each button is only pressed down and let go again, so nothing it
// would do on a click happens; a button with a menu is left alone.
struct TabWalk
{
    QStringList stops;
    QStringList unseen;
    QStringList enterDoesNotPress;
    QStringList spaceDoesNotPress;
    QStringList unreached;
};
TabWalk walkTabStops(QWidget* window, int maxStops = 80);

// Gives `start` the focus and presses Tab until it comes back (at most `maxStops` times): each stop's object
// name, as "<row>/<name>" inside a row, `rowOf` answering a widget's row (its record's id) or nothing.
QStringList tabStopsFrom(QWidget* start, int maxStops, const std::function<QString(const QWidget*)>& rowOf);

// Presses `key` (Tab or Shift+Tab) `presses` times in the window and names each stop inside the scroll
// area's content that is not wholly in its viewport or lies under `cover` (floating buttons), where a
// person could not see it. Names are given as "name@y", y being the stop's top in the viewport.
QStringList stopsOutOfView(
    QWidget* window, const QScrollArea* scroll, const QWidget* cover, int key, int presses);
