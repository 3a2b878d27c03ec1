#pragma once

#include <QList>
#include <QPointer>
#include <QRgb>
#include <QString>

#include <functional>
#include <optional>

class KeyedList;
class PlainLabel;
class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QWidget;

// The frame that the audit and area screens share around their own content: the bar with the way back,
// the pages that stand in while the record loads or cannot be shown, and the floating buttons in the
// window's lower right corner. Object names start with the screen's prefix ("area", "project").
namespace DetailPage {

// Takes the page `current` out of `column` before its successor is made: it is hidden at once, which
// lets the keyboard focus go, and deleted later, since it may be handling the event that replaced it.
void removePage(QBoxLayout* column, QPointer<QWidget>& current);
// Shows `fresh` in `column` as the page `current`.
void showPage(QBoxLayout* column, QPointer<QWidget>& current, QWidget* fresh);

// Below a list's last card, at least: room for the floating buttons.
constexpr int listBottomMargin = 100;

// Makes `bar` a page's top bar (`prefix` + "_app_bar") with the back arrow (`prefix` + "_back") first; the
// caller adds the rest to the row returned.
QHBoxLayout* appBar(QWidget* bar, const QString& prefix, const std::function<void()>& back);

// The bar's title (`prefix` + "_title"): one line, the first to give up room on a narrow window.
PlainLabel* appBarTitle(const QString& prefix, const QString& text, QWidget* bar);

// A bar with the back arrow `prefix` + "_back" alone, which calls `back`; the arrow takes the focus when
// `focusBack` is set, so the keyboard has a way out of a page with nothing else on it.
QWidget* backBar(const QString& prefix, const std::function<void()>& back, bool focusBack, QWidget* parent);

// The back bar over the pulsing logo, while a record read from the cloud may take a while
// (`prefix` + "_loading_page").
QWidget* loadingPage(
    const QString& prefix, const std::function<void()>& back, bool focusBack, QWidget* parent);

// A centred message (`prefix` + "_message") under the back bar when `back` is given, with a Retry button
// (`prefix` + "_retry") when `retry` is given (`prefix` + "_message_page").
QWidget* messagePage(const QString& prefix, const QString& text, const std::function<void()>& back,
    bool focusBack, const std::function<void()>& retry, QWidget* parent);

// One floating button: a filled, rounded 15 px label with its icon, a 1 px `border` when given, and a
// lighter fill (by `hoverPercent`) under the mouse. `themeFab` gives it the theme's "fab" variant too.
struct FloatingButtonStyle
{
    QRgb fill = 0;
    QRgb text = 0;
    std::optional<QRgb> border;
    int minimumHeight = 52;
    int hoverPercent = 110;
    bool themeFab = false;
};
QPushButton* floatingButton(
    const QString& label, char32_t icon, const FloatingButtonStyle& style, QWidget* parent);

struct FloatingCorner;

// The scroll area (`name`) of a page's list of cards: no frame, no horizontal scrolling, and no Tab stop
// of its own, since Tab goes from card to card and the list follows the focus, which stays clear of the
// floating buttons in `corner`.
QScrollArea* listScroll(const QString& name, const FloatingCorner& corner, QWidget* parent);
// Puts `list` in `scroll`, over the page's own background.
void setList(QScrollArea* scroll, KeyedList* list);

// Gives the floating buttons in `corner` one width, the widest one's, and moves it 20 px in from its
// parent's lower right corner.
void placeInCorner(QWidget* corner);

// The room below a list's last card that lets it scroll clear of a corner of this height.
int cornerClearance(int cornerHeight);

// One floating button as the screen wants it now. Its `name` (the object name) keeps the button, and the
// keyboard focus on it, from one setFloatingActions to the next; the name stands for its icon and style.
struct FloatingAction
{
    QString name;
    QString label;
    char32_t icon = 0;
    FloatingButtonStyle style;
    std::function<void()> pressed;
};

// A screen's floating buttons, one above the other in its lower right corner.
struct FloatingCorner
{
    // What is shown in the corner; null while there are no buttons.
    QPointer<QWidget> shown;
    // The column of buttons inside it, named by the screen ("project_floating_actions").
    QPointer<QWidget> column;
};

// Brings `corner` in `host` to `actions`, in their order: a button whose name stays is kept and takes
// the new label, a new one is made in its place and fades in, a gone one goes. The corner fades in when
// its first buttons come and is taken away while there are none. Place it with placeFloating after.
void setFloatingActions(
    QWidget* host, FloatingCorner& corner, const QString& name, const QList<FloatingAction>& actions);

// Places the corner over the host's content and gives the room a list keeps below its last card, at
// least `minimum`, so that the card scrolls clear of the buttons. By Tab the buttons come after every
// other stop of the host, also after the rows its lists make later.
int placeFloating(const FloatingCorner& corner, int minimum);

} // namespace DetailPage
