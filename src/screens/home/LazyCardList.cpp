/*
 * Lays out a column of cards of which only those near the view exist as widgets. fillTo(),
 * setRows() and a change of width all end in fill(), which turns row heights into tops, makes and
 * measures the missing rows within reach, releases the distant ones and places the rest. m_cards
 * and m_heights run parallel to m_keys, and m_tops has one entry more. m_measuredSum and
 * m_measuredRows must change together with m_heights, since they give the guess for rows not
 * measured.
 */
#include "screens/home/LazyCardList.h"

#include <QHash>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "screens/home/FocusHandover.h"

namespace {
// Keys for a list without ids: a count of 3 gives "0", "1" and "2", distinct as setRows() needs
// them.
QStringList numbered(int count)
{
    QStringList keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i) {
        keys << QString::number(i);
    }
    return keys;
}

// Until a card has been measured, a row is given the height of a one-line audit card.
constexpr int kFirstGuess = 130;

// Asks the card's window, not the application, so the card still counts as focused while that
// window is inactive.
bool holdsFocus(const QWidget* card)
{
    const QWidget* focused = card->window()->focusWidget();
    return focused && (focused == card || card->isAncestorOf(focused));
}
} // namespace

LazyCardList::LazyCardList(int count, Factory factory, QWidget* parent)
    : LazyCardList(numbered(count), std::move(factory), {}, {}, parent)
{ }

LazyCardList::LazyCardList(QStringList keys, Factory factory, Fits fits, Release release, QWidget* parent)
    : QWidget(parent)
    , m_keys(std::move(keys))
    , m_factory(std::move(factory))
    , m_fits(std::move(fits))
    , m_release(std::move(release))
{
    // Fixed in height: the layout gives the list what sizeHint() asks for, which is the height of
    // all rows, made or not.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_cards.resize(static_cast<size_t>(m_keys.size()));
    m_heights.assign(static_cast<size_t>(m_keys.size()), 0);
    // Must be set before fill(), which measures the first cards for this width.
    m_measuredWidth = currentWidth();
    fill(false);
}

// Gathers cards and heights by key, then deals them out in the new order, so the keys must be
// distinct. When a, b, c becomes c, a, the cards of c and a move, if they still fit, and the card
// of b is released.
void LazyCardList::setRows(QStringList keys, Factory factory, Fits fits)
{
    m_factory = std::move(factory);
    m_fits = std::move(fits);
    QHash<QString, QPointer<QWidget>> made;
    QHash<QString, int> heights;
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        const auto at = static_cast<size_t>(i);
        if (m_cards[at]) {
            made.insert(m_keys.at(i), m_cards[at]);
        }
        if (m_heights[at] > 0) {
            heights.insert(m_keys.at(i), m_heights[at]);
        }
    }
    m_keys = std::move(keys);
    const auto n = static_cast<size_t>(m_keys.size());
    m_cards.assign(n, nullptr);
    m_heights.assign(n, 0);
    m_madeCount = 0;
    m_measuredSum = 0;
    m_measuredRows = 0;
    std::vector<QWidget*> replaced;
    for (size_t i = 0; i < n; ++i) {
        const QString& key = m_keys.at(static_cast<qsizetype>(i));
        // Taken out of `made`, so that what is left there after the loop is the cards no row has
        // claimed.
        QWidget* card = made.take(key);
        // A card that shows the same keeps its height; a new one is measured.
        if (card && m_fits && !m_fits(static_cast<int>(i), card)) {
            QWidget* fresh = m_factory(static_cast<int>(i), this);
            handOverFocus(card, fresh);
            replaced.push_back(card);
            m_cards[i] = fresh;
            ++m_madeCount;
            m_madeNew = true;
            // The height is still 0 here, so the new card is measured instead of taking over the
            // height of the old one.
            measure(static_cast<int>(i));
            continue;
        }
        m_heights[i] = heights.value(key);
        if (m_heights[i] > 0) {
            m_measuredSum += m_heights[i];
            ++m_measuredRows;
        }
        if (card) {
            m_cards[i] = card;
            ++m_madeCount;
            measure(static_cast<int>(i));
        }
    }
    for (QWidget* card : replaced) {
        m_release ? m_release(card, false) : retireRow(card);
    }
    for (const QPointer<QWidget>& card : std::as_const(made)) {
        // Null if the card was deleted after it had been gathered.
        if (card) {
            m_release ? m_release(card, false) : retireRow(card);
        }
    }
    // The rows are others now: the row that was at the top of the view has no place to keep.
    m_inViewOnly = m_hasWindow;
    fill(false, true);
    // The flag is cleared before the timer fires, so the delayed fill() works with the full
    // look-ahead. The timer has the list as its context and is dropped if the list is deleted
    // first.
    if (std::exchange(m_inViewOnly, false)) {
        QTimer::singleShot(0, this, [this] { fill(true); });
    }
}

void LazyCardList::fillTo(int top, int bottom)
{
    // The window is remembered, because later fills after a resize or new rows work on it too.
    m_hasWindow = true;
    m_windowTop = top;
    m_windowBottom = std::max(top, bottom);
    fill(true);
}

// With heights of 100 and 141 measured, any other row is given 120, their mean rounded down. Each
// measurement can therefore move rows that have no card, and the tops have to be computed again.
int LazyCardList::heightOf(int row) const
{
    const int known = m_heights[static_cast<size_t>(row)];
    if (known > 0) {
        return known;
    }
    return m_measuredRows > 0 ? static_cast<int>(m_measuredSum / m_measuredRows) : kFirstGuess;
}

// Leaves a known height alone: to measure again, first set it to 0 and take it out of the sum and
// the count, as makeRow() does.
bool LazyCardList::measure(int row)
{
    const auto at = static_cast<size_t>(row);
    QWidget* card = m_cards[at];
    if (!card || m_heights[at] > 0) {
        return false;
    }
    int height
        = card->hasHeightForWidth() && m_measuredWidth > 0 ? card->heightForWidth(m_measuredWidth) : -1;
    if (height <= 0) {
        height = card->sizeHint().height();
    }
    // As a column would give it: its height for the width, within its own bounds.
    height
        = std::clamp(height, card->minimumHeight(), std::max(card->minimumHeight(), card->maximumHeight()));
    // At least 1, because 0 stands for a row not measured.
    m_heights[at] = std::max(height, 1);
    m_measuredSum += m_heights[at];
    ++m_measuredRows;
    return true;
}

// Spacing goes between rows, not after the last: heights of 100, 50 and 80 give the tops 0, 110
// and 170, and 250 as the end.
void LazyCardList::recomputeTops()
{
    const int n = count();
    const int before = m_tops.empty() ? -1 : m_tops.back();
    m_tops.resize(static_cast<size_t>(n) + 1);
    int y = 0;
    for (int i = 0; i < n; ++i) {
        m_tops[static_cast<size_t>(i)] = y;
        y += heightOf(i) + (i + 1 < n ? kSpacing : 0);
    }
    m_tops[static_cast<size_t>(n)] = y;
    if (y != before) {
        updateGeometry();
    }
}

// With tops 0, 110 and 170, a y of 105 lies in the gap and belongs to row 0, and 110 to row 1.
// Values outside are clamped to the first or last row; an empty list gives 0, which is no valid
// index there.
int LazyCardList::rowAt(int y) const
{
    // The last row whose top is at or above y.
    const auto end = m_tops.begin() + count();
    const auto after = std::upper_bound(m_tops.begin(), end, y);
    return std::clamp(static_cast<int>(after - m_tops.begin()) - 1, 0, std::max(count() - 1, 0));
}

int LazyCardList::currentWidth() const
{
    // Before the column has placed it, the list will take its parent's width.
    if (!testAttribute(Qt::WA_Resized) && parentWidget()) {
        return parentWidget()->width();
    }
    return width();
}

// A row guessed at 130 whose card measures 150 returns true, which tells fill() to compute the
// tops again.
bool LazyCardList::makeRow(int row)
{
    const auto at = static_cast<size_t>(row);
    const int given = heightOf(row);
    m_cards[at] = m_factory(row, this);
    ++m_madeCount;
    m_madeNew = true;
    const int before = m_heights[at];
    if (before > 0) {
        // The height left by an earlier card goes out of the sum first, or the row would count
        // twice in the mean.
        m_measuredSum -= before;
        --m_measuredRows;
        m_heights[at] = 0;
    }
    measure(row);
    return m_heights[at] != given;
}

void LazyCardList::fill(bool anchored, bool rowsReplaced)
{
    const int n = count();
    // A call from within, say out of the factory, is turned away: it would change m_cards and
    // m_tops under the loops below.
    if (m_filling) {
        return;
    }
    m_filling = true;
    recomputeTops();
    int shift = 0;
    if (n > 0 && !m_hasWindow) {
        // Not yet told where the view is: one batch from the top, as a new list shows it.
        for (int i = 0; i < std::min(n, kBatch); ++i) {
            if (!m_cards[static_cast<size_t>(i)]) {
                makeRow(i);
            }
        }
        recomputeTops();
    } else if (n > 0) {
        // The row at the top of the view keeps its place on screen while rows above it are measured.
        // A view beyond the end of shorter rows shows their end, as the scroll area will.
        const int total = m_tops.back();
        // With a total of 900, a window of 1500 to 2100 becomes 300 to 900.
        if (m_windowTop > total) {
            const int span = m_windowBottom - m_windowTop;
            m_windowBottom = total;
            m_windowTop = std::max(0, total - span);
        }
        // With the view at the very top there are no rows above it whose measuring could move it.
        anchored = anchored && m_windowTop > 0;
        const int anchor = rowAt(m_windowTop);
        const int anchorTop = m_tops[static_cast<size_t>(anchor)];
        int first = 0;
        int last = -1;
        // Each pass measures the rows it made, which moves the rows after them; a few passes settle it.
        const int ahead = m_inViewOnly ? 0 : kLookAhead;
        for (int pass = 0; pass < 4; ++pass) {
            // If the anchor's top has moved from 2000 to 2060, the window is looked up 60 further
            // down, so the same rows stay in it.
            const int shiftNow = anchored ? m_tops[static_cast<size_t>(anchor)] - anchorTop : 0;
            first = rowAt(m_windowTop + shiftNow - ahead);
            last = rowAt(m_windowBottom + shiftNow + ahead);
            bool moved = false;
            for (int i = first; i <= last; ++i) {
                if (!m_cards[static_cast<size_t>(i)]) {
                    moved = makeRow(i) || moved;
                }
            }
            if (!moved) {
                break;
            }
            recomputeTops();
        }
        shift = anchored ? m_tops[static_cast<size_t>(anchor)] - anchorTop : 0;
        // Cards are kept further out than they are made, so that scrolling a little back and forth
        // does not release and remake the same ones.
        const int keepTop = m_windowTop + shift - 2 * kLookAhead;
        const int keepBottom = m_windowBottom + shift + 2 * kLookAhead;
        for (int i = 0; i < n; ++i) {
            const auto at = static_cast<size_t>(i);
            if (m_cards[at] && (m_tops[at + 1] < keepTop || m_tops[at] > keepBottom)) {
                // A search typed back and forth moves the same cards far down and up again: kept.
                releaseRow(i, true, rowsReplaced);
            }
        }
    }
    place();
    // Cleared before the signal and the scrolling below, since either may lead to another
    // fillTo(), which would otherwise be ignored.
    m_filling = false;
    if (std::exchange(m_madeNew, false)) {
        Q_EMIT cardsMade();
    }
    if (shift != 0) {
        keepScrollThrough(shift);
    }
}

void LazyCardList::place()
{
    // The heights hold for m_measuredWidth, so the cards are given that width.
    const int w = m_measuredWidth > 0 ? m_measuredWidth : width();
    int hintWidth = 0;
    int minimumWidth = 0;
    for (int i = 0; i < count(); ++i) {
        QWidget* card = m_cards[static_cast<size_t>(i)];
        if (!card) {
            continue;
        }
        hintWidth = std::max(hintWidth, card->sizeHint().width());
        minimumWidth = std::max(minimumWidth, card->minimumSizeHint().width());
        const QRect slot(0, m_tops[static_cast<size_t>(i)], w, heightOf(i));
        if (card->geometry() != slot) {
            card->setGeometry(slot);
        }
        // A child made after its parent was shown stays hidden until it is shown itself.
        if (card->isHidden()) {
            card->show();
        }
    }
    if (hintWidth != m_hintWidth || minimumWidth != m_minimumWidth) {
        m_hintWidth = hintWidth;
        m_minimumWidth = minimumWidth;
        updateGeometry();
    }
}

// The height stays in m_heights, so the row keeps its place without its card. The entry in m_cards
// is cleared before the card is handed on, as m_release may delete it.
void LazyCardList::releaseRow(int row, bool listed, bool carried)
{
    const auto at = static_cast<size_t>(row);
    QWidget* card = m_cards[at];
    // Released, the focused card would pass the focus on, and the scroll area would follow it.
    if (!card || (listed && holdsFocus(card))) {
        return;
    }
    m_cards[at] = nullptr;
    --m_madeCount;
    if (m_release) {
        m_release(card, listed && !carried);
    } else {
        retireRow(card);
    }
}

void LazyCardList::keepScrollThrough(int shift)
{
    QScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget()) {
        area = qobject_cast<QScrollArea*>(up);
    }
    if (!area) {
        return;
    }
    QScrollBar* bar = area->verticalScrollBar();
    const int wanted = bar->value() + shift;
    // Beyond the range setValue() would clamp the value and part of the shift would be lost.
    if (wanted >= bar->minimum() && wanted <= bar->maximum()) {
        bar->setValue(wanted);
        return;
    }
    // The page has not grown yet: once it has, the view follows.
    connect(
        bar, &QScrollBar::rangeChanged, this, [bar, wanted] { bar->setValue(wanted); },
        Qt::SingleShotConnection);
}

// Heights hold for one width only: a new width drops them all, measures the made cards again and
// leaves the other rows to the mean. A change of height alone needs no new measuring.
void LazyCardList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != m_measuredWidth) {
        m_measuredWidth = event->size().width();
        std::fill(m_heights.begin(), m_heights.end(), 0);
        m_measuredSum = 0;
        m_measuredRows = 0;
        for (int i = 0; i < count(); ++i) {
            measure(i);
        }
        fill(true);
    } else {
        place();
    }
}

QSize LazyCardList::sizeHint() const
{
    return {m_hintWidth, m_tops.empty() ? 0 : m_tops.back()};
}

QSize LazyCardList::minimumSizeHint() const
{
    return {m_minimumWidth, m_tops.empty() ? 0 : m_tops.back()};
}

QWidget* LazyCardList::cardAt(int row) const
{
    return row >= 0 && row < count() ? m_cards[static_cast<std::size_t>(row)].data() : nullptr;
}

int LazyCardList::rowOf(const QWidget* card) const
{
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        // Rows not made hold null, so without the test a null card would match the first of them.
        if (card && m_cards[i] == card) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
