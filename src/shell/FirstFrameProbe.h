#pragma once

// For the start-up benchmark: prints "first-frame" once the watched window has drawn its first frame,
// then quits. Enabled by the --first-frame-probe argument. With --probe-widget NAME the frame that
// counts is the first one that draws a widget of that object name (say, a card of the home list).

#include <QObject>
#include <QString>

class QWidget;

class FirstFrameProbe : public QObject
{
    Q_OBJECT

public:
    explicit FirstFrameProbe(QWidget* window, QString widgetName = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_widgetName;
    bool m_reported = false;
};
