#pragma once

#include <QBrush>
#include <QScrollArea>

// A scroll area whose scrolling moves the pixels already drawn and repaints only the strip that comes
// into view, and what floats over it (Qt takes the floating widgets out of the move and repaints them).
// QScrollArea moves its widget, which Qt repaints whole as soon as anything lies over it, as the
// floating buttons over a list of cards do: every scroll step repainted every card in view.
// The viewport fills its own background, with that of the widget beneath it (the first ancestor that
// fills its background); where none can be told, or an ancestor draws through an effect, it scrolls as
// QScrollArea does.
class BlitScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit BlitScrollArea(QWidget* parent = nullptr);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The brush of the background the viewport stands on; NoBrush when it cannot be told.
    QBrush backdrop() const;
    void setOpaque(bool opaque);
    // The visible widgets that lie over the viewport, from its ancestors' children above it.
    QList<QWidget*> floatingOver() const;

    QBrush m_fill;
};
