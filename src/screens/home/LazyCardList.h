#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

// A column of cards that holds made cards only near the visible part of the page: a card is made as
// it comes within reach and released once it is well out of it, so a list of ten thousand audits
// opens, scrolls and stays in memory like a list of twenty. Rows not made take the height last measured
// for them, or that of the rows measured so far. Each card has a key (its audit's id): setRows()
// keeps the cards that still show the same thing and replaces only the others, so the page does not
// jump and the keyboard focus stays where it was.
class LazyCardList : public QWidget
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget*(int index, QWidget* parent)>;
    // Whether the made card still shows row `index` as it now is.
    using Fits = std::function<bool(int index, QWidget* card)>;
    // A card that has left the list, or (`listed`) only the part near the view; by default it is deleted.
    using Release = std::function<void(QWidget* card, bool listed)>;

    LazyCardList(int count, Factory factory, QWidget* parent);
    LazyCardList(QStringList keys, Factory factory, Fits fits, Release release, QWidget* parent);

    int count() const { return static_cast<int>(m_keys.size()); }
    int madeCount() const { return m_madeCount; }
    // The made card of `row`; null while it is not made.
    QWidget* cardAt(int row) const;
    // The row of a made card; -1 when it is not one of this list's.
    int rowOf(const QWidget* card) const;

    void setRows(QStringList keys, Factory factory, Fits fits);

    // The visible part is `top` to `bottom` in this widget's coordinates: cards within reach of it are
    // made, those far from it released.
    void fillTo(int top, int bottom);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kBatch = 8;
    static constexpr int kSpacing = 10;
    // Made ahead of the visible part on either side, and kept up to twice as far.
    static constexpr int kLookAhead = 400;

Q_SIGNALS:
    // New cards were made: they come last in the focus chain, which follows when widgets were made.
    void cardsMade();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // `anchored`: the row at the top of the view keeps its place on screen while rows above it are measured.
    // `rowsReplaced`: the cards are those of the rows before, which the lists to come may show again.
    void fill(bool anchored, bool rowsReplaced = false);
    // Makes the card of `row` and measures it; whether its height differs from what the row was given.
    bool makeRow(int row);
    int currentWidth() const;
    // Measures the made card of `row` when its height is not known at the current width.
    bool measure(int row);
    void recomputeTops();
    int rowAt(int y) const;
    void place();
    // `carried`: a card of the rows before, let go as a card that left the list is.
    void releaseRow(int row, bool listed, bool carried = false);
    void keepScrollThrough(int shift);
    int heightOf(int row) const;

    QStringList m_keys;
    Factory m_factory;
    Fits m_fits;
    Release m_release;
    std::vector<QPointer<QWidget>> m_cards;
    // Height of each row at m_measuredWidth; 0 when not measured.
    std::vector<int> m_heights;
    // Top of each row, and the column's height at the end.
    std::vector<int> m_tops;
    int m_measuredWidth = -1;
    // The widest made card's hints, for the column.
    int m_hintWidth = 0;
    int m_minimumWidth = 0;
    int m_madeCount = 0;
    qint64 m_measuredSum = 0;
    int m_measuredRows = 0;
    // The visible part last given; none yet: the first batch is made.
    bool m_hasWindow = false;
    int m_windowTop = 0;
    int m_windowBottom = 0;
    bool m_filling = false;
    bool m_madeNew = false;
    // A new set of rows makes the cards in view first; those near it follow in the next turn, after the
    // result has been painted.
    bool m_inViewOnly = false;
};
