#pragma once

// Wraps a tappable child: pressing shrinks it to 0.96 of its size over 100 ms, releasing springs it
// back and calls the action; a press that leaves the button springs back without the action. Space and
// Enter press it from the keyboard.
//   auto* tile = new PressScaleButton(photo, [this] { openPhoto(); }, this);

#include <QWidget>

#include <functional>

class QFocusEvent;
class QKeyEvent;
class QVariantAnimation;
class ScaleEffect;

class PressScaleButton : public QWidget
{
    Q_OBJECT

public:
    PressScaleButton(QWidget* child, std::function<void()> action, QWidget* parent = nullptr);

    qreal currentScale() const;
    bool isPressed() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void runTo(qreal target);

    QWidget* m_child;
    std::function<void()> m_action;
    QWidget* m_focusRing;
    ScaleEffect* m_effect;
    QVariantAnimation* m_animation;
    bool m_pressed = false;
};
