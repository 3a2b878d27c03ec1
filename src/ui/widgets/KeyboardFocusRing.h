#pragma once

#include <QColor>
#include <QWidget>

// The ring colour that stands out by at least 3:1 from a box's fill and border as seen on the page:
// the gold accent, unless the box is gold itself or edged in it.
QColor focusRingColor(const QColor& fill, const QColor& border);

// A ring drawn over a button while it has the focus from the keyboard (Tab, Shift+Tab, a shortcut) and
// never after a click, for buttons whose style sheet cannot tell the two apart. It sits inside the
// button's edge with a strip of the fill between, covers the button and takes no input.
//   new KeyboardFocusRing(button, QColor(AppColors::gold), Qt::transparent, 16);
class KeyboardFocusRing : public QWidget
{
    Q_OBJECT

public:
    KeyboardFocusRing(QWidget* button, const QColor& fill, const QColor& border, qreal radius);

    // The button's colours changed (a tab selected): the ring follows.
    void setColors(const QColor& fill, const QColor& border);
    QColor color() const { return m_color; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_button;
    QColor m_color;
    qreal m_radius;
};
