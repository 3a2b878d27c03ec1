#include "ui/widgets/EnterPresses.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

bool isEnter(const QKeyEvent* event)
{
    const bool key = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return key && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class EnterPressFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Keys reach a button only while it has the focus (or when sent to it on purpose).
        if (!button || !isEnter(key))
            return false;
        // The button's own Space handling, so a button that animates or checks itself does so for Enter too.
        QKeyEvent space(
            event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
        QCoreApplication::sendEvent(button, &space);
        return true;
    }
};

} // namespace

void pressButtonsOnEnter(QCoreApplication& app)
{
    static const char* const installed = "vordaEnterPresses";
    if (app.property(installed).toBool())
        return;
    app.setProperty(installed, true);
    app.installEventFilter(new EnterPressFilter(&app));
}
