#include "ui/widgets/KeyedList.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/models/KeyedListModel.h"

namespace {

// Before the first row has been measured, a guess that keeps the scroll bar near its final length.
constexpr int kFirstGuess = 120;

// A made row's height as the layout gives it: its hint within its least and greatest heights (a row of
// fixed height may hint less, and counted by its hint the rows below would seem higher up than they are).
int laidOutHeight(const QWidget* row)
{
    return std::clamp(row->sizeHint().height(), row->minimumHeight(), row->maximumHeight());
}

} // namespace

KeyedList::KeyedList(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, m_options.bottomMargin);
    m_layout->setSpacing(m_options.spacing);
    m_layout->addStretch(1);
    m_stretch = m_layout->itemAt(0);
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
    m_layout->setContentsMargins(0, 0, 0, margin);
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
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, &KeyedList::followModel);
        connect(model, &QAbstractItemModel::rowsMoved, this, &KeyedList::followModel);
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

void KeyedList::updateRows(int first, int last)
{
    if (!m_options.update)
        return;
    for (int row = std::max(first, 0); row <= last && row < m_keys.size(); ++row) {
        const QString& key = m_keys.at(row);
        if (QWidget* made = m_slots.value(key).row)
            m_options.update(made, key);
    }
}

void KeyedList::applyKeys(const QStringList& keys, bool updateKept)
{
    QStringList order = keys;
    order.removeDuplicates();
    QHash<QString, Slot> kept;
    kept.reserve(order.size());
    for (const QString& key : std::as_const(order)) {
        if (auto found = m_slots.find(key); found != m_slots.end()) {
            const Slot slot = *found;
            m_slots.erase(found);
            kept.insert(key, slot);
            if (updateKept && slot.row && m_options.update)
                m_options.update(slot.row, key);
        } else {
            kept.insert(key, Slot{placeholder(), {}});
        }
    }
    // A key that comes or goes changes the order, so the layout is only taken apart then.
    const bool reorder = order != m_keys;
    if (reorder) {
        // Taken out and put back in order: a widget that stays in its parent keeps its focus. The spacers
        // belong to their slots while they are out.
        // From the end: taking the first item moves every item after it, for each of thousands of rows.
        for (int at = m_layout->count() - 1; at >= 0; --at) {
            QLayoutItem* item = m_layout->takeAt(at);
            if (item->widget() || item == m_stretch)
                delete item;
        }
        m_stretch = nullptr;
    }
    // The rows of keys that are gone; when the focus was in one, it goes to the row now in its place.
    QWidget* focused = QApplication::focusWidget();
    int focusIndex = -1;
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        if (it->row) {
            if (focused && it->row->isAncestorOf(focused))
                focusIndex = int(m_keys.indexOf(it.key()));
            --m_madeCount;
            it->row->hide();
            it->row->deleteLater();
        }
        delete it->spacer;
    }
    m_slots = std::move(kept);

    if (reorder) {
        for (const QString& key : std::as_const(order)) {
            const Slot& slot = m_slots[key];
            if (slot.row)
                m_layout->addWidget(slot.row);
            else
                m_layout->addItem(slot.spacer);
        }
        m_layout->addStretch(1);
        m_stretch = m_layout->itemAt(m_layout->count() - 1);
        m_keys = order;
    }
    if (focusIndex >= 0 && !m_keys.isEmpty()) {
        const Slot next = m_slots.value(m_keys.at(qMin(focusIndex, int(m_keys.size()) - 1)));
        if (next.row)
            next.row->setFocus(Qt::OtherFocusReason);
    }
    // The rows in view at once, so that what changed is on screen when this returns; those ahead of
    // the view after the next layout pass.
    makeRowsInView(0.0);
    scheduleFill();
}

QWidget* KeyedList::row(const QString& key) const
{
    return m_slots.value(key).row;
}

int KeyedList::estimatedRowHeight() const
{
    return m_rowHeight > 0 ? m_rowHeight : kFirstGuess;
}

int KeyedList::placeholderHeight() const
{
    // A layout puts no spacing beside a spacer, so each one holds its row's spacing too.
    return estimatedRowHeight() + m_layout->spacing();
}

QSpacerItem* KeyedList::placeholder() const
{
    return new QSpacerItem(0, placeholderHeight(), QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void KeyedList::makeRow(int index, const QString& key, Slot& slot)
{
    QWidget* made = m_options.make(key, this);
    if (m_layout->itemAt(index) != slot.spacer)
        index = m_layout->indexOf(slot.spacer);
    delete m_layout->takeAt(index);
    slot.spacer = nullptr;
    m_layout->insertWidget(index, made);
    // Shown at the list's width, not a new widget's default 100 px: a label that elides its text at its
    // first size would keep the cut text once the layout widens it.
    made->resize(
        width(), made->hasHeightForWidth() ? made->heightForWidth(width()) : made->sizeHint().height());
    made->show();
    slot.row = made;
    ++m_madeCount;
    if (m_rowHeight == 0) {
        const int width = this->width();
        m_rowHeight = made->hasHeightForWidth() ? made->heightForWidth(width) : laidOutHeight(made);
        for (Slot& other : m_slots) {
            if (other.spacer)
                other.spacer->changeSize(0, placeholderHeight(), QSizePolicy::Minimum, QSizePolicy::Fixed);
        }
        m_layout->invalidate();
    }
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

void KeyedList::makeRowsInView(double lookAhead)
{
    watchScrollArea();
    if (!isVisible())
        return;
    QRect visible = rect();
    if (m_scroll) {
        const QWidget* viewport = m_scroll->viewport();
        // Before its first layout pass the viewport has no height yet; the window's bounds what it will get.
        const int height = std::max(viewport->height(), viewport->window()->height());
        visible = QRect(mapFrom(viewport, QPoint(0, 0)), QSize(viewport->width(), height));
    }
    const int ahead = int(visible.height() * lookAhead);
    const int top = visible.top() - ahead;
    const int bottom = visible.bottom() + ahead;
    // Places are counted from the rows' own heights: before a layout pass the boxes' geometry is stale.
    bool madeAny = false;
    int y = 0;
    for (int i = 0; i < m_keys.size(); ++i) {
        Slot& slot = m_slots[m_keys.at(i)];
        if (y > bottom)
            break;
        int height = slot.row ? laidOutHeight(slot.row) : estimatedRowHeight();
        if (y + height >= top && !slot.row) {
            makeRow(i, m_keys.at(i), slot);
            height = laidOutHeight(slot.row);
            madeAny = true;
        }
        y += height + m_layout->spacing();
    }
    // Made rows may be shorter than the guess, which brings further boxes into view.
    if (madeAny)
        scheduleFill();
}

bool KeyedList::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    // Shown: the rows in view before the first frame is drawn.
    if (event->type() == QEvent::Show)
        makeRowsInView(0.0);
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize
        || event->type() == QEvent::ParentChange)
        scheduleFill();
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        scheduleFill();
    }
    return result;
}

bool KeyedList::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        scheduleFill();
    return QWidget::eventFilter(watched, event);
}

bool KeyedList::focusNeighbour(int step)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        return false;
    int from = -1;
    for (int i = 0; i < m_keys.size() && from < 0; ++i) {
        const QWidget* made = m_slots.value(m_keys.at(i)).row;
        if (made && (made == focused || made->isAncestorOf(focused)))
            from = i;
    }
    const int to = from + step;
    if (from < 0 || to < 0 || to >= m_keys.size())
        return false;
    Slot& slot = m_slots[m_keys.at(to)];
    if (!slot.row)
        makeRow(m_layout->indexOf(slot.spacer), m_keys.at(to), slot);
    QWidget* row = slot.row;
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
