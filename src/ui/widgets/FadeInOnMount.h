#pragma once

// Wraps a screen's content: it is drawn invisible and takes no clicks until its first frame has been
// drawn, then fades in over 180 ms (cubic ease-out).
//   layout->addWidget(new FadeInOnMount(content, this));

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

class FadeInOnMount : public QWidget
{
    Q_OBJECT

public:
    explicit FadeInOnMount(QWidget* child, QWidget* parent = nullptr, int durationMs = 180);

    QWidget* child() const { return m_child; }
    // Turns true once, after the first frame.
    bool isRevealed() const { return m_revealed; }

Q_SIGNALS:
    void revealed();
    void fadeFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reveal();

    QWidget* m_child;
    QWidget* m_shield;
    QPointer<QGraphicsOpacityEffect> m_effect;
    int m_durationMs;
    bool m_revealed = false;
    bool m_scheduled = false;
};
