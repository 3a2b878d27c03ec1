#pragma once

#include <functional>

class QScrollArea;
class QWidget;

// Scrolls the widget that takes the focus by keyboard inside the scroll area's content into view, above
// whatever `floating` gives (the floating buttons over the list's lower right) where the two would
// overlap. A click or a focus moved by the program scrolls nothing.
// QScrollArea follows the focus only from one of its own widgets to the next, and knows nothing of
// what floats over it: Shift+Tab from the top of the screen reached the last card's Delete hidden
// under the buttons.
void keepFocusInView(QScrollArea* scroll, std::function<QWidget*()> floating);
