#include "shell/FirstFrameProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

FirstFrameProbe::FirstFrameProbe(QWidget* window, QString widgetName)
    : QObject(window)
    , m_window(window)
    , m_widgetName(std::move(widgetName))
{
    // Any widget of the window painting means the window's first frame is being drawn.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && !m_reported && widget && widget->window() == m_window
        && (m_widgetName.isEmpty() || widget->objectName() == m_widgetName)) {
        m_reported = true;
        // The frame is on screen once this paint has finished.
        QTimer::singleShot(0, this, [] {
            std::puts("first-frame");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return QObject::eventFilter(watched, event);
}
