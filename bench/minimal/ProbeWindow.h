/*
 * A plain filled widget whose first paint event queues a one-line report on standard output, so
 * that a parent process reading the pipe can time the start.
 */
#pragma once

// The yardsticks' dark window: given --first-frame-probe, it prints "first-frame" once its first frame is
// drawn and quits.

#include <QApplication>
#include <QPalette>
#include <QTimer>
#include <QWidget>

#include <cstdio>

class ProbeWindow : public QWidget
{
public:
    ProbeWindow()
        : m_probe(QApplication::arguments().contains(QStringLiteral("--first-frame-probe")))
    {
        QPalette dark = palette();
        dark.setColor(QPalette::Window, QColor(0xFF0D0D0D));
        setPalette(dark);
        setAutoFillBackground(true);
        resize(1280, 800);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (m_probe && !m_reported) {
            m_reported = true;
            // The report waits for the event loop, so that the paint in progress ends first.
            QTimer::singleShot(0, [] {
                std::puts("first-frame");
                // Output to a pipe is buffered: without the flush the reader would wait longer.
                std::fflush(stdout);
                QApplication::quit();
            });
        }
    }

private:
    const bool m_probe;
    bool m_reported = false;
};
