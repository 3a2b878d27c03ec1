#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A rounded box with a fill and a hairline border, painted directly: chips, notes and panels of
// the home screen are all this, and a style sheet per box would make long lists slow to build.
// A plain widget, not a frame: the application's style sheet has rules for frames by property, and
// each new box of a list was matched against them (a property looked up by name, class by class).
class TintedBox : public QWidget
{
    Q_OBJECT

public:
    TintedBox(const QColor& fill, const QColor& border, qreal radius, QWidget* parent);

    void setColors(const QColor& fill, const QColor& border);
    void setBorderWidth(qreal width);
    // Rounds only the top corners (sheets that rise from the bottom).
    void setTopCornersOnly(bool topOnly);
    QColor fill() const { return m_fill; }

    // The box as paintEvent draws it, into `box` of a painter: for boxes painted inside another widget.
    static void paintBox(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& border,
        qreal radius, qreal borderWidth = 0.5);

    // A tappable box: pointing hand, a lighter fill under the mouse, focus by Tab and Enter or Space
    // to tap, which emits tapped().
    void setTappable(bool tappable);
    bool isTappable() const { return m_tappable; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor m_fill;
    QColor m_border;
    qreal m_radius;
    qreal m_borderWidth = 0.5;
    bool m_topOnly = false;
    bool m_tappable = false;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false; // the focus ring shows only for focus reached by keyboard
};
