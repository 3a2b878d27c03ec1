#pragma once

// The snack bars of one window: shown one at a time, floating above the bottom of the content, each
// for its duration; later ones wait their turn. Reached through showSnackBar() (Overlays.h).

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>

#include "ui/overlays/Overlays.h"

class SnackBarHost : public QObject
{
    Q_OBJECT

public:
    // The host of the widget's window, made on first use.
    static SnackBarHost* of(QWidget* widget);

    void show(const QString& text, SnackBarOptions options);
    void hideCurrent();

    // The snack bar on screen, or nullptr; its text, for tests.
    QFrame* current() const { return m_current; }
    QString currentText() const;
    int queued() const { return static_cast<int>(m_queue.size()); }

    // The property that keepClearOfSnackBars() sets.
    static constexpr const char* kKeepClear = "keepClearOfSnackBars";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SnackBarHost(QWidget* window);
    struct Pending
    {
        QString text;
        SnackBarOptions options;
    };
    void showNext();
    void place();

    QWidget* m_window;
    std::deque<Pending> m_queue;
    QPointer<QFrame> m_current;
    QTimer m_timer;
};
