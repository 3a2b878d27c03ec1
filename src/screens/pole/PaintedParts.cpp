/*
 * Turns mouse, keyboard and focus events into calls of press() for parts that the subclass
 * defines. A press remembers its part and the release compares against it, while the focused part
 * is kept apart from both the hovered and the held one. Subclasses must return at least one part
 * from tabParts(), since taking the focus reads its first or last entry.
 */
#include "screens/pole/PaintedParts.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/widgets/KeyboardFocus.h"

PaintedParts::PaintedParts(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, move events come only while a button is held, and no part would light up
    // under the pointer.
    setMouseTracking(true);
}

void PaintedParts::setFocusPart(int part)
{
    m_focusPart = part;
    focusPartChanged();
    update();
}

void PaintedParts::mousePressEvent(QMouseEvent* event)
{
    const int part = event->button() == Qt::LeftButton ? partAt(event->position().toPoint()) : 0;
    if (!part) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = part;
    // A click shows no ring, even if the focus had come by keyboard before.
    m_keyboardFocus = false;
    // A part that is no Tab stop can still be clicked; the focused part then stays as it was.
    if (tabParts().contains(part)) {
        setFocusPart(part);
    }
    update();
    event->accept();
}

void PaintedParts::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int pressed = m_pressed;
    m_pressed = 0;
    update();
    event->accept();
    // Held down on one part and let go on another is no press. The press may take this widget off the
    // form: it comes last.
    if (partAt(event->position().toPoint()) == pressed) {
        press(pressed);
    }
}

void PaintedParts::mouseMoveEvent(QMouseEvent* event)
{
    const int over = partAt(event->position().toPoint());
    if (over != m_hovered) {
        m_hovered = over;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void PaintedParts::leaveEvent(QEvent* event)
{
    m_hovered = 0;
    m_pressed = 0;
    update();
    QWidget::leaveEvent(event);
}

void PaintedParts::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        press(m_focusPart);
        return;
    }
    QWidget::keyPressEvent(event);
}

void PaintedParts::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    const QList<int> parts = tabParts();
    // Shift+Tab comes in from below, to the last part first.
    if (event->reason() == Qt::BacktabFocusReason) {
        setFocusPart(parts.constLast());
    } else if (event->reason() == Qt::TabFocusReason || !parts.contains(m_focusPart)) {
        // Focus that returns for another reason keeps the part it had, as long as that part still
        // exists.
        setFocusPart(parts.constFirst());
    }
    update();
    QWidget::focusInEvent(event);
}

void PaintedParts::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

bool PaintedParts::focusNextPrevChild(bool next)
{
    // A child (a field under a header) asks its parents too, and goes on as usual.
    if (hasFocus()) {
        const QList<int> parts = tabParts();
        // With parts {1, 2} and 1 focused, Tab gives index 1 and moves to part 2; the next Tab
        // gives 2, past the end, so the focus leaves the widget.
        const qsizetype at = parts.indexOf(m_focusPart) + (next ? 1 : -1);
        if (at >= 0 && at < parts.size()) {
            m_keyboardFocus = true;
            setFocusPart(parts[at]);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}
