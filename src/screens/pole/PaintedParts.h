#pragma once

// A widget painted with a few parts that act as buttons (a card and its remove button, a header and its
// buttons), each a Tab stop of the one widget: Tab and Shift+Tab go through the parts before they leave
// it, Enter or Space presses the focused part, and a click presses the part it began and ended on. A
// part is a number above 0; 0 is none.

#include <QWidget>

class PaintedParts : public QWidget
{
    Q_OBJECT

protected:
    explicit PaintedParts(QWidget* parent);

    // The parts that take the focus, in Tab order.
    virtual QList<int> tabParts() const = 0;
    virtual int partAt(const QPoint& at) const = 0;
    virtual void press(int part) = 0;
    // Called when the focused part changes (the accessible name follows it).
    virtual void focusPartChanged() { }

    int focusPart() const { return m_focusPart; }
    // The part drawn lit: the one held down, else the one under the pointer.
    int litPart() const { return m_pressed ? m_pressed : m_hovered; }
    bool isHeldDown() const { return m_pressed != 0; }
    // The focus came by keyboard, so its ring is drawn.
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }
    void setFocusPart(int part);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int m_focusPart = 0;
    int m_hovered = 0;
    int m_pressed = 0;
    bool m_keyboardFocus = false;
};
