#include "ui/widgets/KeyedList.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

#include "core/models/KeyedListModel.h"

namespace {

// Before the first row has been measured, a guess that keeps the scroll bar near its final length.
constexpr int kFirstGuess = 120;

// A row's Tab stops in the order of the chain. A widget that hands its focus on is stood for by the one
// it hands it to; a window made inside the row has a chain of its own.
QList<QWidget*> tabStopsOf(QWidget* row)
{
    const auto isStop = [row](const QWidget* w) {
        return w->focusPolicy() != Qt::NoFocus && !w->focusProxy() && w->window() == row->window();
    };
    QList<QWidget*> inRow = row->findChildren<QWidget*>();
    inRow.prepend(row);
    const auto count = std::count_if(inRow.cbegin(), inRow.cend(), isStop);
    if (count == 0)
        return {};
    // The row's widgets come together in the chain: from the first of them on, its stops are found
    // without going round the whole window.
    const auto isInRow = [row](const QWidget* w) { return w == row || row->isAncestorOf(w); };
    QWidget* start = *std::find_if(inRow.cbegin(), inRow.cend(), isStop);
    while (isInRow(start->previousInFocusChain()))
        start = start->previousInFocusChain();
    QList<QWidget*> stops;
    QWidget* w = start;
    do {
        if (isInRow(w) && isStop(w))
            stops << w;
        w = w->nextInFocusChain();
    } while (stops.size() < count && w != start);
    return stops;
}

// Puts the row's stops after `previous` in the Tab chain; answers the last of them, or `previous` when the
// row has none.
QWidget* chainAfter(QWidget* previous, QWidget* row)
{
    for (QWidget* stop : tabStopsOf(row)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
    return previous;
}

} // namespace

KeyedList::KeyedList(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    m_tops.assign(1, 0);
    // Never shown, so Tab passes over it; it can take focus only so that setTabOrder accepts it.
    m_tabPlace = new QWidget(this);
    m_tabPlace->setObjectName(QStringLiteral("keyed_list_tab_place"));
    m_tabPlace->setFocusPolicy(Qt::TabFocus);
    m_tabPlace->hide();
    // Shortcuts, so that a row's button, which takes the arrows for its Tab chain, does not see them.
    for (const auto& [key, step] : {std::pair{Qt::Key_Up, -1}, std::pair{Qt::Key_Down, 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step] { focusNeighbour(step); });
    }
}

KeyedList::~KeyedList() = default;

void KeyedList::setBottomMargin(int margin)
{
    m_options.bottomMargin = margin;
    updateGeometry();
}

void KeyedList::setKeys(const QStringList& keys)
{
    applyKeys(keys, true);
}

void KeyedList::setModel(QAbstractItemModel* model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { insertRows(first, last); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { removeRows(first, last); });
        connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int destination) {
                moveRows(start, end, destination);
            });
        connect(model, &QAbstractItemModel::modelReset, this, &KeyedList::followModel);
        connect(model, &QAbstractItemModel::layoutChanged, this, &KeyedList::followModel);
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                updateRows(topLeft.row(), bottomRight.row());
            });
    }
    followModel();
}

void KeyedList::followModel()
{
    QStringList keys;
    const int rows = m_model ? m_model->rowCount() : 0;
    keys.reserve(rows);
    for (int row = 0; row < rows; ++row)
        keys.append(m_model->index(row, 0).data(KeyedListModelBase::KeyRole).toString());
    // A row that stays is only brought up to date by its own dataChanged.
    applyKeys(keys, false);
}

void KeyedList::applyKeys(const QStringList& keys, bool updateKept)
{
    QStringList order = keys;
    order.removeDuplicates();
    QHash<QString, Slot> kept;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].row)
            kept.insert(m_keys.at(qsizetype(i)), m_slots[i]);
    }
    std::vector<Slot> slots;
    slots.reserve(size_t(order.size()));
    for (qsizetype i = 0; i < order.size(); ++i) {
        slots.push_back(newSlot(order.at(i)));
        const auto found = kept.find(order.at(i));
        if (found == kept.end())
            continue;
        slots[size_t(i)] = *found;
        kept.erase(found);
        if (updateKept && m_options.update)
            m_options.update(slots[size_t(i)].row, order.at(i));
    }
    // The rows of keys that are gone; when the focus was in one, it goes to the row now in its place.
    int focusIndex = -1;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (focusIndex < 0 && holdsFocus(it->row))
            focusIndex = int(m_keys.indexOf(it.key()));
        m_made.remove(it.key());
        putAside(it.key(), it->row);
    }
    // The kept rows in their old order and in the new: the chain follows only when they moved.
    std::vector<QWidget*> before;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].row && !kept.contains(m_keys.at(qsizetype(i))))
            before.push_back(m_slots[i].row);
    }
    std::vector<QWidget*> after;
    for (const Slot& slot : slots) {
        if (slot.row)
            after.push_back(slot.row);
    }
    m_keys = order;
    m_slots = std::move(slots);
    if (before != after)
        placeAllInTabChain();
    relayout();
    if (focusIndex >= 0)
        focusRowAt(std::min(focusIndex, int(m_keys.size()) - 1));
    showChange();
}

void KeyedList::insertRows(int first, int last)
{
    QStringList added;
    added.reserve(last - first + 1);
    for (int row = first; row <= last; ++row)
        added.append(m_model->index(row, 0).data(KeyedListModelBase::KeyRole).toString());
    if (first >= m_keys.size())
        m_keys.append(added);
    else
        m_keys = m_keys.first(first) + added + m_keys.sliced(first);
    std::vector<Slot> slots;
    slots.reserve(size_t(added.size()));
    for (const QString& key : std::as_const(added))
        slots.push_back(newSlot(key));
    m_slots.insert(m_slots.begin() + first, slots.begin(), slots.end());
    relayout();
    showChange();
}

void KeyedList::removeRows(int first, int last)
{
    last = std::min(last, int(m_keys.size()) - 1);
    if (first > last)
        return;
    bool focused = false;
    for (int i = first; i <= last; ++i) {
        Slot& slot = m_slots[size_t(i)];
        if (!slot.row)
            continue;
        focused = focused || holdsFocus(slot.row);
        m_made.remove(m_keys.at(i));
        putAside(m_keys.at(i), slot.row);
    }
    m_keys.remove(first, last - first + 1);
    m_slots.erase(m_slots.begin() + first, m_slots.begin() + last + 1);
    relayout();
    if (focused)
        focusRowAt(std::min(first, int(m_keys.size()) - 1));
    showChange();
}

void KeyedList::moveRows(int start, int end, int destination)
{
    const int count = end - start + 1;
    // The destination counts the rows before the move.
    const int to = destination > end ? destination - count : destination;
    if (count <= 0 || to == start)
        return;
    // Rotated in place: the rows between only shift, and a long list is not copied for it.
    const auto shift = [&](auto first) {
        if (to < start)
            std::rotate(first + to, first + start, first + end + 1);
        else
            std::rotate(first + start, first + end + 1, first + to + count);
    };
    shift(m_keys.begin());
    shift(m_slots.begin());
    for (int i = to; i < to + count; ++i)
        placeInTabChain(i);
    relayout();
    showChange();
}

void KeyedList::updateRows(int first, int last)
{
    bool remade = false;
    for (int row = std::max(first, 0); row <= last && row < m_keys.size(); ++row) {
        QWidget* made = m_slots[size_t(row)].row;
        if (!made)
            continue;
        if (m_options.fits) {
            if (!m_options.fits(made, m_model->index(row, 0))) {
                remakeRow(row);
                remade = true;
            }
        } else if (m_options.update) {
            m_options.update(made, m_keys.at(row));
            // A part the row made again came last in the chain.
            placeInTabChain(row);
        }
    }
    if (remade)
        Q_EMIT rowsMade();
}

void KeyedList::refit()
{
    if (!m_options.fits || !m_model)
        return;
    bool remade = false;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].row && !m_options.fits(m_slots[i].row, m_model->index(int(i), 0))) {
            remakeRow(int(i));
            remade = true;
        }
    }
    if (remade)
        Q_EMIT rowsMade();
}

KeyedList::Slot KeyedList::newSlot(const QString& key) const
{
    return {{}, 0, m_options.spaceAbove ? m_options.spaceAbove(key) : 0};
}

QWidget* KeyedList::row(const QString& key) const
{
    return m_made.value(key);
}

bool KeyedList::holdsFocus(const QWidget* row) const
{
    const QWidget* focused = QApplication::focusWidget();
    return row && focused && (row == focused || row->isAncestorOf(focused));
}

void KeyedList::dropRow(QWidget* row)
{
    if (!row)
        return;
    --m_madeCount;
    // It can go while a tap on it is still being delivered, so it is deleted at the next turn.
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
}

void KeyedList::putAside(const QString& key, QWidget* row)
{
    if (!row)
        return;
    // A row that held the focus has passed it on; it is not kept.
    if (m_options.keepAside <= 0 || holdsFocus(row)) {
        dropRow(row);
        return;
    }
    --m_madeCount;
    row->hide();
    std::erase_if(m_asideRows, [&key](const auto& kept) {
        if (kept.first != key)
            return false;
        if (kept.second)
            kept.second->deleteLater();
        return true;
    });
    m_asideRows.emplace_back(key, row);
    if (int(m_asideRows.size()) > m_options.keepAside) {
        if (QWidget* oldest = m_asideRows.front().second)
            oldest->deleteLater();
        m_asideRows.erase(m_asideRows.begin());
    }
}

QWidget* KeyedList::takeAside(const QString& key, int index)
{
    const auto found = std::find_if(
        m_asideRows.begin(), m_asideRows.end(), [&key](const auto& kept) { return kept.first == key; });
    if (found == m_asideRows.end())
        return nullptr;
    QWidget* row = found->second;
    m_asideRows.erase(found);
    if (!row)
        return nullptr;
    const bool byModel = m_options.fits && m_model;
    if (byModel && !m_options.fits(row, m_model->index(index, 0))) {
        row->deleteLater();
        return nullptr;
    }
    if (!byModel && m_options.update)
        m_options.update(row, key);
    return row;
}

void KeyedList::focusRowAt(int index)
{
    if (index < 0 || index >= m_keys.size())
        return;
    if (!m_slots[size_t(index)].row) {
        makeRow(index);
        relayout();
        Q_EMIT rowsMade();
    }
    m_slots[size_t(index)].row->setFocus(Qt::OtherFocusReason);
}

int KeyedList::contentWidth() const
{
    const QMargins margins = contentsMargins();
    // Before its parent has placed it, the list will take the parent's width.
    const int width
        = !testAttribute(Qt::WA_Resized) && parentWidget() ? parentWidget()->width() : this->width();
    return std::max(0, width - margins.left() - margins.right());
}

void KeyedList::measure(Slot& slot) const
{
    const QWidget* row = slot.row;
    const int width = std::min(contentWidth(), row->maximumWidth());
    int height = row->hasHeightForWidth() ? row->heightForWidth(width) : -1;
    const QSize hint = row->sizeHint();
    if (height < 0)
        height = hint.height();
    // As a column would give it: within its least and greatest heights.
    slot.height = std::max(
        1, std::clamp(height, row->minimumHeight(), std::max(row->minimumHeight(), row->maximumHeight())));
    slot.hintWidth = hint.width();
    slot.minimumWidth = row->minimumSizeHint().width();
}

void KeyedList::remeasure(bool onlyChanged)
{
    const int width = contentWidth();
    const bool widthChanged = width != m_measuredWidth;
    m_measuredWidth = width;
    onlyChanged = onlyChanged && !widthChanged;
    for (Slot& slot : m_slots) {
        // A row without a layout of its own says nothing when its size changes: it is measured always.
        if (slot.row && (!onlyChanged || !slot.row->layout() || m_changedRows.contains(slot.row)))
            measure(slot);
        else if (!slot.row && widthChanged)
            slot.height = 0;
    }
    m_changedRows.clear();
}

void KeyedList::makeRow(int index)
{
    const QString& key = m_keys.at(index);
    QWidget* made = takeAside(key, index);
    if (!made) {
        made = m_options.makeAt && m_model ? m_options.makeAt(m_model->index(index, 0), this)
                                           : m_options.make(key, this);
    }
    Slot& slot = m_slots[size_t(index)];
    slot.row = made;
    m_made.insert(key, made);
    ++m_madeCount;
    if (m_measuredWidth < 0)
        m_measuredWidth = contentWidth();
    measure(slot);
    // Its layout asks to be redone when what it shows changes size; the list measures it again then.
    made->installEventFilter(this);
    placeInTabChain(index);
}

QWidget* KeyedList::tabStopBefore(int index) const
{
    for (int i = index - 1; i >= 0; --i) {
        if (QWidget* made = m_slots[size_t(i)].row) {
            const QList<QWidget*> stops = tabStopsOf(made);
            if (!stops.isEmpty())
                return stops.last();
        }
    }
    return m_tabPlace;
}

void KeyedList::placeInTabChain(int index)
{
    QWidget* made = m_slots[size_t(index)].row;
    if (!made)
        return;
    chainAfter(tabStopBefore(index), made);
}

void KeyedList::placeAllInTabChain()
{
    QWidget* previous = m_tabPlace;
    for (const Slot& slot : m_slots) {
        if (slot.row)
            previous = chainAfter(previous, slot.row);
    }
}

void KeyedList::remakeRow(int index)
{
    QWidget* old = m_slots[size_t(index)].row;
    QWidget* focused = holdsFocus(old) ? QApplication::focusWidget() : nullptr;
    const QString focusedName = focused && focused != old ? focused->objectName() : QString();
    makeRow(index);
    relayout();
    QWidget* made = m_slots[size_t(index)].row;
    if (focused) {
        QWidget* target = focusedName.isEmpty() ? nullptr : made->findChild<QWidget*>(focusedName);
        (target && target->isVisibleTo(made) ? target : made)->setFocus(Qt::OtherFocusReason);
    }
    dropRow(old);
}

int KeyedList::heightOf(int index) const
{
    const int known = m_slots[size_t(index)].height;
    return known > 0 ? known : m_average;
}

void KeyedList::relayout()
{
    qint64 sum = 0;
    int measured = 0;
    for (const Slot& slot : m_slots) {
        if (slot.height > 0) {
            sum += slot.height;
            ++measured;
        }
    }
    m_average = measured > 0 ? int(sum / measured) : kFirstGuess;
    const int before = m_tops.back();
    const int n = int(m_slots.size());
    m_tops.resize(size_t(n) + 1);
    int y = 0;
    for (int i = 0; i < n; ++i) {
        y += m_slots[size_t(i)].above;
        m_tops[size_t(i)] = y;
        y += heightOf(i) + (i + 1 < n ? m_options.spacing : 0);
    }
    m_tops[size_t(n)] = y;
    place();
    if (y != before)
        updateGeometry();
}

void KeyedList::place()
{
    const QMargins margins = contentsMargins();
    const int width = contentWidth();
    int hintWidth = 0;
    int minimumWidth = 0;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        QWidget* made = m_slots[i].row;
        if (!made)
            continue;
        hintWidth = std::max(hintWidth, m_slots[i].hintWidth);
        minimumWidth = std::max(minimumWidth, m_slots[i].minimumWidth);
        const QRect box(margins.left(), margins.top() + m_tops[i], std::min(width, made->maximumWidth()),
            heightOf(int(i)));
        if (made->geometry() != box)
            made->setGeometry(box);
        if (made->isHidden()) {
            made->show();
            ++m_rowsShown;
        }
    }
    if (hintWidth != m_hintWidth || minimumWidth != m_minimumWidth) {
        m_hintWidth = hintWidth;
        m_minimumWidth = minimumWidth;
        updateGeometry();
    }
}

int KeyedList::rowAt(int y) const
{
    // The last row whose top is at or above y.
    const int n = int(m_keys.size());
    const auto after = std::upper_bound(m_tops.begin(), m_tops.begin() + n, y);
    return std::clamp(int(after - m_tops.begin()) - 1, 0, std::max(n - 1, 0));
}

QSize KeyedList::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {m_hintWidth + margins.left() + margins.right(),
        margins.top() + m_tops.back() + m_options.bottomMargin + margins.bottom()};
}

QSize KeyedList::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {m_minimumWidth + margins.left() + margins.right(), sizeHint().height()};
}

void KeyedList::watchScrollArea()
{
    if (m_scroll)
        return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            m_scroll = scroll;
            scroll->viewport()->installEventFilter(this);
            connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &KeyedList::scheduleFill);
            return;
        }
    }
}

void KeyedList::scheduleFill()
{
    if (m_fillScheduled)
        return;
    m_fillScheduled = true;
    // After the next layout pass, when the boxes have their places.
    QTimer::singleShot(0, this, [this] {
        m_fillScheduled = false;
        makeRowsInView(m_painted ? m_options.lookAhead : 0.0);
    });
}

void KeyedList::showChange()
{
    // The frame that shows the change waits only for the rows in view.
    if (makeRowsInView(0.0))
        m_painted = false;
    scheduleFill();
}

bool KeyedList::makeRowsInView(double lookAhead)
{
    watchScrollArea();
    if (!isVisible() || m_filling || m_keys.isEmpty())
        return false;
    m_filling = true;
    QRect visible = rect();
    if (m_scroll) {
        const QWidget* viewport = m_scroll->viewport();
        // Before its first layout pass the viewport has no height yet; the window's bounds what it will get.
        // Only a list that lets far rows go narrows that to its painted viewport: a short list keeps the
        // rows a quick Tab or Shift+Tab reaches next made before the key that reaches them.
        const bool narrow = m_framed && m_options.releaseFar;
        const int height
            = narrow ? viewport->height() : std::max(viewport->height(), viewport->window()->height());
        visible = QRect(mapFrom(viewport, QPoint(0, 0)), QSize(viewport->width(), height));
    }
    visible.translate(0, -contentsMargins().top());
    const int ahead = int(visible.height() * lookAhead);
    // The row at the top of the view keeps its place on screen while rows above it are measured.
    const bool anchored = m_scroll && visible.top() > 0;
    const int anchor = rowAt(visible.top());
    const int anchorTop = m_tops[size_t(anchor)];
    bool madeAny = false;
    int shift = 0;
    // Places are counted from the rows' own heights as they are made: counted by the guess, a list of
    // rows shorter than it would make rows far below the view.
    const int n = int(m_keys.size());
    int y = m_tops[size_t(rowAt(visible.top() - ahead))];
    for (int i = rowAt(visible.top() - ahead); i < n; ++i) {
        if (i == anchor && anchored)
            shift = y - anchorTop;
        if (y > visible.bottom() + shift + ahead)
            break;
        if (!m_slots[size_t(i)].row) {
            makeRow(i);
            madeAny = true;
        }
        y += heightOf(i) + m_options.spacing + (i + 1 < n ? m_slots[size_t(i) + 1].above : 0);
    }
    if (madeAny)
        relayout();
    shift = anchored ? m_tops[size_t(anchor)] - anchorTop : 0;
    if (m_options.releaseFar) {
        const int keep = std::max(ahead, visible.height()) * 2;
        const int keepTop = visible.top() + shift - keep;
        const int keepBottom = visible.bottom() + shift + keep;
        for (size_t i = 0; i < m_slots.size(); ++i) {
            QWidget* made = m_slots[i].row;
            // Let go, the focused row would pass the focus on, and the scroll area would follow it.
            if (made && (m_tops[i + 1] < keepTop || m_tops[i] > keepBottom) && !holdsFocus(made)) {
                m_made.remove(m_keys.at(qsizetype(i)));
                putAside(m_keys.at(qsizetype(i)), made);
                m_slots[i].row = nullptr;
            }
        }
    }
    m_filling = false;
    if (shift != 0)
        keepScrollThrough(shift);
    // Made rows may be shorter than the guess, which brings further rows into view.
    if (madeAny) {
        scheduleFill();
        Q_EMIT rowsMade();
    }
    return madeAny;
}

void KeyedList::keepScrollThrough(int shift)
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int wanted = bar->value() + shift;
    if (wanted >= bar->minimum() && wanted <= bar->maximum()) {
        bar->setValue(wanted);
        return;
    }
    // The page has not grown yet: once it has, the view follows.
    connect(
        bar, &QScrollBar::rangeChanged, this, [bar, wanted] { bar->setValue(wanted); },
        Qt::SingleShotConnection);
}

bool KeyedList::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
        // Shown: the rows in view before the first frame is drawn.
        makeRowsInView(0.0);
        scheduleFill();
        break;
    case QEvent::Resize:
        // Only a new width changes the rows' heights; a new height (the list grown as its rows were
        // measured) only brings more of them into view.
        if (contentWidth() != m_measuredWidth) {
            remeasure();
            relayout();
        }
        scheduleFill();
        break;
    case QEvent::LayoutRequest:
        // A row whose size changed: those whose layouts asked to be redone are measured again. A request
        // that only follows rows shown, measured as they were made, measures none of them; one that
        // comes from elsewhere, all.
        remeasure(!m_changedRows.isEmpty() || m_rowsShown > 0);
        m_rowsShown = 0;
        relayout();
        scheduleFill();
        break;
    case QEvent::ParentChange:
        scheduleFill();
        break;
    case QEvent::Paint:
        m_framed = true;
        if (!m_painted) {
            m_painted = true;
            scheduleFill();
        }
        break;
    default:
        break;
    }
    return result;
}

bool KeyedList::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        scheduleFill();
    else if (event->type() == QEvent::LayoutRequest && watched->parent() == this)
        m_changedRows.insert(watched);
    return QWidget::eventFilter(watched, event);
}

bool KeyedList::focusNeighbour(int step)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        return false;
    int from = -1;
    for (size_t i = 0; i < m_slots.size() && from < 0; ++i) {
        if (holdsFocus(m_slots[i].row))
            from = int(i);
    }
    if (from < 0)
        return false;
    int to = from + step;
    while (to >= 0 && to < m_keys.size() && m_options.arrowStop && !m_options.arrowStop(m_keys.at(to)))
        to += step;
    if (to < 0 || to >= m_keys.size())
        return false;
    if (!m_slots[size_t(to)].row) {
        makeRow(to);
        relayout();
        Q_EMIT rowsMade();
    }
    QWidget* row = m_slots[size_t(to)].row;
    QWidget* target = nullptr;
    if (!focused->objectName().isEmpty()) {
        for (QWidget* candidate : row->findChildren<QWidget*>(focused->objectName())) {
            if (candidate->focusPolicy() & Qt::TabFocus && candidate->isVisibleTo(row)) {
                target = candidate;
                break;
            }
        }
    }
    // Else the row's first stop of the Tab chain.
    for (QWidget* next = row; !target && next && (next == row || row->isAncestorOf(next));
         next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus && next->isVisibleTo(row) && next->isEnabled())
            target = next;
        if (next->nextInFocusChain() == row)
            break;
    }
    if (!target)
        return false;
    target->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}
