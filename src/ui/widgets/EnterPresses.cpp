#include "ui/widgets/EnterPresses.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

class EnterPressFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || (key != Qt::Key_Return && key != Qt::Key_Enter))
            return QObject::eventFilter(watched, event);
        if (button->isEnabled())
            button->animateClick();
        return true;
    }
};

} // namespace

void pressOnEnter(QAbstractButton* button)
{
    // One filter a button, living as long as the button does.
    button->installEventFilter(new EnterPressFilter(button));
}
