#pragma once

#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QWidget>

#include <optional>

// The reason of the last focus a widget took: whether it shows a ring depends on it.
class FocusReasonSpy : public QObject
{
public:
    explicit FocusReasonSpy(QWidget* watched)
        : QObject(watched)
    {
        watched->installEventFilter(this);
    }
    std::optional<Qt::FocusReason> reason;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            reason = static_cast<QFocusEvent*>(event)->reason();
        return false;
    }
};
