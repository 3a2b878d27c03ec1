#pragma once

// For the start-up benchmark: prints "first-frame" once the watched window has drawn its first frame,
// then quits. Enabled by the --first-frame-probe argument.

#include <QObject>

class QWidget;

class FirstFrameProbe : public QObject
{
    Q_OBJECT

public:
    explicit FirstFrameProbe(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_reported = false;
};
