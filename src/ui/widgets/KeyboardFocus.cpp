/*
 * Remembers, for the whole application, whether the latest press was a key or a pointer, and picks
 * focus reasons from that. One event filter keeps the flag; the free functions read or set it, and
 * before followKeyboardUse() has run they answer false or do nothing.
 */
#include "ui/widgets/KeyboardFocus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class InputKindFilter : public QObject
{
public:
    using QObject::QObject;

    bool keyboard() const { return m_keyboard; }
    void setKeyboard(bool keyboard) { m_keyboard = keyboard; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        // The second press of a double click arrives as this event, not as a plain press.
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            m_keyboard = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_keyboard = false;
};

// The application owns the filter; this pointer turns null when it is destroyed.
QPointer<InputKindFilter> filter;

} // namespace

bool lastInputWasKeyboard()
{
    return filter && filter->keyboard();
}

void notePressWas(bool keyboard)
{
    if (filter)
        filter->setKeyboard(keyboard);
}

Qt::FocusReason handedFocusReason(const QWidget* to)
{
    const bool showRing = lastInputWasKeyboard() && !to->testAttribute(Qt::WA_InputMethodEnabled);
    return showRing ? Qt::TabFocusReason : Qt::PopupFocusReason;
}

void followKeyboardUse(QCoreApplication& app)
{
    // A repeated call for the same application keeps the filter and its flag.
    if (filter && filter->parent() == &app)
        return;
    filter = new InputKindFilter(&app);
    app.installEventFilter(filter);
}
